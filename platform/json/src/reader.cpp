/*
 * Reads JSON text in one forward pass, with `index_` as the cursor. Functions return false on
 * failure and leave the reason in `error_`, either with a position at once or, through `fail`,
 * without one until `fix_position` adds it. Containers are entered with `enter_nested`, which
 * takes one level of depth and starts a count in `members_`; `next_element` or `next_key` step
 * through them and `finish_container` closes them. Typed reads start from functions such as
 * `read_bool` and `begin_struct`, while `parse_any` handles a value of unknown type.
 */
#include "tavum_json/detail_reader.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include "tavum_json/detail_format.hpp"
#include "tavum_text/json_lexis.hpp"
#include "tavum_text/utf8.hpp"

namespace tavum::json::detail {
namespace {

constexpr std::string_view EOF_VALUE = "EOF while parsing a value";
constexpr std::string_view EOF_LIST = "EOF while parsing a list";
constexpr std::string_view EOF_OBJECT = "EOF while parsing an object";
constexpr std::string_view EOF_STRING = "EOF while parsing a string";
constexpr std::string_view EXPECTED_VALUE = "expected value";
constexpr std::string_view INVALID_NUMBER = "invalid number";
constexpr std::string_view INVALID_ESCAPE = "invalid escape";
constexpr std::string_view TRAILING_COMMA = "trailing comma";
constexpr std::string_view TRAILING_CHARACTERS = "trailing characters";
constexpr std::string_view SINGLE_KEY = "invalid value: map, expected map with a single key";

bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// The decimal exponent of the first significant digit of a number's text, to tell an overflow
// from an underflow when the conversion reports either.
long magnitude_of(std::string_view text) {
  long exponent = 0;
  long point_offset = 0;
  bool seen_point = false;
  bool seen_significant = false;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      seen_point = true;
      continue;
    }
    if (!seen_significant && text[i] != '0') {
      seen_significant = true;
      point_offset = 0;
    }
    if (seen_significant && !seen_point) ++point_offset;
    if (!seen_significant && seen_point) --point_offset;
  }
  if (i < text.size()) {
    ++i;
    bool negative = false;
    // The sign is consumed whichever it is, but only a minus sets `negative`.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
      // The exponent stops growing once it reaches 100000, so it never exceeds 999999 however many
      // digits follow, and cannot overflow.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return point_offset + exponent;
}

}  // namespace

double Number::to_double() const {
  switch (kind) {
    case Kind::Unsigned:
      // Integers above 2^53 may be rounded here, since a double has 53 significant bits.
      return static_cast<double>(unsigned_value);
    case Kind::Negative:
      return static_cast<double>(negative_value);
    case Kind::Double:
      break;
  }
  return double_value;
}

std::string Number::unexpected() const {
  switch (kind) {
    case Kind::Unsigned:
      return unexpected_unsigned(unsigned_value);
    case Kind::Negative:
      return unexpected_negative(negative_value);
    case Kind::Double:
      break;
  }
  // `written` is filled only when the reader runs with `document_errors_`; the message then quotes
  // the number as spelled, `1.50` and not `1.5`.
  if (!written.empty()) return fmt::format("floating point `{}`", written);
  return unexpected_double(double_value);
}

// Returns the next byte that is not whitespace without consuming it, or nothing at the end of the
// text. Callers step over the byte themselves once they have recognised it.
std::optional<unsigned char> TextReader::parse_whitespace() {
  while (index_ < text_.size()) {
    auto c = static_cast<unsigned char>(text_[index_]);
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
    ++index_;
  }
  return std::nullopt;
}

bool TextReader::error_at(std::string_view message, std::size_t index) {
  // Line and column are worked out from the index only when an error occurs, so successful reading
  // does not keep track of them.
  const text::TextPlace place = text::place_of(text_, index);
  error_ = JsonError{std::string(message), place.line, place.bytes_before};
  positioned_ = true;
  return false;
}

bool TextReader::fail(JsonError error) {
  error_ = std::move(error);
  // A zero line and column stand for "not placed yet"; `positioned_` is what `fix_position` goes
  // by.
  error_->line = 0;
  error_->column = 0;
  positioned_ = false;
  return false;
}

bool TextReader::fix_position() {
  if (error_ && !positioned_) {
    // The message is moved to a local first, because `error` replaces the `error_` it came from.
    // An error that already has a position is left as it is.
    std::string message = std::move(error_->message);
    error(message);
  }
  return false;
}

