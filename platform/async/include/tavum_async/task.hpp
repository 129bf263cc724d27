// A task is a C++20 coroutine of the runtime: it returns `Task<T>` and waits with `co_await`.
//
//   tavum::async::Task<int> answer() { co_return 42; }
//   tavum::async::Task<void> caller() { int value = co_await answer(); ... }
//
// Start one with `Runtime::spawn` (runtime.hpp). Only Asio's awaitable type comes with this header; the
// rest of Asio stays inside the runtime's sources.
#pragma once

#include <boost/asio/awaitable.hpp>

// g++ 12 inlines Asio's recycling frame allocator into a coroutine's start and then pairs the
// aligned_alloc inside it with the frame's own operator delete, warning of a mismatch that is not
// there: allocation and release both go through Asio's allocator. Every file that defines a task
// includes this header first, so the one exception here covers them all.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace tavum::async {

template <class T = void>
using Task = boost::asio::awaitable<T>;

}  // namespace tavum::async
