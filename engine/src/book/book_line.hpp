// The lines of a book text file and the book key of a position: the rules that the loader, which reads a
// whole file into memory, and the on-the-fly search, which bisects a sorted file, share, so that both
// read every file alike.
//
//   make_book_key("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", true);
//                                         // "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -"
//   BookLine line = read_book_line("sfen lnsgkgsnl/... b - 1");   // kind Position, text the key part
//
// A file is text: lines end at LF, CR or CR LF; trailing blanks and tabs are no part of a line; empty
// lines, and comments ("#..." or "//..."), carry nothing; "sfen <key>" opens a position; any other line
// is a move of the position above it (BookMove::parse_line).
#pragma once

#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view BOOK_HEADER = "#MIKAZENTA-DB2016 1.00";

// The key of an SFEN text: without trailing blanks (space, tab, CR, LF), and with `ignore_ply` also
// without the trailing decimal number (the ply) and the blanks before it. Keys compare byte by byte.
std::string make_book_key(std::string_view sfen, bool ignore_ply);

enum class BookLineKind { Empty, Comment, Position, Move };

struct BookLine {
  BookLineKind kind;
  // Position: the text after "sfen "; Move: the whole line; otherwise empty.
  std::string_view text;
};

// Classifies one line of a book file (without its line end); trailing blanks and tabs are ignored.
BookLine read_book_line(std::string_view line);

}  // namespace engine