JsonError TextReader::take_error() {
  // Guarantees a usable message even if nothing was recorded.
  if (!error_) return JsonError{std::string(EXPECTED_VALUE)};
  JsonError result = std::move(*error_);
  error_.reset();
  return result;
}

// Matches the rest of a literal after its first letter, so callers consume the `n`, `t` or `f`
// beforehand. A byte that does not match has been consumed when the error is raised.
bool TextReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (index_ >= text_.size()) return error(EOF_VALUE);
    if (text_[index_++] != expected) return error("expected ident");
  }
  return true;
}

bool TextReader::parse_number_after_sign(bool positive, Number& out) {
  // For a negative number the caller has already stepped over the minus, so the scan starts one
  // byte back to include it.
  const std::size_t start = positive ? index_ : index_ - 1;
  const text::JsonNumberScan scan = text::scan_json_number(text_, start);
  if (scan.fault != text::JsonNumberScan::Fault::None) {
    // The reader's columns count the offending byte as read.
    if (scan.fault == text::JsonNumberScan::Fault::EndOfText) return error_at(EOF_VALUE, text_.size());
    return error_at(INVALID_NUMBER, scan.end + 1);
  }
  index_ = scan.end;
  // An integer too large for 64 bits is read as a double rather than refused: 18446744073709551616
  // takes this path.
  const bool is_float = !scan.integer || !scan.fits_64;
  const std::uint64_t significand = scan.significand;
  if (!is_float) {
    if (positive) {
      out.kind = Number::Kind::Unsigned;
      out.unsigned_value = significand;
      return true;
    }
    // "-0" and values below the signed range are doubles.
    if (significand != 0 && significand <= (std::uint64_t{1} << 63)) {
      out.kind = Number::Kind::Negative;
      // Negates in unsigned arithmetic, where nothing can overflow. A significand of 5 becomes the
      // bit pattern of -5, and 2^63 maps to itself, which is the smallest signed value.
      out.negative_value = static_cast<std::int64_t>(~significand + 1);
      return true;
    }
  }
  std::string_view text = text_.substr(start, index_ - start);
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // The conversion gives the same code for too large and too small. `1e400` has magnitude 1 +
    // 400 = 401 and is refused; `1e-400` has 1 - 400 = -399 and becomes zero, keeping its sign.
    if (magnitude_of(text) > 0) return error("number out of range");
    value = text[0] == '-' ? -0.0 : 0.0;
  } else if (std::isinf(value)) {
    return error("number out of range");
  }
  out.kind = Number::Kind::Double;
  out.double_value = value;
  return true;
}

bool TextReader::parse_hex_escape(std::uint16_t& out) {
  // With fewer than four bytes left this counts as the end of the text, whatever those bytes are.
  if (index_ + 4 > text_.size()) {
    index_ = text_.size();
    return error(EOF_STRING);
  }
  const text::JsonHexUnit hex = text::scan_json_hex4(text_, index_);
  if (!hex.unit) {
    index_ = hex.stop + 1;
    return error(INVALID_ESCAPE);
  }
  index_ = hex.stop;
  out = *hex.unit;
  return true;
}

// Starts just after the opening quote and consumes the closing one. `out` is cleared first and may
// hold a partial string on failure.
bool TextReader::parse_string_body(std::string& out) {
  out.clear();
  while (true) {
    // Stretches without quotes, backslashes or control characters are copied in one go; the code
    // below handles the single byte that ended the stretch.
    const std::size_t run = text::json_plain_run_end(text_, index_);
    out.append(text_, index_, run - index_);
    index_ = run;
    if (index_ >= text_.size()) return error(EOF_STRING);
    auto c = static_cast<unsigned char>(text_[index_++]);
    if (c == '"') {
      // Checked once on the finished string, which covers the raw bytes copied in all the runs.
      if (!text::is_valid_utf8(out)) return error("invalid unicode code point");
      return true;
    }
    if (c != '\\') return error("control character (\\u0000-\\u001F) found while parsing a string");
    if (index_ >= text_.size()) return error(EOF_STRING);
    const char letter = text_[index_++];
    if (const auto simple = text::json_simple_escape(letter)) {
      out += *simple;
      continue;
    }
    if (letter != 'u') return error(INVALID_ESCAPE);
    std::uint16_t unit = 0;
    if (!parse_hex_escape(unit)) return false;
    if (text::is_trailing_surrogate(unit)) return error("lone leading surrogate in hex escape");
    // A unit outside the surrogate range is a code point by itself.
    if (!text::is_leading_surrogate(unit)) {
      text::append_utf8(out, unit);
      continue;
    }
    for (char expected : std::string_view("\\u")) {
      if (index_ >= text_.size()) return error(EOF_STRING);
      if (text_[index_++] != expected) return error("unexpected end of hex escape");
    }
    std::uint16_t trail = 0;
    if (!parse_hex_escape(trail)) return false;
    if (!text::is_trailing_surrogate(trail)) return error("lone leading surrogate in hex escape");
    text::append_utf8(out, text::combine_surrogates(unit, trail));
  }
}

