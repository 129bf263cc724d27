// A lock order, checked where assertions are on: locks that one task may hold together each get a
// rank, and a task that already holds a lock of a later rank must not wait for one of an earlier
// rank, since two tasks doing that in opposite orders wait for each other for ever.
//
//   async::RwLock<Session> session(Session{}, async::LockRank{1, "session"});
//   async::RwLock<Files> files(Files{}, async::LockRank{2, "file"});
//   auto file = co_await files.write();
//   auto now = co_await session.read();   // panics: "lock order: session is taken while file is held, ..."
//
// The check follows tasks, not threads: a task moves between worker threads at its waits, so what it
// holds is kept in a record of the task itself (found through the strand the task runs on, which the
// work of its `with_deadline` waits shares). A guard counts for the task that took it until it is
// released. `try_read` and `try_write` never wait, so they can break no order and are not checked;
// the guards they give are not counted either. Locks without a rank (the default) are left out.
// Release builds (NDEBUG) compile none of it: a rank is then only a constructor argument.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#if defined(NDEBUG)
#define TAVUM_LOCK_ORDER_CHECKS 0
#else
#define TAVUM_LOCK_ORDER_CHECKS 1
#endif

#if TAVUM_LOCK_ORDER_CHECKS
#include <memory>

#include <boost/asio/awaitable.hpp>
#endif

namespace tavum::async {

// A lock's place in the order: ranks are taken in increasing `order`; 0 is outside the order.
struct LockRank {
  unsigned order = 0;
  std::string_view name;
};

// The text of the breach when a task that holds `held` waits for `taking`, or nothing when that
// keeps the order: a lock of the same or a later rank than everything held, or an unranked one.
std::optional<std::string> lock_order_violation(std::span<const LockRank> held, LockRank taking);

#if TAVUM_LOCK_ORDER_CHECKS
namespace detail {

// The ranked locks one task holds.
class HeldLocks;

// The record of the calling task, after checking that it may wait for `rank` (a panic otherwise);
// null outside the runtime's tasks. A `Task`, written as the awaitable behind it.
boost::asio::awaitable<std::shared_ptr<HeldLocks>> check_lock_order(LockRank rank);

// What a guard keeps of its lock's rank: counted in the task's record from construction to
// destruction.
class CountedLock {
 public:
  CountedLock() = default;
  CountedLock(std::shared_ptr<HeldLocks> held, LockRank rank);
  CountedLock(CountedLock&& other) noexcept = default;
  CountedLock& operator=(CountedLock&&) = delete;
  ~CountedLock();

 private:
  std::shared_ptr<HeldLocks> held_;
  LockRank rank_;
};

}  // namespace detail
#endif

}  // namespace tavum::async
