// A broken invariant of the program (never bad input): logged at Error through the logging facility,
// then the process aborts. The message always reaches standard error, whatever the console and the
// filters say, so a crash is never silent.
//
//   if (node == nullptr) tavum::log::fatal("tavum_lib::shogi::kifu", "node {} is not in the record", id);
#pragma once

#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace tavum::log {

[[noreturn]] void fatal_message(std::string_view target, std::string_view message);

template <typename... Args>
[[noreturn]] void fatal(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  fatal_message(target, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace tavum::log
