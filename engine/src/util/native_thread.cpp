/*
 * Runs a callable on a pthread with a fixed stack size. The constructor hands the callable to
 * run_body through a heap pointer, and join(), which the destructor also calls, waits for the
 * thread once.
 */
#include "util/native_thread.hpp"

#include <cstring>
#include <iostream>
#include <memory>

#include "util/process.hpp"

namespace engine {
namespace {

[[noreturn]] void creation_failed(int error) {
  std::cerr << "thread constructor failed: " << std::strerror(error) << std::endl;
  exit_now(1);
}

void* run_body(void* body) {
  // The thread owns its callable and deletes it when the body returns.
  const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
  (*owned)();
  return nullptr;
}

}  // namespace

NativeThread::NativeThread(std::function<void()> body) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) creation_failed(error);
  if (const int error = pthread_attr_setstacksize(&attributes, stack_size); error != 0) creation_failed(error);
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  const int error = pthread_create(&handle_, &attributes, run_body, owned.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) creation_failed(error);
  // run_body deletes the callable on the new thread, so this side must let go of it or it would be
  // deleted twice.
  owned.release();
  joinable_ = true;
}

NativeThread::~NativeThread() {
  join();
}

void NativeThread::join() {
  // Joining a pthread a second time is undefined, so a repeated call ends here.
  if (!joinable_) return;
  pthread_join(handle_, nullptr);
  joinable_ = false;
}

}  // namespace engine
