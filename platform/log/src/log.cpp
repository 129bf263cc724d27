/*
 * Filters log records, formats them as single lines and delivers them to the console and the log
 * file. `write` first hands a record to the innermost capture, then applies the level and the
 * filter, builds the line, and sends it out under the lock of the process-wide `Sinks`. That lock
 * also covers replacing the console or file and the background thread that flushes what `write`
 * left buffered. The capture state has a lock of its own, which `write` releases before it takes
 * the other. The level, filter and time source are atomics, so they are read without a lock.
 */
#include "tavum_log/log.hpp"
#include "tavum_log/fatal.hpp"

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "log_file.hpp"
#include "tavum_log/outside_text.hpp"
#include "tavum_log/startup.hpp"

namespace tavum::log {
namespace {

std::atomic<LevelFilter> g_max_level{LevelFilter::Info};
std::atomic<RecordFilter> g_filter{nullptr};
std::atomic<TimeSource> g_time_source{nullptr};

struct CaptureState {
  std::mutex mutex;
  ScopedLogCapture* innermost = nullptr;
  // Each record is stored with the capture that received it, so nested captures share one list and
  // still see only their own records.
  std::vector<std::pair<ScopedLogCapture*, Record>> records;
};

CaptureState& capture_state() {
  static CaptureState state;
  return state;
}

bool capturing() {
  CaptureState& state = capture_state();
  std::lock_guard lock(state.mutex);
  return state.innermost != nullptr;
}

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::Error: return spdlog::level::err;
    case Level::Warn: return spdlog::level::warn;
    case Level::Info: return spdlog::level::info;
    case Level::Debug: return spdlog::level::debug;
    case Level::Trace: return spdlog::level::trace;
  }
  return spdlog::level::info;
}

// The sinks get the finished line; spdlog adds only the line end.
std::unique_ptr<spdlog::formatter> line_only() { return std::make_unique<spdlog::pattern_formatter>("%v"); }

template <class Sink>
std::shared_ptr<spdlog::sinks::sink> make_sink(Sink sink) {
  // The line arrives complete, date and level included, so the sink must add no pattern of its
  // own. It starts at trace and lets everything through until a console level is set.
  sink->set_formatter(line_only());
  sink->set_level(spdlog::level::trace);
  return sink;
}

