#include "book/makebook_from_sfen.hpp"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_db.hpp"
#include "book/book_file_kind.hpp"
#include "book/book_tools.hpp"
#include "util/path.hpp"
#include "util/text_reader.hpp"

namespace engine {
namespace {

struct MakebookSettings {
  int32_t moves = 16;
  Depth depth = 24;
  uint64_t nodes = 0;
  int32_t startmoves = 1;
  int32_t cluster_id = 1;
  int32_t cluster_count = 1;
  uint64_t book_save_interval = 900;
};

enum class SfenSource { Black, White, Either };

struct SfenLine {
  std::string text;
  SfenSource source;
};

struct VisitedPosition {
  std::string sfen;
  bool wanted;
};

// The moves one line may make: the records of its positions are kept for the whole line.
constexpr size_t MAX_LINE_MOVES = 1024;

bool wanted_by(SfenSource source, Color side_to_move) {
  return source == SfenSource::Either || (source == SfenSource::Black && side_to_move == BLACK) ||
         (source == SfenSource::White && side_to_move == WHITE);
}

// Reads the value after a setting's word into `value`; false (after the message) when it is no number
// of the setting's type: a book made with a setting the user did not ask for would replace theirs.
template <class T>
bool read_value(std::istream& line, const std::string& word, T& value) {
  std::string text;
  line >> text;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return true;
  std::cout << "Error! : the value of " << word << " is not a number : " << text << std::endl;
  return false;
}

// Reads the settings after the file names; false (after the message) at a word that is none of them or
// a value that is no number.
bool read_settings(std::istream& line, bool think, MakebookSettings& s) {
  for (;;) {
    std::string word;
    line >> word;
    if (word.empty()) return true;
    bool read = false;
    if (word == "moves") {
      read = read_value(line, word, s.moves);
    } else if (word == "depth") {
      read = read_value(line, word, s.depth);
    } else if (word == "nodes") {
      read = read_value(line, word, s.nodes);
    } else if (think && word == "cluster") {
      read = read_value(line, word, s.cluster_id) && read_value(line, word, s.cluster_count);
    } else if (think && word == "book_save_interval") {
      read = read_value(line, word, s.book_save_interval);
    } else if (think && word == "startmoves") {
      read = read_value(line, word, s.startmoves);
    } else {
      std::cout << "Error! : Illigal token = " << word << std::endl;
    }
    if (!read) return false;
  }
}

// False, after the error line, when the file cannot be read.
bool read_lines(const std::string& name, SfenSource source, std::vector<SfenLine>& lines) {
  std::vector<std::string> read;
  if (read_all_lines(name, read) != ResultCode::Success) {
    std::cout << "Error! : can't read file : " << name << std::endl;
    return false;
  }
  for (std::string& text : read) lines.push_back({std::move(text), source});
  return true;
}

// Replays one line and, for from_sfen, adds its positions to the book.
void replay_line(const SfenLine& line, size_t number, const MakebookSettings& settings, bool think, BookDB& book) {
  std::istringstream words(line.text);
  Position pos;
  StateList states;
  states.emplace_back();
  bool position_set = false, position_ok = true;
  std::string word;
  while (words >> word) {
    if (word == "sfen") {
      std::string sfen, side;
      words >> sfen >> side;
      if (side == "b" || side == "w") {
        std::string hands, ply;
        words >> hands >> ply;
        sfen += " " + side + " " + hands + " " + ply;
      }
      position_set = true;
      position_ok = pos.set(sfen, &states.front()).has_value() && pos.validate().has_value();
    } else if (word != "startpos" && word != "moves") {
      break;
    }
    word.clear();
  }
  if (!position_set) (void)pos.set(START_SFEN, &states.front());
  // A position the reader refused holds nothing sound to replay from.
  if (!position_ok) {
    std::cout << "illegal sfen : line = " << number << " , " << line.text << std::endl;
    return;
  }

  std::vector<VisitedPosition> visited;
  std::vector<Move> made;
  const int64_t limit = think ? settings.moves : int64_t{settings.moves} + 1;
  for (int64_t i = 0; i < limit && made.size() < MAX_LINE_MOVES; ++i) {
    if (i > 0 && !(words >> word)) word.clear();
    if (word.empty()) break;
    const Move m = pos.to_move(std::string_view(word));
    if (m == MOVE_NONE) {
      std::cout << "illegal move : line = " << number << " , " << line.text << " , move = " << word << std::endl;
      break;
    }
    if (is_special(m)) break;
    visited.push_back({pos.sfen(pos.game_ply), wanted_by(line.source, pos.side_to_move)});
    made.push_back(m);
    pos.do_move(m, states.emplace_back(), pos.gives_check(m));
  }
  if (think) return;
  for (size_t i = 0; i + 1 < visited.size(); ++i) {
    if (!visited[i].wanted) continue;
    book.append_move(visited[i].sfen, BookMove{move16_of(made[i]), move16_of(made[i + 1]), 0, 32, 1});
  }
}

}  // namespace

void makebook_from_sfen(const OptionsMap& options, std::istream& line, bool think) {
  std::string first, black_name, white_name, single_name, book_name;
  line >> first;
  const bool two_files = first == "bw";
  if (two_files)
    line >> black_name >> white_name;
  else
    single_name = first;
  line >> book_name;

  MakebookSettings settings;
  if (!read_settings(line, think, settings)) return;

  std::cout << "makebook think.." << std::endl;
  if (two_files) {
    std::cout << "sfen_file_name[BLACK] = " << black_name << "\n"
              << "sfen_file_name[WHITE] = " << white_name << std::endl;
  } else {
    std::cout << "sfen_file_name        = " << single_name << std::endl;
  }
  std::cout << "book_name             = " << book_name << std::endl;
  if (think) {
    std::cout << "read sfen moves from " << settings.startmoves << " to " << settings.moves << "\n"
              << " depth = " << settings.depth << "\n"
              << " nodes = " << settings.nodes << "\n"
              << " cluster = " << settings.cluster_id << "/" << settings.cluster_count << "\n"
              << " book_save_interval = " << settings.book_save_interval << std::endl;
  } else {
    std::cout << "read sfen moves " << settings.moves << std::endl;
  }

  std::vector<SfenLine> lines;
  bool all_read = true;
  if (two_files) {
    if (black_name != "no_file") all_read = read_lines(black_name, SfenSource::Black, lines) && all_read;
    if (white_name != "no_file") all_read = read_lines(white_name, SfenSource::White, lines) && all_read;
  } else {
    all_read = read_lines(single_name, SfenSource::Either, lines);
  }
  // A book made without the games of a file would replace the one on disk with less.
  if (!all_read) {
    std::cout << "Error! : the book is not written." << std::endl;
    return;
  }
  std::cout << "..done" << std::endl;

  BookDB book;
  book.set_options(options);
  if (think) {
    std::cout << "read book.." << std::endl;
    if (book_file_kind(Path::Combine(program_directory(), book_name)) == BookFileKind::Missing) {
      std::cout << "..failed but , create new file." << std::endl;
    } else if (book.read_text_book(book_name) == ResultCode::Success) {
      std::cout << "..done" << std::endl;
    } else {
      // The book is there but does not read: a new one would replace it with less.
      std::cout << "Error! : the book is not written." << std::endl;
      return;
    }
  }

  std::cout << "parse.." << std::flush;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].text.empty()) continue;
    replay_line(lines[k], k + 1, settings, think, book);
    if (k % 1000 == 0) std::cout << "." << std::flush;
  }
  std::cout << "done." << std::endl;
  if (book.size() == 0) {
    std::cout << "Error! : no position was read from the sfen files : nothing is written." << std::endl;
    return;
  }
  book.write_book(book_name);
}

}  // namespace engine
