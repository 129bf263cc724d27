// The application's start and end: `run` parses the command line, starts logging, builds the
// application context on a thread of its own, builds the state and its background tasks, hands
// both to the shell that fits (the desktop window where there is a display, else the browser
// shell) and, when the shell ends, shuts the active session down within 5 seconds.
//
//   int main(int argc, char** argv) { return tavum::run(argc, argv); }
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "src/app/commands/feedback/config.hpp"

namespace tavum {

namespace async {
class Runtime;
}

// The context is built on a thread with this stack; a failure there ends the process with 101.
inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
inline constexpr int kContextFailureExitCode = 101;
inline constexpr std::chrono::seconds kShutdownDeadline{5};

struct CommandLine {
  bool serve = false;        // the browser shell even where a display exists
  std::uint16_t port = 0;    // the browser shell's port; 0: any free one
  bool verbose = false;      // every log record also on standard output, not only the errors
  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// The error is the text to print, with the usage; `help` set when that is all that was asked.
struct CommandLineStop {
  std::string text;
  int exit_code = 0;
};
std::expected<CommandLine, CommandLineStop> parse_command_line(int argc, const char* const* argv);

enum class ShellKind { Desktop, Browser };
ShellKind choose_shell(const CommandLine& options, bool display_available);

// What a program built on `run` may set differently from the application itself.
struct ProgramSetup {
  // Where feedback goes and how it is signed; absent: the build's key and endpoint over libcurl.
  // Only the end-to-end tests' own program sets it.
  std::function<app::commands::feedback::FeedbackConfig(async::Runtime&)> feedback;
};

int run(int argc, char** argv);
int run(int argc, char** argv, const ProgramSetup& setup);

}  // namespace tavum