std::shared_ptr<spdlog::sinks::sink> console_sink(Console console) {
  switch (console) {
    case Console::StandardOutput: return make_sink(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    case Console::StandardError: return make_sink(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    case Console::None: return nullptr;
  }
  return nullptr;
}

// Lines reach the disk within a second, so a crash loses at most the last second: where records are
// rare each one is flushed as it is written, and the flusher catches the tail of a burst.
constexpr auto kFlushInterval = std::chrono::seconds(1);

struct Sinks {
  std::mutex mutex;
  std::shared_ptr<spdlog::sinks::sink> console = console_sink(Console::StandardError);
  bool console_is_standard_error = true;
  Level console_least = Level::Trace;
  std::unique_ptr<LogFile> file;
  std::chrono::steady_clock::time_point last_flush{};
  std::condition_variable_any wake;
  // Last, so that it stops before the sinks it flushes are destroyed.
  std::jthread flusher;

  void flush_locked() {
    if (console) console->flush();
    if (file) file->flush();
    last_flush = std::chrono::steady_clock::now();
  }

  // Under `mutex`.
  void start_flusher() {
    // One flusher serves the whole process and outlives a closed or replaced log file, so later
    // calls find it running.
    if (flusher.joinable()) return;
    flusher = std::jthread([this](std::stop_token stop) {
      std::unique_lock lock(mutex);
      while (!stop.stop_requested()) {
        // The predicate is never true, so the wait ends after the interval or on a stop request.
        // The mutex is released meanwhile, which lets other threads log.
        wake.wait_for(lock, stop, kFlushInterval, [] { return false; });
        if (file && file->dirty()) flush_locked();
      }
    });
  }
};

Sinks& sinks();

// A child forked while another thread held the sinks' lock (the flusher takes it every second) would
// wait on it forever at its first record; a fork waits for the lock instead, so the child starts with
// it free and may log (a dying child's last words, a test's death statement).
void lock_sinks_for_fork() {
  sinks().mutex.lock();
}
void unlock_sinks_after_fork() {
  sinks().mutex.unlock();
}

Sinks& sinks() {
  // The lambda runs once, on first use, so the fork handlers are registered a single time and
  // after `made` exists. The same unlock handler serves both the parent and the child.
  static Sinks& instance = []() -> Sinks& {
    static Sinks made;
    pthread_atfork(lock_sinks_for_fork, unlock_sinks_after_fork, unlock_sinks_after_fork);
    return made;
  }();
  return instance;
}

bool passes(Level level, std::string_view target) {
  // Lower numbers are more severe. With the maximum at Info (3), Warn (2) passes and Debug (4) is
  // dropped; Off (0) is below even Error (1), so nothing passes.
  if (static_cast<int>(filter_of(level)) > static_cast<int>(g_max_level.load(std::memory_order_relaxed))) {
    return false;
  }
  RecordFilter filter = g_filter.load(std::memory_order_relaxed);
  return filter == nullptr || filter(level, target);
}

std::string format_line(std::chrono::system_clock::time_point time, Level level, std::string_view target,
                        std::string_view message) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // `tm_year` counts from 1900 and `tm_mon` from 0, so 126 and 11 give 2026-12.
  return fmt::format("[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}][{}][{}] {}", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, target, level_label(level), message);
}

}  // namespace

std::optional<Level> level_from_name(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (Level level : {Level::Error, Level::Warn, Level::Info, Level::Debug, Level::Trace}) {
    if (level_name(level) == lower) return level;
  }
  return std::nullopt;
}

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "error";
    case Level::Warn: return "warn";
    case Level::Info: return "info";
    case Level::Debug: return "debug";
    case Level::Trace: return "trace";
  }
  return "info";
}

std::string_view level_label(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "INFO";
}

// Relies on both enums listing the levels in the same order, with the filter one higher to make
// room for Off: Error 0 becomes 1, Trace 4 becomes 5.
LevelFilter filter_of(Level level) { return static_cast<LevelFilter>(static_cast<int>(level) + 1); }

void set_max_level(LevelFilter filter) { g_max_level.store(filter, std::memory_order_relaxed); }
LevelFilter max_level() { return g_max_level.load(std::memory_order_relaxed); }
void set_level(Level level) { set_max_level(filter_of(level)); }

void set_record_filter(RecordFilter filter) { g_filter.store(filter); }

// A living capture makes every record count as enabled, so that it gets formatted and reaches
// `write`, which filters again before any output.
bool enabled(Level level, std::string_view target) { return passes(level, target) || capturing(); }

void set_console(Console console) {
  auto sink = console_sink(console);
  Sinks& all = sinks();
  std::lock_guard lock(all.mutex);
  // A new sink would show everything, so the remembered console level is applied to it before it
  // goes into use.
  if (sink) sink->set_level(to_spdlog(all.console_least));
  all.console = std::move(sink);
  all.console_is_standard_error = console == Console::StandardError;
}

void set_console_level(Level least) {
  Sinks& all = sinks();
  std::lock_guard lock(all.mutex);
  all.console_least = least;
  if (all.console) all.console->set_level(to_spdlog(least));
}

std::expected<void, std::string> open_log_file_limited(const std::filesystem::path& path, std::uintmax_t max_size) {
  // Opened before the lock is taken, so a slow disk does not hold up other threads, and a failure
  // leaves the current sinks untouched.
  auto file = LogFile::open(path, max_size);
  if (!file) return std::unexpected(std::move(file.error()));
  Sinks& all = sinks();
  std::lock_guard lock(all.mutex);
  all.file = std::move(*file);
  // The first line into a new file goes out at once.
  all.last_flush = {};
  all.start_flusher();
  return {};
}

