// An operating-system thread with the 8 MiB stack the search needs for its deep recursion (the default
// of some systems is far smaller). Creating it either succeeds or ends the process with the message
// "thread constructor failed": no caller waits for a thread that never started.
//
//   NativeThread thread([&] { run(); });
//   thread.join();                       // also done by the destructor
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace engine {

class NativeThread {
 public:
  static constexpr size_t stack_size = 8 * 1024 * 1024;

  explicit NativeThread(std::function<void()> body);
  NativeThread(const NativeThread&) = delete;
  NativeThread& operator=(const NativeThread&) = delete;
  ~NativeThread();

  void join();

 private:
  pthread_t handle_{};
  bool joinable_ = false;
};

}  // namespace engine
