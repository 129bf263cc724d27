/*
 * Checks a value meant for an engine option against the options held in entries, and writes values
 * as USI text. Validation looks at the characters first, then at whether the key is declared, and
 * last at whether the value suits the declared kind.
 */
#include "src/shogi/usi/options.hpp"

#include <algorithm>

namespace tavum::shogi::usi {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};

// The value's type must match the kind before its content counts: a spin takes only an Int, so the
// text "5" is refused. With min 1 and max 512, 512 fits and 513 does not.
bool fits(const ::usi::OptionKind& kind, const OptionValue& value) {
  using K = ::usi::OptionKind;
  // Null unless the value holds text; the combo, button, string and filename cases below depend on
  // this.
  const auto* text = value.get_if<OptionValue::Str>();
  return std::visit(Overloaded{
                        [&](const K::Check&) { return value.get_if<OptionValue::Bool>() != nullptr; },
                        [&](const K::Spin& spin) {
                          const auto* number = value.get_if<OptionValue::Int>();
                          if (number == nullptr) return false;
                          // Inclusive bounds; an undeclared bound does not limit.
                          return (!spin.min || number->number >= *spin.min) &&
                                 (!spin.max || number->number <= *spin.max);
                        },
                        [&](const K::Combo& combo) {
                          return text != nullptr &&
                                 std::find(combo.vars.begin(), combo.vars.end(), text->text) != combo.vars.end();
                        },
                        [&](const K::Button&) { return text != nullptr; },
                        [&](const K::String&) { return text != nullptr; },
                        [&](const K::Filename&) { return text != nullptr; },
                    },
                    kind.variant());
}

}  // namespace

std::string OptionValue::to_usi_string() const {
  return std::visit(Overloaded{
                        [](const Str& str) { return str.text; },
                        [](const Int& number) { return std::to_string(number.number); },
                        [](const Bool& flag) { return std::string(flag.flag ? "true" : "false"); },
                    },
                    value_);
}

std::string_view option_warning_name(OptionWarning warning) {
  return warning == OptionWarning::Unsupported ? "Unsupported" : "InvalidValue";
}

bool has_control_character(std::string_view text) {
  // The cast matters where char is signed: bytes of multi-byte UTF-8 would be negative there and
  // count as below 0x20.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::optional<OptionWarning> Options::validate(const OptionKey& key, const OptionValue& value) const {
  const auto* text = value.get_if<OptionValue::Str>();
  // USI is a line-based protocol, so a newline in a key or value would end the command early. This
  // check precedes the lookup, so an undeclared key with a control character gives InvalidValue,
  // not Unsupported.
  if (has_control_character(key.value) || (text != nullptr && has_control_character(text->text))) {
    return OptionWarning::InvalidValue;
  }
  const auto declared = entries.find(key);
  if (declared == entries.end()) return OptionWarning::Unsupported;
  if (!fits(declared->second, value)) return OptionWarning::InvalidValue;
  return std::nullopt;
}

}  // namespace tavum::shogi::usi
