// The record's JSON text: a compact writer and a reader that keeps its position for error texts. The
// reader never recurses more than 128 levels and reads the tree flat, so a record of any length reads
// with a small stack.
#include "src/shogi/kifu/json.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "src/shogi/kifu/mod.hpp"
#include "tavum_text/utf8.hpp"

namespace tavum::shogi::kifu {
namespace {

using ::shogi::Color;
using ::shogi::Move;
using ::shogi::PieceType;
using ::shogi::Square;

// The length of the valid UTF-8 sequence that starts at `at` (lead byte 0x80 or above), or 0 when the
// bytes there are malformed, overlong, a surrogate or beyond U+10FFFF.
std::size_t utf8_length_at(std::string_view text, std::size_t at) {
  // read_utf8 gives no code point for a bad sequence. Folding that into length 0 lets the writer
  // and the reader test a single number; a good sequence gives its byte count, for example 3 for
  // あ.
  const ::tavum::text::Utf8Sequence sequence = ::tavum::text::read_utf8(text, at);
  return sequence.code_point ? sequence.length : 0;
}

// ---- Writing ----------------------------------------------------------------------------------------

class Writer {
 public:
  // Moves the buffer out and leaves the writer with an unspecified text, so to_json and
  // Kifu::serialize call it last.
  std::string take() { return std::move(out_); }
  void reserve(std::size_t bytes) { out_.reserve(bytes); }

