// Ending the process from any thread on a fatal path: the standard streams are flushed (and with them a
// running debug log), then the process ends at once, without running static destructors under threads
// that are still working.
//
//   if (sched_setaffinity(...) != 0) exit_now(1);
#pragma once

namespace engine {

[[noreturn]] void exit_now(int code);

}  // namespace engine
