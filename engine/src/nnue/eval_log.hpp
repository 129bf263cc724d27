// The optional evaluation log: with EVAL_LOG_PATH set, every thread that evaluates appends one 16-byte
// record per evaluation (every EVAL_LOG_SAMPLE-th with a period of 2 or more) to that file: the search
// context the thread set last, the value, and whether it came from the state's cache. Once a thread's
// first evaluation has found the log off, the search's hooks cost it one test of a thread-local byte.
//
//   if (eval_log_may_be_on())                                                 // on entering a node
//     eval_log_context() = {alpha, beta, depth, ply, EvalLogKind::PvSearch};
//   log_eval_sample(value, /*cached=*/false);                                 // after each evaluation
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "types.hpp"

namespace engine {

enum class EvalLogKind : uint8_t { NonPvSearch = 0, PvSearch = 1, NonPvQuiescence = 2, PvQuiescence = 3 };

struct EvalLogContext {
  Value alpha = 0;
  Value beta = 0;
  int16_t depth = 0;
  uint8_t ply = 0;  // 255 when farther from the root
  EvalLogKind kind = EvalLogKind::NonPvSearch;
};

// Whether the calling thread has a log: not looked for until its first evaluation.
enum class EvalLogState : uint8_t { Unread, Off, On };

namespace internal {
// The calling thread's state and search context; constant-initialised, so that reaching them is a plain
// thread-local access.
inline thread_local constinit EvalLogState eval_log_state = EvalLogState::Unread;
inline thread_local constinit EvalLogContext eval_log_context{};
// The slow path of log_eval_sample: opens the thread's log at its first call, then records.
void record_eval_sample(Value value, bool cached);
}  // namespace internal

// False once the calling thread's first evaluation found no log: then no context needs setting.
inline bool eval_log_may_be_on() {
  return internal::eval_log_state != EvalLogState::Off;
}

// The calling thread's context, all zero until its search sets it.
inline EvalLogContext& eval_log_context() {
  return internal::eval_log_context;
}

inline constexpr size_t EVAL_LOG_RECORD_BYTES = 16;
// alpha, beta, value (int32 each), depth (int16), ply, kind | 4 when cached; little-endian.
std::array<unsigned char, EVAL_LOG_RECORD_BYTES> eval_log_record(const EvalLogContext& context, Value value,
                                                                  bool cached);

// One thread's log: its stream and counter.
class EvalLog {
 public:
  struct Settings {
    std::string path;
    uint32_t period = 1;
  };
  // The settings from EVAL_LOG_PATH and EVAL_LOG_SAMPLE; nothing when EVAL_LOG_PATH is unset.
  static std::optional<Settings> settings_from_environment();
  // The sample period of an EVAL_LOG_SAMPLE text: its leading decimal number when that is 2 or more, else 1.
  static uint32_t period_of(const char* text);

  EvalLog() = default;
  // Opens the file for appending (close-on-exec, never truncated); a file that cannot be opened leaves
  // the log without a stream, silently.
  explicit EvalLog(const Settings& settings);
  EvalLog(const EvalLog&) = delete;
  EvalLog& operator=(const EvalLog&) = delete;
  ~EvalLog();

  bool active() const { return stream_ != nullptr; }
  void record(const EvalLogContext& context, Value value, bool cached);

 private:
  std::FILE* stream_ = nullptr;
  uint32_t count_ = 0;
  uint32_t period_ = 1;
};

// Called after every evaluation: on the thread's first call the environment is read and its log opened;
// afterwards a thread without a log pays one test.
inline void log_eval_sample(Value value, bool cached) {
  if (eval_log_may_be_on()) internal::record_eval_sample(value, cached);
}

}  // namespace engine
