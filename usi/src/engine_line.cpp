/*
 * Parses one line of engine output into a UsiResponse or a UsiParseError. parse_engine_line splits
 * the line into words, and the first word selects the parser for the rest; every parser gets the
 * whole word list, so arguments start at index 1. Strictness differs by command: option values
 * that do not read become absent, while a bad value after a known info key fails the whole line.
 * An unfamiliar first word is a successful Unknown, not an error.
 */
#include "usi/engine_line.hpp"

#include <cstddef>
#include <limits>
#include <span>

#include "tavum_text/white_space.hpp"

namespace usi {
namespace {

using Words = std::span<const std::string_view>;
using Result = std::expected<UsiResponse, UsiParseError>;

// Returns the bare std::unexpected instead of a Result, so that read_score, whose success type is
// a Score, can return it as well.
std::unexpected<UsiParseError> malformed() {
  return std::unexpected(UsiParseError(UsiParseError::Malformed{}));
}

// The original spacing is gone once the line is split, so a run of blanks comes back as a single
// one. No words give an empty text.
std::string join(Words words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  return text;
}

std::string default_text(std::string_view word) {
  return word == "<empty>" ? std::string() : std::string(word);
}

// The first word that is not "default": the default of check, button, string and filename options.
std::optional<std::string_view> first_non_default_word(Words words) {
  // "default" is skipped wherever it stands, so "type check false" reads like "type check default
  // false". Just one word is taken: "default C:/my dir" gives "C:/my".
  for (std::string_view word : words) {
    if (word != "default") return word;
  }
  return std::nullopt;
}

// Drops the reason for a failure; callers that need it use parse_i32 directly, as read_score does.
std::optional<std::int32_t> optional_i32(std::string_view word) {
  auto value = parse_i32(word);
  return value ? std::optional<std::int32_t>(*value) : std::nullopt;
}

// A keyword takes the next word as its value, whatever that word is. In "min max 3" the word "max"
// is the unreadable value of min, and "3" then stands alone and is ignored, so both fields stay
// absent. A repeated keyword overwrites, even with nothing: "default 5 min 9 default x" ends
// without a default.
OptionKind::Spin read_spin(Words words) {
  OptionKind::Spin spin;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::optional<std::int32_t>* field = nullptr;
    if (words[i] == "default") field = &spin.default_value;
    if (words[i] == "min") field = &spin.min;
    if (words[i] == "max") field = &spin.max;
    if (field == nullptr) continue;
    // A keyword at the end of the line, or one whose value does not read, leaves its field absent.
    *field = i + 1 < words.size() ? optional_i32(words[i + 1]) : std::nullopt;
    ++i;
  }
  return spin;
}

// "<empty>" becomes an empty string for the default only; as a choice it is kept literally.
// Choices keep their order and their duplicates.
OptionKind::Combo read_combo(Words words) {
  OptionKind::Combo combo;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool has_value = i + 1 < words.size();
    if (words[i] == "var") {
      if (has_value) combo.vars.emplace_back(words[i + 1]);
    } else if (words[i] == "default") {
      combo.default_value = has_value ? std::optional<std::string>(default_text(words[i + 1])) : std::nullopt;
    } else {
      continue;
    }
    // Passes over the value word for both keywords, so "var var" adds a choice named "var" and
    // does not start another one.
    ++i;
  }
  return combo;
}

Result parse_option(Words words) {
  if (words.size() < 2 || words[1] != "name") return malformed();
  // The first "type" ends the name, so a name can have several words but cannot contain that one.
  std::size_t type_at = 2;
  while (type_at < words.size() && words[type_at] != "type") ++type_at;
  // Refuses a line without "type", with no name before it, or with no kind after it. Past this
  // check, type_at + 2 is at most words.size(), which keeps the subspan below in range.
  if (type_at == words.size() || type_at == 2 || type_at + 1 == words.size()) return malformed();
  std::string name = join(words.subspan(2, type_at - 2));
  const std::string_view kind_word = words[type_at + 1];
  const Words rest = words.subspan(type_at + 2);

  std::optional<OptionKind> kind;
  const auto text_default = [&] {
    const auto word = first_non_default_word(rest);
    return word ? std::optional<std::string>(default_text(*word)) : std::nullopt;
  };
  if (kind_word == "check") {
    const auto word = first_non_default_word(rest);
    std::optional<bool> value;
    // An absent word equals neither text, so a missing default and one such as "TRUE" both leave
    // the value absent.
    if (word == "true") value = true;
    if (word == "false") value = false;
    kind = OptionKind(OptionKind::Check{value});
  } else if (kind_word == "spin") {
    kind = OptionKind(read_spin(rest));
  } else if (kind_word == "combo") {
    kind = OptionKind(read_combo(rest));
  } else if (kind_word == "button") {
    kind = OptionKind(OptionKind::Button{text_default()});
  } else if (kind_word == "string") {
    kind = OptionKind(OptionKind::String{text_default()});
  } else if (kind_word == "filename") {
    kind = OptionKind(OptionKind::Filename{text_default()});
  } else {
    return malformed();
  }
  return UsiResponse(UsiResponse::Option{OptionParams{std::move(name), std::move(*kind)}});
}

