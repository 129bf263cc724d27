// Arithmetic on millisecond counts that a "go" can set anywhere in the 64-bit range: every sum, product
// and conversion from floating point ends at the range's limit instead of overflowing.
//
//   saturating_add(INT64_MAX, 1000);          // INT64_MAX
//   saturating_mul(INT64_MAX / 2, 3);         // INT64_MAX
//   saturating_from(1.2 * 9.0e18);            // INT64_MAX
#pragma once

#include <cstdint>
#include <limits>

namespace engine {

inline int64_t saturating_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

inline int64_t saturating_sub(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

inline int64_t saturating_mul(int64_t a, int64_t b) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return (a < 0) == (b < 0) ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The value truncated towards zero; NaN gives 0.
inline int64_t saturating_from(double x) {
  // 2^63, exactly representable: every double below it converts.
  constexpr double limit = 9223372036854775808.0;
  if (x != x) return 0;
  if (x >= limit) return std::numeric_limits<int64_t>::max();
  if (x <= -limit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

}  // namespace engine