// Reports a value of the wrong type and returns false in every case. Scalars are read to their end
// first, so the error is placed after them, and a malformed one gives its own syntax error
// instead. Arrays and objects are not read; their error is placed at the opening bracket.
bool TextReader::invalid_type_here(std::string_view expected) {
  // The end of the text becomes 0, which no case matches, so it ends as "expected value".
  auto c = peek().value_or(0);
  switch (c) {
    case 'n':
      ++index_;
      if (!parse_ident("ull")) return false;
      fail(invalid_type("null", expected));
      break;
    case 't':
      ++index_;
      if (!parse_ident("rue")) return false;
      fail(invalid_type("boolean `true`", expected));
      break;
    case 'f':
      ++index_;
      if (!parse_ident("alse")) return false;
      fail(invalid_type("boolean `false`", expected));
      break;
    case '"': {
      ++index_;
      std::string text;
      if (!parse_string_body(text)) return false;
      fail(invalid_type(unexpected_string(text), expected));
      break;
    }
    case '[':
      fail(invalid_type("sequence", expected));
      break;
    case '{':
      fail(invalid_type("map", expected));
      break;
    default: {
      if (c != '-' && !is_digit(c)) return peek_error(EXPECTED_VALUE);
      Number number;
      if (!parse_number(number)) return false;
      fail(invalid_type(number.unexpected(), expected));
      break;
    }
  }
  return fix_position();
}

bool TextReader::read_bool(bool& out) {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_VALUE);
  if (*c == 't') {
    ++index_;
    // Set before the rest of the word is verified, so `out` means nothing when false is returned.
    out = true;
    return parse_ident("rue");
  }
  if (*c == 'f') {
    ++index_;
    out = false;
    return parse_ident("alse");
  }
  return invalid_type_here("a boolean");
}

bool TextReader::read_number(Number& out, std::string_view expected) {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_VALUE);
  if (*c == '-' || is_digit(*c)) return parse_number(out);
  return invalid_type_here(expected);
}

// The cursor must stand on a minus or a digit, which the callers check.
bool TextReader::parse_number(Number& out) {
  const std::size_t start = index_;
  const bool positive = text_[index_] != '-';
  if (!positive) ++index_;
  if (!parse_number_after_sign(positive, out)) return false;
  if (document_errors_) out.written = text_.substr(start, index_ - start);
  return true;
}

bool TextReader::read_string(std::string& out, std::string_view expected) {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_VALUE);
  if (*c != '"') return invalid_type_here(expected);
  ++index_;
  return parse_string_body(out);
}

bool TextReader::read_null_if_present(bool& was_null) {
  was_null = false;
  auto c = parse_whitespace();
  // The end of the text is no failure here; the read of the value that follows reports it. An `n`,
  // on the other hand, commits to null, and a misspelt word is an error.
  if (!c || *c != 'n') return true;
  ++index_;
  was_null = true;
  return parse_ident("ull");
}

bool TextReader::read_unit(std::string_view expected) {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_VALUE);
  if (*c != 'n') return invalid_type_here(expected);
  ++index_;
  return parse_ident("ull");
}

bool TextReader::enter_nested() {
  // Decrementing before the test means that a limit of N admits N - 1 open levels. A failed call
  // pushes no count, so it must not be paired with `finish_container`.
  if (--remaining_depth_ == 0) return peek_error("recursion limit exceeded");
  ++index_;
  members_.push_back(0);
  return true;
}

// After success the caller owes one closing call, since a depth level and a count are now open.
bool TextReader::begin_seq(std::string_view expected) {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_VALUE);
  if (*c != '[') return invalid_type_here(expected);
  return enter_nested();
}

