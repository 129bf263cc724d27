#include "tavum_async/lock_order.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "held_locks.hpp"
#include "tavum_async/panic.hpp"

#if TAVUM_LOCK_ORDER_CHECKS
#include <boost/asio/this_coro.hpp>

#include <mutex>
#include <utility>
#include <vector>
#endif

namespace tavum::async {

std::optional<std::string> lock_order_violation(std::span<const LockRank> held, LockRank taking) {
  if (taking.order == 0) return std::nullopt;
  // The latest rank held names the breach: it is the one the new lock should have come before.
  const LockRank* latest = nullptr;
  for (const LockRank& rank : held) {
    if (rank.order > taking.order && (latest == nullptr || rank.order > latest->order)) latest = &rank;
  }
  if (latest == nullptr) return std::nullopt;
  return fmt::format("lock order: {} is taken while {} is held, which comes after it", taking.name, latest->name);
}

#if TAVUM_LOCK_ORDER_CHECKS
namespace detail {

namespace asio = boost::asio;

class HeldLocks {
 public:
  // Guards are released on the task's strand, or on whatever thread ends the runtime.
  std::vector<LockRank> ranks() {
    std::lock_guard lock(mutex_);
    return ranks_;
  }
  void add(LockRank rank) {
    std::lock_guard lock(mutex_);
    ranks_.push_back(rank);
  }
  void remove(LockRank rank) {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find_if(ranks_, [&](const LockRank& held) {
      return held.order == rank.order && held.name == rank.name;
    });
    if (found != ranks_.end()) ranks_.erase(found);
  }

 private:
  std::mutex mutex_;
  std::vector<LockRank> ranks_;
};

namespace {

// Every live task's record by its strand. Process-wide because a lock knows no runtime; only tasks
// alive in some runtime are in it, and a strand is compared, not hashed, so the search is linear
// (only ranked locks search it, and few tasks hold those).
class TaskLocks {
 public:
  std::shared_ptr<HeldLocks> add(const asio::any_io_executor& strand) {
    auto held = std::make_shared<HeldLocks>();
    std::lock_guard lock(mutex_);
    entries_.push_back({strand, held});
    return held;
  }
  void remove(const HeldLocks* held) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& entry) { return entry.held.get() == held; });
  }
  std::shared_ptr<HeldLocks> find(const asio::any_io_executor& strand) {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
      if (entry.strand == strand) return entry.held;
    }
    return nullptr;
  }

 private:
  struct Entry {
    asio::any_io_executor strand;
    std::shared_ptr<HeldLocks> held;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

TaskLocks& task_locks() {
  static TaskLocks registry;
  return registry;
}

}  // namespace

std::shared_ptr<HeldLocks> record_task_locks(const asio::any_io_executor& strand) { return task_locks().add(strand); }

void forget_task_locks(const HeldLocks* held) { task_locks().remove(held); }

asio::awaitable<std::shared_ptr<HeldLocks>> check_lock_order(LockRank rank) {
  const asio::any_io_executor strand = co_await asio::this_coro::executor;
  std::shared_ptr<HeldLocks> held = task_locks().find(strand);
  if (!held) co_return nullptr;
  const std::vector<LockRank> ranks = held->ranks();
  if (std::optional<std::string> violation = lock_order_violation(ranks, rank)) panic(std::move(*violation));
  co_return held;
}

CountedLock::CountedLock(std::shared_ptr<HeldLocks> held, LockRank rank) : held_(std::move(held)), rank_(rank) {
  held_->add(rank_);
}

CountedLock::~CountedLock() {
  if (held_) held_->remove(rank_);
}

}  // namespace detail
#endif

}  // namespace tavum::async
