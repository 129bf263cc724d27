/*
 * Checks the page allocator against a fake page source that can grant or refuse huge pages and can
 * make unmapping fail, so results don't depend on the machine's pool. The fake passes real
 * mappings through, and a line recorder collects the allocator's notices; both are declared before
 * the allocator that refers to them and so outlive it. Separate tests point the system page source
 * at an imitation sysfs tree, and the last ones use the process-wide allocator and the smart
 * pointer built on it.
 */
#include "memory/large_page_allocator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "memory/large_pages.hpp"
#include "fake_sysfs.hpp"

namespace engine {
namespace {
namespace large_page_allocator_test {

// Ordinary pages from the system; "huge" pages, when the fake has them, are ordinary pages too.
class FakePageSource : public PageSource {
 public:
  // A nonzero `unmap_error` makes every unmap report that number and leaves the mapping in place.
  explicit FakePageSource(bool has_huge_pages, int unmap_error = 0)
      : has_huge_pages_(has_huge_pages), unmap_error_(unmap_error) {}

  void* map_huge(size_t size) override {
    if (!has_huge_pages_) return nullptr;
    const std::lock_guard lock(mutex_);
    huge_sizes_.push_back(size);
    // The allocator asks for whole huge pages, so this mapping is zero-filled and 2 MiB aligned
    // like a real one.
    return system_.map_normal(size);
  }
  void* map_normal(size_t size) override { return system_.map_normal(size); }
  int unmap(void* start, size_t size) override {
    return unmap_error_ != 0 ? unmap_error_ : system_.unmap(start, size);
  }

  std::vector<size_t> huge_sizes() {
    const std::lock_guard lock(mutex_);
    return huge_sizes_;
  }

