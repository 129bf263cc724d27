// A count or an index as the interface sees it: a pointer-sized unsigned integer, named "usize" in
// the type catalogue and in refusals ("invalid value: integer `-1`, expected usize"), where the other
// 64-bit integers are named "u64". It holds what a std::size_t holds and converts to and from one
// without a cast; it is only a type of its own so that the JSON layer can name it apart.
//
//   struct MoveListSnapshot { tavum::json::usize current_index = 0; ... };
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tavum::json {

// On this platform std::size_t and std::uint64_t are both unsigned long; unsigned long long has the
// same width and is a distinct type.
using usize = unsigned long long;
static_assert(sizeof(usize) == sizeof(std::size_t));
static_assert(!std::is_same_v<usize, std::size_t> && !std::is_same_v<usize, std::uint64_t>);

}  // namespace tavum::json
