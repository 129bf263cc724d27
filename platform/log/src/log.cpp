#include "tavum_log/log.hpp"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

namespace tavum::log {
namespace {

std::atomic<Level> g_level{Level::Info};

struct CaptureState {
  std::mutex mutex;
  ScopedLogCapture* innermost = nullptr;
  std::vector<std::pair<ScopedLogCapture*, Record>> records;
};

CaptureState& capture_state() {
  static CaptureState state;
  return state;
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

std::shared_ptr<spdlog::logger> make_logger() {
  auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  auto logger = std::make_shared<spdlog::logger>("tavum", console);
  logger->set_level(spdlog::level::trace);
  logger->set_pattern("[%Y-%m-%d][%H:%M:%S%.e][%v");
  return logger;
}

spdlog::logger& logger() {
  static std::shared_ptr<spdlog::logger> instance = make_logger();
  return *instance;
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

void set_level(Level level) { g_level.store(level); }
Level current_level() { return g_level.load(); }

bool enabled(Level level) {
  if (static_cast<int>(level) <= static_cast<int>(g_level.load())) return true;
  CaptureState& state = capture_state();
  std::lock_guard lock(state.mutex);
  return state.innermost != nullptr;
}

bool open_log_file(const std::filesystem::path& path) {
  try {
    std::filesystem::create_directories(path.parent_path());
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), false);
    logger().sinks().push_back(std::move(sink));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void write(Level level, std::string_view target, std::string_view message) {
  {
    CaptureState& state = capture_state();
    std::lock_guard lock(state.mutex);
    if (state.innermost != nullptr) {
      state.records.push_back({state.innermost, Record{level, std::string(target), std::string(message)}});
    }
  }
  if (static_cast<int>(level) > static_cast<int>(g_level.load())) return;
  logger().log(to_spdlog(level), "{}][{}] {}", target, fmt::string_view(level_name(level).data(), level_name(level).size()), message);
  if (level <= Level::Warn) logger().flush();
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
  for (const Record& record : records()) {
    if (record.level == level && record.message.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace tavum::log
