/*
 * Runs a callable on a new thread with a chosen stack size and blocks until it ends, turning an
 * escaped exception into a reported panic and a failure value.
 */
#include "tavum_async/stack_thread.hpp"

#include <pthread.h>

#include "tavum_async/panic.hpp"

namespace tavum::async::detail {
namespace {

struct Job {
  std::move_only_function<void()> body;
  bool panicked = false;
};

void* run_job(void* argument) {
  auto* job = static_cast<Job*>(argument);
  // An exception leaving a thread's start function would end the process.
  try {
    job->body();
  } catch (...) {
    report_panic(describe_panic(std::current_exception()));
    job->panicked = true;
  }
  return nullptr;
}

}  // namespace

std::optional<ThreadFailure> run_with_stack(std::size_t stack_bytes, std::move_only_function<void()> body) {
  Job job{std::move(body)};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return ThreadFailure::CannotCreate;
  pthread_t thread;
  const bool created = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                       pthread_create(&thread, &attributes, &run_job, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) return ThreadFailure::CannotCreate;
  // The thread uses job on this stack frame, so it must be joined before panicked is read or the
  // frame goes away.
  pthread_join(thread, nullptr);
  if (job.panicked) return ThreadFailure::Panicked;
  return std::nullopt;
}

}  // namespace tavum::async::detail
