// A thread that writes an empty line about every 5 seconds while a long job runs on the loop thread, so
// that a GUI waiting for "readyok" sees the engine alive.
//
//   {
//     KeepAliveThread keep_alive;   // returns once the thread runs
//     load_network();               // may take long
//   }                               // the thread is stopped and joined here
//
// At most one runs at a time. The fatal paths stop it through stop_active() before they write their
// message, so the process never ends with this thread still writing.
#pragma once

#include <atomic>
#include <thread>

namespace engine {

class KeepAliveThread {
 public:
  KeepAliveThread();
  ~KeepAliveThread();
  KeepAliveThread(const KeepAliveThread&) = delete;
  KeepAliveThread& operator=(const KeepAliveThread&) = delete;

  // Stops and joins the running keep-alive thread, if there is one (from any thread but its own).
  static void stop_active();
  // Whether a keep-alive thread is registered as running.
  static bool running();

 private:
  void run();
  // Called with the lock of the active thread held.
  void stop_locked();

  std::atomic<bool> started_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace engine