bool open_log_file(const std::filesystem::path& path) { return open_log_file_limited(path, kNoSizeLimit).has_value(); }

void close_log_file() {
  // Declared before the lock so that it is destroyed after it: the file is closed once the mutex
  // is free again.
  std::unique_ptr<LogFile> closed;
  Sinks& all = sinks();
  std::lock_guard lock(all.mutex);
  closed.swap(all.file);
}

void flush() {
  Sinks& all = sinks();
  std::lock_guard lock(all.mutex);
  all.flush_locked();
}

void set_time_source(TimeSource source) { g_time_source.store(source); }

void write(Level level, std::string_view target, std::string_view message) {
  {
    CaptureState& state = capture_state();
    std::lock_guard lock(state.mutex);
    if (state.innermost != nullptr) {
      state.records.push_back({state.innermost, Record{level, std::string(target), std::string(message)}});
    }
  }
  // Needed although callers ask `enabled` first, because that also says yes when only a capture
  // wants the record.
  if (!passes(level, target)) return;
  TimeSource source = g_time_source.load();
  const auto time = source != nullptr ? source() : std::chrono::system_clock::now();
  // Whatever a message carries from outside, it stays one line and drives no terminal.
  const std::string line = needs_escaping(message) ? format_line(time, level, target, outside_text(message))
                                                   : format_line(time, level, target, message);
  const spdlog::details::log_msg record(time, spdlog::source_loc{}, "tavum", to_spdlog(level), line);
  Sinks& all = sinks();
  std::lock_guard lock(all.mutex);
  // The sink is called directly, so its level is ours to apply.
  if (all.console && all.console->should_log(record.level)) all.console->log(record);
  // The console level does not apply here; the file takes each record that passed the filters.
  if (all.file) all.file->append(line);
  const auto now = std::chrono::steady_clock::now();
  // Errors and warnings are the two lowest values and are flushed at once. Other records flush
  // only when a second has gone by since the last flush; the rest of a burst waits for the
  // flusher.
  if (level <= Level::Warn || now - all.last_flush >= kFlushInterval) all.flush_locked();
}

void fatal_message(std::string_view target, std::string_view message) {
  write(Level::Error, target, message);
  bool shown = false;
  {
    Sinks& all = sinks();
    std::lock_guard lock(all.mutex);
    // True when `write` has already put the message on standard error. The console level need not
    // be checked, since no setting of it hides Error. In the other cases the bare message is
    // printed below.
    shown = all.console_is_standard_error && passes(Level::Error, target);
  }
  if (!shown) std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::abort();
}

ScopedLogCapture::ScopedLogCapture() {
  CaptureState& state = capture_state();
  std::lock_guard lock(state.mutex);
  previous_ = state.innermost;
  state.innermost = this;
}

ScopedLogCapture::~ScopedLogCapture() {
  CaptureState& state = capture_state();
  std::lock_guard lock(state.mutex);
  // Restores the capture that was active before, which requires captures to end in the reverse
  // order of their creation, as scoped objects do.
  state.innermost = previous_;
  std::erase_if(state.records, [this](const auto& entry) { return entry.first == this; });
}

std::vector<Record> ScopedLogCapture::records() const {
  CaptureState& state = capture_state();
  std::lock_guard lock(state.mutex);
  std::vector<Record> mine;
  for (const auto& [owner, record] : state.records) {
    if (owner == this) mine.push_back(record);
  }
  return mine;
}

bool ScopedLogCapture::contains(Level level, std::string_view fragment) const {
  // `records` takes the lock and returns copies, so the search runs without holding up threads
  // that log.
  for (const Record& record : records()) {
    if (record.level == level && record.message.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace tavum::log
