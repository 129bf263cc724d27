/*
 * Keeps one book loaded at a time and answers position lookups from it. A load first empties the
 * previous state, then fills the table, opens the file for searching or takes an Apery book, and
 * sets the path and mode only once it succeeds. Lookups follow that mode, trying the position
 * itself before its mirror image. Public calls take the recursive mutex and the private helpers
 * rely on it being held, so a caller inside hold() can still call them.
 */
#include "book/book_db.hpp"

#include "book/book_file_kind.hpp"
#include "book/book_line.hpp"
#include "usi/output_lines.hpp"
#include "util/path.hpp"

namespace engine {
namespace {

constexpr std::string_view APERY_FILE_NAME = "book.bin";
constexpr std::string_view NO_BOOK = "no_book";

// Both separators count on every platform: "a/b\book.bin" gives "book.bin", and a path without a
// separator is its own name.
std::string file_name_of(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

void report(std::string_view text) {
  write_line(info_string_line(text));
}

}  // namespace

BookDB::BookDB() {
  table_.max_load_factor(1.0f);
}

// Only the address is kept, so the option table must outlive the database; changes to it show at
// the next call.
void BookDB::set_options(const OptionsMap& options) {
  const std::lock_guard lock(mutex_);
  options_ = &options;
}

bool BookDB::option_is_on(std::string_view name) const {
  return options_ != nullptr && (*options_)[name].int_value() != 0;
}

// Leaves reported_missing_ alone, so that a missing book stays silent across the clear that starts
// each load. Lists already handed out survive, as their holders share ownership.
void BookDB::clear(bool ignore_ply) {
  loaded_path_.clear();
  mode_ = Mode::Table;
  table_.clear();
  fly_file_.reset();
  apery_book_.reset();
  ignore_ply_ = ignore_ply;
}

ResultCode BookDB::read_book(const std::string& path, bool on_the_fly) {
  const std::lock_guard lock(mutex_);
  const bool ignore_ply = option_is_on("IgnoreBookPly");
  // An open fly_file_ stands for "loaded on the fly". A failed load leaves loaded_path_ empty, so
  // asking for the same book again gets past this test.
  if (path == loaded_path_ && on_the_fly == (fly_file_ != nullptr) && ignore_ply == ignore_ply_)
    return ResultCode::Success;

  clear(ignore_ply);
  const std::string name = file_name_of(path);
  if (name == APERY_FILE_NAME) {
    // Text read as 16-byte entries would make a book of noise.
    if (book_file_kind(path) == BookFileKind::Text) {
      report("Error! : not an Apery book : " + path);
      return ResultCode::FileMissMatch;
    }
    // A missing file still ends in Success: lookups then give an empty list. The count reported
    // below is that of the cleared table, 0.
    apery_book_ = AperyBook::read_book(path);
    loaded_path_ = path;
    mode_ = Mode::Apery;
    report("read book done. number of positions = " + std::to_string(table_.size()));
    return ResultCode::Success;
  }
  if (name == NO_BOOK) {
    loaded_path_ = path;
    mode_ = Mode::NoBook;
    return ResultCode::Success;
  }
  // A missing book is said once: the next "isready"s try it again in silence, until it is there or another
  // book is named.
  const BookFileKind kind = book_file_kind(on_the_fly ? path : Path::Combine(program_directory(), path));
  // Must be worked out before the next line overwrites the remembered path. Only the path is
  // compared, so a miss in memory also silences the same miss on the fly.
  const bool said_before = kind == BookFileKind::Missing && path == reported_missing_;
  reported_missing_ = kind == BookFileKind::Missing ? path : std::string();
  if (said_before) return on_the_fly ? ResultCode::FileNotFound : ResultCode::FileOpenError;
  if (on_the_fly) {
    if (kind == BookFileKind::Binary) {
      report("Error! : not a text book : " + path);
      return ResultCode::FileMissMatch;
    }
    // The clear above left fly_file_ null, so a folder or device falls into the same error as a
    // file that fails to open.
    if (kind != BookFileKind::Folder && kind != BookFileKind::Other) fly_file_ = BookFileSearch::open(path);
    if (fly_file_ == nullptr) {
      report("Error! : can't read file : " + path);
      return ResultCode::FileNotFound;
    }
    loaded_path_ = path;
    mode_ = Mode::OnTheFly;
    return ResultCode::Success;
  }
  return load_in_memory(path, kind);
}

ResultCode BookDB::read_text_book(const std::string& path) {
  const std::lock_guard lock(mutex_);
  clear(option_is_on("IgnoreBookPly"));
  return load_in_memory(path, book_file_kind(Path::Combine(program_directory(), path)));
}

ResultCode BookDB::load_in_memory(const std::string& path, BookFileKind kind) {
  report("read book file : " + path);
  if (kind == BookFileKind::Binary) {
    report("Error! : not a text book : " + path);
    return ResultCode::FileMissMatch;
  }
  // A folder opens as a file that reads nothing: it would pass for an empty book.
  const ResultCode loaded = kind == BookFileKind::Folder || kind == BookFileKind::Other ? ResultCode::FileOpenError
                                                                                        : load_text(path);
  if (loaded != ResultCode::Success) {
    // Drops whatever was stored before the failure, so that lookups find no half-read book.
    table_.clear();
    report("Error! : can't read file : " + path);
    return loaded;
  }
  loaded_path_ = path;
  report("read book done. number of positions = " + std::to_string(table_.size()));
  return ResultCode::Success;
}

// Null means no answer, but Apery mode gives a list even when the book has nothing for the
// position.
std::shared_ptr<BookMoveList> BookDB::find(const Position& pos) {
  const std::lock_guard lock(mutex_);
  if (mode_ == Mode::NoBook) return nullptr;
  if (mode_ == Mode::Apery) {
    auto list = std::make_shared<BookMoveList>();
    if (apery_book_ == nullptr) return list;
    for (const AperyBookEntry& e : apery_book_->probe(pos))
      list->add(BookMove{apery_move_to_move16(e.move), MOVE16_NONE, e.score, APERY_DEPTH, e.count});
    list->sort_once();
    return list;
  }
  if (fly_file_ == nullptr && table_.empty()) return nullptr;

  const bool ignore_ply = option_is_on("IgnoreBookPly");
  const auto lookup = [&](const std::string& sfen) {
    return fly_file_ != nullptr ? find_on_the_fly(sfen, ignore_ply) : find_in_table(sfen, ignore_ply);
  };
  if (std::shared_ptr<BookMoveList> found = lookup(pos.sfen(pos.game_ply))) return found;
  if (!option_is_on("FlippedBook")) return nullptr;
  // One side's book serves the other: the position turned round, with the colours exchanged.
  const std::shared_ptr<BookMoveList> mirrored = lookup(pos.flipped_sfen(pos.game_ply));
  // The answer is a new list, so the stored one keeps the moves of its own side.
  return mirrored == nullptr ? nullptr : BookMoveList::flipped_copy(*mirrored);
}

// Sorts the stored list in place and hands out that same list, so a later append_move under the
// key shows in it too.
std::shared_ptr<BookMoveList> BookDB::find_in_table(const std::string& sfen, bool ignore_ply) {
  const auto found = table_.find(make_book_key(sfen, ignore_ply));
  if (found == table_.end()) return nullptr;
  found->second->sort_once();
  return found->second;
}

std::shared_ptr<BookMoveList> BookDB::find_on_the_fly(const std::string& sfen, bool ignore_ply) {
  // The file's position lines are reduced by the same ply rule as the key, otherwise the two would
  // never compare equal.
  return fly_file_->find(make_book_key(sfen, ignore_ply), ignore_ply);
}

std::shared_ptr<BookMoveList> BookDB::find_by_sfen(std::string_view sfen) {
  const std::lock_guard lock(mutex_);
  const auto found = table_.find(make_book_key(sfen, option_is_on("IgnoreBookPly")));
  return found == table_.end() ? nullptr : found->second;
}

void BookDB::append_move(const std::string& key, const BookMove& move) {
  const std::lock_guard lock(mutex_);
  // A new key starts with a null pointer, which the next line fills. Adding a move already listed
  // merges the counts: 7g7f with 1 and then 4 leaves one move with 5.
  std::shared_ptr<BookMoveList>& list = table_[key];
  if (list == nullptr) list = std::make_shared<BookMoveList>();
  list->add(move);
}

void BookDB::put_list(const std::string& key, std::shared_ptr<BookMoveList> list) {
  const std::lock_guard lock(mutex_);
  table_.insert_or_assign(key, std::move(list));
}

// `fn` may call back into the database on this thread, but must not add keys: an insertion can
// rehash the table under the loop.
void BookDB::foreach(const std::function<void(const std::string&, const std::shared_ptr<BookMoveList>&)>& fn) {
  const std::lock_guard lock(mutex_);
  for (const auto& [key, list] : table_) fn(key, list);
}

size_t BookDB::size() const {
  const std::lock_guard lock(mutex_);
  return table_.size();
}

std::string BookDB::loaded_path() const {
  const std::lock_guard lock(mutex_);
  return loaded_path_;
}

}  // namespace engine