  // Appends the text as it stands, with no quotes or escapes, so it is meant for fixed JSON
  // fragments. Text that comes from a record goes through string() or key().
  void raw(std::string_view text) { out_ += text; }
  void null() { out_ += "null"; }
  void boolean(bool value) { out_ += value ? "true" : "false"; }
  template <typename Integer>
  void integer(Integer value) {
    // 24 characters hold any 64-bit integer: the longest ones, 18446744073709551615 and
    // -9223372036854775808, take 20. The conversion cannot run out of room, so `error` is not
    // looked at.
    std::array<char, 24> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out_.append(buffer.data(), end);
  }
  // Texts that are not valid UTF-8 get U+FFFD in place of each bad byte, so that what is written can
  // always be read back.
  void string(std::string_view text) {
    out_ += '"';
    for (std::size_t at = 0; at < text.size(); ++at) {
      // Plain characters go out in one piece up to the next one that needs care.
      std::size_t plain = at;
      // For `ab"c` the first pass copies `ab` with one append and escapes the quote, and the next
      // pass starts at `c`.
      while (plain < text.size() && text[plain] >= 0x20 && text[plain] != '"' && text[plain] != '\\')
        ++plain;
      out_.append(text.substr(at, plain - at));
      at = plain;
      // A text that ends in plain characters is finished here; without this test the next line
      // would read past its end.
      if (at == text.size()) break;
      const char c = text[at];
      if (static_cast<unsigned char>(c) >= 0x80) {
        const std::size_t length = utf8_length_at(text, at);
        if (length == 0) {
          out_ += "\xEF\xBF\xBD";
        } else {
          out_.append(text.substr(at, length));
          // The loop's own ++at adds the last byte: for a three-byte character at 5, `at` becomes
          // 7 here and 8 for the next pass.
          at += length - 1;
        }
        continue;
      }
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            out_ += fmt::format("\\u{:04x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }
  // Starts the member `name` of an object; `first` says whether it is the first one.
  void key(std::string_view name, bool first = false) {
    // The comma goes before a member, not after it, so the first key call of an object must pass
    // true and the later ones must not; a second true would run two members together.
    if (!first) out_ += ',';
    string(name);
    out_ += ':';
  }

 private:
  std::string out_;
};

// The write overloads have read counterparts further down that must accept the same names and
// shapes. A square goes out as an object, {"inner":40}, not as a bare number.
void write(Writer& w, const Square& square) {
  w.raw("{\"inner\":");
  w.integer(square.inner);
  w.raw("}");
}

void write(Writer& w, Color color) {
  w.string(::shogi::name(color));
}
void write(Writer& w, PieceType kind) {
  w.string(::shogi::name(kind));
}
void write(Writer& w, DurationMS duration) {
  w.integer(duration.millis);
}
void write(Writer& w, const std::string& text) {
  w.string(text);
}
void write(Writer& w, const NodeId& id) {
  w.string(id.text());
}
void write(Writer& w, std::uint32_t value) {
  w.integer(value);
}
void write(Writer& w, std::uint64_t value) {
  w.integer(value);
}

// An empty optional is written as null and its key is kept. The inner write is looked up when the
// template is instantiated, through the namespace of Writer, which is why it can reach overloads
// declared further down.
template <typename T>
void write(Writer& w, const std::optional<T>& value) {
  if (value) {
    write(w, *value);
  } else {
    w.null();
  }
}

template <typename T>
void write(Writer& w, const std::vector<T>& values) {
  w.raw("[");
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) w.raw(",");
    write(w, values[i]);
  }
  w.raw("]");
}

// These two overloads let write_map take maps keyed by NodeId or by string. The result is a view
// and owns no text.
std::string_view key_text(const NodeId& id) {
  return id.text();
}
std::string_view key_text(const std::string& text) {
  return text;
}

// Members follow the map's own iteration order and are not sorted, so two equal unordered maps can
// give texts that differ in member order. Keys are escaped like other strings, and an empty map
// gives {}.
template <typename Map>
void write_map(Writer& w, const Map& map) {
  w.raw("{");
  bool first = true;
  for (const auto& [key, value] : map) {
    w.key(key_text(key), first);
    first = false;
    write(w, value);
  }
  w.raw("}");
}

// The form of the move becomes the only key, as in
// {"Drop":{"to":{"inner":40},"piece_type":"Pawn"}}. A move that is not normal is taken as a drop
// and the pointer is used without a test, so a third form would need its own branch.
void write(Writer& w, const Move& move) {
  if (const auto* normal = move.as_normal()) {
    w.raw("{\"Normal\":{\"from\":");
    write(w, normal->from);
    w.raw(",\"to\":");
    write(w, normal->to);
    w.raw(",\"promote\":");
    w.boolean(normal->promote);
    w.raw("}}");
  } else {
    const auto* drop = move.as_drop();
    w.raw("{\"Drop\":{\"to\":");
    write(w, drop->to);
    w.raw(",\"piece_type\":");
    write(w, drop->piece_type);
    w.raw("}}");
  }
}

void write(Writer& w, const KifuTime& time) {
  w.raw("{");
  w.key("black_remaining", true);
  write(w, time.black_remaining);
  w.key("white_remaining");
  write(w, time.white_remaining);
  w.key("consumed");
  write(w, time.consumed);
  w.raw("}");
}

// A draw has no payload and goes out as the bare string "Draw"; a win is {"Win":"Black"}. The draw
// test must come first, because the other branch dereferences winner().
void write(Writer& w, const GameResult& result) {
  if (result.is_draw()) {
    w.string("Draw");
  } else {
    w.raw("{\"Win\":");
    write(w, *result.winner());
    w.raw("}");
  }
}

void write(Writer& w, GameEndReason reason) {
  w.string(game_end_reason_name(reason));
}

void write(Writer& w, const GameEnd& end) {
  w.raw("{");
  w.key("result", true);
  write(w, end.result);
  w.key("reason");
  write(w, end.reason);
  w.raw("}");
}

// Each branch opens one object, and the brace after the if closes it, giving {"Move":…} or
// {"GameEnd":…}.
void write(Writer& w, const KifuAction& action) {
  if (const auto* move = std::get_if<Move>(&action)) {
    w.raw("{\"Move\":");
    write(w, *move);
  } else {
    w.raw("{\"GameEnd\":");
    write(w, std::get<GameEnd>(action));
  }
  w.raw("}");
}

// Children go out as ids, while the nodes themselves are entries of the record's map. The tree is
// thus stored flat, and the nesting of the text does not grow with the length of the game.
void write(Writer& w, const KifuNode& node) {
  w.raw("{");
  w.key("id", true);
  write(w, node.id);
  w.key("parent_id");
  write(w, node.parent_id);
  w.key("root_id");
  write(w, node.root_id);
  w.key("children");
  write(w, node.children);
  w.key("last_action");
  write(w, node.last_action);
  w.key("ply");
  write(w, node.ply);
  w.key("turn");
  write(w, node.turn);
  w.key("time");
  write(w, node.time);
  w.raw("}");
}

void write(Writer& w, const RawStartPosition& start) {
  w.raw("{");
  w.key("node_id", true);
  write(w, start.node_id);
  w.key("sfen");
  w.string(start.sfen);
  w.raw("}");
}

void write(Writer& w, const KingDisplaySetting& setting) {
  w.raw("{");
  w.key("black_is_gyoku", true);
  w.boolean(setting.black_is_gyoku);
  w.key("white_is_gyoku");
  w.boolean(setting.white_is_gyoku);
  w.raw("}");
}

void write(Writer& w, Handicap handicap) {
  w.string(handicap_name(handicap));
}

void write(Writer& w, const GameInfo& info) {
  w.raw("{");
  w.key("black_player", true);
  write(w, info.black_player);
  w.key("white_player");
  write(w, info.white_player);
  w.key("handicap");
  write(w, info.handicap);
  w.key("others");
  write_map(w, info.others);
  w.raw("}");
}

void write(Writer& w, const TimeControl& control) {
  w.raw("{");
  w.key("black_time_ms", true);
  write(w, control.black_time_ms);
  w.key("white_time_ms");
  write(w, control.white_time_ms);
  w.key("increment_ms");
  write(w, control.increment_ms);
  w.key("byoyomi_ms");
  write(w, control.byoyomi_ms);
  w.key("black_unlimited");
  w.boolean(control.black_unlimited);
  w.key("white_unlimited");
  w.boolean(control.white_unlimited);
  w.raw("}");
}

// These names must match kImpasseRuleNames, which the reader searches; a name changed in one place
// only would give text that cannot be read back. The empty result is reached only for a value
// outside the enumerators.
std::string_view impasse_rule_name(ImpasseRule rule) {
  switch (rule) {
    case ImpasseRule::Points24:
      return "Points24";
    case ImpasseRule::Points27:
      return "Points27";
    case ImpasseRule::Other:
      return "Other";
  }
  return {};
}

void write(Writer& w, ImpasseRule rule) {
  w.string(impasse_rule_name(rule));
}

void write(Writer& w, const GameRules& rules) {
  w.raw("{");
  w.key("time_control", true);
  write(w, rules.time_control);
  w.key("impasse_rule");
  write(w, rules.impasse_rule);
  w.raw("}");
}

// A score is a two-element array with the value first and the kind second, as in [35,"CpExact"].
// Its reader accepts no object form.
void write(Writer& w, const usi::EvalScore& score) {
  w.raw("[");
  w.integer(score.value);
  w.raw(",");
  w.string(usi::score_kind_name(score.kind));
  w.raw("]");
}

void write(Writer& w, const usi::TerminalResult& terminal) {
  w.raw("{");
  w.key("kind", true);
  w.string(usi::terminal_kind_name(terminal.kind));
  w.key("winner");
  write(w, terminal.winner);
  w.key("plies");
  write(w, terminal.plies);
  w.raw("}");
}

// Only Resign is tested, so every other value goes out as "Win". A new enumerator would need a
// case here and a name in kPvTerminalNames.
void write(Writer& w, usi::PvTerminal terminal) {
  w.string(terminal == usi::PvTerminal::Resign ? "Resign" : "Win");
}

void write(Writer& w, const EngineProfileName& name) {
  write(w, name.text());
}

void write(Writer& w, const usi::Pv& pv) {
  w.raw("{");
  w.key("moves", true);
  write(w, pv.moves);
  w.key("score");
  write(w, pv.score);
  w.key("text");
  write(w, pv.text);
  w.key("terminal");
  write(w, pv.terminal);
  w.raw("}");
}

void write(Writer& w, const usi::SearchInfo& info) {
  w.raw("{");
  w.key("depth", true);
  write(w, info.depth);
  w.key("seldepth");
  write(w, info.seldepth);
  w.key("currmove");
  write(w, info.currmove);
  w.key("nodes");
  write(w, info.nodes);
  w.key("nps");
  write(w, info.nps);
  w.key("score");
  write(w, info.score);
  w.key("time");
  write(w, info.time);
  w.key("hashfull");
  write(w, info.hashfull);
  w.key("pv");
  write(w, info.pv);
  w.key("timestamp");
  // Written through its millis as a bare number, because there is no write overload for
  // usi::UnixTime, although there is a read one.
  w.integer(info.timestamp.millis);
  w.key("terminal");
  write(w, info.terminal);
  w.raw("}");
}

void write(Writer& w, const ReviewAnalysis& review) {
  w.raw("{");
  w.key("profile_name", true);
  write(w, review.profile_name);
  w.key("search_info");
  write(w, review.search_info);
  w.raw("}");
}

void write(Writer& w, const GameSideAnalysis& side) {
  w.raw("{");
  w.key("profile_name", true);
  write(w, side.profile_name);
  w.key("search_info");
  write(w, side.search_info);
  w.key("is_ponder");
  w.boolean(side.is_ponder);
  w.raw("}");
}

// The alternative held becomes the only key: {"Review":{…}} or {"Game":{"black":…,"white":…}}. The
// Game form opens two objects at once, hence the double brace at its end.
void write(Writer& w, const NodeAnalysis& analysis) {
  if (const auto* review = std::get_if<ReviewAnalysis>(&analysis)) {
    w.raw("{\"Review\":");
    write(w, *review);
    w.raw("}");
    return;
  }
  const auto& game = std::get<GameAnalysis>(analysis);
  w.raw("{\"Game\":{");
  w.key("black", true);
  write(w, game.black);
  w.key("white");
  write(w, game.white);
  w.raw("}}");
}

// Kifu::serialize writes this same object by hand from a live record, so a key added or renamed
// here has to change there and in the RawKifu reader too.
void write(Writer& w, const RawKifu& raw) {
  w.raw("{");
  w.key("start_position", true);
  write(w, raw.start_position);
  w.key("nodes");
  write_map(w, raw.nodes);
  w.key("king_display");
  write(w, raw.king_display);
  w.key("game_rules");
  write(w, raw.game_rules);
  w.key("game_info");
  write(w, raw.game_info);
  w.key("comment");
  write_map(w, raw.comment);
  w.key("node_analyses");
  write_map(w, raw.node_analyses);
  w.raw("}");
}

// ---- Reading ----------------------------------------------------------------------------------------

constexpr int kMaxDepth = 128;

// A JSON text reader. Every read function returns false once an error is recorded; the first error
// (with the place it was met) is the result of the whole reading.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  const std::string& error() const { return error_; }

