// The two sinks the writers of every kind write into: JSON text (compact or indented) and a JsonValue
// tree. Internal to tavum_json.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_json/pieced_text.hpp"
#include "tavum_json/value.hpp"

namespace tavum::json::detail {

// Strict: a path that is not valid UTF-8 fails the write. Lossy: it is written with each invalid
// sequence replaced by U+FFFD, for text that only shows paths.
enum class PathPolicy : std::uint8_t { Strict, Lossy };

// The pieces every value is made of (brackets, keys, numbers, names, node ids) are written inline:
// a large snapshot is millions of them, and a call into the library for each costs more than the
// piece itself.
class TextWriter {
 public:
  explicit TextWriter(bool pretty, PathPolicy paths = PathPolicy::Strict);
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void null() {
    before_value();
    put("null");
  }
  void boolean(bool value) {
    before_value();
    put(value ? std::string_view("true") : std::string_view("false"));
  }
  void unsigned_integer(std::uint64_t value) {
    before_value();
    put_integer(value);
  }
  void negative_integer(std::int64_t value) {
    before_value();
    put_integer(value);
  }
  void number(double value);
  void number(float value);
  void string(std::string_view text) {
    before_value();
    put_string(text);
  }
  // Fails (false, error set) when the text is not valid UTF-8.
  bool path(std::string_view text);
  void value(const JsonValue& value);
  void begin_object() {
    before_value();
    put('{');
    frames_.push_back(Frame{false, false});
  }
  void key(std::string_view name) {
    begin_member();
    put_string(name);
    put(pretty_ ? std::string_view(": ") : std::string_view(":"));
    after_key_ = true;
  }
  void end_object() { end_container('}'); }
  void begin_array() {
    before_value();
    put('[');
    frames_.push_back(Frame{true, false});
  }
  void end_array() { end_container(']'); }
  // A value of a type that makes its own compact text, for the values a text holds by the
  // hundred thousand (a record's analysed moves). Only in compact writing: indented text keeps
  // the described form.
  bool is_compact() const { return !pretty_; }
  void compact_value(std::string_view text) {
    before_value();
    if (counting_compact_values_) {
      counted_bytes_ += text.size();
    } else {
      put(text);
    }
  }
  // The same for a text its owner keeps written (a long record's lists), which the writer may keep
  // as a piece of its own (`keep_compact_pieces`).
  void compact_value(const std::shared_ptr<const std::string>& text) {
    before_value();
    if (counting_compact_values_) {
      counted_bytes_ += text->size();
    } else if (keeping_pieces_) {
      kept_.push_back(KeptPiece{out_.size(), text});
    } else {
      put(*text);
    }
  }
  // From now on a compact value's text is counted instead of copied: a writer that only measures
  // (`size`) need not copy the megabytes a long record's snapshot keeps written.
  void count_compact_values() { counting_compact_values_ = true; }
  // From now on a compact value's text is kept as a piece of its own (`take_pieces`) instead of
  // copied in.
  void keep_compact_pieces() { keeping_pieces_ = true; }
  // The bytes of the text written so far, counted values among them.
  std::size_t size() const { return out_.size() + counted_bytes_; }

  std::optional<JsonError>& error() { return error_; }
  // The text written, in a string of its own size; the buffer stays for the thread's next writer.
  std::string take();
  // The text written and the kept pieces left out of it.
  PiecedText take_pieces();

 private:
  struct Frame {
    bool is_array;
    bool has_members;
  };

  // Whether the text goes between quotes as it is: printable ASCII without a quote or a backslash.
  static bool is_plain(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101U;
    constexpr std::uint64_t kHighBits = 0x8080808080808080U;
    const auto has_zero_byte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; };
    std::size_t at = 0;
    for (; text.size() - at >= 8; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + at, 8);
      const bool control_or_high = (((word - kOnes * 0x20) & ~word) | word) & kHighBits;
      if (control_or_high || has_zero_byte(word ^ (kOnes * '"')) || has_zero_byte(word ^ (kOnes * '\\')))
        return false;
    }
    for (; at < text.size(); ++at) {
      const auto c = static_cast<unsigned char>(text[at]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
    }
    return true;
  }

  // Appends without the zero fill of a resize and without a call into the library. The new length
  // is not taken from the size the callback is given: when the string grows, libstdc++ 12 passes
  // the grown capacity there instead.
  void put(std::string_view bytes) {
    const std::size_t at = out_.size();
    const std::size_t end = at + bytes.size();
    out_.resize_and_overwrite(end, [&](char* data, std::size_t) {
      std::memcpy(data + at, bytes.data(), bytes.size());
      return end;
    });
  }
  void put(char c) { put(std::string_view(&c, 1)); }
  template <class Integer>
  void put_integer(Integer value) {
    std::array<char, 24> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    put(std::string_view(digits.data(), static_cast<std::size_t>(written.ptr - digits.data())));
  }
  void put_string(std::string_view text) {
    if (is_plain(text)) {
      put('"');
      put(text);
      put('"');
    } else {
      put_escaped(text);
    }
  }
  // Any other text: escaped, with each invalid UTF-8 sequence replaced by U+FFFD.
  void put_escaped(std::string_view text);

  void before_value() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (!frames_.empty()) begin_member();
  }
  void begin_member() {
    Frame& frame = frames_.back();
    if (frame.has_members) put(',');
    frame.has_members = true;
    if (pretty_) new_line();
  }
  void end_container(char close) {
    const bool had_members = frames_.back().has_members;
    frames_.pop_back();
    if (pretty_ && had_members) new_line();
    put(close);
  }
  void new_line();

  bool pretty_;
  bool lossy_paths_;
  bool after_key_ = false;
  bool counting_compact_values_ = false;
  bool keeping_pieces_ = false;
  std::vector<KeptPiece> kept_;
  std::size_t counted_bytes_ = 0;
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
