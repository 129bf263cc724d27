// The strict reader of JKF text: one pass, straight into the record types, no JSON tree. Records
// nest by recursion (bounded by the nesting limit); skipped values are scanned with an explicit
// stack, so neither can exhaust the stack.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <span>

#include "kifu_convert/jkf.hpp"
#include "tavum_text/debug_quote.hpp"
#include "tavum_text/json_lexis.hpp"
#include "tavum_text/utf8.hpp"

namespace kifu_convert {
namespace {

// The outermost value is level 1; a record, list or map at level 128 is refused.
constexpr int kMaxDepth = 127;

// A cursor over the text with one method per kind of value. Each value reader skips the blanks
// before its value and, on success, leaves the cursor just behind it. A reader that returns false
// has recorded its fault in error_, and callers pass the false straight up; nothing is rewound, so
// a Reader serves for one document.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::expected<JsonKifuFormat, JkfReadError> read_document() {
    JsonKifuFormat record;
    // Every path that returns false has gone through fail_at, so error_ is set when it is
    // dereferenced here.
    if (!read_record_value(record) || !finish()) return std::unexpected(*error_);
    return record;
  }

 private:
  // ---- faults -------------------------------------------------------------------------------------

  bool fail_at(std::size_t pos, std::string message) {
    // The first fault wins; a later one on the way out cannot replace it.
    if (!error_) {
      // Columns count from 1.
      const tavum::text::TextPlace place = tavum::text::place_of(text_, std::min(pos, text_.size()));
      error_ = JkfReadError{std::move(message), place.line, place.bytes_before + 1};
    }
    return false;
  }
  bool fail(std::string message) { return fail_at(pos_, std::move(message)); }

  bool at_end() const { return pos_ >= text_.size(); }
  // Needs a preceding at_end() check, since the index is not tested here.
  char peek() const { return text_[pos_]; }

