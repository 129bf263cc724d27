// Where assertions are on, the runtime keeps a record of the ranked locks each task holds
// (lock_order.hpp), made when the task is spawned and found through its strand.
#pragma once

#include "tavum_async/lock_order.hpp"

#if TAVUM_LOCK_ORDER_CHECKS
#include <boost/asio/any_io_executor.hpp>

#include <memory>

namespace tavum::async::detail {

// A new record for the task that runs on `strand`, found by `check_lock_order` in that task until
// `forget_task_locks`.
std::shared_ptr<HeldLocks> record_task_locks(const boost::asio::any_io_executor& strand);
void forget_task_locks(const HeldLocks* held);

}  // namespace tavum::async::detail
#endif