  bool fail(std::string message) {
    // An empty error_ means no failure so far. An outer reader may call fail() again, as
    // invalid_type does when describe_next has met a broken string, and the earlier, more exact
    // text then stays.
    if (error_.empty()) {
      std::size_t line = 1;
      std::size_t column = 1;
      for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
        if (text_[i] == '\n') {
          ++line;
          column = 1;
        } else {
          ++column;
        }
      }
      error_ = fmt::format("{} at line {} column {}", message, line, column);
    }
    return false;
  }

  void skip_blanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  // Moves past blanks and looks at the next byte without consuming it, so pos_ then stands on the
  // first byte of a token. The end of the text gives '\0', which a byte of the text could also be;
  // at_end() tells the two apart.
  char peek() {
    skip_blanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  bool at_end() {
    skip_blanks();
    return pos_ >= text_.size();
  }
  bool expect(char c) {
    if (peek() != c) {
      // The end of the text has its own message, so a record that was cut off reads differently
      // from one with a wrong character.
      if (at_end()) return fail("EOF while parsing a value");
      return fail(fmt::format("expected `{}`", c));
    }
    ++pos_;
    return true;
  }
  // Compares from pos_ without skipping blanks, so callers peek first. What follows the word is
  // not looked at: in `nullx` the word is taken, and the x fails at the next expect() or at
  // finish().
  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail("expected value");
    pos_ += word.size();
    return true;
  }

  // What the value at the current place is, as the "invalid type" texts name it: "map", "sequence",
  // "null", "boolean `true`", "string \"…\"", "integer `3`" or "floating point `1.5`".
  std::string describe_next() {
    // The value is only looked at. pos_ is put back at the end, so that invalid_type reports where
    // the value starts and not where it stops.
    const std::size_t saved = pos_;
    std::string description;
    switch (peek()) {
      case '{':
        description = "map";
        break;
      case '[':
        description = "sequence";
        break;
      case 'n':
        description = "null";
        break;
      case 't':
        description = "boolean `true`";
        break;
      case 'f':
        description = "boolean `false`";
        break;
      case '"': {
        std::string text;
        if (read_string_token(text)) description = fmt::format("string \"{}\"", text);
        break;
      }
      default: {
        std::string_view number = number_token();
        description = is_integer_text(number) ? fmt::format("integer `{}`", number)
                                              : fmt::format("floating point `{}`", number);
      }
    }
    pos_ = saved;
    return description;
  }

  // Gives texts such as "invalid type: integer `3`, expected a boolean". pos_ must still be at the
  // offending value, since describe_next reads it from there.
  bool invalid_type(std::string_view expected) {
    return fail(fmt::format("invalid type: {}, expected {}", describe_next(), expected));
  }

