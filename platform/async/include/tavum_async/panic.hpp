// Panics: a broken precondition ends the task that found it, not the process.
//
//   tavum::async::assert_that(!engine.is_searching(), "!self.is_searching()");
//   // throws a Panic "assertion failed: !self.is_searching()"
//
// Any exception that leaves a spawned task is a panic of that task: the runtime writes its
// description to standard error as one line, logs "panic: <description>" at Error (target
// "tavum_lib") unless logging is off, and ends that task alone; whoever joins it learns it panicked.
// `install_panic_hook` reports the same way anything that ends the process through
// std::terminate (an exception leaving a plain thread) before the process aborts.
#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace tavum::async {

class Panic : public std::exception {
 public:
  Panic(std::string message, std::source_location where) : message_(std::move(message)), where_(where) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  const std::source_location& where() const { return where_; }

 private:
  std::string message_;
  std::source_location where_;
};

[[noreturn]] void panic(std::string message, std::source_location where = std::source_location::current());

// Panics with "assertion failed: <condition>" unless `holds`.
inline void assert_that(bool holds, std::string_view condition,
                        std::source_location where = std::source_location::current()) {
  if (!holds) panic("assertion failed: " + std::string(condition), where);
}

// "panicked at <file>:<line>: <message>" for a Panic; "panicked: <what>" for another exception.
std::string describe_panic(std::exception_ptr exception);
// The panic report: the description on standard error, and logged at Error unless logging is off.
void report_panic(std::string_view description);
// Reports what brings the process to std::terminate, then aborts.
void install_panic_hook();

}  // namespace tavum::async