bool TextReader::next_element(bool& has_element) {
  has_element = false;
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_LIST);
  // The bracket stays unread, so that `end_seq` can consume it.
  if (*c == ']') return true;
  // Every member after the first comes after a comma.
  if (members_.back() != 0) {
    if (*c != ',') return peek_error("expected `,` or `]`");
    ++index_;
    c = parse_whitespace();
  }
  // Covers a text that stops right after a comma, as in `[1,`.
  if (!c) return peek_error(EOF_VALUE);
  if (*c == ']') return peek_error(TRAILING_COMMA);
  // Counted before the element is read, so the next call knows that it needs a comma.
  ++members_.back();
  has_element = true;
  return true;
}

bool TextReader::end_seq(std::size_t elements) {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_LIST);
  if (*c == ']') {
    ++index_;
    return true;
  }
  if (*c == ',') {
    ++index_;
    auto next = parse_whitespace();
    // Only an array of a fixed length ends before its closing bracket.
    if (document_errors_) {
      // When two elements were read from `[1,2,3]`, the comma proves there is at least one more,
      // so the reported length is 3.
      return peek_error(fmt::format("invalid length {}, expected fewer elements in array", elements + 1));
    }
    return peek_error(next && *next == ']' ? TRAILING_COMMA : TRAILING_CHARACTERS);
  }
  return peek_error(TRAILING_CHARACTERS);
}

bool TextReader::end_map() {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_OBJECT);
  if (*c == '}') {
    ++index_;
    return true;
  }
  return peek_error(*c == ',' ? TRAILING_COMMA : TRAILING_CHARACTERS);
}

bool TextReader::finish_container(bool ok, bool is_seq) {
  leave_nested();
  // The count is taken before the pop because `end_seq` needs it for its message.
  const std::size_t members = members_.back();
  members_.pop_back();
  if (ok) return is_seq ? end_seq(members) : end_map();
  // The container is still closed, so that a pending error is placed after it.
  std::optional<JsonError> pending = std::move(error_);
  bool pending_positioned = positioned_;
  if (is_seq) {
    end_seq(members);
  } else {
    end_map();
  }
  error_ = std::move(pending);
  positioned_ = pending_positioned;
  return fix_position();
}

// Structs may be written as an array or an object; `form` tells the caller which member reader to
// use. The matching close depends on it as well.
bool TextReader::begin_struct(std::string_view expected, Form& form) {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_VALUE);
  if (*c == '[') {
    form = Form::Array;
  } else if (*c == '{') {
    form = Form::Object;
  } else {
    return invalid_type_here(expected);
  }
  return enter_nested();
}

bool TextReader::begin_map(std::string_view expected) {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_VALUE);
  if (*c != '{') return invalid_type_here(expected);
  return enter_nested();
}

bool TextReader::next_key(std::string_view& key, bool& has_key) {
  has_key = false;
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_OBJECT);
  if (*c == '}') return true;
  // Every member after the first comes after a comma.
  if (members_.back() != 0) {
    if (*c != ',') return peek_error("expected `,` or `}`");
    ++index_;
    c = parse_whitespace();
  }
  if (!c) return peek_error(EOF_VALUE);
  if (*c == '}') return peek_error(TRAILING_COMMA);
  if (*c != '"') return peek_error("key must be a string");
  ++index_;
  // The decoded key lives in `key_`, so the returned view is good only until the next key or
  // variant name is read. Callers that need it longer copy it.
  if (!parse_string_body(key_)) return false;
  ++members_.back();
  key = key_;
  has_key = true;
  return true;
}

bool TextReader::read_colon() {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_OBJECT);
  if (*c != ':') return peek_error("expected `:`");
  ++index_;
  return true;
}

bool TextReader::begin_enum(EnumForm& form) {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_VALUE);
  if (*c == '"') {
    // The quote is left in place, because `read_variant_name` reads the whole string, whereas the
    // brace of the object form is consumed below.
    form = EnumForm::Name;
    return true;
  }
  if (*c != '{') return document_errors_ ? invalid_type_here("string or map") : peek_error(EXPECTED_VALUE);
  form = EnumForm::Object;
  // Takes a depth level but pushes no count, as there is just one key to read.
  // `finish_enum_object` is therefore its counterpart, not `finish_container`, which would pop
  // another container's count.
  if (--remaining_depth_ == 0) return peek_error("recursion limit exceeded");
  ++index_;
  if (document_errors_) {
    auto next = parse_whitespace();
    // Caught early for the sake of the message; otherwise `read_variant_name` would find the brace
    // and report "expected value".
    if (next && *next == '}') return peek_error(SINGLE_KEY);
  }
  return true;
}