Result parse_id(Words words) {
  if (words.size() < 2) return malformed();
  // The size check above makes subspan(2) valid; for "id name" it is empty and the name becomes an
  // empty text.
  std::string text = join(words.subspan(2));
  if (words[1] == "name") return UsiResponse(UsiResponse::Id{IdEntry(IdEntry::Name{std::move(text)})});
  if (words[1] == "author") return UsiResponse(UsiResponse::Id{IdEntry(IdEntry::Author{std::move(text)})});
  return malformed();
}

// Reads the score's value and kind from `words[at]` on; advances `at` past what it consumed.
std::expected<InfoItem::Score, UsiParseError> read_score(Words words, std::size_t& at) {
  if (at + 1 >= words.size()) return malformed();
  const std::string_view kind_word = words[at];
  const std::string_view value_word = words[at + 1];
  at += 2;
  const bool is_cp = kind_word == "cp";
  if (!is_cp && kind_word != "mate") return malformed();
  // Has to come before parse_i32, which refuses a sign without digits. It returns without looking
  // for a bound, so in "mate + lowerbound" the last word lands in key position and parse_info
  // refuses the line.
  if (!is_cp && (value_word == "+" || value_word == "-")) {
    return InfoItem::Score{value_word == "+" ? 1 : -1, ScoreKind::MateSignOnly};
  }
  const auto value = parse_i32(value_word);
  // The integer error is passed on here, whereas an unreadable number after the other info keys is
  // reported as Malformed.
  if (!value) return std::unexpected(UsiParseError(UsiParseError::BadInteger{value.error()}));
  ScoreKind kind = is_cp ? ScoreKind::CpExact : ScoreKind::MateExact;
  // At most one bound word is consumed. A second one is left for parse_info, which refuses it as a
  // key.
  if (at < words.size() && words[at] == "lowerbound") {
    kind = is_cp ? ScoreKind::CpLowerbound : ScoreKind::MateLowerbound;
    ++at;
  } else if (at < words.size() && words[at] == "upperbound") {
    kind = is_cp ? ScoreKind::CpUpperbound : ScoreKind::MateUpperbound;
    ++at;
  }
  return InfoItem::Score{*value, kind};
}

bool is_info_key(std::string_view word) {
  // Must list the same keys as the branches of parse_info. One left out here would be swallowed
  // whenever it followed an unknown key.
  return word == "depth" || word == "time" || word == "nodes" || word == "nps" || word == "multipv" ||
         word == "hashfull" || word == "currmove" || word == "score" || word == "pv" || word == "string";
}

// Words that belong after a key; in key position they mean a garbled line, not an extension.
bool is_info_sub_word(std::string_view word) {
  return word == "seldepth" || word == "lowerbound" || word == "upperbound";
}

// Items keep the order of the line, and a repeated key adds another item. Every failure discards
// the items read so far.
Result parse_info(Words words) {
  std::vector<InfoItem> items;
  std::size_t at = 1;
  // The value word after a key, read as a number of the key's type; absent when missing or unreadable.
  const auto next_i32 = [&]() -> std::optional<std::int32_t> {
    if (at >= words.size()) return std::nullopt;
    return optional_i32(words[at++]);
  };
  const auto next_u64 = [&]() -> std::optional<std::uint64_t> {
    if (at >= words.size()) return std::nullopt;
    const auto value = parse_u64(words[at++]);
    return value ? std::optional<std::uint64_t>(*value) : std::nullopt;
  };
  while (at < words.size()) {
    const std::string_view key = words[at++];
    if (key == "depth") {
      const auto depth = next_i32();
      if (!depth) return malformed();
      std::optional<std::int32_t> seldepth;
      // seldepth is accepted only directly after the depth value; once present, it must have a
      // readable number.
      if (at < words.size() && words[at] == "seldepth") {
        ++at;
        seldepth = next_i32();
        if (!seldepth) return malformed();
      }
      items.emplace_back(InfoItem::Depth{*depth, seldepth});
    } else if (key == "time") {
      const auto millis = next_u64();
      if (!millis) return malformed();
      items.emplace_back(InfoItem::Time{DurationMS(*millis)});
    } else if (key == "nodes" || key == "nps") {
      const auto count = next_u64();
      if (!count) return malformed();
      if (key == "nodes") {
        items.emplace_back(InfoItem::Nodes{*count});
      } else {
        items.emplace_back(InfoItem::Nps{*count});
      }
    } else if (key == "multipv" || key == "hashfull") {
      const auto value = next_i32();
      if (!value) return malformed();
      if (key == "multipv") {
        items.emplace_back(InfoItem::MultiPv{*value});
      } else {
        items.emplace_back(InfoItem::HashFull{*value});
      }
    } else if (key == "currmove") {
      if (at >= words.size()) return malformed();
      items.emplace_back(InfoItem::CurrMove{std::string(words[at++])});
    } else if (key == "score") {
      auto score = read_score(words, at);
      if (!score) return std::unexpected(score.error());
      items.emplace_back(*score);
    } else if (key == "pv") {
      // Everything after "pv" is taken as moves, so in "pv 7g7f depth 3" the words "depth" and "3"
      // are moves too.
      items.emplace_back(InfoItem::Pv{std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(at), words.end())});
      return UsiResponse(UsiResponse::Info{std::move(items)});
    } else if (key == "string") {
      items.emplace_back(InfoItem::Text{join(words.subspan(at))});
      return UsiResponse(UsiResponse::Info{std::move(items)});
    } else if (is_info_sub_word(key)) {
      return malformed();
    } else {
      // A key of some engine's own ("tbhits 0", "currmovenumber 3", "wdl 1 2 3"): refusing the line
      // for it would lose every report of that engine. It goes with its words up to the next key.
      while (at < words.size() && !is_info_key(words[at])) ++at;
    }
  }
  return UsiResponse(UsiResponse::Info{std::move(items)});
}

