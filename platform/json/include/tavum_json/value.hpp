// The parsed JSON value (`JsonValue`) and the error of every JSON converter (`JsonError`).
//
//   auto value = tavum::json::parse(R"({"b":1,"a":[true,null]})");   // see tavum_json/json.hpp
//   value->find("a")->as_array()[0].as_bool();                         // true
//   tavum::json::write(*value);                                        // {"a":[true,null],"b":1}
//
// A number is held as an unsigned 64-bit integer, a negative signed 64-bit integer or a double. An
// object holds each key once and iterates its keys in ascending byte order; inserting a key that is
// already present replaces its value, so parsing text keeps the last of repeated keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavum::json {

class JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

class JsonValue {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Negative, Double, String, Array, Object };

  JsonValue() = default;
  explicit JsonValue(bool value) : data_(value) {}
  explicit JsonValue(std::uint64_t value) : data_(value) {}
  // Non-negative values are held as unsigned integers, negative ones as signed.
  static JsonValue from_signed(std::int64_t value);
  // NaN and the infinities have no JSON form and become null.
  static JsonValue from_double(double value);
  explicit JsonValue(std::string value) : data_(std::move(value)) {}
  explicit JsonValue(JsonArray value) : data_(std::move(value)) {}
  explicit JsonValue(JsonObject value) : data_(std::move(value)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_number() const {
    return kind() == Kind::Unsigned || kind() == Kind::Negative || kind() == Kind::Double;
  }

  // Accessors of the held kind; calling one for another kind is a programming error.
  bool as_bool() const { return std::get<bool>(data_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(data_); }
  std::int64_t as_negative() const { return std::get<std::int64_t>(data_); }
  double as_double() const { return std::get<double>(data_); }
  // Any number as a double.
  double to_double() const;
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const JsonArray& as_array() const { return std::get<JsonArray>(data_); }
  JsonArray& as_array() { return std::get<JsonArray>(data_); }
  const JsonObject& as_object() const { return std::get<JsonObject>(data_); }
  JsonObject& as_object() { return std::get<JsonObject>(data_); }

  // The member of an object under `key`, or nullptr (also when this is not an object).
  const JsonValue* find(std::string_view key) const;
  // Inserts or replaces a member; the value must be an object.
  void set(std::string key, JsonValue value) {
    as_object().insert_or_assign(std::move(key), std::move(value));
  }

  friend bool operator==(const JsonValue&, const JsonValue&) = default;

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, JsonArray, JsonObject>
      data_;
};

// The error of every converter. Errors of the text reader carry the line and column (both from 1; the
// column counts bytes and is 0 before the first byte of a line) at which they were detected; the other
// converters' errors carry no position (line 0).
// The wording of the text reader's errors where two are in use. `Streaming` words them as a reader
// that meets the text once, front to back ("trailing characters" after a fixed-length array's last
// element, "expected value" where an enumeration's name or object belongs). `Document` words them as
// a reader of the whole parsed document does, which the stored game record's texts keep: "invalid
// length 3, expected fewer elements in array", "invalid type: integer `3`, expected string or map",
// "invalid value: map, expected map with a single key" and "expected unit variant". Both give the
// text's line and column.
enum class TextErrors : std::uint8_t { Streaming, Document };

struct JsonError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  bool has_position() const { return line != 0; }
  // The message, followed by " at line L column C" when the error has a position.
  std::string text() const;

  friend bool operator==(const JsonError&, const JsonError&) = default;
};

}  // namespace tavum::json
