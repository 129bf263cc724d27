// The book database: the book moves of each position, keyed by the position's SFEN text, from one book
// file. The engine's load picks the mode from the file name: "book.bin" is an Apery binary book,
// "no_book" is no book, and any other file is a text book, held in memory or, on the fly, searched in the
// file at each lookup; a file whose content is of the other kind, or a folder, is refused with an error
// line. The book tools read text books by their content alone (read_text_book). Lookups can also answer from the position turned by 180 degrees with the colours swapped.
//
//   BookDB book;
//   book.set_options(engine_options);          // IgnoreBookPly and FlippedBook are read at each call
//   book.read_book("/engine/book/standard_book.db", false);   // "info string read book ..." lines
//   if (std::shared_ptr<BookMoveList> moves = book.find(pos)) ...   // in the book's order
//
// Every operation holds the database's lock from start to end, so the USI thread's loads and the search
// thread's lookups never meet half-way. Each database owns its Apery book as an immutable snapshot: a
// tool's database that loads a "book.bin" never touches the engine's, and a lookup keeps the book it
// probes alive.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "book/apery_book.hpp"
#include "book/book_file_kind.hpp"
#include "book/book_file_search.hpp"
#include "book/book_move.hpp"
#include "position.hpp"
#include "usi/options.hpp"
#include "util/result_code.hpp"

namespace engine {

class BookDB {
 public:
  BookDB();
  BookDB(const BookDB&) = delete;
  BookDB& operator=(const BookDB&) = delete;

  // The option table whose IgnoreBookPly and FlippedBook the operations read (both off without one).
  void set_options(const OptionsMap& options);

  // (Re)loads the database from `path`; nothing happens when the same path was loaded with the same
  // on_the_fly and IgnoreBookPly. Success, FileNotFound (on the fly) or FileOpenError (in memory) with
  // the line "info string Error! : can't read file : <path>"; after a failure nothing is loaded. A text
  // book that is missing again at the next load fails again without a line.
  // A text book named "book.bin", or an Apery book (any binary content) under a text book's name, gives
  // "info string Error! : not an Apery book : <path>" or "... not a text book : <path>" and FileMissMatch;
  // a folder cannot be read.
  ResultCode read_book(const std::string& path, bool on_the_fly);
  // Loads a text book into memory whatever its name (the book tools' reads): the messages and results of
  // read_book's in-memory load. Always reads, even the path loaded last.
  ResultCode read_text_book(const std::string& path);

  // The book moves of the position in the book's order, or null. The list may be the database's own.
  std::shared_ptr<BookMoveList> find(const Position& pos);
  // The table's own list for the key of `sfen`: no mirroring, no file, no Apery book, no sorting.
  std::shared_ptr<BookMoveList> find_by_sfen(std::string_view sfen);
  // Adds a move under `key` as it stands (no key rule applied).
  void append_move(const std::string& key, const BookMove& move);
  // Puts `list` itself (shared, not copied) under `key`, replacing any list already there.
  void put_list(const std::string& key, std::shared_ptr<BookMoveList> list);
  // Calls `fn` for every position of the table, in no particular order, holding the lock.
  void foreach(const std::function<void(const std::string&, const std::shared_ptr<BookMoveList>&)>& fn);

  // Writes the table as a text book (the file's folder must exist; "write <path>" on standard output):
  // the header, then the positions in ascending byte order of their keys, each with its moves in the
  // book's order. A key is rewritten as the SFEN the engine writes; among positions that differ only in
  // the ply only the smallest ply is written; positions without moves and keys that are no SFEN are left
  // out. A file that cannot be opened makes the call do nothing.
  void write_book(const std::string& path);

  // Writes the table as an Apery binary book: the entries sorted by their Apery keys, each position's
  // moves in the book's order, counts above 65535 clamped. Prints "write <path>" and, once the whole
  // file is written and closed, "done!"; a file that cannot be opened or written gives no message.
  // Keys that are no SFEN, and positions that have no Apery key, are left out.
  void write_apery_book(const std::string& path);

  // Whether the option table asks for keys without the ply (IgnoreBookPly).
  bool ignores_ply() const { return option_is_on("IgnoreBookPly"); }

  // Holds the database's lock for a caller that makes several calls as one step.
  std::unique_lock<std::recursive_mutex> hold() const { return std::unique_lock(mutex_); }

  // Positions in the table (0 on the fly, for an Apery book and without a book).
  size_t size() const;
  // The path of the book last loaded, empty when none is.
  std::string loaded_path() const;

 private:
  // How find answers: from the table (text in memory), the file, the Apery book, or never.
  enum class Mode { Table, OnTheFly, Apery, NoBook };

  // The in-memory load with its messages, after the table was cleared; `kind` is the file's.
  ResultCode load_in_memory(const std::string& path, BookFileKind kind);
  // The in-memory load of a text book; FileOpenError when the file cannot be opened.
  ResultCode load_text(const std::string& path);
  std::shared_ptr<BookMoveList> find_in_table(const std::string& sfen, bool ignore_ply);
  std::shared_ptr<BookMoveList> find_on_the_fly(const std::string& sfen, bool ignore_ply);
  bool option_is_on(std::string_view name) const;
  void clear(bool ignore_ply);

  mutable std::recursive_mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<BookMoveList>> table_;
  // Open while the database answers on the fly.
  std::unique_ptr<BookFileSearch> fly_file_;
  std::shared_ptr<const AperyBook> apery_book_;
  // IgnoreBookPly at the last load: a change makes the next load read the book again.
  bool ignore_ply_ = false;
  std::string loaded_path_;
  Mode mode_ = Mode::Table;
  // The text book whose absence the last load reported; empty when that load found its file.
  std::string reported_missing_;
  const OptionsMap* options_ = nullptr;
};

}  // namespace engine
