// The text side of the book database: loading a book file into the table and writing the table as one.
#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

#include "book/book_db.hpp"
#include "book/book_line.hpp"
#include "util/strings.hpp"
#include "util/text_reader.hpp"
#include "util/text_writer.hpp"

namespace engine {
namespace {

struct WrittenPosition {
  std::string key;
  std::shared_ptr<BookMoveList> list;
  int32_t ply = 0;
};

std::string book_move_line(const BookMove& m) {
  return to_usi_string(m.move) + " " + to_usi_string(m.ponder) + " " + std::to_string(m.value) + " " +
         std::to_string(m.depth) + " " + std::to_string(m.count);
}

// The ply of a key as the engine writes it: the number after the ply-less text.
int32_t ply_of(const std::string& key, const std::string& plyless) {
  return to_int(std::string_view(key).substr(plyless.size()));
}

}  // namespace

ResultCode BookDB::load_text(const std::string& path) {
  TextReader reader;
  reader.set_trim_trailing_blanks(true);
  reader.set_skip_empty_lines(true);
  if (const ResultCode opened = reader.open(path); opened != ResultCode::Success) return opened;

  const bool ignore_ply = option_is_on("IgnoreBookPly");
  std::string key, line;
  while (reader.read_line(line) == ResultCode::Success) {
    const BookLine read = read_book_line(line);
    if (read.kind == BookLineKind::Position) {
      key = ignore_ply ? make_book_key(read.text, true) : std::string(read.text);
    } else if (read.kind == BookLineKind::Move && !key.empty()) {
      append_move(key, BookMove::parse_line(read.text));
    }
  }
  return ResultCode::Success;
}

void BookDB::write_book(const std::string& path) {
  const std::lock_guard lock(mutex_);
  TextWriter writer;
  if (writer.open(path) != ResultCode::Success) return;
  std::cout << "write " << path << std::endl;

  std::vector<WrittenPosition> positions;
  std::map<std::string, int32_t> smallest_ply;
  for (const auto& [key, list] : table_) {
    if (list->empty()) continue;
    Position pos;
    StateInfo state{};
    // A key that is no SFEN would come out as whatever the partly read position holds, and could break
    // the file's order: it is left out.
    if (!pos.set(key, &state)) continue;
    WrittenPosition written{pos.sfen(pos.game_ply), list, pos.game_ply};
    const std::string plyless = make_book_key(written.key, true);
    written.ply = ply_of(written.key, plyless);
    const auto [at, inserted] = smallest_ply.emplace(plyless, written.ply);
    if (!inserted) at->second = std::min(at->second, written.ply);
    positions.push_back(std::move(written));
  }
  std::sort(positions.begin(), positions.end(),
            [](const WrittenPosition& a, const WrittenPosition& b) { return a.key < b.key; });

  if (writer.write(BOOK_HEADER) != ResultCode::Success) return;
  for (const WrittenPosition& p : positions) {
    if (p.ply != smallest_ply[make_book_key(p.key, true)]) continue;
    if (writer.write("sfen " + p.key) != ResultCode::Success) return;
    p.list->sort_once();
    for (const BookMove& m : p.list->moves())
      if (writer.write(book_move_line(m)) != ResultCode::Success) return;
  }
}

}  // namespace engine