  void skip_whitespace() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
      ++pos_;
  }

  // Skips white space and checks that a value starts here.
  bool start_value() {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing a value");
    return true;
  }

  bool finish() {
    skip_whitespace();
    if (!at_end()) return fail("trailing characters");
    return true;
  }

  // Called once for every list or object that is read into the record, and paired with leave() on
  // success. Failing paths skip leave(), because the depth no longer matters once reading has
  // stopped.
  bool enter() {
    if (++depth_ > kMaxDepth) return fail("recursion limit exceeded");
    return true;
  }
  void leave() { --depth_; }

  bool is_null() {
    // The cursor moves only on a match. What follows the word is not looked at, so `nullx` fails
    // at the x when the caller next wants a comma or a closer.
    if (text_.substr(pos_).starts_with("null")) {
      pos_ += 4;
      return true;
    }
    return false;
  }

  // ---- scalars ------------------------------------------------------------------------------------

  bool literal(std::string_view word) {
    if (!text_.substr(pos_).starts_with(word)) {
      // Point at the first byte that breaks the word.
      std::size_t i = 0;
      // For `trux` against `true` three bytes agree and the fault is put on the x; for `tru` at
      // the end of the text it becomes an EOF fault instead.
      while (pos_ + i < text_.size() && i < word.size() && text_[pos_ + i] == word[i])
        ++i;
      if (pos_ + i >= text_.size()) return fail_at(text_.size(), "EOF while parsing a value");
      return fail_at(pos_ + i, "expected ident");
    }
    pos_ += word.size();
    return true;
  }

  bool read_hex4(unsigned& value) {
    const tavum::text::JsonHexUnit hex = tavum::text::scan_json_hex4(text_, pos_);
    // Moved even when the scan fails, so that the fault is reported where the digits stopped and
    // at_end() can tell a cut-off text from a wrong character.
    pos_ = hex.stop;
    if (!hex.unit) return fail(at_end() ? "EOF while parsing a string" : "invalid escape");
    value = *hex.unit;
    return true;
  }

  // Reads a string starting at its opening quote, escapes resolved. `out` may be null to only scan.
  bool read_string(std::string* out) {
    // The cursor must be on the opening quote, which is not checked. Its place is kept to cut out
    // the raw text later and to report bad UTF-8 at the start of the string. Text is appended to
    // `out`, so callers pass an empty string.
    const std::size_t open = pos_;
    ++pos_;
    while (true) {
      // Copies everything up to the next byte that needs a decision in one piece: a quote, a
      // backslash or a control character, or the end of the text.
      const std::size_t run_end = tavum::text::json_plain_run_end(text_, pos_);
      if (out) out->append(text_.substr(pos_, run_end - pos_));
      pos_ = run_end;
      if (at_end()) return fail("EOF while parsing a string");
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        const std::string_view raw = text_.substr(open + 1, pos_ - open - 1);
        ++pos_;
        // Escapes only ever add valid UTF-8, so checking the raw text covers the result.
        if (!tavum::text::is_valid_utf8(raw)) return fail_at(open, "invalid UTF-8 in string");
        return true;
      }
      // A run that stopped at neither the end, a quote nor a backslash can only have met a control
      // character.
      if (c != '\\') return fail("control character (\\u0000-\\u001F) found while parsing a string");
      ++pos_;
      if (at_end()) return fail("EOF while parsing a string");
      const char escape = peek();
      // Stepped over before it is judged, which is why the fault below points at pos_ - 1.
      ++pos_;
      if (const auto simple = tavum::text::json_simple_escape(escape)) {
        if (out) *out += *simple;
        continue;
      }
      if (escape != 'u') return fail_at(pos_ - 1, "invalid escape");
      unsigned unit = 0;
      if (!read_hex4(unit)) return false;
      char32_t cp = unit;
      // A trailing surrogate is only valid right after a leading one, and that case consumes it
      // below, so meeting one here means it stands alone.
      if (tavum::text::is_trailing_surrogate(unit)) return fail("lone trailing surrogate in hex escape");
      // JSON writes characters above U+FFFF as two escapes. D83D followed by DE00, for example,
      // combines to U+1F600; either half alone has no UTF-8 form.
      if (tavum::text::is_leading_surrogate(unit)) {
        if (!text_.substr(pos_).starts_with("\\u")) return fail("lone leading surrogate in hex escape");
        // Steps over the backslash and the u, because read_hex4 starts at the first digit.
        pos_ += 2;
        unsigned low = 0;
        if (!read_hex4(low)) return false;
        if (!tavum::text::is_trailing_surrogate(low)) return fail("lone leading surrogate in hex escape");
        cp = tavum::text::combine_surrogates(unit, low);
      }
      if (out) tavum::text::append_utf8(*out, cp);
    }
  }

  // `text` is a view into the input, kept as written so that messages can quote the number
  // exactly.
  struct Number {
    std::string_view text;
    bool integer = true;
    bool negative = false;
  };

  bool read_number(Number& number) {
    const std::size_t start = pos_;
    const tavum::text::JsonNumberScan scan = tavum::text::scan_json_number(text_, pos_);
    // Set before the fault is looked at, so that errors point to where the scan stopped.
    pos_ = scan.end;
    switch (scan.fault) {
      case tavum::text::JsonNumberScan::Fault::EndOfText:
        return fail("EOF while parsing a value");
      case tavum::text::JsonNumberScan::Fault::Invalid:
        return fail("invalid number");
      case tavum::text::JsonNumberScan::Fault::None:
        break;
    }
    number.text = text_.substr(start, pos_ - start);
    number.integer = scan.integer;
    number.negative = scan.negative;
    return true;
  }

  // Describes the value at the cursor for a type error, consuming a scalar.
  bool fail_type(std::string_view expected) {
    // Always returns false. A scalar is read in full first, so a malformed one reports its own
    // fault: `trux` where a number is wanted gives "expected ident", not a type error. The cursor
    // must be on the value, not at the end of the text.
    const std::size_t start = pos_;
    std::string found;
    switch (peek()) {
      // Lists and objects are only named, not read, as their contents would not appear in the
      // message.
      case '{':
        found = "map";
        break;
      case '[':
        found = "sequence";
        break;
      case '"': {
        std::string text;
        if (!read_string(&text)) return false;
        found = "string " + tavum::text::debug_quote(text);
        break;
      }
      case 't':
        if (!literal("true")) return false;
        found = "boolean `true`";
        break;
      case 'f':
        if (!literal("false")) return false;
        found = "boolean `false`";
        break;
      case 'n':
        if (!literal("null")) return false;
        found = "null";
        break;
      default: {
        if (peek() != '-' && (peek() < '0' || peek() > '9')) return fail("expected value");
        Number number;
        if (!read_number(number)) return false;
        found = fmt::format("{} `{}`", number.integer ? "integer" : "floating point", number.text);
      }
    }
    // Points back at the start of the value, although the cursor may have passed it. For 5 in
    // place of a text the message is "invalid type: integer `5`, expected a string".
    return fail_at(start, fmt::format("invalid type: {}, expected {}", found, expected));
  }

  bool read_u8(std::uint8_t& value) {
    if (!start_value()) return false;
    const char c = peek();
    // Anything that cannot start a number goes to fail_type, which names what was found instead.
    if (c != '-' && (c < '0' || c > '9')) return fail_type("u8");
    const std::size_t start = pos_;
    Number number;
    if (!read_number(number)) return false;
    if (!number.integer) {
      return fail_at(start, fmt::format("invalid type: floating point `{}`, expected u8", number.text));
    }
    unsigned parsed = 0;
    const auto [end, ec] =
        std::from_chars(number.text.data(), number.text.data() + number.text.size(), parsed);
    // Each test covers its own case: the sign refuses -1, the error code refuses values too large
    // for `unsigned`, and the last comparison refuses 256 up to that size.
    if (number.negative || ec != std::errc() || end != number.text.data() + number.text.size() ||
        parsed > 255) {
      return fail_at(start, fmt::format("invalid value: integer `{}`, expected u8", number.text));
    }
    value = static_cast<std::uint8_t>(parsed);
    return true;
  }

  bool read_color(JkfColor& color) {
    // Blanks are skipped before `start` is taken, so an out-of-range value such as 2 is reported
    // at the number itself.
    if (!start_value()) return false;
    const std::size_t start = pos_;
    std::uint8_t value = 0;
    if (!read_u8(value)) return false;
    if (value > 1) return fail_at(start, fmt::format("invalid value: {}, expected one of: 0, 1", value));
    color = static_cast<JkfColor>(value);
    return true;
  }

  bool read_bool(bool& value) {
    if (!start_value()) return false;
    if (peek() == 't' && text_.substr(pos_).starts_with("true")) {
      pos_ += 4;
      value = true;
      return true;
    }
    if (peek() == 'f' && text_.substr(pos_).starts_with("false")) {
      pos_ += 5;
      value = false;
      return true;
    }
    // Also reached by misspelt words such as `tru`, which fail_type reports as broken literals.
    return fail_type("a boolean");
  }

  bool read_text(std::string& value) {
    if (!start_value()) return false;
    if (peek() != '"') return fail_type("a string");
    // Appends, so `value` has to be empty on entry.
    return read_string(&value);
  }

  // An enumeration: its name as a string, or an object whose one key is the name with a null value.
  template <typename Enum, std::size_t N>
  bool read_enum(Enum& value, std::string_view type, const std::array<std::string_view, N>& names) {
    if (!start_value()) return false;
    // Shared by both forms. `start` is the opening quote of the name, which is where an unknown
    // name is reported, along with the full list of accepted ones.
    const auto read_name = [&]() {
      const std::size_t start = pos_;
      std::string text;
      if (!read_string(&text)) return false;
      const auto found = std::find(names.begin(), names.end(), text);
      if (found == names.end()) {
        std::string expected;
        for (std::size_t i = 0; i < N; ++i)
          expected += fmt::format("{}`{}`", i == 0 ? "" : ", ", names[i]);
        return fail_at(start, fmt::format("unknown variant `{}`, expected one of {}", text, expected));
      }
      // The index in `names` becomes the enumerator, so the array must be in enumerator order, as
      // names_of builds it.
      value = static_cast<Enum>(found - names.begin());
      return true;
    };
    if (peek() == '"') return read_name();
    if (peek() != '{') return fail_type(fmt::format("enum {}", type));
    // The object form counts as a nesting level like any other object: "KY" and {"KY": null} give
    // the same value, but the second needs one level more.
    if (!enter()) return false;
    ++pos_;
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing an object");
    if (peek() != '"') return fail(peek() == '}' ? "expected a variant name" : "key must be a string");
    if (!read_name() || !expect_colon() || !start_value()) return false;
    // The null carries no data; any other value after the name is refused.
    if (!is_null()) return fail_type("unit variant");
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing an object");
    // Allows exactly one key, so a comma here is a fault.
    if (peek() != '}') return fail("expected `}`");
    ++pos_;
    leave();
    return true;
  }

  bool expect_colon() {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing an object");
    if (peek() != ':') return fail("expected `:`");
    ++pos_;
    return true;
  }

  // ---- skipping -------------------------------------------------------------------------------------

  // Scans one well-formed value of any shape and depth without keeping it.
  bool skip_value() {
    // One closing character for each container still open, innermost last. For {"a":[1,2]} it
    // grows to `}` `]` and shrinks again as each closer is met; when it is empty after a value,
    // the whole value has been read. These levels do not go through enter(), so the nesting limit
    // does not apply to them.
    std::vector<char> closers;
    while (true) {
      if (!start_value()) return false;
      const char c = peek();
      bool opened = false;
      if (c == '{' || c == '[') {
        ++pos_;
        skip_whitespace();
        if (at_end()) return fail(c == '{' ? "EOF while parsing an object" : "EOF while parsing a list");
        const char closer = c == '{' ? '}' : ']';
        // An empty container is a complete value at once, so it is never pushed and falls through
        // to the checks after a value.
        if (peek() == closer) {
          ++pos_;
        } else {
          closers.push_back(closer);
          opened = true;
          // In an object the first key is consumed here, so that the outer loop always starts at a
          // value.
          if (closer == '}' && !skip_key()) return false;
        }
      } else if (!skip_scalar()) {
        return false;
      }
      // A container was just opened: its first value comes next, not a comma or closer.
      if (opened) continue;
      // After a value: a comma continues the innermost container, its closer ends it.
      while (true) {
        if (closers.empty()) return true;
        skip_whitespace();
        const bool object = closers.back() == '}';
        if (at_end()) return fail(object ? "EOF while parsing an object" : "EOF while parsing a list");
        if (peek() == ',') {
          ++pos_;
          // Only objects have a key between the comma and the value. A comma before the closer
          // fails either way: `{"a":1,}` for want of a key, `[1,]` for want of a value.
          if (object) {
            skip_whitespace();
            if (!skip_key()) return false;
          }
          // Leaves the inner loop only, to read the next value of the same container.
          break;
        }
        if (peek() != closers.back()) return fail(object ? "expected `,` or `}`" : "expected `,` or `]`");
        ++pos_;
        // The container that just ended is itself a value in the one around it, so the inner loop
        // runs again for that one.
        closers.pop_back();
      }
    }
  }

  bool skip_key() {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing an object");
    if (peek() != '"') return fail("key must be a string");
    // Passing null discards the key, but its escapes and UTF-8 are still checked.
    return read_string(nullptr) && expect_colon();
  }

  // A skipped scalar must be as well formed as one that is kept; only its value is dropped.
  bool skip_scalar() {
    switch (peek()) {
      case '"':
        return read_string(nullptr);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default: {
        if (peek() != '-' && (peek() < '0' || peek() > '9')) return fail("expected value");
        Number number;
        return read_number(number);
      }
    }
  }

  // ---- records --------------------------------------------------------------------------------------

  // Steps over the blanks and the comma before an object's next member. At the closing brace (left
  // unread) `done` is set; otherwise the reader stands at the member's key.
  bool next_member(bool& first, bool& done) {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing an object");
    done = peek() == '}';
    if (done) return true;
    // The first member has no comma before it and every later one must have one.
    if (!first) {
      if (peek() != ',') return fail("expected `,` or `}`");
      ++pos_;
      skip_whitespace();
      if (at_end()) return fail("EOF while parsing an object");
    }
    first = false;
    // This also refuses a comma right before the closing brace.
    if (peek() != '"') return fail("key must be a string");
    return true;
  }

  // Reads a record in its object form or its array form. `read_field(i)` reads field i's value at
  // the cursor (an optional field takes null as absent); `required` marks the fields an object must
  // name.
  template <std::size_t N, typename ReadField>
  bool read_struct(std::string_view type, const std::array<std::string_view, N>& keys,
                   std::bitset<N> required, ReadField read_field) {
    if (!start_value()) return false;
    const char open = peek();
    if (open != '{' && open != '[') return fail_type(fmt::format("struct {}", type));
    if (!enter()) return false;
    ++pos_;
    // In the array form the fields come in the order of `keys` and all N must be there, so an
    // absent optional field is written as null. A PlaceFormat given as [7,6] has x = 7 and y = 6.
    if (open == '[') {
      for (std::size_t i = 0; i < N; ++i) {
        skip_whitespace();
        if (at_end()) return fail("EOF while parsing a list");
        // Tested before the comma so that a short array gets the length message: [7] for a
        // PlaceFormat is "invalid length 1, expected struct PlaceFormat with 2 elements".
        if (peek() == ']') {
          return fail(fmt::format("invalid length {}, expected struct {} with {} elements", i, type, N));
        }
        if (i > 0) {
          if (peek() != ',') return fail("expected `,` or `]`");
          ++pos_;
        }
        if (!read_field(i)) return false;
      }
      if (!close_list()) return false;
      leave();
      return true;
    }
    // One bit for each known key, used both to refuse repeats and to find missing fields at the
    // end.
    std::bitset<N> seen;
    bool first = true;
    while (true) {
      bool done = false;
      if (!next_member(first, done)) return false;
      if (done) break;
      const std::size_t key_start = pos_;
      std::string key;
      if (!read_string(&key) || !expect_colon()) return false;
      const auto found = std::find(keys.begin(), keys.end(), key);
      // Unknown keys are allowed, even repeated ones, but their values must still be well-formed
      // JSON.
      if (found == keys.end()) {
        if (!skip_value()) return false;
        continue;
      }
      const auto index = static_cast<std::size_t>(found - keys.begin());
      // Reported at the second occurrence of the key, before its value is read, so the first value
      // is not overwritten.
      if (seen[index]) return fail_at(key_start, fmt::format("duplicate field `{}`", key));
      seen[index] = true;
      if (!read_field(index)) return false;
    }
    // Can only be decided at the closing brace, which is still unread, so that is where the fault
    // points. With several fields missing, the first in the order of `keys` is named.
    for (std::size_t i = 0; i < N; ++i) {
      if (required[i] && !seen[i]) return fail(fmt::format("missing field `{}`", keys[i]));
    }
    ++pos_;
    leave();
    return true;
  }

  // After the last element the array must close; anything more is refused.
  bool close_list() {
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing a list");
    if (peek() != ']') return fail("trailing characters");
    ++pos_;
    return true;
  }

  // A JSON array of any length; `read_element()` reads one element at the cursor.
  template <typename ReadElement>
  bool read_list(ReadElement read_element) {
    // An empty list is accepted and never calls `read_element`. After a comma an element must
    // follow, so `[1,]` fails inside the element reader, which finds the bracket where a value
    // should start.
    if (!start_value()) return false;
    if (peek() != '[') return fail_type("a sequence");
    if (!enter()) return false;
    ++pos_;
    skip_whitespace();
    if (at_end()) return fail("EOF while parsing a list");
    if (peek() != ']') {
      while (true) {
        if (!read_element()) return false;
        skip_whitespace();
        if (at_end()) return fail("EOF while parsing a list");
        if (peek() == ']') break;
        if (peek() != ',') return fail("expected `,` or `]`");
        ++pos_;
      }
    }
    ++pos_;
    leave();
    return true;
  }

  // A fixed array of exactly N elements, array form only.
  template <std::size_t N, typename ReadElement>
  bool read_fixed(ReadElement read_element) {
    const std::string expected = fmt::format("an array of length {}", N);
    if (!start_value()) return false;
    if (peek() != '[') return fail_type(expected);
    if (!enter()) return false;
    ++pos_;
    // The index is handed on so that the caller can store each element in its own slot. Too few
    // elements are caught in the loop, too many by close_list().
    for (std::size_t i = 0; i < N; ++i) {
      skip_whitespace();
      if (at_end()) return fail("EOF while parsing a list");
      if (peek() == ']') return fail(fmt::format("invalid length {}, expected {}", i, expected));
      if (i > 0) {
        if (peek() != ',') return fail("expected `,` or `]`");
        ++pos_;
      }
      if (!read_element(i)) return false;
    }
    if (!close_list()) return false;
    leave();
    return true;
  }

  // An optional field: null (or nothing given) is absent.
  template <typename T, typename Read>
  bool read_optional(std::optional<T>& field, Read read) {
    if (!start_value()) return false;
    // Null is tested before emplace(), so `read` only runs on a value and gets a freshly made T to
    // fill. If it fails, the half-filled field is dropped along with the record.
    if (is_null()) {
      field.reset();
      return true;
    }
    return read(field.emplace());
  }

  // ---- the record types ----------------------------------------------------------------------------

  bool read_record_value(JsonKifuFormat& record) {
    static constexpr std::array<std::string_view, 3> keys = {"header", "initial", "moves"};
    // std::bitset takes its rightmost digit as bit 0, so the strings of required fields here and
    // below read backwards against `keys`. "101" requires bits 0 and 2, header and moves, and
    // leaves initial optional.
    return read_struct("JsonKifuFormat", keys, std::bitset<3>("101"), [&](std::size_t i) {
      switch (i) {
        case 0:
          return read_header(record.header);
        case 1:
          return read_optional(record.initial, [&](Initial& v) { return read_initial(v); });
        default:
          return read_moves(record.moves);
      }
    });
  }

  bool read_header(std::unordered_map<std::string, std::string>& header) {
    if (!start_value()) return false;
    if (peek() != '{') return fail_type("a map");
    if (!enter()) return false;
    ++pos_;
    bool first = true;
    while (true) {
      bool done = false;
      if (!next_member(first, done)) return false;
      if (done) break;
      std::string key;
      std::string value;
      if (!read_string(&key) || !expect_colon() || !read_text(value)) return false;
      // Header keys are free text, so they are not checked against a list, and a repeated key
      // keeps its last value, unlike a repeated field of a record.
      header.insert_or_assign(std::move(key), std::move(value));
    }
    ++pos_;
    leave();
    return true;
  }

  bool read_initial(Initial& initial) {
    static constexpr std::array<std::string_view, 2> keys = {"preset", "data"};
    // Bit 0 alone is set: `preset` is required and `data` may be missing or null.
    return read_struct("Initial", keys, std::bitset<2>("01"), [&](std::size_t i) {
      if (i == 0) return read_enum(initial.preset, "Preset", preset_names());
      return read_optional(initial.data, [&](StateFormat& v) { return read_state(v); });
    });
  }

  bool read_state(StateFormat& state) {
    static constexpr std::array<std::string_view, 3> keys = {"color", "board", "hands"};
    return read_struct("StateFormat", keys, std::bitset<3>("111"), [&](std::size_t i) {
      switch (i) {
        case 0:
          return read_color(state.color);
        case 1:
          // The outer list runs over x and the inner one over y, so the text holds nine columns of
          // nine squares each. Any other length is refused at either level.
          return read_fixed<9>([&](std::size_t x) {
            return read_fixed<9>([&](std::size_t y) { return read_piece(state.board[x][y]); });
          });
        default:
          return read_fixed<2>([&](std::size_t side) { return read_hand(state.hands[side]); });
      }
    });
  }

  bool read_piece(Piece& piece) {
    static constexpr std::array<std::string_view, 2> keys = {"color", "kind"};
    // Neither field is required, so {} is an empty square, and a colour without a kind is accepted
    // as well.
    return read_struct("Piece", keys, std::bitset<2>("00"), [&](std::size_t i) {
      if (i == 0) return read_optional(piece.color, [&](JkfColor& v) { return read_color(v); });
      return read_optional(piece.kind, [&](Kind& v) { return read_enum(v, "Kind", kind_names()); });
    });
  }

  bool read_hand(Hand& hand) {
    static constexpr std::array<std::string_view, 7> keys = {"FU", "KY", "KE", "GI", "KI", "KA", "HI"};
    // Runs parallel to `keys`: index i must name the same piece in both, or counts would land in
    // the wrong slot.
    const std::array<std::uint8_t*, 7> counts = {&hand.fu, &hand.ky, &hand.ke, &hand.gi,
                                                 &hand.ki, &hand.ka, &hand.hi};
    // All seven counts must be given in an object, zeros included.
    return read_struct("Hand", keys, std::bitset<7>("1111111"),
                       [&](std::size_t i) { return read_u8(*counts[i]); });
  }

  bool read_moves(std::vector<MoveFormat>& moves) {
    // The entry is appended first and filled in place. The reference stays valid because nothing
    // else is added to this vector until the entry is done; variations go into vectors of their
    // own.
    return read_list([&] { return read_move_entry(moves.emplace_back()); });
  }

  bool read_move_entry(MoveFormat& entry) {
    static constexpr std::array<std::string_view, 5> keys = {"move", "comments", "time", "special", "forks"};
    // No field is required, so {} is a valid entry.
    return read_struct("MoveFormat", keys, std::bitset<5>("00000"), [&](std::size_t i) {
      switch (i) {
        case 0:
          return read_optional(entry.move, [&](MoveMoveFormat& v) { return read_move(v); });
        case 1:
          return read_optional(entry.comments, [&](std::vector<std::string>& v) {
            return read_list([&] { return read_text(v.emplace_back()); });
          });
        case 2:
          return read_optional(entry.time, [&](Time& v) { return read_time(v); });
        case 3:
          return read_optional(entry.special,
                               [&](Special& v) { return read_enum(v, "Special", special_names()); });
        default:
          // Here the readers recurse: a variation is a list of moves like the main line. Each
          // level of variations adds three nesting levels (entry, list of forks, line), so an
          // entry k variations deep sits at level 3 + 3k and the squares of its move at 5 + 3k.
          // Moves 40 variations deep reach level 125 and fit; at 41 they would reach 128 and are
          // refused.
          return read_optional(entry.forks, [&](std::vector<std::vector<MoveFormat>>& v) {
            return read_list([&] { return read_moves(v.emplace_back()); });
          });
      }
    });
  }

  bool read_move(MoveMoveFormat& move) {
    static constexpr std::array<std::string_view, 8> keys = {"color", "from",    "to",      "piece",
                                                             "same",  "promote", "capture", "relative"};
    // Bits 0, 2 and 3 are set: `color`, `to` and `piece` are required. For the optional flags, a
    // missing or null value stays unset and so remains distinct from false.
    return read_struct("MoveMoveFormat", keys, std::bitset<8>("00001101"), [&](std::size_t i) {
      switch (i) {
        case 0:
          return read_color(move.color);
        case 1:
          return read_optional(move.from, [&](PlaceFormat& v) { return read_place(v); });
        case 2:
          return read_place(move.to);
        case 3:
          return read_enum(move.piece, "Kind", kind_names());
        case 4:
          return read_optional(move.same, [&](bool& v) { return read_bool(v); });
        case 5:
          return read_optional(move.promote, [&](bool& v) { return read_bool(v); });
        case 6:
          return read_optional(move.capture, [&](Kind& v) { return read_enum(v, "Kind", kind_names()); });
        default:
          return read_optional(move.relative,
                               [&](Relative& v) { return read_enum(v, "Relative", relative_names()); });
      }
    });
  }

  bool read_place(PlaceFormat& place) {
    static constexpr std::array<std::string_view, 2> keys = {"x", "y"};
    // Both coordinates are held to the range of a u8 only, so the {0, 0} used for drops passes.
    return read_struct("PlaceFormat", keys, std::bitset<2>("11"),
                       [&](std::size_t i) { return read_u8(i == 0 ? place.x : place.y); });
  }

  bool read_time(Time& time) {
    static constexpr std::array<std::string_view, 2> keys = {"now", "total"};
    return read_struct("Time", keys, std::bitset<2>("11"),
                       [&](std::size_t i) { return read_time_format(i == 0 ? time.now : time.total); });
  }

  bool read_time_format(TimeFormat& time) {
    static constexpr std::array<std::string_view, 3> keys = {"h", "m", "s"};
    // Bits 1 and 2 are set: minutes and seconds are required, while `h` may be missing or null.
    return read_struct("TimeFormat", keys, std::bitset<3>("110"), [&](std::size_t i) {
      switch (i) {
        case 0:
          return read_optional(time.h, [&](std::uint8_t& v) { return read_u8(v); });
        case 1:
          return read_u8(time.m);
        default:
          return read_u8(time.s);
      }
    });
  }

  // Asks name() for every value from 0 to N - 1, so index i always holds the name of enumerator i.
  // That is the order read_enum relies on, and it needs no second copy of the tables.
  template <typename Enum, std::size_t N>
  static std::array<std::string_view, N> names_of() {
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i)
      names[i] = name(static_cast<Enum>(i));
    return names;
  }
  // Built once, on first use, and kept for the life of the program, so returning a reference is
  // fine. C++ makes the initialization of a local static thread-safe. The three functions below
  // work the same way.
  static const std::array<std::string_view, kKindCount>& kind_names() {
    static const auto names = names_of<Kind, kKindCount>();
    return names;
  }
  static const std::array<std::string_view, kRelativeCount>& relative_names() {
    static const auto names = names_of<Relative, kRelativeCount>();
    return names;
  }
  static const std::array<std::string_view, kSpecialCount>& special_names() {
    static const auto names = names_of<Special, kSpecialCount>();
    return names;
  }
  static const std::array<std::string_view, kPresetCount>& preset_names() {
    static const auto names = names_of<Preset, kPresetCount>();
    return names;
  }

  // A view, not a copy: the text must outlive the Reader.
  std::string_view text_;
  // A byte offset. It may equal the size of the text, which is what at_end() tests for.
  std::size_t pos_ = 0;
  // The number of lists and objects now open around the cursor, not counting those inside skipped
  // values.
  int depth_ = 0;
  // Empty until the first fault, then left unchanged.
  std::optional<JkfReadError> error_;
};

}  // namespace

// A new Reader for each call, so no state carries over. The record and the error hold strings of
// their own, so `text` is needed only during the call.
std::expected<JsonKifuFormat, JkfReadError> JsonKifuFormat::from_json(std::string_view text) {
  return Reader(text).read_document();
}

}  // namespace kifu_convert
