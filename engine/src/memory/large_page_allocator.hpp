// The allocator behind large_page_alloc, with the system's page mappings behind an interface so that
// tests can take huge pages away, or pretend to have them.
//
//   SystemPageSource pages;                                   // mmap, hugetlb pool under "/"
//   LargePageAllocator allocator(pages, write_line);
//   void* block = allocator.allocate(64 << 20);
//   allocator.release(block);
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "misc/output_line.hpp"

namespace engine {

inline constexpr size_t huge_page_size = 2 * 1024 * 1024;

class PageSource {
 public:
  virtual ~PageSource() = default;
  // A zero-filled mapping of `size` bytes (a multiple of huge_page_size) on huge pages; nullptr when the
  // pool has not that many.
  virtual void* map_huge(size_t size) = 0;
  // A zero-filled mapping of ordinary pages; blocks of at least huge_page_size are aligned to it and
  // offered to transparent huge pages. nullptr when there is no memory.
  virtual void* map_normal(size_t size) = 0;
  // 0 or the system's error number.
  virtual int unmap(void* start, size_t size) = 0;
};

// mmap with MAP_HUGETLB (2 MiB pages) when <root>/sys/kernel/mm/hugepages/hugepages-2048kB says the pool
// has free pages that nobody reserved; otherwise mmap aligned to 2 MiB with madvise(MADV_HUGEPAGE).
class SystemPageSource : public PageSource {
 public:
  explicit SystemPageSource(std::filesystem::path root = "/") : root_(std::move(root)) {}
  void* map_huge(size_t size) override;
  void* map_normal(size_t size) override;
  int unmap(void* start, size_t size) override;

  // Free, unreserved pages of the 2 MiB pool (0 when the pool cannot be read).
  size_t available_huge_pages() const;

 private:
  std::filesystem::path root_;
};

class LargePageAllocator {
 public:
  LargePageAllocator(PageSource& pages, LineSink notice) : pages_(pages), notice_(std::move(notice)) {}
  LargePageAllocator(const LargePageAllocator&) = delete;
  LargePageAllocator& operator=(const LargePageAllocator&) = delete;

  void* allocate(size_t size);
  void* try_allocate_huge(size_t size);
  // Ends the process on failure (see large_page_free).
  void release(void* block);

 private:
  void* remember(void* block, size_t mapped);

  PageSource& pages_;
  LineSink notice_;
  std::atomic<bool> announced_ = false;
  std::mutex blocks_mutex_;
  std::unordered_map<void*, size_t> mapped_sizes_;  // block -> bytes mapped for it
};

// The allocator of large_page_alloc: system pages, notices to standard output.
LargePageAllocator& process_large_page_allocator();

}  // namespace engine
