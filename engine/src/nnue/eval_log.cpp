/*
 * Turns evaluations into 16-byte records and appends them to a stream held per thread.
 * record_eval_sample settles the calling thread's state at its first call, then passes each value
 * and the thread's context to EvalLog::record, which counts, samples and writes. The log, its
 * counter and the state are thread-local on this path, so it takes no lock of its own.
 */
#include "nnue/eval_log.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {

namespace {

void put_le(unsigned char* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The calling thread's open log, while its state is On.
thread_local std::unique_ptr<EvalLog> thread_log;

}  // namespace

std::array<unsigned char, EVAL_LOG_RECORD_BYTES> eval_log_record(const EvalLogContext& c, Value value,
                                                                  bool cached) {
  std::array<unsigned char, EVAL_LOG_RECORD_BYTES> r{};
  put_le(r.data(), static_cast<uint32_t>(c.alpha), 4);
  put_le(r.data() + 4, static_cast<uint32_t>(c.beta), 4);
  put_le(r.data() + 8, static_cast<uint32_t>(value), 4);
  put_le(r.data() + 12, static_cast<uint16_t>(c.depth), 2);
  r[14] = c.ply;
  r[15] = static_cast<unsigned char>((static_cast<unsigned>(c.kind) & 3u) | (cached ? 4u : 0u));
  return r;
}

std::optional<EvalLog::Settings> EvalLog::settings_from_environment() {
  const char* path = std::getenv("EVAL_LOG_PATH");
  if (path == nullptr) return std::nullopt;
  return Settings{path, period_of(std::getenv("EVAL_LOG_SAMPLE"))};
}

uint32_t EvalLog::period_of(const char* text) {
  if (text == nullptr) return 1;
  // The C library's conversion: leading blanks, a sign, digits; anything else reads as 0.
  const long long n = std::strtoll(text, nullptr, 10);
  if (n < 2) return 1;
  return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

// Clamped here too, since settings need not come from period_of and a period of 0 would make
// record divide by zero.
EvalLog::EvalLog(const Settings& settings) : period_(settings.period < 2 ? 1 : settings.period) {
  // "e": the descriptor is not inherited by processes the engine starts.
  stream_ = std::fopen(settings.path.c_str(), "abe");
}

EvalLog::~EvalLog() {
  if (stream_ != nullptr) std::fclose(stream_);
}

void EvalLog::record(const EvalLogContext& c, Value value, bool cached) {
  if (stream_ == nullptr) return;
  ++count_;
  // Counting comes before the test, so a period of 3 writes evaluations 3, 6 and 9, not the first.
  if (count_ % period_ != 0) return;
  const auto bytes = eval_log_record(c, value, cached);
  std::fwrite(bytes.data(), 1, bytes.size(), stream_);
}

void internal::record_eval_sample(Value value, bool cached) {
  if (eval_log_state == EvalLogState::Unread) {
    // Off is set before anything is tried, so an unset path or a failed open stays settled and the
    // environment is not read again.
    eval_log_state = EvalLogState::Off;
    if (const auto settings = EvalLog::settings_from_environment()) {
      auto log = std::make_unique<EvalLog>(*settings);
      if (log->active()) {
        thread_log = std::move(log);
        eval_log_state = EvalLogState::On;
      }
    }
    if (eval_log_state == EvalLogState::Off) return;
  }
  // On is set only after thread_log holds an active log, so the pointer is not null here.
  thread_log->record(eval_log_context, value, cached);
}

}  // namespace engine