  // Decodes one quoted string into `out`, which is cleared first and may hold part of the text
  // after a failure. Object keys are read with it too, so their escapes are resolved before they
  // are compared with field names.
  bool read_string_token(std::string& out) {
    if (peek() != '"') return fail("expected string");
    ++pos_;
    out.clear();
    while (true) {
      if (pos_ >= text_.size()) return fail("EOF while parsing a string");
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character found while parsing a string");
      if (static_cast<unsigned char>(c) >= 0x80) {
        const std::size_t length = utf8_length_at(text_, pos_ - 1);
        if (length == 0) {
          // The byte was already consumed, so pos_ steps back to make the error point at the bad
          // byte itself.
          --pos_;
          return fail("invalid UTF-8 in a string");
        }
        out.append(text_.substr(pos_ - 1, length));
        // The lead byte is already counted, so only the rest is added: a three-byte character with
        // its lead byte at 10 moves pos_ from 11 to 13.
        pos_ += length - 1;
        continue;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return fail("EOF while parsing a string");
      const char escape = text_[pos_++];
      switch (escape) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xD800 && code < 0xDC00) {
            std::uint32_t low = 0;
            if (text_.substr(pos_, 2) != "\\u") return fail("lone leading surrogate in hex escape");
            pos_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code < 0xE000) {
            return fail("lone trailing surrogate in hex escape");
          }
          ::tavum::text::append_utf8(out, code);
          break;
        }
        default:
          return fail("invalid escape");
      }
    }
  }

  // A string where a string belongs; any other kind is an invalid type.
  bool read_string(std::string& out, std::string_view expected = "a string") {
    // Testing the kind first lets a number or null be reported together with what was expected;
    // read_string_token would say only "expected string".
    if (peek() != '"') return invalid_type(expected);
    return read_string_token(out);
  }

  bool read_bool(bool& out) {
    const char c = peek();
    if (c == 't') {
      out = true;
      return literal("true");
    }
    if (c == 'f') {
      out = false;
      return literal("false");
    }
    return invalid_type("a boolean");
  }

  // Looks at the first letter alone. read_null checks the whole word, so `nope` passes here and
  // fails there.
  bool is_null() { return peek() == 'n'; }
  bool read_null() { return literal("null"); }

  // Reads an integer that must fit the type of `out`; `expected` names that type in the messages.
  // `1.5` and `1e3` are an invalid type. 300 for a u8 and -1 for an unsigned type are an invalid
  // value, since from_chars reports the overflow and takes no minus sign for unsigned types. `out`
  // changes only on success.
  template <typename Integer>
  bool read_integer(Integer& out, std::string_view expected) {
    const char c = peek();
    if (c != '-' && (c < '0' || c > '9')) return invalid_type(expected);
    const std::size_t start = pos_;
    // number_token does not move pos_, so the errors below point at the start of the number, and
    // pos_ passes it only once the value is accepted.
    std::string_view number = number_token();
    if (number.empty() || number == "-") return fail("invalid number");
    if (!is_integer_text(number)) {
      pos_ = start;
      return invalid_type(expected);
    }
    Integer value{};
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) {
      pos_ = start;
      return fail(fmt::format("invalid value: integer `{}`, expected {}", number, expected));
    }
    pos_ = start + number.size();
    out = value;
    return true;
  }

  // Passes over a value whose content is not wanted, as read_struct does for unknown keys. It
  // calls itself for nested values, and enter() bounds that recursion. After a comma another
  // member or element must follow, so `[1,]` fails in the next call.
  bool skip_value() {
    switch (peek()) {
      case '{': {
        if (!enter()) return false;
        ++pos_;
        if (peek() == '}') {
          ++pos_;
          return leave();
        }
        while (true) {
          std::string key;
          if (!read_string_token(key) || !expect(':') || !skip_value()) return false;
          if (peek() == ',') {
            ++pos_;
            continue;
          }
          if (!expect('}')) return false;
          return leave();
        }
      }
      case '[': {
        if (!enter()) return false;
        ++pos_;
        if (peek() == ']') {
          ++pos_;
          return leave();
        }
        while (true) {
          if (!skip_value()) return false;
          if (peek() == ',') {
            ++pos_;
            continue;
          }
          if (!expect(']')) return false;
          return leave();
        }
      }
      case '"': {
        std::string ignored;
        return read_string_token(ignored);
      }
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      case '\0':
        return fail("EOF while parsing a value");
      default: {
        std::string_view number = number_token();
        if (number.empty() || number == "-") return fail("expected value");
        pos_ += number.size();
        return true;
      }
    }
  }

  // Nesting bookkeeping for objects and arrays.
  bool enter() {
    // Objects and arrays share one count: 128 open levels are accepted and the 129th fails.
    // leave() runs only on success; after a failure the count no longer matters, because the first
    // error ends the reading.
    if (++depth_ > kMaxDepth) return fail("recursion limit exceeded");
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }

  // Object members: `each_key` is called with each key with the reader at its value.
  template <typename OnKey>
  bool read_object(OnKey on_key) {
    // on_key must consume exactly the value of its key and return false after an error. Repeated
    // keys are passed on as they come: read_struct refuses them for known fields, while read_map
    // keeps the last one.
    if (!expect('{') || !enter()) return false;
    if (peek() == '}') {
      ++pos_;
      return leave();
    }
    while (true) {
      std::string key;
      if (!read_string_token(key) || !expect(':')) return false;
      if (!on_key(key)) return false;
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (!expect('}')) return false;
      return leave();
    }
  }

  // Array elements: `on_element` is called with the element's index.
  template <typename OnElement>
  bool read_array(OnElement on_element) {
    // on_element must consume one element. It may also refuse by index, which is how read_struct
    // and the EvalScore reader stop an array that is too long. For an empty array it is not called
    // at all.
    if (!expect('[') || !enter()) return false;
    if (peek() == ']') {
      ++pos_;
      return leave();
    }
    for (std::size_t index = 0;; ++index) {
      if (!on_element(index)) return false;
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (!expect(']')) return false;
      return leave();
    }
  }

  bool finish() {
    // Without this test, text after a complete value would be ignored: `{} x` would read as an
    // empty object.
    if (!at_end()) return fail("trailing characters");
    return true;
  }

 private:
  // Collects the run of characters that numbers are made of, without judging their order and
  // without moving pos_. The result is empty when the next byte is none of them, which skip_value
  // turns into "expected value".
  std::string_view number_token() {
    std::size_t end = pos_;
    while (end < text_.size()) {
      const char c = text_[end];
      if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E') {
        ++end;
      } else {
        break;
      }
    }
    return text_.substr(pos_, end - pos_);
  }
  // A minus counts only in first place. A lone `-` passes as well, which is why read_integer
  // refuses it before calling this.
  static bool is_integer_text(std::string_view number) {
    if (number.empty()) return false;
    for (std::size_t i = 0; i < number.size(); ++i) {
      const char c = number[i];
      if (c == '-' && i == 0) continue;
      if (c < '0' || c > '9') return false;
    }
    return true;
  }
  // Reads four hex digits in either case, highest first: `00e9` gives 0, 0, 0xE and then 0xE9. All
  // four must be present, so the bound is tested once before the loop.
  bool hex4(std::uint32_t& out) {
    if (pos_ + 4 > text_.size()) return fail("EOF while parsing a string");
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      out <<= 4;
      if (c >= '0' && c <= '9') {
        out |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        out |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        out |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return fail("invalid escape");
      }
    }
    return true;
  }

  // A view, not a copy: the text has to outlive the reader. That holds in from_json, where the
  // reader is a local.
  std::string_view text_;
  // The next unread byte. It never goes beyond text_.size(), which the substr() calls rely on, as
  // they throw for a start past the end.
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::string error_;
};

// Types without a default value start from one that the reading overwrites.
template <typename T>
T blank() {
  return T{};
}
// The draw and Resign are placeholders. Both fields of GameEnd are required in the object form and
// in the array form, so a successful read replaces both.
template <>
GameEnd blank<GameEnd>() {
  return GameEnd{GameResult::draw(), GameEndReason::Resign};
}
template <>
KifuAction blank<KifuAction>() {
  return KifuAction{GameEnd{GameResult::draw(), GameEndReason::Resign}};
}
template <>
GameResult blank<GameResult>() {
  return GameResult::draw();
}
template <>
Move blank<Move>() {
  return Move::normal(Square{0}, Square{0}, false);
}

// The names of a type's variants as the reader lists them: `A` or `B`; one of `A`, `B`, `C`.
std::string expected_names(std::span<const std::string_view> names) {
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += fmt::format("`{}`", names[i]);
  }
  return text;
}

// A field of a struct: its key, and whether the reading fails without it. Fields that are not required
// keep the value the struct was made with.
struct Field {
  std::string_view name;
  // Counts in the object form only; in the array form min_elements decides what may be left out.
  bool required;
};

// Reads a struct from its object form (keys in any order, unknown keys skipped, a key given twice
// refused) or its array form (values in field order, at least `min_elements`).
template <typename ReadField>
bool read_struct(Reader& r, std::string_view struct_name, std::span<const Field> fields,
                 std::size_t min_elements, ReadField read_field) {
  const char c = r.peek();
  if (c == '{') {
    // `seen` is indexed like the field table, and the same index is handed to read_field. The
    // order of the table and the branches in read_field must therefore agree.
    std::vector<bool> seen(fields.size(), false);
    const bool read = r.read_object([&](const std::string& key) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name != key) continue;
        if (seen[i]) return r.fail(fmt::format("duplicate field `{}`", key));
        seen[i] = true;
        return read_field(i);
      }
      return r.skip_value();
    });
    if (!read) return false;
    // Checked once the whole object is read, as keys may come in any order. The first missing
    // field in table order is the one reported.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].required && !seen[i]) return r.fail(fmt::format("missing field `{}`", fields[i].name));
    }
    return true;
  }
  if (c == '[') {
    std::size_t count = 0;
    const bool read = r.read_array([&](std::size_t index) {
      // Refused before read_field is called, whose last branch would otherwise take the extra
      // element for the last field.
      if (index >= fields.size())
        return r.fail(fmt::format("invalid length {}, expected fewer elements in array", index + 1));
      ++count;
      return read_field(index);
    });
    if (!read) return false;
    // Trailing fields can be left out down to min_elements: a TimeControl array of four leaves the
    // two unlimited flags as they were. The message names the full count, so three elements give
    // "invalid length 3, expected struct TimeControl with 6 elements".
    if (count < min_elements) {
      return r.fail(fmt::format("invalid length {}, expected struct {} with {} element{}", count, struct_name,
                                fields.size(), fields.size() == 1 ? "" : "s"));
    }
    return true;
  }
  return r.invalid_type(fmt::format("struct {}", struct_name));
}

