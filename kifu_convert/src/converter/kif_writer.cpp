#include "kifu_convert/kif_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kifu_convert {
namespace {

constexpr std::array<std::string_view, kKindCount> kBoardGlyphs = {"歩", "香", "桂", "銀", "金", "角", "飛",
                                                                   "玉", "と", "杏", "圭", "全", "馬", "龍"};
constexpr std::array<std::string_view, kKindCount> kMoveNames = {
    "歩", "香", "桂", "銀", "金", "角", "飛", "玉", "と", "成香", "成桂", "成銀", "馬", "龍"};
constexpr std::array<std::string_view, kPresetCount> kPresetTitles = {
    "平手",       "香落ち",     "右香落ち", "角落ち",   "飛車落ち",   "飛香落ち",
    "二枚落ち",   "三枚落ち",   "四枚落ち", "五枚落ち", "左五枚落ち", "六枚落ち",
    "左七枚落ち", "右七枚落ち", "八枚落ち", "十枚落ち", "その他"};
constexpr std::array<std::string_view, 10> kKanjiDigits = {"一", "二", "三", "四", "五",
                                                           "六", "七", "八", "九", "十"};
constexpr std::array<std::string_view, 9> kFullwidthDigits = {"１", "２", "３", "４", "５",
                                                              "６", "７", "８", "９"};

// 1 to 20; callers pass ranks 1 to 9 and hand counts 2 to 18 (anything else is clamped).
void write_kanji_number(std::string& out, unsigned n) {
  n = std::clamp(n, 1U, 20U);
  if (n > 10) {
    out += "十";
    n -= 10;
  }
  out += kKanjiDigits[n - 1];
}

void write_fullwidth_digit(std::string& out, unsigned n) {
  out += kFullwidthDigits[std::clamp(n, 1U, 9U) - 1];
}

// CR and LF cannot stand inside a header line; "：" would end the key early.
std::string clean_header_text(std::string_view text, bool is_key) {
  std::string out;
  out.reserve(text.size());
  constexpr std::string_view kFullwidthColon = "：";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += ' ';
    } else if (is_key && text.substr(i, kFullwidthColon.size()) == kFullwidthColon) {
      out += ':';
      i += kFullwidthColon.size() - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The keys KIF readers and writers expect first, in their usual order; a pair names the even-game
// key and the handicap key of one player.
constexpr std::array<std::string_view, 8> kLeadingKeys = {"開始日時", "終了日時", "棋戦",   "戦型",
                                                           "場所",     "持ち時間", "秒読み", "手合割"};
constexpr std::array<std::string_view, 4> kPlayerKeys = {"先手", "下手", "後手", "上手"};
constexpr std::string_view kHandicapKey = "手合割";

std::string_view handicap_title(const Initial& initial) {
  return initial.data ? std::string_view("その他") : kPresetTitles[static_cast<std::size_t>(initial.preset)];
}

void write_header_line(std::string& out, std::string_view key, std::string_view value) {
  out += clean_header_text(key, true);
  out += "：";
  out += clean_header_text(value, false);
  out += '\n';
}

// "tavum-data" first, then the usual keys in their order with the one "手合割" line (the start
// position's own when the record has one: the header's could disagree with it), the players, and
// every other key in byte order, so that one record always gives the same bytes.
void write_header_lines(std::string& out, const JsonKifuFormat& record) {
  const auto value_of = [&](std::string_view key) -> const std::string* {
    auto found = record.header.find(std::string(key));
    return found == record.header.end() ? nullptr : &found->second;
  };
  if (const std::string* data = value_of(kTavumDataKey)) write_header_line(out, kTavumDataKey, *data);
  for (std::string_view key : kLeadingKeys) {
    if (key == kHandicapKey && record.initial) {
      write_header_line(out, key, handicap_title(*record.initial));
    } else if (const std::string* value = value_of(key)) {
      write_header_line(out, key, *value);
    }
  }
  for (std::string_view key : kPlayerKeys) {
    if (const std::string* value = value_of(key)) write_header_line(out, key, *value);
  }
  const auto placed = [](std::string_view key) {
    return key == kTavumDataKey || std::find(kLeadingKeys.begin(), kLeadingKeys.end(), key) != kLeadingKeys.end() ||
           std::find(kPlayerKeys.begin(), kPlayerKeys.end(), key) != kPlayerKeys.end();
  };
  std::vector<std::pair<std::string, std::string>> others;
  for (const auto& [key, value] : record.header) {
    if (!placed(key)) others.emplace_back(clean_header_text(key, true), clean_header_text(value, false));
  }
  std::sort(others.begin(), others.end());
  for (const auto& [key, value] : others) {
    out += key;
    out += "：";
    out += value;
    out += '\n';
  }
}

void write_hand(std::string& out, const Hand& hand) {
  const std::array<std::pair<std::string_view, std::uint8_t>, 7> counts = {{{"飛", hand.hi},
                                                                            {"角", hand.ka},
                                                                            {"金", hand.ki},
                                                                            {"銀", hand.gi},
                                                                            {"桂", hand.ke},
                                                                            {"香", hand.ky},
                                                                            {"歩", hand.fu}}};
  bool any = false;
  for (const auto& [glyph, count] : counts) {
    if (count == 0) continue;
    any = true;
    out += glyph;
    if (count > 1) write_kanji_number(out, count);
    out += "　";
  }
  if (!any) out += "なし";
}

// The board diagram of a start position that is no preset; its "手合割" line is the header's.
void write_initial_position(std::string& out, const JsonKifuFormat& record) {
  if (!record.initial || !record.initial->data) return;
  const StateFormat& state = *record.initial->data;
  out += "後手の持駒：";
  write_hand(out, state.hands[1]);
  out += '\n';
  out += "  ９ ８ ７ ６ ５ ４ ３ ２ １\n";
  out += "+---------------------------+\n";
  for (std::size_t rank = 0; rank < 9; ++rank) {
    out += '|';
    for (std::size_t file = 9; file-- > 0;) {
      const Piece& piece = state.board[file][rank];
      if (!piece.color || !piece.kind) {
        out += " ・";
        continue;
      }
      out += *piece.color == JkfColor::White ? 'v' : ' ';
      out += kBoardGlyphs[static_cast<std::size_t>(*piece.kind)];
    }
    out += '|';
    write_kanji_number(out, static_cast<unsigned>(rank + 1));
    out += '\n';
  }
  out += "+---------------------------+\n";
  out += "先手の持駒：";
  write_hand(out, state.hands[0]);
  out += '\n';
  out += state.color == JkfColor::Black ? "先手番\n" : "後手番\n";
}

JkfColor first_mover(const JsonKifuFormat& record) {
  if (!record.initial) return JkfColor::Black;
  if (record.initial->data) return record.initial->data->color;
  const Preset preset = record.initial->preset;
  return preset == Preset::Hirate || preset == Preset::Other ? JkfColor::Black : JkfColor::White;
}

// A line break inside a comment line starts a new comment line; a CR that ended the line before its
// LF (a CRLF comment) is dropped, so no CR ever reaches the file.
void write_comment_lines(std::string& out, const std::optional<std::vector<std::string>>& comments) {
  if (!comments) return;
  for (const std::string& comment : *comments) {
    std::string_view rest = comment;
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    while (true) {
      const std::size_t cr = rest.find('\r');
      const std::string_view line = rest.substr(0, cr);
      if (line.empty() || line.front() != '&') out += '*';
      out += line;
      out += '\n';
      if (cr == std::string_view::npos) break;
      rest.remove_prefix(cr + 1);
    }
  }
}

struct SpecialText {
  std::string_view text;
  std::size_t width;
};

SpecialText special_text(Special special, JkfColor to_move) {
  switch (special) {
    case Special::Toryo:
      return {"投了", 4};
    case Special::Chudan:
    case Special::Hikiwake:
    case Special::Matta:
    case Special::Fuzumi:
    case Special::Error:
      return {"中断", 4};
    case Special::Sennichite:
      return {"千日手", 6};
    case Special::TimeUp:
      return {"切れ負け", 8};
    case Special::IllegalMove:
      return {"反則負け", 8};
    case Special::BlackIllegalAction:
      return {to_move == JkfColor::Black ? "反則負け" : "反則勝ち", 8};
    case Special::WhiteIllegalAction:
      return {to_move == JkfColor::White ? "反則負け" : "反則勝ち", 8};
    case Special::Jishogi:
      return {"持将棋", 6};
    case Special::Kachi:
      return {"入玉勝ち", 8};
    case Special::Tsumi:
      return {"詰み", 4};
  }
  return {"中断", 4};
}

void write_time(std::string& out, const TimeFormat& now, const TimeFormat& total) {
  const unsigned now_minutes = static_cast<unsigned>(now.m) + 60U * now.h.value_or(0);
  fmt::format_to(std::back_inserter(out), "({:>2}:{:02}/{:02}:{:02}:{:02})", now_minutes, now.s,
                 total.h.value_or(0), total.m, total.s);
}

// Writes one entry's line; false when the entry holds neither a move nor a special.
bool write_entry(std::string& out, const MoveFormat& entry, std::uint64_t ply, JkfColor first) {
  std::size_t width = 0;
  std::string text;
  if (entry.move) {
    const MoveMoveFormat& move = *entry.move;
    if (move.same.value_or(false)) {
      text += "同　";
    } else {
      write_fullwidth_digit(text, move.to.x);
      write_kanji_number(text, move.to.y);
    }
    width += 4;
    const std::string_view name = kMoveNames[static_cast<std::size_t>(move.piece)];
    text += name;
    width += name.size() == 3 ? std::size_t{2} : std::size_t{4};
    if (move.promote.value_or(false)) {
      text += "成";
      width += 2;
    }
    if (move.from) {
      fmt::format_to(std::back_inserter(text), "({}{})", move.from->x, move.from->y);
      width += 4;
    } else {
      text += "打";
      width += 2;
    }
  } else if (entry.special) {
    const JkfColor to_move = ply % 2 == 1 ? first : opposite(first);
    const SpecialText special = special_text(*entry.special, to_move);
    text += special.text;
    width += special.width;
  } else {
    return false;
  }
  fmt::format_to(std::back_inserter(out), "{:>4} ", ply);
  out += text;
  if (entry.time) {
    out.append(width < 13 ? 13 - width : 1, ' ');
    write_time(out, entry.time->now, entry.time->total);
  }
  out += '\n';
  return true;
}

// A handicap game names its sides 下手 (Black) and 上手 (White).
bool is_handicap(const JsonKifuFormat& record) {
  return record.initial && !record.initial->data && record.initial->preset != Preset::Hirate &&
         record.initial->preset != Preset::Other;
}

// The closing line after a main line that ends the game: "まで77手で先手の勝ち", "まで10手で中断".
// `moves` is the number of moves before the game end; `to_move` the side whose turn it was.
std::string closing_line(Special special, std::uint64_t moves, JkfColor to_move, bool handicap) {
  const auto side = [&](JkfColor color) -> std::string_view {
    if (handicap) return color == JkfColor::Black ? "下手" : "上手";
    return color == JkfColor::Black ? "先手" : "後手";
  };
  const JkfColor last_mover = opposite(to_move);
  std::string outcome;
  switch (special) {
    case Special::Toryo:
    case Special::Tsumi:
      outcome = fmt::format("{}の勝ち", side(last_mover));
      break;
    case Special::TimeUp:
      outcome = fmt::format("時間切れにより{}の勝ち", side(last_mover));
      break;
    case Special::IllegalMove:
      outcome = fmt::format("{}の反則負け", side(to_move));
      break;
    case Special::BlackIllegalAction:
      outcome = fmt::format("{}の反則負け", side(JkfColor::Black));
      break;
    case Special::WhiteIllegalAction:
      outcome = fmt::format("{}の反則負け", side(JkfColor::White));
      break;
    case Special::Sennichite:
      outcome = "千日手";
      break;
    case Special::Jishogi:
      outcome = "持将棋";
      break;
    case Special::Kachi:
      outcome = fmt::format("{}の入玉勝ち", side(to_move));
      break;
    case Special::Chudan:
    case Special::Hikiwake:
    case Special::Matta:
    case Special::Fuzumi:
    case Special::Error:
      outcome = "中断";
      break;
  }
  return fmt::format("まで{}手で{}\n", moves, outcome);
}

struct PendingLine {
  std::uint64_t ply = 0;
  const std::vector<MoveFormat>* entries = nullptr;
  std::size_t begin = 0;
};

// Writes `entries[begin..]` from `first_ply` and then every variation below them, latest branch
// first; alternatives of one entry come out in their own order.
void write_move_sequence(std::string& out, const std::vector<MoveFormat>& entries, std::size_t begin,
                         std::uint64_t first_ply, JkfColor first, bool handicap) {
  std::vector<PendingLine> work{{first_ply, &entries, begin}};
  bool first_line = true;
  // `work` holds lines still to write; a line pushes its forks so the nearest branch pops first.
  while (!work.empty()) {
    const PendingLine line = work.back();
    work.pop_back();
    if (!first_line) fmt::format_to(std::back_inserter(out), "\n変化：{}手\n", line.ply);
    first_line = false;
    std::uint64_t ply = line.ply;
    for (std::size_t i = line.begin; i < line.entries->size(); ++i) {
      const MoveFormat& entry = (*line.entries)[i];
      if (!write_entry(out, entry, ply, first)) continue;
      write_comment_lines(out, entry.comments);
      // Pushed last fork first so that the first pops first; lines of later plies pop before
      // those of earlier ones, and a variation's own variations before the next pending one.
      if (entry.forks) {
        for (std::size_t f = entry.forks->size(); f-- > 0;) {
          const std::vector<MoveFormat>& fork = (*entry.forks)[f];
          if (!fork.empty()) work.push_back({ply, &fork, 0});
        }
      }
      ++ply;
    }
    // Only the main line closes with its result; readers skip the line.
    const bool main_line = line.entries == &entries;
    if (main_line && ply > line.ply) {
      const MoveFormat* last = nullptr;
      for (std::size_t i = line.entries->size(); i-- > line.begin;) {
        const MoveFormat& entry = (*line.entries)[i];
        if (entry.move || entry.special) {
          last = &entry;
          break;
        }
      }
      if (last != nullptr && last->special) {
        const std::uint64_t end_ply = ply - 1;
        const JkfColor to_move = end_ply % 2 == 1 ? first : opposite(first);
        out += closing_line(*last->special, end_ply - 1, to_move, handicap);
      }
    }
  }
}

}  // namespace

std::string jkf_to_kif(const JsonKifuFormat& record) {
  std::string out;
  write_header_lines(out, record);
  write_initial_position(out, record);
  const JkfColor first = first_mover(record);
  out += "手数----指手---------消費時間--\n";
  if (!record.moves.empty()) {
    write_comment_lines(out, record.moves.front().comments);
    write_move_sequence(out, record.moves, 1, 1, first, is_handicap(record));
  }
  return out;
}

}  // namespace kifu_convert
