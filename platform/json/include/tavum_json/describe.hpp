// Describing a type once: its fields or variants, their JSON names and kinds, the type's name, module
// path and documentation. The description drives the compact, value and indented writers, both
// readers, the debug text and the catalogue entry (tavum_json/json.hpp). A description is a function
// `describe(tavum::json::type_tag<T>)` beside the type, in the type's own namespace (found by
// argument-dependent lookup), returning one of the descriptions below.
//
//   namespace kifu {
//   namespace json = tavum::json;
//
//   // A record with named fields: {"black_time_ms":..,"byoyomi_ms":..,"note":null} (declaration order).
//   // A std::optional member is written as null when absent, and reads a missing key as absent.
//   // `.defaulted()` lets a missing key read as the member's default; `.optional()` does the same and
//   // marks the member in the catalogue as one that may be absent.
//   struct TimeControl { std::uint64_t black_time_ms = 0; std::uint64_t byoyomi_ms = 0;
//                        std::optional<std::string> note; bool unlimited = false; };
//   inline auto describe(json::type_tag<TimeControl>) {
//     return json::record<TimeControl>({"TimeControl", "tavum::kifu::rules", " 持ち時間の設定"},
//         json::field("black_time_ms", &TimeControl::black_time_ms),
//         json::field("byoyomi_ms", &TimeControl::byoyomi_ms),
//         json::field("note", &TimeControl::note),
//         json::field("unlimited", &TimeControl::unlimited).defaulted());
//   }
//   // `.checked(fn)` refuses values the type does not allow (fn gives a JsonError, or nothing):
//   //   json::field("inner", &Square::inner).checked(&refuse_off_board)
//   // `.defaulted_in_array()` also lets the array form end before the member (it and the rest then
//   // read as their defaults); `.null_as_default()` reads null as the member's default (a float
//   // written from a NaN comes back as null); `.skipped()` is read but never written, and the
//   // catalogue lists it without a type.
//
//   // An enumeration of unit variants: the i-th name is static_cast<E>(i); written as "Points24".
//   // A name may carry its documentation: json::unit("Points24", " 24点法").
//   enum class ImpasseRule : std::uint8_t { Points24, Points27, Other };
//   inline auto describe(json::type_tag<ImpasseRule>) {
//     return json::unit_enum<ImpasseRule>({"ImpasseRule", "tavum::kifu::rules", ""},
//                                         "Points24", "Points27", "Other");
//   }
//
//   // A named alias of another type's form (T derives from it): written, read and shown as that
//   // type; the catalogue holds the alias with the expression.
//   struct BoardCells : std::array<std::array<std::optional<Piece>, 9>, 9> {};
//   inline auto describe(json::type_tag<BoardCells>) {
//     return json::alias<BoardCells, BoardCells::array>({"BoardCells", "tavum::board", ""});
//   }
//
//   // A newtype (one unnamed field): written as the field's value, "n1"; debug text NodeId("n1").
//   struct NodeId { std::string value; };
//   inline auto describe(json::type_tag<NodeId>) {
//     return json::newtype<NodeId>({"NodeId", "tavum::kifu::node", ""}, &NodeId::value);
//   }
//   // `.checked(fn, "a node id")` refuses a value read (a string or an integer) that
//   // `bool fn(std::string&)` does not accept, with "invalid value: string \"x\", expected a node id".
//
//   // A tuple struct (several unnamed fields): written as the array [120,"CpExact"].
//   struct EvalScore { std::int32_t value = 0; ScoreKind kind{}; };
//   inline auto describe(json::type_tag<EvalScore>) {
//     return json::tuple_struct<EvalScore>({"EvalScore", "tavum::usi", ""},
//                                          &EvalScore::value, &EvalScore::kind);
//   }
//
//   // Variants with payloads: a std::variant, or a class whose `variant()` returns one and which is
//   // constructible from each alternative. One alternative description per
//   // variant index, in index order:
//   //   unit_variant<A>("Draw")                        "Draw"          (A: an empty struct)
//   //   newtype_variant<A>("Win")                      {"Win":"Black"}  (A: the payload itself)
//   //   newtype_variant<A>("Win", &A::winner)          {"Win":"Black"}  (A: holds the payload)
//   //   tuple_variant<A>("Hand", &A::color, &A::kind)  {"Hand":["Black","Pawn"]}
//   //   struct_variant<A>("Drop", field(...), ...)     {"Drop":{"to":..,"piece_type":..}}
//   // each with `.documented(" 投了")` for the variant's documentation.
//   struct Draw {};
//   using GameResult = std::variant<Color, Draw>;   // better: a class of its own (see below)
//   // A class of several kinds derives from json::OneOf (tavum_json/one_of.hpp), which gives the
//   // storage, `variant()`, `kind()`, equality and the debug text; its kinds are listed once:
//   struct ReviewPhaseKinds { struct Idle {}; struct Running { ... }; using Variant = std::variant<Idle, Running>; };
//   class ReviewPhase : public json::OneOf<ReviewPhase, ReviewPhaseKinds> { public: using OneOf::OneOf; };
//   // A class of its own that holds a variant and gives it through `variant()` works as well:
//   class KifuAction { public: using Variant = std::variant<Move, GameEnd>; ...
//                      const Variant& variant() const; explicit KifuAction(Move); ... };
//   inline auto describe(json::type_tag<KifuAction>) {
//     return json::variants<KifuAction>({"KifuAction", "tavum::kifu::action", ""},
//                                       json::newtype_variant<Move>("Move"),
//                                       json::newtype_variant<GameEnd>("GameEnd"));
//   }
//
//   // Lists (std::vector, std::array), sets (std::set), maps (std::map, std::unordered_map keyed by
//   // std::string or by a newtype over a string), std::optional, std::tuple, std::pair, std::string,
//   // std::filesystem::path, bool, the integer and floating types and JsonValue need no description.
//   // A self-referring record (struct Item { std::vector<Item> children; }) is described as any other.
//   }  // namespace kifu
//
// A type whose debug text departs from the rules specialises tavum::json::DebugText<T> (below).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>

