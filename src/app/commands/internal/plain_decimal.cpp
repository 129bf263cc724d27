#include "src/app/commands/internal/plain_decimal.hpp"

#include <array>
#include <charconv>

namespace tavum::app::commands::internal {

namespace {

template <class F>
std::string fixed_shortest(F value) {
  // The largest double in fixed notation has 309 digits before the point.
  std::array<char, 400> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc{}) return "?";
  return std::string(buffer.data(), end);
}

}  // namespace

std::string plain_decimal(float value) {
  return fixed_shortest(value);
}
std::string plain_decimal(double value) {
  return fixed_shortest(value);
}

}  // namespace tavum::app::commands::internal
