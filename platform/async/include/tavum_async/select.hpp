// Waiting for the first of several events, without ever losing one.
//
//   bool pending = false;
//   while (true) {
//     auto event = co_await tavum::async::select(
//         tavum::async::when_received(signals),
//         tavum::async::only_if(pending, tavum::async::when_reached(clock.after(50ms))));
//     if (event.index() == 0) {
//       if (!std::get<0>(event)) break;   // channel closed
//       pending = true;
//     } else {
//       pending = false;
//       emit();
//     }
//   }
//
// `select` yields a variant with one alternative per branch, in the order given, holding that
// branch's result. Only the branch that wins takes anything from its source: a value that arrives
// in another branch at the same moment stays queued for the next wait. When several branches are
// ready, the one taken is drawn at random, so no branch starves another. `only_if(false, b)` leaves a
// branch out; leaving every branch out is a panic.
//
// `with_deadline` bounds any task: when the deadline comes first, the work is abandoned at the
// point where it waits (its locals are destroyed, its pending waits withdrawn). Work that completed
// is never reported as timed out.
//
//   auto guard = co_await tavum::async::with_deadline(state.session.write(), clock.after(5s));
//   if (!guard) log("timed out");
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "tavum_async/clock.hpp"
#include "tavum_async/detail/wait.hpp"
#include "tavum_async/task.hpp"

namespace tavum::async {

// A branch taken into account only when `enabled`.
template <class B>
struct OnlyIf {
  using Result = typename B::Result;
  bool enabled;
  B branch;
  Result take() { return branch.take(); }
};

template <class B>
OnlyIf<B> only_if(bool enabled, B branch) {
  return OnlyIf<B>{enabled, std::move(branch)};
}

namespace detail {

template <class B>
Branch* armable(B& branch) {
  return &branch;
}
template <class B>
Branch* armable(OnlyIf<B>& branch) {
  return branch.enabled ? &branch.branch : nullptr;
}

template <class Variant, class Tuple, std::size_t... I>
Variant take_winner(std::size_t winner, Tuple& branches, std::index_sequence<I...>) {
  std::optional<Variant> result;
  ((winner == I ? static_cast<void>(result.emplace(std::in_place_index<I>, std::get<I>(branches).take()))
                : static_cast<void>(0)),
   ...);
  return std::move(*result);
}

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
Task<void> store_result(Task<T> work, std::shared_ptr<std::optional<Stored<T>>> out) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(work);
    out->emplace();
  } else {
    out->emplace(co_await std::move(work));
  }
}

// Runs `work` beside a timer; at `deadline` it cancels the work and waits until it has unwound.
// Exceptions of the work other than its cancellation are rethrown.
Task<void> run_until(Task<void> work, Deadline deadline);

}  // namespace detail

template <class... Branches>
Task<std::variant<typename Branches::Result...>> select(Branches... branches) {
  detail::Branch* armed[] = {detail::armable(branches)...};
  const std::size_t winner = co_await detail::wait_any(armed);
  auto all = std::tie(branches...);
  co_return detail::take_winner<std::variant<typename Branches::Result...>>(winner, all,
                                                                            std::index_sequence_for<Branches...>{});
}

template <class T>
Task<std::expected<T, Elapsed>> with_deadline(Task<T> work, Deadline deadline) {
  if (deadline.is_never()) {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(work);
      co_return std::expected<void, Elapsed>();
    } else {
      co_return co_await std::move(work);
    }
  }
  auto result = std::make_shared<std::optional<detail::Stored<T>>>();
  co_await detail::run_until(detail::store_result(std::move(work), result), deadline);
  if (!result->has_value()) co_return std::unexpected(Elapsed{});
  if constexpr (std::is_void_v<T>) {
    co_return std::expected<void, Elapsed>();
  } else {
    co_return std::move(**result);
  }
}

}  // namespace tavum::async