 private:
  SystemPageSource system_;
  bool has_huge_pages_;
  int unmap_error_;
  std::mutex mutex_;
  std::vector<size_t> huge_sizes_;
};

class LineRecorder {
 public:
  // The sink keeps a pointer to this recorder, and copies each line because a string_view owns no
  // text.
  LineSink sink() {
    return [this](std::string_view line) {
      const std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    };
  }
  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// An empty range counts as zero, so a request of 0 bytes passes.
bool all_zero(const void* block, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

const std::string notice = "info string Large Pages are used.";

TEST(LargePageAllocator, WithoutHugePagesEveryBlockIsOrdinaryZeroFilledMemory) {
  FakePageSource pages(false);
  LineRecorder lines;
  LargePageAllocator allocator(pages, lines.sink());
  // The sizes straddle the branches of map_normal: 2 MiB - 1 is the last to take a plain mapping,
  // 2 MiB the first to be aligned by trimming. 3 * 2 MiB + 5 also ends inside a page, so its tail
  // is cut at the next page boundary. Size 0 is mapped as 1 byte and still yields a block.
  for (const size_t size : {size_t{0}, size_t{1}, size_t{4096}, huge_page_size - 1, huge_page_size,
                            3 * huge_page_size + 5, size_t{64} << 20}) {
    SCOPED_TRACE(size);
    void* const block = allocator.allocate(size);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(all_zero(block, size));
    std::memset(block, 0xab, size);  // writable to the last byte
    if (size >= huge_page_size) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % huge_page_size, 0u);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u);
    allocator.release(block);
  }
  // Without a fallback the same shortage that allocate hides shows up as nullptr.
  EXPECT_EQ(allocator.try_allocate_huge(huge_page_size), nullptr);
  EXPECT_TRUE(lines.lines().empty());
}

TEST(LargePageAllocator, ConcurrentFirstAllocationsAnnounceHugePagesOnce) {
  FakePageSource pages(true);
  LineRecorder lines;
  LargePageAllocator allocator(pages, lines.sink());
  constexpr int thread_count = 8;
  // Holds every thread until all eight have arrived, so that their first allocations overlap and
  // compete for the one exchange of `announced_` that returns false.
  std::latch start(thread_count);
  std::vector<void*> blocks(thread_count);
  std::vector<std::thread> threads;
  for (int i = 0; i < thread_count; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // Each thread writes only its own element, and the joins below make the results visible to
      // the main thread.
      blocks[static_cast<size_t>(i)] = allocator.allocate(4096);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(lines.lines(), std::vector<std::string>{notice});
  for (void* block : blocks) {
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(all_zero(block, 4096));
    allocator.release(block);
  }
  allocator.release(allocator.allocate(1));
  EXPECT_EQ(lines.lines().size(), 1u);  // never again in this allocator's life
}

TEST(LargePageAllocator, HugePageRequestsAreWholePages) {
  FakePageSource pages(true);
  LineRecorder lines;
  LargePageAllocator allocator(pages, lines.sink());
  // Rounding up gives 1 -> 2 MiB, 2 MiB -> 2 MiB (an exact multiple gains nothing) and 2 MiB + 1
  // -> 4 MiB.
  for (const size_t size : {size_t{1}, huge_page_size, huge_page_size + 1}) allocator.release(allocator.allocate(size));
  EXPECT_EQ(pages.huge_sizes(), (std::vector<size_t>{huge_page_size, huge_page_size, 2 * huge_page_size}));
}

TEST(LargePageAllocator, TryingHugePagesIsSilent) {
  FakePageSource pages(true);
  LineRecorder lines;
  LargePageAllocator allocator(pages, lines.sink());
  // The notice belongs to allocate alone, so a direct try stays quiet even when it succeeds.
  void* const block = allocator.try_allocate_huge(huge_page_size);
  ASSERT_NE(block, nullptr);
  allocator.release(block);
  EXPECT_TRUE(lines.lines().empty());
}

TEST(LargePageAllocator, ReleasingNullDoesNothing) {
  // With this source any unmap would end the process, so coming back from release shows that null
  // returns early.
  FakePageSource pages(false, 87);
  LargePageAllocator allocator(pages, [](std::string_view) {});
  allocator.release(nullptr);
}

using LargePageAllocatorDeathTest = ::testing::Test;

TEST_F(LargePageAllocatorDeathTest, ARefusedReleaseEndsTheProcess) {
  // Runs each death statement in a newly started test process instead of a bare fork, which is the
  // safer choice in a program that also runs threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block is known to the allocator, so the failure comes from unmap: 87 is printed in
  // hexadecimal as 0x57.
  EXPECT_EXIT(
      {
        FakePageSource pages(false, 87);
        LargePageAllocator allocator(pages, [](std::string_view) {});
        allocator.release(allocator.allocate(100));
      },
      ::testing::ExitedWithCode(1), "Failed to free large page memory. Error code: 0x57\n");
  // No block starts at this address, so the lookup fails before unmap is reached and the error is
  // EINVAL, 22 or 0x16 on Linux.
  EXPECT_EXIT(
      {
        FakePageSource pages(false);
        LargePageAllocator allocator(pages, [](std::string_view) {});
        int not_a_block = 0;
        allocator.release(&not_a_block);
      },
      ::testing::ExitedWithCode(1), "Failed to free large page memory. Error code: 0x16\n");
}

TEST(SystemPageSource, TheHugePagePoolDecides) {
  const struct {
    std::string free, reserved;
    size_t available;
  } cases[] = {{"0", "0", 0}, {"10", "10", 0}, {"3", "1", 2}, {"512", "0", 512}, {"", "", 0}};
  for (const auto& c : cases) {
    testing::FakeSysfs sysfs;
    const std::filesystem::path pool = sysfs.root() / "sys/kernel/mm/hugepages/hugepages-2048kB";
    std::filesystem::create_directories(pool);
    std::ofstream(pool / "free_hugepages") << c.free << '\n';
    std::ofstream(pool / "resv_hugepages") << c.reserved << '\n';
    SystemPageSource pages(sysfs.root());
    EXPECT_EQ(pages.available_huge_pages(), c.available);
    // Only the refusal can be checked: with a positive count map_huge goes on to the real kernel,
    // whose pool the imitation files don't change.
    if (c.available == 0) {
      EXPECT_EQ(pages.map_huge(huge_page_size), nullptr);
    }
  }
  // Here the pool directory doesn't exist at all, which reads as 0 too.
  testing::FakeSysfs empty;
  EXPECT_EQ(SystemPageSource(empty.root()).available_huge_pages(), 0u);
}

TEST(LargePages, ProcessAllocatorGivesZeroFilledBlocks) {
  // Runs on the real system, so the block may lie on huge or ordinary pages; both must be
  // zero-filled.
  void* const block = large_page_alloc(3 * huge_page_size);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(all_zero(block, 3 * huge_page_size));
  large_page_free(block);
  large_page_free(nullptr);
}

TEST(LargePages, ObjectsAreDestroyedThroughTheirBase) {
  // Static because a member function of a local class cannot use the enclosing function's
  // automatic variables.
  static int destroyed = 0;
  struct Base {
    virtual ~Base() = default;
    int64_t id = 7;
  };
  struct Derived : Base {
    ~Derived() override { ++destroyed; }
    char table[100000] = {};
  };
  LargePagePtr<Base> object = make_large_page<Derived>();
  ASSERT_NE(object, nullptr);
  // 7 proves that the constructor ran, since the raw block would read 0.
  EXPECT_EQ(object->id, 7);
  // The deleter finds the block's start through dynamic_cast<void*> before it runs the virtual
  // destructor, so the Derived part is destroyed as well.
  object.reset();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace large_page_allocator_test
}  // namespace
}  // namespace engine