#include "tavum_json/sealed.hpp"
#include "tavum_json/usize.hpp"
#include "tavum_json/value.hpp"

namespace tavum::json {

template <class T>
struct type_tag {};

// Specialise for a type whose debug text departs from the rules, or that has a debug text only:
//   template <> struct tavum::json::DebugText<GameSharedState> {
//     static void append(std::string& out, const GameSharedState& value);
//   };
template <class T>
struct DebugText {};

// The name as the interface sees it, the module path (`shogi::square`, `tavum::kifu::node`), the
// documentation text (lines joined by line feeds) and the place of the description.
struct TypeInfo {
  std::string_view name;
  std::string_view module;
  std::string_view documentation;
  std::source_location location = std::source_location::current();
};

template <class T, class M>
struct Field {
  using owner_type = T;
  using member_type = M;
  // Refuses a value that has the member's JSON form but not an allowed value: gives the error, or
  // nothing to accept it.
  using Check = std::optional<JsonError> (*)(const M&);

  std::string_view name;
  M T::*member;
  bool is_defaulted = false;
  bool is_optional = false;
  bool is_defaulted_in_array = false;
  bool is_null_default = false;
  bool is_skipped = false;
  std::string_view documentation = {};
  Check check = nullptr;

  // A missing key reads as the member's default instead of failing with "missing field".
  constexpr Field defaulted() const {
    Field copy = *this;
    copy.is_defaulted = true;
    return copy;
  }
  // As defaulted(), and the catalogue marks the member as one that may be absent.
  constexpr Field optional() const {
    Field copy = defaulted();
    copy.is_optional = true;
    return copy;
  }
  // As defaulted(), and an array that ends before the member also reads it as its default.
  constexpr Field defaulted_in_array() const {
    Field copy = defaulted();
    copy.is_defaulted_in_array = true;
    return copy;
  }
  // A null value reads as the member's default. Settings files keep a value the writer could only
  // write as null (a NaN or an infinite float) without the whole file falling back to its defaults.
  constexpr Field null_as_default() const {
    Field copy = *this;
    copy.is_null_default = true;
    return copy;
  }
  // Read when present, never written; the catalogue lists it by name and documentation only.
  constexpr Field skipped() const {
    Field copy = *this;
    copy.is_skipped = true;
    return copy;
  }
  constexpr Field documented(std::string_view text) const {
    Field copy = *this;
    copy.documentation = text;
    return copy;
  }
  // Both readers apply `fn` to the value read; the text reader places its error after the value.
  constexpr Field checked(Check fn) const {
    Field copy = *this;
    copy.check = fn;
    return copy;
  }
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member) {
  return Field<T, M>{name, member};
}

template <class T, class... Fields>
struct RecordDescription {
  using type = T;
  TypeInfo info;
  std::tuple<Fields...> fields;
};

template <class T, class... Ms>
constexpr auto record(TypeInfo info, Field<T, Ms>... fields) {
  return RecordDescription<T, Field<T, Ms>...>{info, {fields...}};
}

// The member kinds a newtype's check may refuse: those "invalid value" messages can name.
template <class M>
concept checkable_newtype_member =
    std::is_same_v<M, std::string> || (std::is_integral_v<M> && !std::is_same_v<M, bool>);

template <class T, class M>
struct NewtypeDescription {
  using type = T;
  using member_type = M;
  // Tells whether a value read is one the type allows; when it is, the function may also bring it to
  // the type's own form (a keyword replaced by what it stands for). A refused value is left as read.
  using Accept = bool (*)(M&);
  TypeInfo info;
  M T::*member;
  Accept accept = nullptr;
  std::string_view expected = {};

