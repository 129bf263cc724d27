/*
 * Names the platform the program was compiled for and picks the web view version to report. The
 * platform texts are chosen by the preprocessor and point to literals, so the views stay valid for
 * the whole run.
 */
#include "src/app/bug_report/environment.hpp"

namespace tavum::app::bug_report {

std::string_view os_name() {
  return "linux";
}

std::string_view arch_name() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__riscv) && __riscv_xlen == 64
  // A RISC-V target that isn't 64-bit falls through to "unknown".
  return "riscv64";
#elif defined(__i386__)
  return "x86";
#else
  return "unknown";
#endif
}

std::optional<std::string> current_webview_version(const DumpEnvironment& environment) {
  // Calling an empty std::function throws, so it is tested first; a callback that answers nullopt
  // falls back to the stored version.
  if (environment.read_webview_version) {
    if (auto read = environment.read_webview_version()) return read;
  }
  return environment.webview_version;
}

// Repeats the branches of arch_name with whole literals, so a new processor must be added in both.
std::string_view os_text() {
#if defined(__x86_64__)
  return "linux (x86_64)";
#elif defined(__aarch64__)
  return "linux (aarch64)";
#elif defined(__riscv) && __riscv_xlen == 64
  return "linux (riscv64)";
#elif defined(__i386__)
  return "linux (x86)";
#else
  return "linux (unknown)";
#endif
}

}  // namespace tavum::app::bug_report
