// What a book file holds, judged from its type and its first bytes, so that a reader never takes one
// kind of book for the other (or a folder for a book) and then counts what it failed to read as empty.
//
//   if (book_file_kind(path) == BookFileKind::Binary) ...   // not a text book: refuse it
#pragma once

#include <string>

namespace engine {

enum class BookFileKind {
  Missing,  // no such file, or its type cannot be read
  Folder,
  Other,    // a device, a pipe or a socket: nothing a book is read from
  Empty,
  Text,     // no control byte but tab, line ends and form feeds: a text book (or none at all)
  Binary,   // any other byte among the first: an Apery book, or no book at all
};

// `path` as it is opened (already resolved against the program's folder where that applies).
BookFileKind book_file_kind(const std::string& path);

}  // namespace engine