Result parse_best_move(Words words) {
  // "resign" and "win" are special only as the sole argument; "resign ponder 3c3d" goes on below
  // and yields a move with the text "resign".
  if (words.size() == 2) {
    if (words[1] == "resign") return UsiResponse(UsiResponse::BestMove{BestMoveReply(BestMoveReply::Resign{})});
    if (words[1] == "win") return UsiResponse(UsiResponse::BestMove{BestMoveReply(BestMoveReply::Win{})});
    return UsiResponse(
        UsiResponse::BestMove{BestMoveReply(BestMoveReply::MakeMove{std::string(words[1]), std::nullopt})});
  }
  // Three words are refused, whether the ponder move or the keyword is missing. Words after the
  // fourth are ignored.
  if (words.size() < 4 || words[2] != "ponder") return malformed();
  return UsiResponse(UsiResponse::BestMove{
      BestMoveReply(BestMoveReply::MakeMove{std::string(words[1]), std::string(words[3])})});
}

Result parse_checkmate(Words words) {
  if (words.size() < 2) return malformed();
  if (words[1] == "nomate") return UsiResponse(UsiResponse::Checkmate{CheckmateReply(CheckmateReply::NoMate{})});
  if (words[1] == "notimplemented") {
    return UsiResponse(UsiResponse::Checkmate{CheckmateReply(CheckmateReply::NotImplemented{})});
  }
  if (words[1] == "timeout") return UsiResponse(UsiResponse::Checkmate{CheckmateReply(CheckmateReply::Timeout{})});
  // Whatever is not one of the three replies above counts as the first move of a mate; the moves
  // are not checked.
  std::vector<std::string> moves(words.begin() + 1, words.end());
  return UsiResponse(UsiResponse::Checkmate{CheckmateReply(CheckmateReply::Mate{std::move(moves)})});
}

}  // namespace

std::expected<std::int32_t, IntegerError> parse_i32(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  // Catches both an empty word and a sign with nothing after it.
  if (word.empty()) return std::unexpected(IntegerError::InvalidDigit);
  // Accumulated towards the sign, so that the lowest value reads without overflowing.
  std::int64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::unexpected(IntegerError::InvalidDigit);
    value = value * 10 + (negative ? -(c - '0') : (c - '0'));
    // Testing after each digit keeps the 64-bit sum small: the largest value carried on is
    // 2147483647, and ten times that plus 9 fits easily. It also means that an overflow is
    // reported before a bad character further on is seen.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::unexpected(IntegerError::TooLarge);
    if (value < std::numeric_limits<std::int32_t>::min()) return std::unexpected(IntegerError::TooSmall);
  }
  return static_cast<std::int32_t>(value);
}

std::expected<std::uint64_t, IntegerError> parse_u64(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return std::unexpected(IntegerError::InvalidDigit);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::unexpected(IntegerError::InvalidDigit);
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as the product itself could wrap. With value 1844674407370955161,
    // digit 5 gives a limit of the same number and passes, reaching the maximum; digit 6 lowers
    // the limit by one and is refused.
    if (value > (kMax - digit) / 10) return std::unexpected(IntegerError::TooLarge);
    value = value * 10 + digit;
  }
  return value;
}

std::expected<UsiResponse, UsiParseError> parse_engine_line(std::string_view line) {
  const std::vector<std::string_view> all_words = tavum::text::split_words(line);
  // The dispatch below reads words[0], so a line that is empty or all white space has to leave
  // here.
  if (all_words.empty()) return malformed();
  const Words words(all_words);
  const std::string_view first = words[0];
  if (first == "id") return parse_id(words);
  if (first == "info") return parse_info(words);
  if (first == "usiok") return UsiResponse(UsiResponse::UsiOk{});
  if (first == "option") return parse_option(words);
  if (first == "readyok") return UsiResponse(UsiResponse::ReadyOk{});
  if (first == "bestmove") return parse_best_move(words);
  if (first == "checkmate") return parse_checkmate(words);
  // Matching is by whole word and by case, so "UsiOk" and "infostring" end up here.
  return UsiResponse(UsiResponse::Unknown{});
}

}  // namespace usi
