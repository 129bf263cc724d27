// The values of engine options as profiles and session settings keep them and as the interface sees
// them: an option's name (`OptionKey`), a value to set (`OptionValue`), what an engine declared
// (`OptionKind`, gathered in `Options`) and the warning a stored value raises against a declaration
// (`OptionWarning`). Checking a value against a declaration and the text of a "setoption" command
// belong to the USI client; these are the values and their JSON forms only.
//
//   usi::OptionValue threads = usi::OptionValue::integer(4);
//   tavum::json::serialize(threads);  // {"Int":4}
//   std::map<usi::OptionKey, usi::OptionValue> values{{usi::OptionKey("Threads"), threads}};
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tavum_json/describe.hpp"

namespace usi {

// The name of an option, compared byte for byte (names are case-sensitive).
class OptionKey {
 public:
  OptionKey() = default;
  explicit OptionKey(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  friend auto operator<=>(const OptionKey&, const OptionKey&) = default;
  friend bool operator==(const OptionKey&, const OptionKey&) = default;
  friend auto describe(tavum::json::type_tag<OptionKey>) {
    return tavum::json::newtype<OptionKey>(
        {"OptionKey", "tavum_lib::shogi::usi",
         " USIエンジンのオプションキー\n\n オプション名を表す文字列のラッパー型です。"},
        &OptionKey::name_);
  }

 private:
  std::string name_;
};

// A value for an option: a text (String, Filename, Combo and Button options), an integer (Spin) or a
// flag (Check).
class OptionValue {
 public:
  struct Str {
    std::string text;
    friend bool operator==(const Str&, const Str&) = default;
  };
  struct Int {
    std::int32_t value = 0;
    friend bool operator==(const Int&, const Int&) = default;
  };
  struct Bool {
    bool value = false;
    friend bool operator==(const Bool&, const Bool&) = default;
  };
  using Variant = std::variant<Str, Int, Bool>;

  explicit OptionValue(Str value) : value_(std::move(value)) {}
  explicit OptionValue(Int value) : value_(value) {}
  explicit OptionValue(Bool value) : value_(value) {}
  static OptionValue text(std::string text) { return OptionValue(Str{std::move(text)}); }
  static OptionValue integer(std::int32_t value) { return OptionValue(Int{value}); }
  static OptionValue flag(bool value) { return OptionValue(Bool{value}); }

  const Variant& variant() const { return value_; }

  friend bool operator==(const OptionValue&, const OptionValue&) = default;

 private:
  Variant value_;
};

// Only the tagged object form is read: {"Str":"..."}, {"Int":256} or {"Bool":true}.
inline auto describe(tavum::json::type_tag<OptionValue>) {
  namespace json = tavum::json;
  return json::variants<OptionValue>(
      {"OptionValue", "tavum_lib::shogi::usi",
       " USIエンジンのオプション値\n\n エンジンに設定できるオプションの値を表現します。\n"
       " USIプロトコルで定義される各オプション型に対応します。"},
      json::newtype_variant("Str", &OptionValue::Str::text)
          .documented(" 文字列値（String型、Filename型、Combo型、Button型のオプションに使用）"),
      json::newtype_variant("Int", &OptionValue::Int::value)
          .documented(" 整数値（Spin型のオプションに使用）"),
      json::newtype_variant("Bool", &OptionValue::Bool::value)
          .documented(" 真偽値（Check型のオプションに使用）"));
}

// What an engine declared for one option: its kind with the default and, for Spin, the limits.
class OptionKind {
 public:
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
    std::vector<std::string> vars;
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

  template <class Kind>
  requires std::is_constructible_v<Variant, Kind>
  explicit OptionKind(Kind kind) : value_(std::move(kind)) {}

  const Variant& variant() const { return value_; }

  friend bool operator==(const OptionKind&, const OptionKind&) = default;

 private:
  Variant value_;
};

// {"Spin":{"default":256,"min":1,"max":1024}}.
inline auto describe(tavum::json::type_tag<OptionKind>) {
  namespace json = tavum::json;
  using K = OptionKind;
  return json::variants<K>(
      {"OptionKind", "usi::protocol::command", " Represents a kind of \"option\" command value."},
      json::struct_variant<K::Check>("Check", json::field("default", &K::Check::default_value)),
      json::struct_variant<K::Spin>("Spin", json::field("default", &K::Spin::default_value),
                                    json::field("min", &K::Spin::min), json::field("max", &K::Spin::max)),
      json::struct_variant<K::Combo>("Combo", json::field("default", &K::Combo::default_value),
                                     json::field("vars", &K::Combo::vars)),
      json::struct_variant<K::Button>("Button", json::field("default", &K::Button::default_value)),
      json::struct_variant<K::String>("String", json::field("default", &K::String::default_value)),
      json::struct_variant<K::Filename>("Filename", json::field("default", &K::Filename::default_value)));
}

// The options an engine declared, by name. Written as the object itself.
struct Options {
  std::map<OptionKey, OptionKind> kinds;
  friend bool operator==(const Options&, const Options&) = default;
};

inline auto describe(tavum::json::type_tag<Options>) {
  return tavum::json::newtype<Options>(
      {"Options", "tavum_lib::shogi::usi",
       " USIエンジンのオプション一覧\n\n エンジンが対応しているオプションの名前と種別のマップです。"},
      &Options::kinds);
}

// Why a stored value does not fit the engine: no such option, or a value of the wrong type or range.
enum class OptionWarning : std::uint8_t { Unsupported, InvalidValue };

inline auto describe(tavum::json::type_tag<OptionWarning>) {
  namespace json = tavum::json;
  return json::unit_enum<OptionWarning>(
      {"OptionWarning", "tavum_lib::shogi::usi",
       " USIエンジンのオプション設定時の警告\n\n オプションを設定する際に発生する可能性のある警告です。"},
      json::unit("Unsupported", " エンジンが対応していないオプション"),
      json::unit("InvalidValue", " オプションの型や範囲に合わない無効な値"));
}

}  // namespace usi