// A payload-less enumeration: its name as a string, or an object whose only key is the name with null.
template <typename Enum>
bool read_unit_enum(Reader& r, std::span<const std::string_view> names, Enum& out) {
  auto pick = [&](const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) {
        // The index in `names` becomes the enum value, so a names array must list the enumerators
        // in the order of their values, starting from 0.
        out = static_cast<Enum>(i);
        return true;
      }
    }
    return r.fail(fmt::format("unknown variant `{}`, expected {}", name, expected_names(names)));
  };
  const char c = r.peek();
  if (c == '"') {
    std::string name;
    return r.read_string_token(name) && pick(name);
  }
  if (c == '{') {
    // The object must hold exactly one key: a second is refused as soon as it is met, and `{}` by
    // the test after read_object. {"Black":null} means the same as "Black".
    std::size_t keys = 0;
    return r.read_object([&](const std::string& key) {
      if (++keys > 1) return r.fail("invalid value: map, expected map with a single key");
      if (!pick(key)) return false;
      if (!r.is_null()) return r.invalid_type("unit variant");
      return r.read_null();
    }) && (keys == 1 || r.fail("invalid value: map, expected map with a single key"));
  }
  return r.invalid_type("string or map");
}

// An enumeration with payloads: `on_variant` reads the payload of the variant named by the only key; a
// variant without payload may also come as a bare string (`unit_variant` names it, or is empty).
template <typename OnVariant>
bool read_tagged(Reader& r, std::span<const std::string_view> names, std::string_view unit_variant,
                 std::string_view payload_kind, OnVariant on_variant) {
  auto index_of = [&](const std::string& name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    return std::nullopt;
  };
  const char c = r.peek();
  if (c == '"') {
    std::string name;
    if (!r.read_string_token(name)) return false;
    auto index = index_of(name);
    if (!index) return r.fail(fmt::format("unknown variant `{}`, expected {}", name, expected_names(names)));
    // The second argument tells on_variant that there is no payload to read. A bare name is
    // accepted for the unit variant alone, such as "Draw"; the bare name of a variant with payload
    // fails below.
    if (!unit_variant.empty() && name == unit_variant) return on_variant(*index, true);
    return r.fail(fmt::format("invalid type: unit variant, expected {}", payload_kind));
  }
  if (c == '{') {
    std::size_t keys = 0;
    return r.read_object([&](const std::string& key) {
      if (++keys > 1) return r.fail("invalid value: map, expected map with a single key");
      auto index = index_of(key);
      if (!index) return r.fail(fmt::format("unknown variant `{}`, expected {}", key, expected_names(names)));
      // In object form a unit variant carries null, as in {"Draw":null}. The null is consumed
      // here, whereas the payload of any other variant is left for on_variant to consume.
      if (!unit_variant.empty() && key == unit_variant) {
        if (!r.is_null()) return r.invalid_type("unit variant");
        return r.read_null() && on_variant(*index, true);
      }
      return on_variant(*index, false);
    }) && (keys == 1 || r.fail("invalid value: map, expected map with a single key"));
  }
  return r.invalid_type("string or map");
}

// null empties the optional. Another value is read into a blank first and moved over only on
// success, so a failure leaves `out` as it was. A key that is absent never gets here, and the
// field keeps its initial value.
template <typename T>
bool read(Reader& r, std::optional<T>& out) {
  if (r.is_null()) {
    out.reset();
    return r.read_null();
  }
  T value = blank<T>();
  if (!read(r, value)) return false;
  out = std::move(value);
  return true;
}

// Replaces what `out` held. The kind is tested before read_array, whose expect() would report only
// a missing bracket. After a failure midway `out` holds the elements read so far.
template <typename T>
bool read(Reader& r, std::vector<T>& out) {
  if (r.peek() != '[') return r.invalid_type("a sequence");
  out.clear();
  return r.read_array([&](std::size_t) {
    T value = blank<T>();
    if (!read(r, value)) return false;
    out.push_back(std::move(value));
    return true;
  });
}

bool read(Reader& r, std::string& out) {
  return r.read_string(out);
}
// Takes any string as an id; whether such a node exists is not checked here.
bool read(Reader& r, NodeId& out) {
  std::string text;
  if (!r.read_string(text)) return false;
  out = NodeId(std::move(text));
  return true;
}
bool read(Reader& r, bool& out) {
  return r.read_bool(out);
}
bool read(Reader& r, std::uint32_t& out) {
  return r.read_integer(out, "u32");
}
bool read(Reader& r, std::uint64_t& out) {
  return r.read_integer(out, "u64");
}
bool read(Reader& r, DurationMS& out) {
  return r.read_integer(out.millis, "u64");
}
bool read(Reader& r, usi::UnixTime& out) {
  return r.read_integer(out.millis, "u64");
}

// A repeated key is not refused: the later value replaces the earlier one. For the nodes map, the
// key is not compared with the id inside the node.
template <typename Key, typename Value>
bool read_map(Reader& r, std::unordered_map<Key, Value>& out) {
  if (r.peek() != '{') return r.invalid_type("a map");
  out.clear();
  return r.read_object([&](const std::string& key) {
    Value value = blank<Value>();
    if (!read(r, value)) return false;
    out.insert_or_assign(Key(key), std::move(value));
    return true;
  });
}

// Listed in the order of Color's values. The spellings must be those of ::shogi::name, because the
// writer takes its names from that function.
constexpr std::array<std::string_view, 2> kColorNames = {"Black", "White"};
bool read(Reader& r, Color& out) {
  return read_unit_enum(r, kColorNames, out);
}

constexpr std::array<std::string_view, 14> kPieceTypeNames = {
    "King", "Rook",    "Bishop",    "Gold",      "Silver",    "Knight",   "Lance",
    "Pawn", "ProRook", "ProBishop", "ProSilver", "ProKnight", "ProLance", "ProPawn"};
bool read(Reader& r, PieceType& out) {
  return read_unit_enum(r, kPieceTypeNames, out);
}

