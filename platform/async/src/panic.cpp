/*
 * Turns a failed check into a Panic and an exception into one line of text for standard error and
 * the log. The runtime sends an exception that ended a task through describe_panic to
 * report_panic; the terminate handler does the same for one that nobody caught, then aborts the
 * process.
 */
#include "tavum_async/panic.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "tavum_log/log.hpp"

namespace tavum::async {

void panic(std::string message, std::source_location where) { throw Panic(std::move(message), where); }

std::string describe_panic(std::exception_ptr exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const Panic& failure) {
    return fmt::format("panicked at {}:{}: {}", failure.where().file_name(), failure.where().line(), failure.message());
  } catch (const std::exception& failure) {
    return fmt::format("panicked: {}", failure.what());
  } catch (...) {
    return "panicked: an exception of unknown type";
  }
}

void report_panic(std::string_view description) {
  const std::string line = fmt::format("{}\n", description);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // With the level at Off the logger is not called at all; standard error already has the line.
  if (log::max_level() != log::LevelFilter::Off) log::error("tavum_lib", "panic: {}", description);
}

void install_panic_hook() {
  std::set_terminate([] {
    if (std::exception_ptr exception = std::current_exception()) {
      report_panic(describe_panic(exception));
    } else {
      report_panic("panicked: std::terminate without an exception");
    }
    std::abort();
  });
}

}  // namespace tavum::async
