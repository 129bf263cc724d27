// Memory for the engine's big tables (transposition table, search histories, network parameters): 2 MiB
// huge pages from the kernel's hugetlb pool where it has pages, otherwise ordinary pages aligned to
// 2 MiB and offered to transparent huge pages. Blocks are zero-filled and page-aligned. No privilege is
// asked for: without huge pages the tables simply get ordinary memory.
//
//   void* table = large_page_alloc(bytes);          // nullptr only when there is no memory at all
//   large_page_free(table);                          // also accepts nullptr
//
//   LargePagePtr<Worker> worker = make_large_page<Worker>(args...);   // constructed in such a block
//
// The first block that really lies on huge pages prints "info string Large Pages are used." once per
// process, under the output lock.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

// Zero-filled memory of at least `size` bytes, on huge pages when possible; nullptr when none.
void* large_page_alloc(size_t size);
// Huge pages only, no notice and no fallback; nullptr when the pool cannot give them.
void* try_large_pages_alloc(size_t size);
// Releases a block of either function; nullptr is ignored. A release that the system refuses (or of a
// pointer that no block starts at) prints "Failed to free large page memory. Error code: 0x.." on standard
// error and ends the process with exit code 1.
void large_page_free(void* block);

// Destroys an object made by make_large_page and releases its block (the most derived object's block,
// also when the pointer is to a base).
struct LargePageDeleter {
  template <class T>
  void operator()(T* object) const {
    if (object == nullptr) return;
    void* block = nullptr;
    if constexpr (std::is_polymorphic_v<T>)
      block = dynamic_cast<void*>(object);
    else
      block = object;
    object->~T();
    large_page_free(block);
  }
};

template <class T>
using LargePagePtr = std::unique_ptr<T, LargePageDeleter>;

// A T constructed in a block of its own (alignment up to a page); empty when there is no memory.
template <class T, class... Args>
LargePagePtr<T> make_large_page(Args&&... args) {
  static_assert(alignof(T) <= 4096, "large-page blocks are page-aligned");
  void* block = large_page_alloc(sizeof(T));
  if (block == nullptr) return nullptr;
  try {
    return LargePagePtr<T>(::new (block) T(std::forward<Args>(args)...));
  } catch (...) {
    large_page_free(block);
    throw;
  }
}

}  // namespace engine
