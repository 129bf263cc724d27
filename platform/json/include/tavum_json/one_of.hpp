// `OneOf`: a value that is one of a list of kinds, each kind a struct of its own: the errors (a kind
// per refusal, the class adding its message) and the data that takes one of several forms. The kinds
// are listed once, in a struct that names them and their `Variant`; the class derives from `OneOf`
// and adds only what is its own (the message, named makers). `OneOf` gives the storage, the
// construction from a kind, `variant()`, `kind()` (the `Kind` enumeration the kinds struct may list
// in the variant's order), `kind_name()` (the kind's JSON name), `is`, `get_if`, equality and the
// debug text; the JSON form and the catalogue entry come from the class's `json::variants`
// description (tavum_json/describe.hpp), which reads `variant()`.
//
//   struct UsiErrorKinds {
//     struct Timeout { friend bool operator==(const Timeout&, const Timeout&) = default; };
//     struct ParseError { std::string raw_str; friend bool operator==(...) = default; };
//     using Variant = std::variant<Timeout, ParseError>;
//   };
//   class UsiError : public json::OneOf<UsiError, UsiErrorKinds> {
//    public:
//     using OneOf::OneOf;
//     std::string message() const;
//   };
//   inline auto describe(json::type_tag<UsiError>) { return json::variants<UsiError>(...); }
//   TAVUM_JSON_SEALED(UsiError);
//
//   UsiError error(UsiError::Timeout{});
//   error.is<UsiError::Timeout>();  // true
//   error.kind_name();              // "Timeout"
//   error.debug();                  // "Timeout"
//
// A class with a default value says which: `StartingPosition() : OneOf(Hirate{}) {}`.
//
// Nothing here instantiates a converter: `debug()` calls the sealed converter (a type must be
// sealed to use it), and `kind_name()` reads only the names of the description.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "tavum_json/describe.hpp"
#include "tavum_json/sealed.hpp"

namespace tavum::json {

// Whether a kind converts to the class by itself: `Implicit` where the class wraps lower errors that
// pass into it unchanged (a workspace error becomes a session error where one is returned).
enum class FromKind : bool { Explicit, Implicit };

namespace internal {
template <class Self, std::size_t... I>
std::array<std::string_view, sizeof...(I)> kind_names(std::index_sequence<I...>) {
  const auto description = describe(type_tag<Self>{});
  return {std::get<I>(description.alternatives).name...};
}
}  // namespace internal

template <class Self, class Kinds, FromKind from = FromKind::Explicit>
class OneOf : public Kinds {
 public:
  using Variant = typename Kinds::Variant;

  template <class Kind>
  requires(!std::is_base_of_v<OneOf, std::remove_cvref_t<Kind>> &&
           std::is_constructible_v<Variant, Kind>) explicit(from == FromKind::Explicit) OneOf(Kind&& kind)
      : value_(std::forward<Kind>(kind)) {}

  const Variant& variant() const { return value_; }
  // The kind as the kinds struct's `Kind` enumeration, which lists the kinds in the variant's order.
  auto kind() const requires requires { typename Kinds::Kind; }
  { return static_cast<typename Kinds::Kind>(value_.index()); }
  // The kind's name in the JSON form: "NodeNotFound", "Position".
  std::string_view kind_name() const {
    static const auto names =
        internal::kind_names<Self>(std::make_index_sequence<std::variant_size_v<Variant>>{});
    return names[value_.index()];
  }
  template <class Kind>
  bool is() const {
    return std::holds_alternative<Kind>(value_);
  }
  template <class Kind>
  const Kind* get_if() const {
    return std::get_if<Kind>(&value_);
  }
  // The debug text of log lines: "NodeNotFound { node_id: NodeId(\"x\") }", "Position(IllegalMove)".
  std::string debug() const {
    std::string out;
    Sealed<Self>::debug(out, static_cast<const Self&>(*this));
    return out;
  }

  friend bool operator==(const OneOf& a, const OneOf& b) { return a.value_ == b.value_; }

 private:
  Variant value_;
};

}  // namespace tavum::json