bool read(Reader& r, Square& out) {
  static constexpr std::array<Field, 1> kFields = {{{"inner", true}}};
  return read_struct(r, "Square", kFields, 1, [&](std::size_t) {
    std::uint8_t inner = 0;
    // A number beyond 255 fails here because it does not fit a u8; 81 to 255 fit the type and fail
    // in the range test below.
    if (!r.read_integer(inner, "u8")) return false;
    // Every consumer indexes the 81 cells by it, so a larger index never gets past reading.
    if (inner >= Square::COUNT) {
      return r.fail(fmt::format("invalid value: integer `{}`, expected a square index from 0 to 80", inner));
    }
    out.inner = inner;
    return true;
  });
}

constexpr std::array<std::string_view, 2> kMoveNames = {"Normal", "Drop"};
bool read(Reader& r, Move& out) {
  // Only the shape is read: squares in range and a known piece type. Whether the move is legal in
  // its position is not decided here. The variant number is the index in kMoveNames, 0 for Normal
  // and 1 for Drop.
  return read_tagged(r, kMoveNames, "", "struct variant", [&](std::size_t variant, bool) {
    if (variant == 0) {
      static constexpr std::array<Field, 3> kFields = {{{"from", true}, {"to", true}, {"promote", true}}};
      Move::Normal normal;
      if (!read_struct(r, "variant Move::Normal", kFields, 3, [&](std::size_t i) {
            if (i == 0) return read(r, normal.from);
            if (i == 1) return read(r, normal.to);
            return read(r, normal.promote);
          })) {
        return false;
      }
      out = Move(normal);
      return true;
    }
    static constexpr std::array<Field, 2> kFields = {{{"to", true}, {"piece_type", true}}};
    Move::Drop drop;
    if (!read_struct(r, "variant Move::Drop", kFields, 2, [&](std::size_t i) {
          if (i == 0) return read(r, drop.to);
          return read(r, drop.piece_type);
        })) {
      return false;
    }
    out = Move(drop);
    return true;
  });
}

bool read(Reader& r, KifuTime& out) {
  // In the object form all three times may be missing, so `{}` is accepted. The array form has no
  // way to skip an element and needs all three.
  static constexpr std::array<Field, 3> kFields = {
      {{"black_remaining", false}, {"white_remaining", false}, {"consumed", false}}};
  return read_struct(r, "KifuTime", kFields, 3, [&](std::size_t i) {
    if (i == 0) return read(r, out.black_remaining);
    if (i == 1) return read(r, out.white_remaining);
    return read(r, out.consumed);
  });
}

constexpr std::array<std::string_view, 2> kGameResultNames = {"Win", "Draw"};
bool read(Reader& r, GameResult& out) {
  // Win takes a color as its payload and Draw takes none, so "Draw", {"Draw":null} and
  // {"Win":"White"} are accepted, while a bare "Win" fails.
  return read_tagged(r, kGameResultNames, "Draw", "newtype variant", [&](std::size_t variant, bool) {
    if (variant == 1) {
      out = GameResult::draw();
      return true;
    }
    Color winner = Color::Black;
    if (!read(r, winner)) return false;
    out = GameResult::win(winner);
    return true;
  });
}

// The size comes from the enum's count: a name too many does not compile, but a missing one would
// leave an empty name at the end. The order has to follow the values of GameEndReason.
constexpr std::array<std::string_view, kGameEndReasonCount> kGameEndReasonNames = {
    "Resign",  "TimeUp",          "IllegalMove",    "Checkmate",  "DeclarationWin", "Sennichite",
    "Jishogi", "DrawByAgreement", "OuteSennichite", "ForfeitWin", "Aborted",        "EngineFailed"};
bool read(Reader& r, GameEndReason& out) {
  return read_unit_enum(r, kGameEndReasonNames, out);
}

bool read(Reader& r, GameEnd& out) {
  static constexpr std::array<Field, 2> kFields = {{{"result", true}, {"reason", true}}};
  return read_struct(r, "GameEnd", kFields, 2, [&](std::size_t i) {
    if (i == 0) return read(r, out.result);
    return read(r, out.reason);
  });
}

constexpr std::array<std::string_view, 2> kKifuActionNames = {"Move", "GameEnd"};
bool read(Reader& r, KifuAction& out) {
  return read_tagged(r, kKifuActionNames, "", "newtype variant", [&](std::size_t variant, bool) {
    if (variant == 0) {
      // The move, like the game end below, is read into its own blank and assigned only on
      // success, so `out` never holds a half-read action.
      Move move = blank<Move>();
      if (!read(r, move)) return false;
      out = move;
      return true;
    }
    GameEnd end = blank<GameEnd>();
    if (!read(r, end)) return false;
    out = end;
    return true;
  });
}

bool read(Reader& r, KifuNode& out) {
  // An object may lack parent_id and last_action, which suits a root node; whether such a node
  // really is the root is not judged here. The array form needs all eight elements.
  static constexpr std::array<Field, 8> kFields = {{{"id", true},
                                                    {"parent_id", false},
                                                    {"root_id", true},
                                                    {"children", true},
                                                    {"last_action", false},
                                                    {"ply", true},
                                                    {"turn", true},
                                                    {"time", true}}};
  return read_struct(r, "KifuNode", kFields, 8, [&](std::size_t i) {
    switch (i) {
      case 0:
        return read(r, out.id);
      case 1:
        return read(r, out.parent_id);
      case 2:
        return read(r, out.root_id);
      case 3:
        return read(r, out.children);
      case 4:
        return read(r, out.last_action);
      case 5:
        return read(r, out.ply);
      case 6:
        return read(r, out.turn);
      default:
        return read(r, out.time);
    }
  });
}

// The SFEN is taken as plain text, so a malformed one still passes this reader.
bool read(Reader& r, RawStartPosition& out) {
  static constexpr std::array<Field, 2> kFields = {{{"node_id", true}, {"sfen", true}}};
  return read_struct(r, "StartPosition", kFields, 2, [&](std::size_t i) {
    if (i == 0) return read(r, out.node_id);
    return read(r, out.sfen);
  });
}

bool read(Reader& r, KingDisplaySetting& out) {
  static constexpr std::array<Field, 2> kFields = {{{"black_is_gyoku", true}, {"white_is_gyoku", true}}};
  return read_struct(r, "KingDisplaySetting", kFields, 2, [&](std::size_t i) {
    if (i == 0) return read(r, out.black_is_gyoku);
    return read(r, out.white_is_gyoku);
  });
}

// BoardPreset is only read here: it has no write overload and no to_json instantiation.
constexpr std::array<std::string_view, 2> kBoardPresetNames = {"Empty", "Tsume"};
bool read(Reader& r, BoardPreset& out) {
  return read_unit_enum(r, kBoardPresetNames, out);
}

