// The book's USI options, which the book database and its move chooser read by name at each use.
//
//   add_book_options(options);   // USI_OwnBook, NarrowBook, BookMoves, ..., IgnoreBookPly, FlippedBook
#pragma once

#include "usi/options.hpp"

namespace engine {

// Registers the fifteen book options in their "usi" order.
void add_book_options(OptionsMap& options);

}  // namespace engine
