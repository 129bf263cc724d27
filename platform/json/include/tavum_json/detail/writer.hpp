// The two sinks the writers of every kind write into: JSON text (compact or indented) and a JsonValue
// tree. Internal to tavum_json.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_json/value.hpp"

namespace tavum::json::detail {

class TextWriter {
 public:
  explicit TextWriter(bool pretty) : pretty_(pretty) {}

  void null();
  void boolean(bool value);
  void unsigned_integer(std::uint64_t value);
  void negative_integer(std::int64_t value);
  void number(double value);
  void number(float value);
  void string(std::string_view text);
  // Fails (false, error set) when the text is not valid UTF-8.
  bool path(std::string_view text);
  void value(const JsonValue& value);
  void begin_object();
  void key(std::string_view name);
  void end_object();
  void begin_array();
  void end_array();

  std::optional<JsonError>& error() { return error_; }
  std::string take() { return std::move(out_); }

 private:
  struct Frame {
    bool is_array;
    bool has_members;
  };
  void before_value();
  void new_line();

  bool pretty_;
  bool after_key_ = false;
  std::string out_;
  std::vector<Frame> frames_;
  std::optional<JsonError> error_;
};

class ValueWriter {
 public:
  void null() { put(JsonValue()); }
  void boolean(bool value) { put(JsonValue(value)); }
  void unsigned_integer(std::uint64_t value) { put(JsonValue(value)); }
  void negative_integer(std::int64_t value) { put(JsonValue::from_signed(value)); }
  void number(double value) { put(JsonValue::from_double(value)); }
  // Stored as the double of exactly the same value.
  void number(float value) { put(JsonValue::from_double(static_cast<double>(value))); }
  void string(std::string_view text);
  bool path(std::string_view text);
  void value(const JsonValue& value) { put(value); }
  void begin_object() { frames_.push_back(Frame{JsonValue(JsonObject{}), {}}); }
  void key(std::string_view name) { frames_.back().key.assign(name); }
  void end_object() { close(); }
  void begin_array() { frames_.push_back(Frame{JsonValue(JsonArray{}), {}}); }
  void end_array() { close(); }

  std::optional<JsonError>& error() { return error_; }
  JsonValue take() { return std::move(root_); }

 private:
  struct Frame {
    JsonValue container;
    std::string key;
  };
  void put(JsonValue value);
  void close();

  JsonValue root_;
  std::vector<Frame> frames_;
  std::optional<JsonError> error_;
};

// UTF-8 checks of the writers.
bool is_valid_utf8(std::string_view text);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace tavum::json::detail