bool TextReader::read_variant_name(std::span<const std::string_view> names, std::size_t& index) {
  // Shares `key_` with `next_key`, so a key view still in use would change.
  if (!read_string(key_, "variant identifier")) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == key_) {
      index = i;
      return true;
    }
  }
  fail(unknown_variant(key_, names));
  return fix_position();
}

bool TextReader::finish_enum_object(bool ok) {
  leave_nested();
  // The level is given back first, but after a failure the object is not closed and the error
  // stays as it was.
  if (!ok) return false;
  auto c = parse_whitespace();
  if (!c) return error(EOF_OBJECT);
  if (*c != '}') return error(document_errors_ && *c == ',' ? SINGLE_KEY : EXPECTED_VALUE);
  ++index_;
  return true;
}

// A null `out` reads past a value without storing it: the syntax is checked in full, but no arrays
// or objects are filled. It calls itself for nested values, and `enter_nested` bounds that
// recursion.
bool TextReader::parse_any(JsonValue* out) {
  auto c = parse_whitespace();
  if (!c) return peek_error(EOF_VALUE);
  switch (*c) {
    case 'n':
      ++index_;
      if (out) *out = JsonValue();
      return parse_ident("ull");
    case 't':
      ++index_;
      if (out) *out = JsonValue(true);
      return parse_ident("rue");
    case 'f':
      ++index_;
      if (out) *out = JsonValue(false);
      return parse_ident("alse");
    case '"': {
      ++index_;
      std::string text;
      if (!parse_string_body(text)) return false;
      if (out) *out = JsonValue(std::move(text));
      return true;
    }
    case '[': {
      if (!enter_nested()) return false;
      JsonArray items;
      bool ok = true;
      while (ok) {
        bool has_element = false;
        if (!next_element(has_element)) {
          ok = false;
        } else if (!has_element) {
          break;
        } else {
          JsonValue item;
          ok = parse_any(out ? &item : nullptr);
          if (ok && out) items.push_back(std::move(item));
        }
      }
      // Called even after a failure, so that the depth level and the count are released.
      if (!finish_seq(ok)) return false;
      if (out) *out = JsonValue(std::move(items));
      return true;
    }
    case '{': {
      if (!enter_nested()) return false;
      JsonObject members;
      bool ok = true;
      while (ok) {
        std::string_view key_view;
        bool has_key = false;
        if (!next_key(key_view, has_key)) {
          ok = false;
        } else if (!has_key) {
          break;
        } else {
          // Copied because objects nested in the value reuse the buffer behind `key_view`.
          std::string key(key_view);
          JsonValue item;
          ok = read_colon() && parse_any(out ? &item : nullptr);
          if (ok && out) {
            // The test comes after the value was read, so an error inside the repeated value wins.
            // It applies only when a value is being built.
            if (refuse_repeated_keys_ && members.contains(key)) {
              ok = fail(duplicate_field(key));
            } else {
              // Without refusal the last value wins: `{"a":1,"a":2}` keeps 2.
              members.insert_or_assign(std::move(key), std::move(item));
            }
          }
        }
      }
      if (!finish_map(ok)) return false;
      if (out) *out = JsonValue(std::move(members));
      return true;
    }
    default: {
      if (*c != '-' && !is_digit(*c)) return peek_error(EXPECTED_VALUE);
      // `c` still holds the sign after the step, which is how the call below learns of it.
      if (*c == '-') ++index_;
      Number number;
      if (!parse_number_after_sign(*c != '-', number)) return false;
      if (!out) return true;
      switch (number.kind) {
        case Number::Kind::Unsigned:
          *out = JsonValue(number.unsigned_value);
          break;
        case Number::Kind::Negative:
          *out = JsonValue::from_signed(number.negative_value);
          break;
        case Number::Kind::Double:
          *out = JsonValue::from_double(number.double_value);
          break;
      }
      return true;
    }
  }
}

bool TextReader::end() {
  // Trailing whitespace is accepted; another byte is not.
  if (parse_whitespace()) return peek_error(TRAILING_CHARACTERS);
  return true;
}

}  // namespace tavum::json::detail
