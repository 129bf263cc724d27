/*
 * Registers the book's options with their defaults and, for the numeric ones, the lowest and
 * highest value. The names are the lookup keys: BookDB::load_text, for one, asks for
 * "IgnoreBookPly", so a name changed here must change at its readers too.
 */
#include "book/book_options.hpp"

namespace engine {

void add_book_options(OptionsMap& options) {
  options.add("USI_OwnBook", Option(true));
  options.add("NarrowBook", Option(false));
  options.add("BookMoves", Option(int64_t{16}, 0, 10000));
  options.add("BookIgnoreRate", Option(int64_t{0}, 0, 100));
  // The last argument is the default and repeats one of the listed names.
  options.add("BookFile", Option({"no_book", "standard_book.db", "mikazen_book1.db", "mikazen_book2.db",
                                  "mikazen_book3.db", "mikazen_book4.db", "user_book1.db", "user_book2.db",
                                  "user_book3.db", "book.bin"},
                                 "standard_book.db"));
  options.add("BookDir", Option("book"));
  options.add("BookEvalDiff", Option(int64_t{30}, 0, 99999));
  options.add("BookEvalBlackLimit", Option(int64_t{0}, -99999, 99999));
  options.add("BookEvalWhiteLimit", Option(int64_t{-140}, -99999, 99999));
  options.add("BookDepthLimit", Option(int64_t{16}, 0, 99999));
  options.add("BookOnTheFly", Option(false));
  options.add("ConsiderBookMoveCount", Option(false));
  options.add("BookPvMoves", Option(int64_t{8}, 1, 246));
  options.add("IgnoreBookPly", Option(false));
  options.add("FlippedBook", Option(true));
}

}  // namespace engine
