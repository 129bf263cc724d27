/*
 * Reads the command line into CommandLine, or into a text and exit code to stop with, and picks
 * the shell from the result and the presence of a display.
 */
#include <CLI/CLI.hpp>

#include "src/program/run.hpp"

namespace tavum {

std::expected<CommandLine, CommandLineStop> parse_command_line(int argc, const char* const* argv) {
  CommandLine options;
  CLI::App app{"Tavum (盤翠): shogi records and engine analysis", "tavum"};
  app.add_flag("--serve", options.serve,
               "Serve the interface to a browser on 127.0.0.1 (printing its address) instead of opening a window");
  // 0 passes the check and stands for any free port; 65536 is refused and ends in exit code 2.
  app.add_option("--port", options.port, "The port of --serve (default: any free port)")->check(CLI::Range(0, 65535));
  app.add_flag("--verbose", options.verbose,
               "Echo every log record to standard output (the log file keeps them all in any case)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so it must be caught first; otherwise --help would stop
    // with 2 instead of 0.
    return std::unexpected(CommandLineStop{app.help(), 0});
  } catch (const CLI::ParseError& error) {
    std::string text = error.what();
    text += "\n";
    text += app.help();
    return std::unexpected(CommandLineStop{std::move(text), 2});
  }
  return options;
}

ShellKind choose_shell(const CommandLine& options, bool display_available) {
  return options.serve || !display_available ? ShellKind::Browser : ShellKind::Desktop;
}

}  // namespace tavum
