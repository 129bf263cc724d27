// Runs one job on a thread of its own with a stack of a given size, and waits for it: for work that
// needs a deeper stack than the caller's, such as building the application context at start.
//
//   auto context = tavum::async::run_on_own_thread(8 * 1024 * 1024, [] { return build_context(); });
//   if (!context && context.error() == tavum::async::ThreadFailure::CannotCreate) ...
//
// A job that throws panics its thread: the panic is reported (panic.hpp) and the caller gets
// `Panicked`.
#pragma once

#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavum::async {

enum class ThreadFailure { CannotCreate, Panicked };

namespace detail {
std::optional<ThreadFailure> run_with_stack(std::size_t stack_bytes, std::move_only_function<void()> job);
}

template <class F>
std::expected<std::invoke_result_t<F&>, ThreadFailure> run_on_own_thread(std::size_t stack_bytes, F job) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    if (auto failure = detail::run_with_stack(stack_bytes, std::move(job))) return std::unexpected(*failure);
    return {};
  } else {
    std::optional<R> result;
    auto failure = detail::run_with_stack(stack_bytes, [&] { result.emplace(job()); });
    if (failure) return std::unexpected(*failure);
    return std::move(*result);
  }
}

}  // namespace tavum::async
