// Engine options on both sides: what an engine declared (`Options`, from its "option" lines) and the
// values the user keeps for it (`OptionValue` under an `OptionKey`), with the two rules that join them:
// whether a value fits the declaration, and the text a value is sent as in "setoption".
//
//   Options options;
//   options.declare(OptionKey{"USI_Hash"}, usi::OptionKind(usi::OptionKind::Spin{256, 1, 1024}));
//   options.validate(OptionKey{"USI_Hash"}, OptionValue::integer(4096));  // OptionWarning::InvalidValue
//   OptionValue::integer(-5).to_usi_string();                              // "-5"
//
// A name or text value holding a control character (a line break above all) never fits: it could end
// the setoption line early and pass the rest to the engine as a command of its own.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "src/record/core/usi_protocol.hpp"
#include "tavum_json/describe.hpp"
#include "tavum_json/one_of.hpp"
#include "usi/option_kind.hpp"

namespace tavum::shogi::usi {

inline constexpr std::string_view kUsiModule = "tavum_lib::shogi::usi";

// The name of an engine option; compared byte for byte, so case-sensitive.
struct OptionKey {
  std::string value;

  friend auto operator<=>(const OptionKey&, const OptionKey&) = default;
  friend bool operator==(const OptionKey&, const OptionKey&) = default;
};

struct OptionValueKinds {
  // For String, Filename, Combo and Button options.
  struct Str {
    std::string text;
    friend bool operator==(const Str&, const Str&) = default;
  };
  // For Spin options.
  struct Int {
    std::int32_t number = 0;
    friend bool operator==(const Int&, const Int&) = default;
  };
  // For Check options.
  struct Bool {
    bool flag = false;
    friend bool operator==(const Bool&, const Bool&) = default;
  };
  using Variant = std::variant<Str, Int, Bool>;
};

class OptionValue : public tavum::json::OneOf<OptionValue, OptionValueKinds> {
 public:
  using OneOf::OneOf;

  OptionValue() : OneOf(Str{}) {}
  static OptionValue text(std::string text) { return OptionValue(Str{std::move(text)}); }
  static OptionValue integer(std::int32_t number) { return OptionValue(Int{number}); }
  static OptionValue boolean(bool flag) { return OptionValue(Bool{flag}); }

  // The text of the value part of "setoption": a text unchanged, a number in plain decimal with "-"
  // when negative, a flag "true" or "false".
  std::string to_usi_string() const;
};

// The value as a log line shows it: a number or a flag as it is, a text by its size alone.
std::string option_value_log_text(const OptionValue& value);

enum class OptionWarning : std::uint8_t {
  Unsupported,   // the engine declares no option of that name
  InvalidValue,  // the value's type or range does not fit the declared option
};
std::string_view option_warning_name(OptionWarning warning);

// The options an engine declared, by name.
struct Options {
  using Map = std::map<OptionKey, usi_protocol::OptionKind>;
  Map entries;

  // Enters a declaration; a later declaration of the same name replaces the earlier one.
  void declare(OptionKey key, usi_protocol::OptionKind kind) {
    entries.insert_or_assign(std::move(key), std::move(kind));
  }

  // No warning when the value fits the option of that name; otherwise why it does not.
  std::optional<OptionWarning> validate(const OptionKey& key, const OptionValue& value) const;

  std::size_t size() const { return entries.size(); }

  friend bool operator==(const Options&, const Options&) = default;
};

// Values by option name, kept in byte order of the names: the order they are sent in.
using OptionValues = std::map<OptionKey, OptionValue>;

// Whether the text holds a C0 control character (U+0000 to U+001F): such text cannot stand inside
// one command line.
bool has_control_character(std::string_view text);

// JSON forms: a key as its text; a value as {"Str":"text"}, {"Int":256} or {"Bool":true}; a warning as
// its name; the declared options as an object from name to the OptionKind object.
inline auto describe(tavum::json::type_tag<OptionKey>) {
  return tavum::json::newtype<OptionKey>(
      {"OptionKey", kUsiModule,
       " USIエンジンのオプションキー\n\n オプション名を表す文字列のラッパー型です。"},
      &OptionKey::value);
}

inline auto describe(tavum::json::type_tag<OptionValue>) {
  namespace json = tavum::json;
  using V = OptionValue;
  return json::variants<V>(
      {"OptionValue", kUsiModule,
       " USIエンジンのオプション値\n\n エンジンに設定できるオプションの値を表現します。\n"
       " USIプロトコルで定義される各オプション型に対応します。"},
      json::newtype_variant("Str", &V::Str::text)
          .documented(" 文字列値（String型、Filename型、Combo型、Button型のオプションに使用）"),
      json::newtype_variant("Int", &V::Int::number).documented(" 整数値（Spin型のオプションに使用）"),
      json::newtype_variant("Bool", &V::Bool::flag).documented(" 真偽値（Check型のオプションに使用）"));
}

inline auto describe(tavum::json::type_tag<OptionWarning>) {
  namespace json = tavum::json;
  return json::unit_enum<OptionWarning>(
      {"OptionWarning", kUsiModule,
       " USIエンジンのオプション設定時の警告\n\n オプションを設定する際に発生する可能性のある警告です。"},
      json::unit("Unsupported", " エンジンが対応していないオプション"),
      json::unit("InvalidValue", " オプションの型や範囲に合わない無効な値"));
}

inline auto describe(tavum::json::type_tag<Options>) {
  return tavum::json::newtype<Options>(
      {"Options", kUsiModule,
       " USIエンジンのオプション一覧\n\n エンジンが対応しているオプションの名前と種別のマップです。"},
      &Options::entries);
}

}  // namespace tavum::shogi::usi

// Converters compiled once, in options.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::shogi::usi::OptionValue);
