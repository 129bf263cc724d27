/*
 * Decides whether a value may be sent for an engine's option, and turns values into command text
 * and log text. Validation first refuses control characters, then looks the name up, then lets the
 * declared kind pick the matching overload of fits. No overload converts between types, so the
 * text "1024" does not fit a number option.
 */
#include "src/engine_client/options.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "src/record/core/usi_protocol.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi::usi {
namespace {

using K = usi_protocol::OptionKind;

bool fits(const K::Check&, const OptionValue& value) { return value.get_if<OptionValue::Bool>() != nullptr; }

bool fits(const K::Spin& spin, const OptionValue& value) {
  const auto* number = value.get_if<OptionValue::Int>();
  if (number == nullptr) return false;
  // Inclusive bounds; an undeclared bound does not limit; the default is not consulted.
  return (!spin.min || number->number >= *spin.min) && (!spin.max || number->number <= *spin.max);
}

bool fits(const K::Combo& combo, const OptionValue& value) {
  const auto* text = value.get_if<OptionValue::Str>();
  // An exact, case-sensitive match; a declaration without choices therefore accepts nothing.
  return text != nullptr && std::find(combo.vars.begin(), combo.vars.end(), text->text) != combo.vars.end();
}

// Button, String and Filename take any text.
template <class Kind>
bool fits(const Kind&, const OptionValue& value) {
  return value.get_if<OptionValue::Str>() != nullptr;
}

}  // namespace

std::string OptionValue::to_usi_string() const {
  if (const auto* str = get_if<Str>()) return str->text;
  if (const auto* number = get_if<Int>()) return std::to_string(number->number);
  // Only the flag is left once the other two alternatives are ruled out, so this get cannot throw.
  return std::get<Bool>(variant()).flag ? "true" : "false";
}

std::string option_value_log_text(const OptionValue& value) {
  // A text option may be an API key or a password: only its size is logged.
  if (const auto* str = value.get_if<OptionValue::Str>()) return fmt::format("(text, {} bytes)", str->text.size());
  return value.to_usi_string();
}

std::string_view option_warning_name(OptionWarning warning) {
  return warning == OptionWarning::Unsupported ? "Unsupported" : "InvalidValue";
}

bool has_control_character(std::string_view text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and would count
  // as control characters, refusing all Japanese text.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::optional<OptionWarning> Options::validate(const OptionKey& key, const OptionValue& value) const {
  const auto* text = value.get_if<OptionValue::Str>();
  // Comes before the lookup, so an undeclared name with a line break in it is InvalidValue, not
  // Unsupported.
  if (has_control_character(key.value) || (text != nullptr && has_control_character(text->text))) {
    return OptionWarning::InvalidValue;
  }
  const auto declared = entries.find(key);
  if (declared == entries.end()) return OptionWarning::Unsupported;
  // For Check, Spin and Combo the plain overloads win over the template, which takes the remaining
  // kinds.
  const bool fitting = std::visit([&](const auto& kind) { return fits(kind, value); }, declared->second.variant());
  if (!fitting) return OptionWarning::InvalidValue;
  return std::nullopt;
}

}  // namespace tavum::shogi::usi

// The sealed converters of options.hpp's types (tavum_json/sealed.hpp).
TAVUM_JSON_SEAL(tavum::shogi::usi::OptionValue);
