// Files and ranks as the mover sees them: a larger relative file lies to its left, a larger relative
// rank further back. Both the normaliser and the notation writer judge moves by them.
#pragma once

#include "kifu_convert/partial_position.hpp"

namespace kifu_convert {

inline int relative_file(Square square, JkfColor color) {
  return color == JkfColor::Black ? square.file() : 10 - square.file();
}
inline int relative_rank(Square square, JkfColor color) {
  return color == JkfColor::Black ? square.rank() : 10 - square.rank();
}

}  // namespace kifu_convert