// Listed in the order of Handicap's values. The writer uses handicap_name, which must give the
// same spellings or a saved game could not be read back.
constexpr std::array<std::string_view, kHandicapCount> kHandicapNames = {
    "Hirate",    "DroppedKY", "DroppedKYR", "DroppedKA", "DroppedHI", "DroppedHIKY",
    "Dropped2",  "Dropped3",  "Dropped4",   "Dropped5",  "Dropped5L", "Dropped6",
    "Dropped7L", "Dropped7R", "Dropped8",   "Dropped10", "Other"};
bool read(Reader& r, Handicap& out) {
  return read_unit_enum(r, kHandicapNames, out);
}

bool read(Reader& r, GameInfo& out) {
  // `others` is required even when it holds nothing, so an empty map must come as {}. The players
  // and the handicap may be missing.
  static constexpr std::array<Field, 4> kFields = {
      {{"black_player", false}, {"white_player", false}, {"handicap", false}, {"others", true}}};
  return read_struct(r, "GameInfo", kFields, 4, [&](std::size_t i) {
    switch (i) {
      case 0:
        return read(r, out.black_player);
      case 1:
        return read(r, out.white_player);
      case 2:
        return read(r, out.handicap);
      default:
        return read_map(r, out.others);
    }
  });
}

bool read(Reader& r, TimeControl& out) {
  // Only the two main times are required in an object. The unlimited flags stand last and
  // min_elements is 4, so arrays without them still read; an array that stops before byoyomi_ms is
  // too short, although an object may lack that key.
  static constexpr std::array<Field, 6> kFields = {{{"black_time_ms", true},
                                                    {"white_time_ms", true},
                                                    {"increment_ms", false},
                                                    {"byoyomi_ms", false},
                                                    {"black_unlimited", false},
                                                    {"white_unlimited", false}}};
  return read_struct(r, "TimeControl", kFields, 4, [&](std::size_t i) {
    switch (i) {
      case 0:
        return read(r, out.black_time_ms);
      case 1:
        return read(r, out.white_time_ms);
      case 2:
        return read(r, out.increment_ms);
      case 3:
        return read(r, out.byoyomi_ms);
      case 4:
        return read(r, out.black_unlimited);
      default:
        return read(r, out.white_unlimited);
    }
  });
}

constexpr std::array<std::string_view, 3> kImpasseRuleNames = {"Points24", "Points27", "Other"};
bool read(Reader& r, ImpasseRule& out) {
  return read_unit_enum(r, kImpasseRuleNames, out);
}

bool read(Reader& r, GameRules& out) {
  // An object may lack time_control, but an array needs both elements, because the required
  // impasse_rule stands second.
  static constexpr std::array<Field, 2> kFields = {{{"time_control", false}, {"impasse_rule", true}}};
  return read_struct(r, "GameRules", kFields, 2, [&](std::size_t i) {
    if (i == 0) return read(r, out.time_control);
    return read(r, out.impasse_rule);
  });
}

constexpr std::array<std::string_view, usi::kScoreKindCount> kScoreKindNames = {
    "CpExact",      "CpLowerbound",   "CpUpperbound",  "MateExact",
    "MateSignOnly", "MateLowerbound", "MateUpperbound"};

bool read(Reader& r, usi::EvalScore& out) {
  // Array form only. The count is tested after the reading because read_array itself accepts an
  // array that ends early, such as [35].
  if (r.peek() != '[') return r.invalid_type("tuple struct EvalScore");
  std::size_t count = 0;
  const bool read_all = r.read_array([&](std::size_t index) {
    if (index >= 2)
      return r.fail(fmt::format("invalid length {}, expected fewer elements in array", index + 1));
    ++count;
    if (index == 0) return r.read_integer(out.value, "i32");
    return read_unit_enum(r, kScoreKindNames, out.kind);
  });
  if (!read_all) return false;
  if (count < 2)
    return r.fail(fmt::format("invalid length {}, expected tuple struct EvalScore with 2 elements", count));
  return true;
}

constexpr std::array<std::string_view, usi::kTerminalKindCount> kTerminalKindNames = {"Mate", "Resign",
                                                                                      "DeclarationWin"};

bool read(Reader& r, usi::TerminalResult& out) {
  static constexpr std::array<Field, 3> kFields = {{{"kind", true}, {"winner", true}, {"plies", true}}};
  return read_struct(r, "TerminalResult", kFields, 3, [&](std::size_t i) {
    if (i == 0) return read_unit_enum(r, kTerminalKindNames, out.kind);
    if (i == 1) return read(r, out.winner);
    return read(r, out.plies);
  });
}

constexpr std::array<std::string_view, 2> kPvTerminalNames = {"Resign", "Win"};

bool read(Reader& r, usi::PvTerminal& out) {
  return read_unit_enum(r, kPvTerminalNames, out);
}

bool read(Reader& r, EngineProfileName& out) {
  std::string text;
  if (!r.read_string(text)) return false;
  out = EngineProfileName(std::move(text));
  return true;
}

bool read(Reader& r, usi::Pv& out) {
  // With min_elements 1, an array that holds just the moves is accepted, and score, text and
  // terminal keep their initial values.
  static constexpr std::array<Field, 4> kFields = {
      {{"moves", true}, {"score", false}, {"text", false}, {"terminal", false}}};
  return read_struct(r, "Pv", kFields, 1, [&](std::size_t i) {
    switch (i) {
      case 0:
        return read(r, out.moves);
      case 1:
        return read(r, out.score);
      case 2:
        return read(r, out.text);
      default:
        return read(r, out.terminal);
    }
  });
}

bool read(Reader& r, usi::SearchInfo& out) {
  // An object needs only pv and timestamp. An array needs the first ten fields; terminal is last
  // and may be left out. A field put into the middle of this table would shift the meaning of the
  // later elements in array-form text, so additions belong at the end.
  static constexpr std::array<Field, 11> kFields = {{{"depth", false},
                                                     {"seldepth", false},
                                                     {"currmove", false},
                                                     {"nodes", false},
                                                     {"nps", false},
                                                     {"score", false},
                                                     {"time", false},
                                                     {"hashfull", false},
                                                     {"pv", true},
                                                     {"timestamp", true},
                                                     {"terminal", false}}};
  return read_struct(r, "SearchInfo", kFields, 10, [&](std::size_t i) {
    switch (i) {
      case 0:
        return read(r, out.depth);
      case 1:
        return read(r, out.seldepth);
      case 2:
        return read(r, out.currmove);
      case 3:
        return read(r, out.nodes);
      case 4:
        return read(r, out.nps);
      case 5:
        return read(r, out.score);
      case 6:
        return read(r, out.time);
      case 7:
        return read(r, out.hashfull);
      case 8:
        return read(r, out.pv);
      case 9:
        return read(r, out.timestamp);
      default:
        return read(r, out.terminal);
    }
  });
}

bool read(Reader& r, ReviewAnalysis& out) {
  static constexpr std::array<Field, 2> kFields = {{{"profile_name", true}, {"search_info", true}}};
  return read_struct(r, "ReviewAnalysis", kFields, 2, [&](std::size_t i) {
    if (i == 0) return read(r, out.profile_name);
    return read(r, out.search_info);
  });
}

