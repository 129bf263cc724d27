// Number texts and error messages shared by the converters. Internal to tavum_json.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tavum_json/usize.hpp"
#include "tavum_json/value.hpp"

namespace tavum::json::detail {

// Shortest text that reads back as the same number: plain while the decimal point lies within the
// first 16 digits (13 for single precision), "0.000015" down to four zeros, exponent form otherwise.
void append_json_double(std::string& out, double value);
void append_json_float(std::string& out, float value);
// The debug forms: exponent form below 1e-4 and from 1e16 on; NaN, inf, -inf.
void append_debug_double(std::string& out, double value);
void append_debug_float(std::string& out, float value);

// How a found value is named in "invalid type" and "invalid value" messages.
std::string unexpected_unsigned(std::uint64_t value);   // integer `7`
std::string unexpected_negative(std::int64_t value);    // integer `-7`
std::string unexpected_double(double value);            // floating point `2.0`
std::string unexpected_string(std::string_view value);  // string "text"
std::string unexpected_value(const JsonValue& value);

JsonError invalid_type(std::string_view unexpected, std::string_view expected);
JsonError invalid_value(std::string_view unexpected, std::string_view expected);
JsonError invalid_length(std::size_t length, std::string_view expected);
JsonError unknown_variant(std::string_view name, std::span<const std::string_view> names);
JsonError missing_field(std::string_view name);
JsonError duplicate_field(std::string_view name);

// "struct KifuNode with 8 elements", "struct Square with 1 element".
std::string with_count(std::string_view expected, std::size_t count);

// The name of an integer type in messages: "u8", "i64", ..., and "usize" for `json::usize`.
template <class I>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<I, usize>) return "usize";
  constexpr bool is_signed = static_cast<I>(-1) < static_cast<I>(0);
  if constexpr (sizeof(I) == 1) return is_signed ? "i8" : "u8";
  if constexpr (sizeof(I) == 2) return is_signed ? "i16" : "u16";
  if constexpr (sizeof(I) == 4) return is_signed ? "i32" : "u32";
  if constexpr (sizeof(I) == 8) return is_signed ? "i64" : "u64";
}

}  // namespace tavum::json::detail
