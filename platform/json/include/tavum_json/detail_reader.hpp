// The text reader's syntax layer: the steps the type-directed reader of each kind takes over the text,
// with the position rules of the reader's errors. Internal to tavum_json; tavum_json/json.hpp has the
// public operations.
//
// An error detected by the syntax layer carries its position at once. An error detected by a kind's
// reader (a missing field, a number out of a type's range) is raised without a position and gets the
// reader's position when the enclosing value has been read to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_json/value.hpp"

namespace tavum::json::detail {

struct Number {
  enum class Kind : std::uint8_t { Unsigned, Negative, Double };
  Kind kind = Kind::Unsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double double_value = 0;
  // The number as written, kept by a reader with document errors: a fraction or an exponent is then
  // named as written (floating point `1e3`), not as the double it reads as (`1000.0`).
  std::string_view written = {};

  double to_double() const;
  // The found value as the messages name it: integer `7`, floating point `1.5`.
  std::string unexpected() const;
};

class TextReader {
 public:
  enum class Form : std::uint8_t { Array, Object };
  enum class EnumForm : std::uint8_t { Name, Object };

  explicit TextReader(std::string_view text, TextErrors errors = TextErrors::Streaming)
      : text_(text), document_errors_(errors == TextErrors::Document) {}

  bool read_bool(bool& out);
  bool read_number(Number& out, std::string_view expected);
  bool read_string(std::string& out, std::string_view expected);
  // A path's text, checked to be UTF-8 like every string ("path string" in messages).
  bool read_path_text(std::string& out) { return read_string(out, "path string"); }
  // Consumes a null when one comes next; other values are left for the caller.
  bool read_null_if_present(bool& was_null);
  bool read_unit(std::string_view expected);
  // The null payload of a unit variant written as an object.
  bool read_unit_variant() { return read_unit(document_errors_ ? "unit variant" : "unit"); }
  bool read_value(JsonValue& out) { return parse_any(&out); }
  // From here on a key repeated within one object of a read value fails as a typed reader's does.
  void refuse_repeated_keys() { refuse_repeated_keys_ = true; }
  // Reads over one well-formed value.
  bool skip_value() { return parse_any(nullptr); }

  bool begin_seq(std::string_view expected);
  // Moves to the next element of the open array; false in `has_element` at its end.
  bool next_element(bool& has_element);
  // Closes the array after its reader finished (`ok`) or failed, and positions a pending error.
  bool finish_seq(bool ok) { return finish_container(ok, true); }

  bool begin_struct(std::string_view expected, Form& form);
  bool begin_map(std::string_view expected);
  // Reads the next key of the open object; false in `has_key` at its end. The key stays valid until
  // the next read.
  bool next_key(std::string_view& key, bool& has_key);
  bool read_colon();
  bool finish_map(bool ok) { return finish_container(ok, false); }
  bool finish_struct(Form form, bool ok) { return form == Form::Array ? finish_seq(ok) : finish_map(ok); }

  bool begin_enum(EnumForm& form);
  // Reads the variant name (a string), which must be one of `names`.
  bool read_variant_name(std::span<const std::string_view> names, std::size_t& index);
  bool finish_enum_object(bool ok);

  // Raises an error found by a kind's reader; it is positioned later (see above). Returns false.
  bool fail(JsonError error);
  // Positions a pending error at the current position; returns false.
  bool fix_position();
  // Requires that only whitespace follows the value.
  bool end();

  JsonError take_error();

 private:
  std::optional<unsigned char> peek() const {
    if (index_ < text_.size()) return static_cast<unsigned char>(text_[index_]);
    return std::nullopt;
  }
  std::optional<unsigned char> parse_whitespace();
  bool error_at(std::string_view message, std::size_t index);
  bool error(std::string_view message) { return error_at(message, index_); }
  bool peek_error(std::string_view message) {
    return error_at(message, index_ < text_.size() ? index_ + 1 : text_.size());
  }
  bool parse_ident(std::string_view rest);
  bool parse_number_after_sign(bool positive, Number& out);
  // A number at the current place, sign included.
  bool parse_number(Number& out);
  bool parse_string_body(std::string& out);
  bool parse_hex_escape(std::uint16_t& out);
  bool invalid_type_here(std::string_view expected);
  bool enter_nested();
  void leave_nested() { ++remaining_depth_; }
  bool end_seq(std::size_t elements);
  bool end_map();
  bool finish_container(bool ok, bool is_seq);
  bool parse_any(JsonValue* out);

  std::string_view text_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
  std::optional<JsonError> error_;
  bool positioned_ = false;
  bool document_errors_ = false;
  bool refuse_repeated_keys_ = false;
  std::string key_;
  // Per open array or object: the elements or members met so far.
  std::vector<std::size_t> members_;
};

}  // namespace tavum::json::detail