bool read(Reader& r, GameSideAnalysis& out) {
  // is_ponder may be left out in either form: it is not required, stands last, and min_elements is
  // 2.
  static constexpr std::array<Field, 3> kFields = {
      {{"profile_name", true}, {"search_info", true}, {"is_ponder", false}}};
  return read_struct(r, "GameSideAnalysis", kFields, 2, [&](std::size_t i) {
    if (i == 0) return read(r, out.profile_name);
    if (i == 1) return read(r, out.search_info);
    return read(r, out.is_ponder);
  });
}

constexpr std::array<std::string_view, 2> kNodeAnalysisNames = {"Review", "Game"};
bool read(Reader& r, NodeAnalysis& out) {
  // A bare "Review" wants a newtype payload, a bare "Game" a struct payload.
  if (r.peek() == '"') {
    // Handled here because read_tagged takes a single payload_kind for its message. Its own branch
    // for bare strings is therefore not reached from this reader.
    std::string name;
    if (!r.read_string_token(name)) return false;
    if (name == "Review") return r.fail("invalid type: unit variant, expected newtype variant");
    if (name == "Game") return r.fail("invalid type: unit variant, expected struct variant");
    return r.fail(fmt::format("unknown variant `{}`, expected {}", name, expected_names(kNodeAnalysisNames)));
  }
  return read_tagged(r, kNodeAnalysisNames, "", "newtype variant", [&](std::size_t variant, bool) {
    if (variant == 0) {
      ReviewAnalysis review;
      if (!read(r, review)) return false;
      out = std::move(review);
      return true;
    }
    // Both sides may be missing, so {"Game":{}} is accepted and leaves them as GameAnalysis makes
    // them.
    static constexpr std::array<Field, 2> kFields = {{{"black", false}, {"white", false}}};
    GameAnalysis game;
    if (!read_struct(r, "variant NodeAnalysis::Game", kFields, 2, [&](std::size_t i) {
          if (i == 0) return read(r, game.black);
          return read(r, game.white);
        })) {
      return false;
    }
    out = std::move(game);
    return true;
  });
}

template <typename Value>
bool read(Reader& r, std::unordered_map<NodeId, Value>& out) {
  return read_map(r, out);
}

bool read(Reader& r, RawKifu& out) {
  // node_analyses is optional and last, so an object without it or an array of six still reads.
  // Object keys may come in any order, so reading one field must not depend on another having been
  // read.
  static constexpr std::array<Field, 7> kFields = {{{"start_position", true},
                                                    {"nodes", true},
                                                    {"king_display", true},
                                                    {"game_rules", true},
                                                    {"game_info", true},
                                                    {"comment", true},
                                                    {"node_analyses", false}}};
  return read_struct(r, "RawKifu", kFields, 6, [&](std::size_t i) {
    switch (i) {
      case 0:
        return read(r, out.start_position);
      case 1:
        return read_map(r, out.nodes);
      case 2:
        return read(r, out.king_display);
      case 3:
        return read(r, out.game_rules);
      case 4:
        return read(r, out.game_info);
      case 5:
        return read_map(r, out.comment);
      default:
        return read_map(r, out.node_analyses);
    }
  });
}

}  // namespace

template <typename T>
std::string to_json(const T& value) {
  Writer w;
  write(w, value);
  return w.take();
}

template <typename T>
std::expected<T, std::string> from_json(std::string_view text) {
  Reader r(text);
  T value = blank<T>();
  // finish() runs only after a good read, and a failure in either leaves its message in the
  // reader. The partly filled value is then dropped.
  if (!read(r, value) || !r.finish()) return std::unexpected(r.error());
  return value;
}

// The template bodies are in this file, so a type that other files convert needs a line below;
// without one there is no definition to link against. Both directions are instantiated, so the
// type needs a write and a read overload.
#define TAVUM_KIFU_JSON(T)                   \
  template std::string to_json<T>(const T&); \
  template std::expected<T, std::string> from_json<T>(std::string_view);

TAVUM_KIFU_JSON(KifuTime)
TAVUM_KIFU_JSON(GameResult)
TAVUM_KIFU_JSON(GameEndReason)
TAVUM_KIFU_JSON(GameEnd)
TAVUM_KIFU_JSON(KifuAction)
TAVUM_KIFU_JSON(KifuNode)
TAVUM_KIFU_JSON(RawStartPosition)
TAVUM_KIFU_JSON(KingDisplaySetting)
TAVUM_KIFU_JSON(GameInfo)
TAVUM_KIFU_JSON(Handicap)
TAVUM_KIFU_JSON(TimeControl)
TAVUM_KIFU_JSON(ImpasseRule)
TAVUM_KIFU_JSON(GameRules)
TAVUM_KIFU_JSON(ReviewAnalysis)
TAVUM_KIFU_JSON(GameSideAnalysis)
TAVUM_KIFU_JSON(NodeAnalysis)
TAVUM_KIFU_JSON(RawKifu)
TAVUM_KIFU_JSON(usi::SearchInfo)
#undef TAVUM_KIFU_JSON

template std::expected<BoardPreset, std::string> from_json<BoardPreset>(std::string_view);

std::string Kifu::serialize() const {
  // Written straight from the record's fields, in the stored form's order.
  Writer w;
  // A node without comment or analysis takes about 300 bytes.
  w.reserve(256 + nodes_.size() * 320);
  w.raw("{");
  w.key("start_position", true);
  // The object is spelled out because sfen is reached through text() here, while RawStartPosition
  // holds a string. Its keys must stay those that the RawStartPosition reader expects.
  w.raw("{");
  w.key("node_id", true);
  write(w, start_position_.node_id);
  w.key("sfen");
  w.string(start_position_.sfen.text());
  w.raw("}");
  w.key("nodes");
  write_map(w, nodes_);
  w.key("king_display");
  write(w, king_display_);
  w.key("game_rules");
  write(w, game_rules_);
  w.key("game_info");
  write(w, game_info_);
  w.key("comment");
  write_map(w, comment_);
  w.key("node_analyses");
  write_map(w, node_analyses_);
  w.raw("}");
  return w.take();
}

// Works in two steps: the text becomes a RawKifu, then try_from_raw turns that into a record or
// refuses it. Errors of the first step name a line and column; those of the second carry only
// their own message. The kifu:: prefix is needed because the plain name would find this member
// function.
std::expected<Kifu, std::string> Kifu::from_json(std::string_view text) {
  auto raw = kifu::from_json<RawKifu>(text);
  if (!raw) return std::unexpected(std::move(raw.error()));
  auto kifu = try_from_raw(std::move(*raw));
  if (!kifu) return std::unexpected(kifu.error().message());
  return std::move(*kifu);
}

}  // namespace tavum::shogi::kifu
