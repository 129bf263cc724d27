/*
 * Builds JSON values from numbers, reads them back, looks up object members and formats errors.
 */
#include "tavum_json/value.hpp"

#include <fmt/format.h>

#include <cmath>

namespace tavum::json {

// Non-negative input is stored unsigned, so 5 has one representation whichever signedness it came
// from.
JsonValue JsonValue::from_signed(std::int64_t value) {
  JsonValue result;
  if (value >= 0) {
    result.data_ = static_cast<std::uint64_t>(value);
  } else {
    result.data_ = value;
  }
  return result;
}

// NaN and infinities leave the default, null.
JsonValue JsonValue::from_double(double value) {
  JsonValue result;
  if (std::isfinite(value)) result.data_ = value;
  return result;
}

// Integers beyond 2^53 may be rounded.
double JsonValue::to_double() const {
  switch (kind()) {
    case Kind::Unsigned:
      return static_cast<double>(as_unsigned());
    case Kind::Negative:
      return static_cast<double>(as_negative());
    default:
      return as_double();
  }
}

// Null means either no such key or not an object.
const JsonValue* JsonValue::find(std::string_view key) const {
  if (kind() != Kind::Object) return nullptr;
  const JsonObject& object = as_object();
  auto found = object.find(key);
  return found == object.end() ? nullptr : &found->second;
}

std::string JsonError::text() const {
  if (!has_position()) return message;
  return fmt::format("{} at line {} column {}", message, line, column);
}

}  // namespace tavum::json
