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

// Strict: a path that is not valid UTF-8 fails the write. Lossy: it is written with each invalid
// sequence replaced by U+FFFD, for text that only shows paths.
enum class PathPolicy : std::uint8_t { Strict, Lossy };

class TextWriter {
 public:
  explicit TextWriter(bool pretty, PathPolicy paths = PathPolicy::Strict);
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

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
  // The text written, in a string of its own size.
  std::string take() { return std::string(out_); }

 private:
  struct Frame {
    bool is_array;
    bool has_members;
  };
  void before_value();
  void new_line();

  bool pretty_;
  bool lossy_paths_;
  bool after_key_ = false;
  // A buffer kept by the thread between writes, so that a large text is not grown from nothing each time.
  std::string out_;
  std::vector<Frame> frames_;
  std::optional<JsonError> error_;
};

// Out of line throughout: the value tree's moves are where the compiler's inlining goes wrong.
class ValueWriter {
 public:
  void null();
  void boolean(bool value);
  void unsigned_integer(std::uint64_t value);
  void negative_integer(std::int64_t value);
  void number(double value);
  // Stored as the double of exactly the same value.
  void number(float value);
  void string(std::string_view text);
  bool path(std::string_view text);
  void value(const JsonValue& value);
  void begin_object();
  void key(std::string_view name);
  void end_object();
  void begin_array();
  void end_array();

  std::optional<JsonError>& error() { return error_; }
  JsonValue take();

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

}  // namespace tavum::json::detail
