/*
 * Turns floating-point numbers into text and words the JSON errors. A number goes through
 * `shortest`, which splits it into sign, digits and point position, and then through
 * `append_decimal`, which picks plain or exponent form from the limits its caller passes. JSON and
 * debug output differ in those limits, and debug output also spells out non-finite values. The
 * `unexpected_*` functions describe what was found, in the form that `invalid_type` and
 * `invalid_value` put before the word "expected".
 */
#include "tavum_json/detail_format.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include "tavum_json/json.hpp"
#include "tavum_text/debug_quote.hpp"

namespace tavum::json::detail {
namespace {

// The shortest round-trip digits of a finite number and the position of its decimal point counted
// from the first digit (123.4 has 3, 0.5 has 0, 0.0005 has -3).
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 1;
};

template <class F>
Decimal shortest(F value) {
  // Scientific output has one digit before the point, so 123.4 comes back as `1.234e+02`: the
  // digits are 1234, the exponent is 2 and the point is 3. The value must be finite, since the
  // parsing below relies on finding an `e`. Keeping the type F matters: 0.1f has the single
  // shortest digit 1, while the same value widened to double needs many more.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  Decimal decimal;
  std::size_t i = 0;
  if (text[i] == '-') {
    decimal.negative = true;
    ++i;
  }
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] != '.') decimal.digits += text[i];
  }
  int exponent = 0;
  // `std::from_chars` accepts a minus sign but no plus sign, so a `+` is stepped over first.
  std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  decimal.point = exponent + 1;
  return decimal;
}

// Writes the digits plainly when the point lies in [min_point, max_point], else in exponent form.
void append_decimal(std::string& out, const Decimal& d, int min_point, int max_point) {
  if (d.negative) out += '-';
  const int length = static_cast<int>(d.digits.size());
  if (d.point >= 1 && d.point <= max_point) {
    // 1000 has the digit 1 and point 4, so three zeros are filled in, and `.0` keeps it
    // recognisable as floating point: `1000.0`.
    if (length <= d.point) {
      out += d.digits;
      out.append(static_cast<std::size_t>(d.point - length), '0');
      out += ".0";
    } else {
      out.append(d.digits, 0, static_cast<std::size_t>(d.point));
      out += '.';
      out.append(d.digits, static_cast<std::size_t>(d.point));
    }
  } else if (d.point <= 0 && d.point >= min_point) {
    // 0.0005 has point -3, which gives `0.`, three zeros and then the 5.
    out += "0.";
    out.append(static_cast<std::size_t>(-d.point), '0');
    out += d.digits;
  } else {
    // 1.5e20 has the digits 15 and point 21, so it becomes `1.5e20`; a lone digit gets no point,
    // as in `1e20`.
    out += d.digits[0];
    if (length > 1) {
      out += '.';
      out.append(d.digits, 1);
    }
    fmt::format_to(std::back_inserter(out), "e{}", d.point - 1);
  }
}

template <class F>
void append_debug_number(std::string& out, F value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
  } else if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
  } else {
    // The lower limit is one place tighter than for JSON: 0.0001 (point -3) stays plain, 0.00001
    // becomes `1e-5`.
    append_decimal(out, shortest(value), -3, 16);
  }
}

}  // namespace

void append_json_double(std::string& out, double value) {
  // 0.00001 has point -4 and stays plain, while 0.000001 becomes `1e-6`. At the other end 1e15 has
  // point 16 and is written out, while 1e16 keeps its exponent.
  append_decimal(out, shortest(value), -4, 16);
}
void append_json_float(std::string& out, float value) {
  // Floats switch to the exponent form earlier than doubles: 1e12 has point 13 and is written out,
  // 1e13 is not.
  append_decimal(out, shortest(value), -4, 13);
}
void append_debug_double(std::string& out, double value) {
  append_debug_number(out, value);
}
void append_debug_float(std::string& out, float value) {
  append_debug_number(out, value);
}

std::string unexpected_unsigned(std::uint64_t value) {
  return fmt::format("integer `{}`", value);
}
std::string unexpected_negative(std::int64_t value) {
  return fmt::format("integer `{}`", value);
}

std::string unexpected_double(double value) {
  std::string out = "floating point `";
  append_json_double(out, value);
  out += '`';
  return out;
}

std::string unexpected_string(std::string_view value) {
  std::string out = "string ";
  ::tavum::text::append_debug_quote(out, value);
  return out;
}

std::string unexpected_value(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return value.as_bool() ? "boolean `true`" : "boolean `false`";
    case JsonValue::Kind::Unsigned:
      return unexpected_unsigned(value.as_unsigned());
    case JsonValue::Kind::Negative:
      return unexpected_negative(value.as_negative());
    case JsonValue::Kind::Double:
      return unexpected_double(value.as_double());
    case JsonValue::Kind::String:
      return unexpected_string(value.as_string());
    case JsonValue::Kind::Array:
      return "sequence";
    case JsonValue::Kind::Object:
      return "map";
  }
  // Reached only when `kind()` gives a value outside the enumerators above.
  return "null";
}

JsonError invalid_type(std::string_view unexpected, std::string_view expected) {
  return JsonError{fmt::format("invalid type: {}, expected {}", unexpected, expected)};
}

JsonError invalid_value(std::string_view unexpected, std::string_view expected) {
  return JsonError{fmt::format("invalid value: {}, expected {}", unexpected, expected)};
}

JsonError invalid_length(std::size_t length, std::string_view expected) {
  return JsonError{fmt::format("invalid length {}, expected {}", length, expected)};
}

JsonError unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string list;
  if (names.empty()) {
    list = "there are no variants";
  } else if (names.size() == 1) {
    list = fmt::format("`{}`", names[0]);
  } else if (names.size() == 2) {
    list = fmt::format("`{}` or `{}`", names[0], names[1]);
  } else {
    // Three or more names give a list such as "one of `a`, `b`, `c`".
    list = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) list += ", ";
      fmt::format_to(std::back_inserter(list), "`{}`", names[i]);
    }
  }
  return JsonError{fmt::format("unknown variant `{}`, expected {}", name, list)};
}

JsonError missing_field(std::string_view name) {
  return JsonError{fmt::format("missing field `{}`", name)};
}
JsonError duplicate_field(std::string_view name) {
  return JsonError{fmt::format("duplicate field `{}`", name)};
}

std::string with_count(std::string_view expected, std::size_t count) {
  return fmt::format("{} with {} element{}", expected, count, count == 1 ? "" : "s");
}

std::string location_text(const std::source_location& location) {
  return fmt::format("{}:{}:{}", location.file_name(), location.line(), location.column());
}

}  // namespace tavum::json::detail
