// The CSA record parser. A CSA text is a list of statements: one per line, or several on one line
// joined by commas (a "'" comment runs to the end of its line).
#include <array>
#include <charconv>
#include <utility>

#include "kifu_convert/csa_reader.hpp"

namespace kifu_convert {
namespace {

// The order is part of the contract: piece_code turns an index here straight into a CsaPiece, so
// this list and the enumerators must keep the same sequence. "FU" is index 0 and "AL" is index 14.
constexpr std::array<std::string_view, 15> kPieceCodes{"FU", "KY", "KE", "GI", "KI", "KA", "HI", "OU",
                                                       "TO", "NY", "NK", "NG", "UM", "RY", "AL"};

// A statement must equal one of these words in full; special() refuses anything else that starts
// with "%", such as "%RESIGN".
constexpr std::array<std::pair<std::string_view, Special>, 14> kSpecials{{
    {"%TORYO", Special::Toryo},
    {"%CHUDAN", Special::Chudan},
    {"%SENNICHITE", Special::Sennichite},
    {"%TIME_UP", Special::TimeUp},
    {"%ILLEGAL_MOVE", Special::IllegalMove},
    {"%+ILLEGAL_ACTION", Special::BlackIllegalAction},
    {"%-ILLEGAL_ACTION", Special::WhiteIllegalAction},
    {"%JISHOGI", Special::Jishogi},
    {"%KACHI", Special::Kachi},
    {"%HIKIWAKE", Special::Hikiwake},
    {"%MATTA", Special::Matta},
    {"%TSUMI", Special::Tsumi},
    {"%FUZUMI", Special::Fuzumi},
    {"%ERROR", Special::Error},
}};

// The result is a view into the caller's text, so it lives no longer than that text does.
std::string_view trim(std::string_view text) {
  constexpr std::string_view kWhite = " \t\r\n\v\f";
  std::size_t first = text.find_first_not_of(kWhite);
  // Blank or empty text has to leave here, because substr with npos as its start would throw.
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(kWhite);
  return text.substr(first, last - first + 1);
}

std::optional<CsaPiece> piece_code(std::string_view text) {
  for (std::size_t i = 0; i < kPieceCodes.size(); ++i) {
    // "KY" matches at index 1 and becomes the enumerator with value 1, which is why the table
    // order may not change alone.
    if (text == kPieceCodes[i]) return static_cast<CsaPiece>(i);
  }
  return std::nullopt;
}

std::optional<CsaColor> sign(char c) {
  if (c == '+') return CsaColor::Black;
  if (c == '-') return CsaColor::White;
  return std::nullopt;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Both characters may be any digit, zero included, so "00" passes and gives {0, 0}. That value
// marks a hand rather than a board square, and range checks are left to the converter.
std::optional<CsaSquare> square(std::string_view two) {
  if (two.size() != 2 || !is_digit(two[0]) || !is_digit(two[1])) return std::nullopt;
  return CsaSquare{static_cast<std::uint8_t>(two[0] - '0'), static_cast<std::uint8_t>(two[1] - '0')};
}

// Accepts the text only if all of it is one number that fits T. from_chars stops at the first
// character it can't use, so the end check refuses "12x", while "300" read as a std::uint8_t fails
// with an out-of-range error.
template <typename T>
std::optional<T> number(std::string_view text) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "+7776FU": side, origin, destination, piece after the move.
std::optional<CsaMove> move_statement(std::string_view text) {
  // One sign, two squares of two digits and a two-letter code make 7, and with the size fixed here
  // the index and substr calls below stay in range.
  if (text.size() != 7) return std::nullopt;
  std::optional<CsaColor> color = sign(text[0]);
  std::optional<CsaSquare> from = square(text.substr(1, 2));
  std::optional<CsaSquare> to = square(text.substr(3, 2));
  std::optional<CsaPiece> piece = piece_code(text.substr(5, 2));
  if (!color || !from || !to || !piece) return std::nullopt;
  return CsaMove{*color, *from, *to, *piece};
}

// "T12" or, in later versions, "T12.345": whole seconds of the time spent.
std::optional<std::uint32_t> time_statement(std::string_view text) {
  // Drops the "T". The text can't be empty, since read_statement chose this path by its first
  // character.
  text.remove_prefix(1);
  std::size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    std::string_view fraction = text.substr(dot + 1);
    // The fraction is checked for digits and then thrown away, so "T1.5" gives 1 and not 2. "T12."
    // also passes, as an empty fraction has no bad digit.
    for (char c : fraction) {
      if (!is_digit(c)) return std::nullopt;
    }
    text = text.substr(0, dot);
  }
  return number<std::uint32_t>(text);
}

// "YYYY/MM/DD" with an optional " HH:MM:SS" (or " HH:MM").
std::optional<CsaDateTime> date_time(std::string_view text) {
  text = trim(text);
  // The size test comes first because the two index reads and the fixed substr calls below need
  // ten characters.
  if (text.size() < 10 || text[4] != '/' || text[7] != '/') return std::nullopt;
  auto year = number<std::uint32_t>(text.substr(0, 4));
  auto month = number<std::uint8_t>(text.substr(5, 2));
  auto day = number<std::uint8_t>(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  CsaDateTime result{*year, *month, *day, std::nullopt};
  std::string_view clock = trim(text.substr(10));
  if (clock.empty()) return result;
  std::size_t first_colon = clock.find(':');
  if (first_colon == std::string_view::npos) return std::nullopt;
  std::size_t second_colon = clock.find(':', first_colon + 1);
  auto hour = number<std::uint8_t>(clock.substr(0, first_colon));
  // With one colon, second_colon is npos and the count becomes huge; substr cuts it to what is
  // left, so "10:30" still gives minute 30.
  auto minute = number<std::uint8_t>(clock.substr(first_colon + 1, second_colon - first_colon - 1));
  // Starts at a valid zero so that "HH:MM" passes the check below; a second colon replaces it with
  // the parsed value, which may fail.
  std::optional<std::uint8_t> second = std::uint8_t{0};
  if (second_colon != std::string_view::npos) second = number<std::uint8_t>(clock.substr(second_colon + 1));
  if (!hour || !minute || !second) return std::nullopt;
  result.time = CsaClock{*hour, *minute, *second};
  return result;
}

// "HH:MM+SS": the main time and the byoyomi.
std::optional<CsaTimeLimit> time_limit(std::string_view text) {
  text = trim(text);
  std::size_t colon = text.find(':');
  std::size_t plus = text.find('+');
  // Requiring the plus after the colon keeps the length plus - colon - 1 from wrapping below zero.
  if (colon == std::string_view::npos || plus == std::string_view::npos || plus < colon) return std::nullopt;
  auto hours = number<std::uint32_t>(text.substr(0, colon));
  auto minutes = number<std::uint32_t>(text.substr(colon + 1, plus - colon - 1));
  auto byoyomi = number<std::uint32_t>(text.substr(plus + 1));
  // The caps keep the sum within 32 bits: 100000 * 3600 + 100000 * 60 is 366,000,000.
  if (!hours || !minutes || !byoyomi || *hours > 100000 || *minutes > 100000) return std::nullopt;
  // "00:25+00" becomes 0 * 3600 + 25 * 60 = 1500 seconds and a byoyomi of 0.
  return CsaTimeLimit{*hours * 3600 + *minutes * 60, *byoyomi};
}

// "P1-KY-KE…": nine cells of three characters; an empty cell is " * ". Some writers end a row
// with "." in place of the last blank, or drop the trailing blanks.
std::optional<std::array<std::optional<CsaCell>, 9>> board_row(std::string_view cells) {
  std::array<std::optional<CsaCell>, 9> row{};
  // j counts cells from the left edge of the text, so j = 0 is file 9; the converter turns the
  // order round.
  for (std::size_t j = 0; j < 9; ++j) {
    std::size_t at = j * 3;
    // Reading past the end yields a blank, which lets a row lose its trailing blanks. A cell that
    // is missing altogether still fails, because its second character is then a blank and not "*".
    auto at_or_blank = [&](std::size_t i) { return i < cells.size() ? cells[i] : ' '; };
    char first = at_or_blank(at);
    if (std::optional<CsaColor> color = sign(first)) {
      // A signed cell needs all three of its characters; blanks can't stand in for a piece code.
      if (at + 3 > cells.size()) return std::nullopt;
      std::optional<CsaPiece> piece = piece_code(cells.substr(at + 1, 2));
      if (!piece) return std::nullopt;
      row[j] = CsaCell{*color, *piece};
    } else if (first != ' ' || at_or_blank(at + 1) != '*') {
      // The third character of an empty cell isn't examined, which is what lets " *." pass as the
      // last cell.
      return std::nullopt;
    }
  }
  // Nine cells take 27 characters. After them only blanks and a single "." may follow, so "x"
  // after a full row is refused.
  std::string_view after = cells.size() > 27 ? cells.substr(27) : std::string_view{};
  if (!trim(after).empty() && trim(after) != ".") return std::nullopt;
  return row;
}

// Holds the state of one pass over a text: the record being filled and whether the moves have
// begun. The line and statement methods return false to refuse, and run() turns that into an error
// with the line number. An object serves one run, since the record is moved out at the end.
class Parser {
 public:
  std::expected<CsaRecord, CsaParseError> run(std::string_view text) {
    std::size_t line_number = 0;
    while (!text.empty()) {
      ++line_number;
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      // The npos case needs its own branch: npos + 1 wraps to 0, and the loop would then read the
      // same last line forever.
      text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // The first separator ends the parse, so text after it can't cause an error, however
      // malformed.
      if (trim(line) == "/") break;
      if (!read_line(line)) return std::unexpected(CsaParseError{line_number});
    }
    // A member isn't moved implicitly on return, so without std::move the whole record would be
    // copied.
    return std::move(record_);
  }

 private:
  // Lines starting with "V", "N" or "$" are taken whole, before any split at commas, so a name
  // such as "Gote, with a comma" stays in one piece. Other lines are cut into statements.
  bool read_line(std::string_view line) {
    std::string_view head = trim(line);
    if (head.empty() || head.front() == '\'') return true;
    switch (head.front()) {
      case 'V':
        return true;
      case 'N':
        return name_line(head);
      case '$':
        return info_line(head);
      default:
        break;
    }
    while (true) {
      std::size_t comma = line.find(',');
      std::string_view statement = trim(line.substr(0, comma));
      // The rest of the line is comment, commas included, so the splitting must stop here.
      if (!statement.empty() && statement.front() == '\'') return true;
      if (!read_statement(statement)) return false;
      if (comma == std::string_view::npos) return true;
      // Steps past the comma. "+7776FU," leaves an empty statement at the end, which
      // read_statement accepts.
      line.remove_prefix(comma + 1);
    }
  }

  bool name_line(std::string_view line) {
    if (line.size() < 2) return false;
    std::optional<CsaColor> color = sign(line[1]);
    if (!color) return false;
    (*color == CsaColor::Black ? record_.black_name : record_.white_name) = std::string(line.substr(2));
    return true;
  }

  bool info_line(std::string_view line) {
    // Only the first colon separates key and value, so the colons in "$START_TIME:2003/05/03
    // 10:30:00" stay in the value.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view key = line.substr(1, colon - 1);
    std::string_view value = line.substr(colon + 1);
    if (key == "EVENT") {
      record_.event = std::string(value);
    } else if (key == "SITE") {
      record_.site = std::string(value);
    } else if (key == "OPENING") {
      record_.opening = std::string(value);
    } else if (key == "START_TIME") {
      // A date that can't be read leaves the field empty and the line still counts as accepted.
      // The end time and time limit below follow the same rule.
      record_.start_time = date_time(value);
    } else if (key == "END_TIME") {
      record_.end_time = date_time(value);
    } else if (key == "TIME_LIMIT") {
      record_.time_limit = time_limit(value);
    }
    // Keys not listed above are passed over without an error; only a missing colon refuses the
    // line.
    return true;
  }

  bool read_statement(std::string_view statement) {
    if (statement.empty()) return true;
    switch (statement.front()) {
      case 'P':
        // The start position is closed once a move or special has been read, so a late "P"
        // statement is refused.
        return !moves_started_ && position_statement(statement);
      case 'T':
        return time(statement);
      case '%':
        return special(statement);
      case '+':
      case '-':
        return side_or_move(statement);
      default:
        return false;
    }
  }

  bool position_statement(std::string_view statement) {
    CsaPosition& position = record_.start;
    if (statement.size() < 2) return false;
    char kind = statement[1];
    std::string_view rest = statement.substr(2);
    if (kind == 'I') {
      // Each entry is a square and a code, four characters. "PI" alone has no entries and is
      // valid: nothing is removed from the even board. "82HI22KA" has 8 characters and gives two
      // entries.
      if (rest.size() % 4 != 0) return false;
      for (std::size_t at = 0; at < rest.size(); at += 4) {
        std::optional<CsaSquare> removed = square(rest.substr(at, 2));
        std::optional<CsaPiece> piece = piece_code(rest.substr(at + 2, 2));
        if (!removed || !piece) return false;
        position.removed.push_back({*removed, *piece});
      }
      return true;
    }
    if (std::optional<CsaColor> color = sign(kind)) {
      if (rest.size() % 4 != 0) return false;
      for (std::size_t at = 0; at < rest.size(); at += 4) {
        std::optional<CsaSquare> placed = square(rest.substr(at, 2));
        std::optional<CsaPiece> piece = piece_code(rest.substr(at + 2, 2));
        if (!placed || !piece) return false;
        // Hand pieces and "AL" are stored like board pieces, told apart by the square {0, 0} and
        // the code; the converter works out their meaning.
        position.added.push_back({*color, *placed, *piece});
      }
      return true;
    }
    if (kind >= '1' && kind <= '9') {
      // The row's cells start right after "Pn"; `statement` was trimmed, so blanks at the end may be gone.
      auto row = board_row(rest);
      if (!row) return false;
      // The first row creates the whole board, so rows that never appear stay empty. A repeated
      // row replaces the earlier one.
      if (!position.rows) position.rows.emplace();
      (*position.rows)[static_cast<std::size_t>(kind - '1')] = *row;
      return true;
    }
    return false;
  }

  bool time(std::string_view statement) {
    std::optional<std::uint32_t> seconds = time_statement(statement);
    if (!seconds) return false;
    // The time belongs to the latest action, a special included. Before the first action a "T"
    // statement is checked for form but has nothing to attach to and is dropped.
    if (!record_.moves.empty()) record_.moves.back().seconds = seconds;
    return true;
  }

  bool special(std::string_view statement) {
    for (const auto& [word, value] : kSpecials) {
      if (statement == word) {
        record_.moves.push_back(CsaAction{value, std::nullopt});
        moves_started_ = true;
        return true;
      }
    }
    return false;
  }

  bool side_or_move(std::string_view statement) {
    // A lone sign names the side to move first; anything longer must be a complete move.
    if (statement.size() == 1) {
      if (moves_started_) return false;
      record_.start.side_to_move = *sign(statement.front());
      return true;
    }
    std::optional<CsaMove> move = move_statement(statement);
    if (!move) return false;
    record_.moves.push_back(CsaAction{*move, std::nullopt});
    moves_started_ = true;
    return true;
  }

  CsaRecord record_;
  // Set by the first move or special and not reset; from then on position and side-to-move
  // statements are refused.
  bool moves_started_ = false;
};

}  // namespace

std::expected<CsaRecord, CsaParseError> parse_csa_record(std::string_view text) {
  return Parser{}.run(text);
}

}  // namespace kifu_convert
