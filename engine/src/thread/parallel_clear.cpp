/*
 * Zeroes a table with one slice per pool thread, printing a notice before the work and another
 * once all the slices are done.
 */
#include "thread/parallel_clear.hpp"

#include <cstring>
#include <string>

namespace engine {

std::pair<size_t, size_t> clear_slice(size_t size, size_t slice_count, size_t i) {
  // slice_count must not be 0. Ten bytes in three slices give 0-3, 3-6 and 6-10, the last taking
  // the remainder.
  const size_t slice = size / slice_count;
  return {i * slice, i + 1 == slice_count ? size : i * slice + slice};
}

void clear_in_parallel(ThreadPool& pool, void* table, size_t size, const LineSink& out) {
  const size_t thread_count = pool.size();
  out("info string USI_Hash : Start clearing with " + std::to_string(thread_count == 0 ? 1 : thread_count) +
      " threads , size =  " + std::to_string(size / (1024 * 1024)) + "[MB]");
  auto* const bytes = static_cast<char*>(table);
  if (thread_count == 0) {
    if (size != 0) std::memset(bytes, 0, size);
  } else {
    // All jobs start before the first wait; waiting inside this loop would clear the slices one
    // after another.
    for (size_t i = 0; i < thread_count; ++i)
      pool[i].run_job([=] {
        const auto [first, last] = clear_slice(size, thread_count, i);
        if (last != first) std::memset(bytes + first, 0, last - first);
      });
    for (size_t i = 0; i < thread_count; ++i) pool[i].wait_idle();
  }
  out("info string USI_Hash : Finish clearing.");
}

}  // namespace engine
