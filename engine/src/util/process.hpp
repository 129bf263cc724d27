// Process-wide services every part of the engine shares: the output lock that keeps each standard-output
// line whole, millisecond sleeps, and the ways the program ends after a fatal message.
//
//   { std::lock_guard lock(output_lock); std::cout << "info string ..." << std::endl; }
//   fatal_line("Error : Options[Foo] , not found.");   // the line, a 3 s pause, exit code 1
//
// Every fatal path first stops the keep-alive thread (prepare_fatal_exit), so that no empty line comes
// between the message and the end, and nothing of it still runs while the process ends. A fatal exit
// from any thread but the main one ends with _exit after flushing: exit() would run the static
// destructors while the main thread still uses the objects they destroy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace engine {

extern std::mutex output_lock;

void sleep_ms(int64_t ms);

// The machine's logical processors: the larger of the hardware concurrency and the processors online,
// at least 1; computed once.
size_t logical_processor_count();

// Stops the keep-alive thread, if one runs. Fatal paths call it before they write their message.
void prepare_fatal_exit();

// Ends the process at once with `code` (after prepare_fatal_exit): exit() on the main thread; elsewhere
// standard output and every C stream are flushed and the process ends with _exit().
[[noreturn]] void exit_now(int code);

// Pauses 3000 ms (so that the reporting line reaches the reader), then exit_now(1).
[[noreturn]] void delayed_exit();

// The common fatal path: prepare_fatal_exit, `line` on standard output under the output lock, then
// delayed_exit.
[[noreturn]] void fatal_line(std::string_view line);

// A refusal the program cannot go on from (memory it cannot have, a file it cannot open): first
// "info string Error! : <text>" on standard output, where a GUI reads, then `text` on standard error,
// then exit_now(1).
[[noreturn]] void fatal_refusal(std::string_view text);

}  // namespace engine
