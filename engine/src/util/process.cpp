/*
 * Holds the shared output lock, sleeps, counts processors and ends the process. fatal_line and
 * fatal_refusal stop the keep-alive thread, write their message and finish in exit_now, which
 * chooses exit() or _exit() by comparing the calling thread with main_thread_id.
 */
#include "util/process.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "util/keep_alive.hpp"

namespace engine {

std::mutex output_lock;

namespace {

// Static initialisation runs on the main thread, before main.
const std::thread::id main_thread_id = std::this_thread::get_id();

}  // namespace

void sleep_ms(int64_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

size_t logical_processor_count() {
  static const size_t count = [] {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    size_t n = std::thread::hardware_concurrency();
    if (online > 0 && static_cast<size_t>(online) > n) n = static_cast<size_t>(online);
    // hardware_concurrency() may return 0 when the count is unknown.
    return n < 1 ? size_t{1} : n;
  }();
  return count;
}

void prepare_fatal_exit() {
  KeepAliveThread::stop_active();
}

void exit_now(int code) {
  prepare_fatal_exit();
  if (std::this_thread::get_id() == main_thread_id) std::exit(code);
  {
    const std::lock_guard lock(output_lock);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
  }
  _exit(code);
}

void delayed_exit() {
  prepare_fatal_exit();
  sleep_ms(3000);
  exit_now(1);
}

void fatal_refusal(std::string_view text) {
  // This must come before output_lock is taken: stopping joins the keep-alive thread, which may
  // itself be waiting for that lock to write its line, and the two would then wait for each other.
  prepare_fatal_exit();
  {
    const std::lock_guard lock(output_lock);
    std::cout << "info string Error! : " << text << std::endl;
  }
  std::cerr << text << std::endl;
  exit_now(1);
}

void fatal_line(std::string_view line) {
  prepare_fatal_exit();
  {
    const std::lock_guard lock(output_lock);
    std::cout << line << std::endl;
  }
  delayed_exit();
}

}  // namespace engine
