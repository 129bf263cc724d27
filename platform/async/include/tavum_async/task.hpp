// A task is a C++20 coroutine of the runtime: it returns `Task<T>` and waits with `co_await`.
//
//   tavum::async::Task<int> answer() { co_return 42; }
//   tavum::async::Task<void> caller() { int value = co_await answer(); ... }
//
// Start one with `Runtime::spawn` (runtime.hpp). Only Asio's awaitable type comes with this header; the
// rest of Asio stays inside the runtime's sources.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace tavum::async {

template <class T = void>
using Task = boost::asio::awaitable<T>;

}  // namespace tavum::async
