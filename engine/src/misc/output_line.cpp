/*
 * Holds one lock across text, line end and flush, so concurrent callers' lines never mix.
 */
#include "misc/output_line.hpp"

#include <iostream>
#include <mutex>

#include "misc.hpp"

namespace engine {

void write_output_line(std::string_view line) {
  const std::lock_guard lock(output_lock);
  std::cout << line << std::endl;
}

}  // namespace engine
