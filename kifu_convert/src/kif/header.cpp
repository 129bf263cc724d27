/*
 * Reads the header lines and the optional board diagram at the front of a game record and merges
 * them into one section. The line rules work on a copy of the view and assign it back only when
 * the whole line fits, so a failed rule leaves the text for the next one to try. header_section
 * drives the order: a block of header lines, the diagram, then a second block. What the two blocks
 * say is combined differently for entries, hands and turn, and the last two count only when a
 * diagram was read.
 */
#include "kif/header.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "kif/line_rules.hpp"

namespace kifu_convert::kif {
namespace {

// No name here is a prefix of another, so their order does not affect which one matches.
constexpr std::array<Word<Preset>, 17> kHandicapNames{{
    {"平手", Preset::Hirate},
    {"香落ち", Preset::Ky},
    {"右香落ち", Preset::KyR},
    {"角落ち", Preset::Ka},
    {"飛車落ち", Preset::Hi},
    {"飛香落ち", Preset::Hiky},
    {"二枚落ち", Preset::Two},
    {"三枚落ち", Preset::Three},
    {"四枚落ち", Preset::Four},
    {"五枚落ち", Preset::Five},
    {"左五枚落ち", Preset::FiveL},
    {"六枚落ち", Preset::Six},
    {"左七枚落ち", Preset::SevenL},
    {"右七枚落ち", Preset::SevenR},
    {"八枚落ち", Preset::Eight},
    {"十枚落ち", Preset::Ten},
    {"その他", Preset::Other},
}};

constexpr std::array<Word<JkfColor>, 4> kHandSides{{
    {"先手", JkfColor::Black},
    {"後手", JkfColor::White},
    {"下手", JkfColor::Black},
    {"上手", JkfColor::White},
}};

constexpr std::array<Word<JkfColor>, 4> kTurnLines{{
    {"先手番", JkfColor::Black},
    {"後手番", JkfColor::White},
    {"下手番", JkfColor::Black},
    {"上手番", JkfColor::White},
}};

constexpr std::array<std::string_view, 9> kRankNumeralTexts{"一", "二", "三", "四", "五", "六", "七", "八", "九"};

constexpr std::string_view kFullColon = "：";

// The sum is formed in unsigned, where 200 + 100 gives 300 instead of wrapping, and is then capped
// at 255.
std::uint8_t saturating_add(std::uint8_t a, unsigned b) {
  return static_cast<std::uint8_t>(std::min(255U, static_cast<unsigned>(a) + b));
}

// Null marks a kind that cannot be held in hand, such as a king or a promoted piece; hand_pieces
// relies on it to refuse the whole list.
std::uint8_t* hand_slot(Hand& hand, Kind kind) {
  switch (kind) {
    case Kind::Fu:
      return &hand.fu;
    case Kind::Ky:
      return &hand.ky;
    case Kind::Ke:
      return &hand.ke;
    case Kind::Gi:
      return &hand.gi;
    case Kind::Ki:
      return &hand.ki;
    case Kind::Ka:
      return &hand.ka;
    case Kind::Hi:
      return &hand.hi;
    default:
      return nullptr;
  }
}

bool diagram_line_end(std::string_view& text) {
  std::string_view rest = text;
  blank_run(rest);
  if (!line_end(rest)) return false;
  text = rest;
  return true;
}

// The line must end right after the name. A known name with more text behind it, such as "平手戦",
// fails here and is then kept by key_value_line as an ordinary entry.
std::optional<Preset> handicap_line(std::string_view& text) {
  std::string_view rest = text;
  if (!literal(rest, "手合割：")) return std::nullopt;
  std::optional<Preset> preset = handicap_name(rest);
  if (!preset || !line_end(rest)) return std::nullopt;
  text = rest;
  return preset;
}

// If the piece list is malformed nothing is consumed, so header_line goes on to key_value_line and
// the raw text survives as an entry named after the side.
std::optional<std::pair<JkfColor, Hand>> hand_line(std::string_view& text) {
  std::string_view rest = text;
  std::optional<JkfColor> side = word_choice<JkfColor>(rest, kHandSides);
  if (!side || !literal(rest, "の持駒：")) return std::nullopt;
  std::optional<Hand> hand = hand_pieces(rest);
  if (!hand || !line_end(rest)) return std::nullopt;
  text = rest;
  return std::pair{*side, *hand};
}

std::optional<JkfColor> turn_line(std::string_view& text) {
  std::string_view rest = text;
  std::optional<JkfColor> turn = word_choice<JkfColor>(rest, kTurnLines);
  if (!turn || !line_end(rest)) return std::nullopt;
  text = rest;
  return turn;
}

std::optional<std::pair<std::string_view, std::string_view>> key_value_line(std::string_view& text) {
  std::string_view rest = text;
  // The colon is looked for on this line only, not through the rest of the text.
  const std::size_t line_break = line_break_at(rest);
  std::size_t colon = rest.substr(0, line_break).find(kFullColon);
  // A line that starts with the colon has an empty key and is refused. Only the first colon
  // splits, so "先手：A：B" gives the value "A：B".
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  std::string_view key = rest.substr(0, colon);
  rest.remove_prefix(colon + kFullColon.size());
  std::optional<std::string_view> value = rest_of_line(rest);
  if (!value || !line_end(rest)) return std::nullopt;
  text = rest;
  return std::pair{key, *value};
}

// Reads one header line into the block; false (nothing consumed) when the line is no header line.
bool header_line(std::string_view& text, HeaderBlock& block) {
  // The specific rules must come before key_value_line, which would accept handicap and hand lines
  // too because they contain the same colon.
  if (std::optional<Preset> preset = handicap_line(text)) {
    block.handicap = preset;
  } else if (auto hand = hand_line(text)) {
    (hand->first == JkfColor::Black ? block.black_hand : block.white_hand) = hand->second;
  } else if (std::optional<JkfColor> turn = turn_line(text)) {
    block.turn = turn;
  } else if (auto entry = key_value_line(text)) {
    // A repeated key keeps the value of its last line; hands, turn and handicap are likewise
    // overwritten within one block.
    block.map.insert_or_assign(std::string(entry->first), std::string(entry->second));
  } else {
    return false;
  }
  return true;
}

bool hash_line(std::string_view& text) {
  std::string_view rest = text;
  if (!literal(rest, "#") || !rest_of_line(rest) || !line_end(rest)) return false;
  text = rest;
  return true;
}

// Reads one cell into `cell`; false (nothing consumed) when the text holds no cell.
bool board_cell(std::string_view& text, Piece& cell) {
  std::string_view rest = text;
  // The empty cell is tried first because it begins with the same space as a first player's piece;
  // taking the space alone would leave "・", which is no piece.
  if (literal(rest, " ・")) {
    text = rest;
    cell = Piece{};
    return true;
  }
  JkfColor color = JkfColor::Black;
  if (literal(rest, "v")) {
    color = JkfColor::White;
  } else if (!literal(rest, " ")) {
    return false;
  }
  std::optional<Kind> kind = piece_glyph(rest);
  if (!kind) return false;
  text = rest;
  cell.color = color;
  cell.kind = *kind;
  return true;
}

bool border_line(std::string_view& text) {
  std::string_view rest = text;
  if (!literal(rest, "+---------------------------+") || !diagram_line_end(rest)) return false;
  text = rest;
  return true;
}

}  // namespace

Hand add_hands(const Hand& a, const Hand& b) {
  return Hand{saturating_add(a.fu, b.fu), saturating_add(a.ky, b.ky), saturating_add(a.ke, b.ke),
              saturating_add(a.gi, b.gi), saturating_add(a.ki, b.ki), saturating_add(a.ka, b.ka),
              saturating_add(a.hi, b.hi)};
}

// The separators after the name are consumed as well, so a caller can test for the line end
// directly.
std::optional<Preset> handicap_name(std::string_view& text) {
  std::optional<Preset> preset = word_choice<Preset>(text, kHandicapNames);
  if (preset) separator_run(text);
  return preset;
}

std::optional<Hand> hand_pieces(std::string_view& text) {
  if (literal(text, "なし")) return Hand{};
  std::string_view rest = text;
  Hand hand;
  bool any = false;
  while (std::optional<Kind> kind = piece_glyph(rest)) {
    std::uint8_t* slot = hand_slot(hand, *kind);
    if (slot == nullptr) return std::nullopt;
    // A glyph without a numeral counts as one piece, and repeated glyphs add up: "歩 歩二" gives 1 +
    // 2 = 3.
    std::uint8_t count = kanji_count(rest).value_or(1);
    *slot = saturating_add(*slot, count);
    separator_run(rest);
    any = true;
  }
  // An empty list is a failure; an empty hand has to be written as "なし".
  if (!any) return std::nullopt;
  text = rest;
  return hand;
}

HeaderBlock header_block(std::string_view& text) {
  HeaderBlock block;
  while (true) {
    // Skipped lines are committed to `text` only once a header line follows them. This holds for
    // "#" lines too: a run of them with no header line behind it is left unread.
    std::string_view rest = text;
    // Blank lines between header lines are skipped; blank lines after the last one are left to the
    // move section.
    while (hash_line(rest) || blank_line(rest)) {
    }
    if (!header_line(rest, block)) break;
    text = rest;
  }
  return block;
}

// Builds the board on the side and hands it over only after the closing border, so a diagram with
// a missing row or cell consumes nothing.
std::optional<Board> board_diagram(std::string_view& text) {
  std::string_view rest = text;
  if (!literal(rest, "  ９ ８ ７ ６ ５ ４ ３ ２ １") || !diagram_line_end(rest) || !border_line(rest)) {
    return std::nullopt;
  }
  Board board{};
  for (std::size_t rank = 0; rank < 9; ++rank) {
    if (!literal(rest, "|")) return std::nullopt;
    for (std::size_t column = 0; column < 9; ++column) {
      // Cells are read from file 9 down to file 1, while the board is indexed by file minus one:
      // the first cell goes to index 8, the last to index 0.
      if (!board_cell(rest, board[8 - column][rank])) return std::nullopt;
    }
    if (!literal(rest, "|")) return std::nullopt;
    // The predicate itself consumes the numeral, and any_of stops at the first match, so exactly
    // one is taken. Which of the nine it is does not matter: the rank comes from the row's
    // position.
    bool numeral = std::any_of(kRankNumeralTexts.begin(), kRankNumeralTexts.end(),
                               [&](std::string_view word) { return literal(rest, word); });
    if (!numeral || !diagram_line_end(rest)) return std::nullopt;
  }
  if (!border_line(rest)) return std::nullopt;
  text = rest;
  return board;
}

HeaderSection header_section(std::string_view& text) {
  HeaderBlock first = header_block(text);
  std::string_view before_board = text;
  while (blank_line(text)) {
  }
  std::optional<Board> board = board_diagram(text);
  // Gives back the blank lines skipped in search of a diagram. The second block then starts where
  // the first one stopped and so reads nothing.
  if (!board) text = before_board;
  HeaderBlock second = header_block(text);

  HeaderSection section;
  section.header = std::move(first.map);
  // Entries below the diagram replace those with the same key above it.
  for (auto& [key, value] : second.map)
    section.header.insert_or_assign(key, std::move(value));

  if (board) {
    StateFormat state;
    // The turn goes the other way from the entries: the one above the diagram wins, then the one
    // below, then the first player.
    state.color = first.turn.value_or(second.turn.value_or(JkfColor::Black));
    state.board = *board;
    // Hands from both blocks are added, so a side may list pieces above and below the diagram.
    state.hands[0] = add_hands(first.black_hand, second.black_hand);
    state.hands[1] = add_hands(first.white_hand, second.white_hand);
    // A diagram overrides any handicap line; the handicap is used only when there is no diagram.
    section.initial = Initial{Preset::Other, state};
  } else if (const std::optional<Preset> handicap = first.handicap ? first.handicap : second.handicap) {
    section.initial = Initial{*handicap, std::nullopt};
  }
  return section;
}

}  // namespace kifu_convert::kif
