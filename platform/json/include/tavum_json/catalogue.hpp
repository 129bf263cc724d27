// The interface type catalogue: one entry per named type that crosses to the web interface, each with
// its name, documentation, declaration site and shape (fields or variants with their type expressions).
//
//   tavum::json::TypeCatalogue catalogue;
//   tavum::json::TypeRef square = catalogue.type_reference<shogi::Square>();  // registers Square once
//   const tavum::json::TypeEntry* entry = catalogue.find(square);            // name, shape, ...
//   entry->shape;                                                            // a record with `inner`
//   to_notation(field.type);                                                 // "integer (u8)"
//
// `type_reference<T>` (defined in tavum_json/json.hpp) registers T when its identity is not in the
// catalogue yet: it first stores a placeholder under the identity, so that a type that refers to itself
// ends the recursion, then builds the shape from T's description (which registers every named type the
// shape mentions, depth first in field and variant order) and stores the complete entry in the
// placeholder's place. Registration cannot fail.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavum::json {

// The identity of a named type: its name and its module path. Two registrations of one declaration
// meet in one entry; two types of one name in different modules stay apart.
struct TypeRef {
  std::string name;
  std::string module;

  std::string key() const { return module + "::" + name; }
  friend bool operator==(const TypeRef&, const TypeRef&) = default;
};

struct TypeExpr {
  enum class Kind : unsigned char {
    String,
    Boolean,
    Integer,   // width: "i8" ... "u64", "usize"
    Number,    // width: "f32" or "f64"
    Null,      // nothing (the empty tuple)
    List,      // items[0]; fixed_length set for T[n]
    Set,       // items[0]
    Optional,  // items[0]
    Map,       // items[0] key, items[1] value
    Tuple,     // items in order
    Named,     // named
  };
  Kind kind = Kind::Null;
  std::string width;
  std::optional<std::size_t> fixed_length;
  std::vector<TypeExpr> items;
  TypeRef named;

  friend bool operator==(const TypeExpr&, const TypeExpr&) = default;
};

// The expression in the catalogue's notation: "string", "integer (u8)", "number (f64)", "null",
// "`Piece`[]", "`Square`[9]", "set string[]", "`Piece` | null", "map `NodeId` → `KifuNode`",
// "[`Color`, `HandPieceType`]".
std::string to_notation(const TypeExpr& expr);

struct Deprecation {
  std::string note;
  std::optional<std::string> since;
  friend bool operator==(const Deprecation&, const Deprecation&) = default;
};

struct FieldEntry {
  std::string name;
  // Meaningless (null) for a skipped member.
  TypeExpr type;
  // The member may be absent from an object (it reads as its default).
  bool optional = false;
  std::string documentation;
  // The member is read when present but never written: the interface never sees it.
  bool skipped = false;
  friend bool operator==(const FieldEntry&, const FieldEntry&) = default;
};

struct RecordShape {
  std::vector<FieldEntry> fields;
  friend bool operator==(const RecordShape&, const RecordShape&) = default;
};
// A struct of several unnamed fields (written as an array).
struct TupleShape {
  std::vector<TypeExpr> elements;
  friend bool operator==(const TupleShape&, const TupleShape&) = default;
};
// A struct of one unnamed field (written as that field's value).
struct NewtypeShape {
  TypeExpr inner;
  friend bool operator==(const NewtypeShape&, const NewtypeShape&) = default;
};

struct VariantEntry {
  enum class Kind : unsigned char { Unit, Newtype, Tuple, Struct };
  std::string name;
  Kind kind = Kind::Unit;
  // Newtype: one element; Tuple: the elements in order.
  std::vector<TypeExpr> payload;
  // Struct: the named fields in order.
  std::vector<FieldEntry> fields;
  std::string documentation;
  friend bool operator==(const VariantEntry&, const VariantEntry&) = default;
};

struct EnumShape {
  std::vector<VariantEntry> variants;
  friend bool operator==(const EnumShape&, const EnumShape&) = default;
};

// Another name for an expression (written as the expression's form).
struct AliasShape {
  TypeExpr target;
  friend bool operator==(const AliasShape&, const AliasShape&) = default;
};

using Shape = std::variant<RecordShape, TupleShape, NewtypeShape, EnumShape, AliasShape>;

struct TypeEntry {
  std::string name;
  std::string documentation;
  std::optional<Deprecation> deprecation;
  Shape shape;
  TypeRef identity;
  // "file:line:column" of the type's description.
  std::string location;
  friend bool operator==(const TypeEntry&, const TypeEntry&) = default;
};

class TypeCatalogue {
 public:
  // Registers T (see above) when its identity is absent, and returns its reference either way.
  template <class T>
  TypeRef type_reference();
  // Builds T's entry and stores it whether or not T is present, replacing an earlier entry.
  template <class T>
  TypeRef register_type();

  // The entry of a type, or nullptr when it is absent or only a placeholder.
  const TypeEntry* find(const TypeRef& type) const;
  bool is_placeholder(const TypeRef& type) const;
  // The complete entries in the order their registration began.
  std::vector<const TypeEntry*> entries() const;
  std::size_t size() const { return order_.size(); }

  // The register-once steps behind `type_reference`; exposed for the template above.
  bool contains(const TypeRef& type) const { return slots_.contains(type.key()); }
  void insert_placeholder(const TypeRef& type);
  void store(TypeEntry entry);

 private:
  std::map<std::string, std::optional<TypeEntry>> slots_;
  std::vector<std::string> order_;
};

}  // namespace tavum::json