  // Both readers refuse a value that `fn` does not accept, with "invalid value: string \"x\", expected
  // <expected>" (the found value as every other "invalid value" message names it). The type's invariant
  // then holds for every value read, without its reader leaving the description.
  constexpr NewtypeDescription checked(Accept fn, std::string_view expected_text) const
      requires checkable_newtype_member<M> {
    NewtypeDescription copy = *this;
    copy.accept = fn;
    copy.expected = expected_text;
    return copy;
  }
};

template <class T, class M>
constexpr auto newtype(TypeInfo info, M T::*member) {
  return NewtypeDescription<T, M>{info, member};
}

template <class T, class... Ms>
struct TupleStructDescription {
  using type = T;
  TypeInfo info;
  std::tuple<Ms T::*...> members;
};

template <class T, class... Ms>
constexpr auto tuple_struct(TypeInfo info, Ms T::*... members) {
  return TupleStructDescription<T, Ms...>{info, {members...}};
}

template <class E, std::size_t N>
struct UnitEnumDescription {
  using type = E;
  TypeInfo info;
  std::array<std::string_view, N> names;
  std::array<std::string_view, N> documentation;
};

// A variant name of a unit enumeration with its documentation.
struct UnitName {
  std::string_view name;
  std::string_view documentation;
};
constexpr UnitName unit(std::string_view name, std::string_view documentation) {
  return {name, documentation};
}

namespace internal {
constexpr UnitName unit_name(std::string_view name) {
  return {name, {}};
}
constexpr UnitName unit_name(UnitName name) {
  return name;
}
}  // namespace internal

template <class E, class... Names>
constexpr auto unit_enum(TypeInfo info, Names... names) {
  static_assert(std::is_enum_v<E>);
  return UnitEnumDescription<E, sizeof...(Names)>{
      info, {internal::unit_name(names).name...}, {internal::unit_name(names).documentation...}};
}

// A named type whose form is that of `Base`, from which T derives.
template <class T, class Base>
struct AliasDescription {
  using type = T;
  using base_type = Base;
  TypeInfo info;
};

template <class T, class Base>
constexpr auto alias(TypeInfo info) {
  static_assert(std::is_base_of_v<Base, T>);
  return AliasDescription<T, Base>{info};
}

// Alternatives of a data-carrying enumeration (see the header comment).
// Gives a copy of an alternative description with its documentation.
template <class Alternative>
constexpr Alternative with_documentation(Alternative alternative, std::string_view text) {
  alternative.documentation = text;
  return alternative;
}

template <class A>
struct UnitVariant {
  using alternative_type = A;
  std::string_view name;
  std::string_view documentation = {};
  constexpr UnitVariant documented(std::string_view text) const { return with_documentation(*this, text); }
};
// The alternative is the payload itself.
template <class A>
struct NewtypeVariant {
  using alternative_type = A;
  using payload_type = A;
  std::string_view name;
  std::string_view documentation = {};
  constexpr NewtypeVariant documented(std::string_view text) const { return with_documentation(*this, text); }
};
// The alternative holds the payload in one member.
template <class A, class M>
struct NewtypeMemberVariant {
  using alternative_type = A;
  using payload_type = M;
  std::string_view name;
  M A::*member;
  std::string_view documentation = {};
  constexpr NewtypeMemberVariant documented(std::string_view text) const {
    return with_documentation(*this, text);
  }
};
template <class A, class... Ms>
struct TupleVariant {
  using alternative_type = A;
  std::string_view name;
  std::tuple<Ms A::*...> members;
  std::string_view documentation = {};
  constexpr TupleVariant documented(std::string_view text) const { return with_documentation(*this, text); }
};
template <class A, class... Fields>
struct StructVariant {
  using alternative_type = A;
  std::string_view name;
  std::tuple<Fields...> fields;
  std::string_view documentation = {};
  constexpr StructVariant documented(std::string_view text) const { return with_documentation(*this, text); }
};

template <class A>
constexpr UnitVariant<A> unit_variant(std::string_view name) {
  return {name};
}
template <class A>
constexpr NewtypeVariant<A> newtype_variant(std::string_view name) {
  return {name};
}
template <class A, class M>
constexpr NewtypeMemberVariant<A, M> newtype_variant(std::string_view name, M A::*member) {
  return {name, member};
}
template <class A, class... Ms>
constexpr TupleVariant<A, Ms...> tuple_variant(std::string_view name, Ms A::*... members) {
  return {name, {members...}};
}
template <class A, class... Ms>
constexpr StructVariant<A, Field<A, Ms>...> struct_variant(std::string_view name, Field<A, Ms>... fields) {
  return {name, {fields...}};
}

template <class T, class... Alternatives>
struct VariantsDescription {
  using type = T;
  TypeInfo info;
  std::tuple<Alternatives...> alternatives;
};

template <class T, class... Alternatives>
constexpr auto variants(TypeInfo info, Alternatives... alternatives) {
  return VariantsDescription<T, Alternatives...>{info, {alternatives...}};
}

}  // namespace tavum::json
