// The declared type of an engine option, as an "option" line states it: its kind with its default,
// bounds or choices. Fields the engine left out are absent.
//
//   usi::OptionKind hash(usi::OptionKind::Spin{256, 1, 1024});
//   tavum::json::serialize(hash);   // {"Spin":{"default":256,"min":1,"max":1024}}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"
#include "usi/score_kind.hpp"

namespace usi {

struct OptionKindKinds {
  struct Check {
    std::optional<bool> default_value;
    friend bool operator==(const Check&, const Check&) = default;
  };
  struct Spin {
    std::optional<std::int32_t> default_value;
    std::optional<std::int32_t> min;
    std::optional<std::int32_t> max;
    friend bool operator==(const Spin&, const Spin&) = default;
  };
  struct Combo {
    std::optional<std::string> default_value;
    std::vector<std::string> vars;  // the allowed texts, in the order declared
    friend bool operator==(const Combo&, const Combo&) = default;
  };
  struct Button {
    std::optional<std::string> default_value;
    friend bool operator==(const Button&, const Button&) = default;
  };
  struct String {
    std::optional<std::string> default_value;
    friend bool operator==(const String&, const String&) = default;
  };
  struct Filename {
    std::optional<std::string> default_value;
    friend bool operator==(const Filename&, const Filename&) = default;
  };
  using Variant = std::variant<Check, Spin, Combo, Button, String, Filename>;
};

class OptionKind : public tavum::json::OneOf<OptionKind, OptionKindKinds> {
 public:
  using OneOf::OneOf;

  OptionKind() : OneOf(Check{}) {}
};

// JSON form: externally tagged, the fields in order, an absent field as null:
// {"Spin":{"default":10,"min":null,"max":100}}, {"Combo":{"default":"a","vars":["a","b"]}}.
inline auto describe(tavum::json::type_tag<OptionKind>) {
  namespace json = tavum::json;
  using K = OptionKind;
  return json::variants<K>(
      {"OptionKind", kProtocolModule, " Represents a kind of \"option\" command value."},
      json::struct_variant<K::Check>("Check", json::field("default", &K::Check::default_value)),
      json::struct_variant<K::Spin>("Spin", json::field("default", &K::Spin::default_value),
                                    json::field("min", &K::Spin::min), json::field("max", &K::Spin::max)),
      json::struct_variant<K::Combo>("Combo", json::field("default", &K::Combo::default_value),
                                     json::field("vars", &K::Combo::vars)),
      json::struct_variant<K::Button>("Button", json::field("default", &K::Button::default_value)),
      json::struct_variant<K::String>("String", json::field("default", &K::String::default_value)),
      json::struct_variant<K::Filename>("Filename", json::field("default", &K::Filename::default_value)));
}

}  // namespace usi
