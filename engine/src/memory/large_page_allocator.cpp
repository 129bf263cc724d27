#include "memory/large_page_allocator.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>

#include "memory/large_pages.hpp"
#include "util/process.hpp"

namespace engine {
namespace {

constexpr size_t round_up(size_t size, size_t unit) {
  return (size + unit - 1) / unit * unit;
}

// MAP_HUGE_2MB of <linux/mman.h>: the page size is part of the request, so that a system whose default
// huge page is 1 GiB is not asked for those.
constexpr int map_huge_2mb = 21 << MAP_HUGE_SHIFT;

size_t read_count(const std::filesystem::path& file) {
  std::ifstream in(file);
  size_t count = 0;
  return in >> count ? count : 0;
}

void* mapping_or_null(void* start) {
  return start == MAP_FAILED ? nullptr : start;
}

[[noreturn]] void release_failed(int error) {
  std::cerr << "Failed to free large page memory. Error code: 0x" << std::hex << error << std::dec << std::endl;
  exit_now(1);
}

}  // namespace

size_t SystemPageSource::available_huge_pages() const {
  const std::filesystem::path pool = root_ / "sys/kernel/mm/hugepages/hugepages-2048kB";
  const size_t free_pages = read_count(pool / "free_hugepages");
  const size_t reserved = read_count(pool / "resv_hugepages");
  return free_pages > reserved ? free_pages - reserved : 0;
}

void* SystemPageSource::map_huge(size_t size) {
  if (available_huge_pages() < size / huge_page_size) return nullptr;
  // Without MAP_NORESERVE the kernel reserves the pages now, so a pool that runs short fails here
  // instead of killing the process at first touch.
  return mapping_or_null(mmap(nullptr, size, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_HUGETLB | map_huge_2mb, -1, 0));
}

void* SystemPageSource::map_normal(size_t size) {
  if (size < huge_page_size)
    return mapping_or_null(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (size > std::numeric_limits<size_t>::max() - 2 * huge_page_size) return nullptr;
  // Map one huge page more than needed and cut the ends off, so that the block starts on a 2 MiB
  // boundary, where transparent huge pages can back it from the first byte.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t mapped = size + huge_page_size;
  auto* const raw = static_cast<char*>(
      mapping_or_null(mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)));
  if (raw == nullptr) return nullptr;
  const auto raw_address = reinterpret_cast<uintptr_t>(raw);
  char* const start = raw + (round_up(raw_address, huge_page_size) - raw_address);
  char* const end = start + round_up(size, page);
  if (start != raw) munmap(raw, static_cast<size_t>(start - raw));
  if (end != raw + mapped) munmap(end, static_cast<size_t>(raw + mapped - end));
  // A hint only: systems with transparent huge pages switched off refuse it, and the block stays usable.
  madvise(start, size, MADV_HUGEPAGE);
  return start;
}

int SystemPageSource::unmap(void* start, size_t size) {
  return munmap(start, size) == 0 ? 0 : errno;
}

void* LargePageAllocator::try_allocate_huge(size_t size) {
  if (size > std::numeric_limits<size_t>::max() - huge_page_size) return nullptr;
  const size_t mapped = round_up(size == 0 ? 1 : size, huge_page_size);
  void* const block = pages_.map_huge(mapped);
  return block == nullptr ? nullptr : remember(block, mapped);
}

void* LargePageAllocator::allocate(size_t size) {
  if (void* const block = try_allocate_huge(size)) {
    if (!announced_.exchange(true)) notice_("info string Large Pages are used.");
    return block;
  }
  const size_t mapped = size == 0 ? 1 : size;
  void* const block = pages_.map_normal(mapped);
  return block == nullptr ? nullptr : remember(block, mapped);
}

void* LargePageAllocator::remember(void* block, size_t mapped) {
  const std::lock_guard lock(blocks_mutex_);
  mapped_sizes_[block] = mapped;
  return block;
}

void LargePageAllocator::release(void* block) {
  if (block == nullptr) return;
  size_t mapped = 0;
  {
    const std::lock_guard lock(blocks_mutex_);
    const auto found = mapped_sizes_.find(block);
    if (found == mapped_sizes_.end()) release_failed(EINVAL);
    mapped = found->second;
    mapped_sizes_.erase(found);
  }
  if (const int error = pages_.unmap(block, mapped); error != 0) release_failed(error);
}

LargePageAllocator& process_large_page_allocator() {
  // Never destroyed: tables may be released by destructors that run after this function's statics.
  static auto* const pages = new SystemPageSource();
  static auto* const allocator = new LargePageAllocator(*pages, write_line);
  return *allocator;
}

void* large_page_alloc(size_t size) {
  return process_large_page_allocator().allocate(size);
}

void* try_large_pages_alloc(size_t size) {
  return process_large_page_allocator().try_allocate_huge(size);
}

void large_page_free(void* block) {
  process_large_page_allocator().release(block);
}

}  // namespace engine
