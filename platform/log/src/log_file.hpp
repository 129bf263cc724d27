// The log file itself: appended to, private to the user, and never more than one line past its limit
// while the program runs. A line written to a file already past the limit first turns the file into
// the one old file ("Tavum.old.log" beside "Tavum.log", replacing an older one) and begins a new
// file; a file of exactly the limit is still appended to, as at start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace tavum::log {

inline constexpr std::uintmax_t kNoSizeLimit = std::numeric_limits<std::uintmax_t>::max();

// "<folder>/<stem>.old<extension>": "Tavum.log" → "Tavum.old.log".
std::filesystem::path old_log_path(const std::filesystem::path& path);

// Creates the folder (mode 0700) when it is missing; a folder that exists is left as it is.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder);

class LogFile {
 public:
  // The file is created with mode 0600; an existing one of ours is narrowed to 0600, since what it
  // holds is the user's business alone.
  static std::expected<std::unique_ptr<LogFile>, std::string> open(const std::filesystem::path& path,
                                                                   std::uintmax_t max_size);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // `line` without its line end.
  void append(std::string_view line);
  void flush();
  // Whether lines were appended since the last flush.
  bool dirty() const { return dirty_; }

 private:
  LogFile(std::filesystem::path path, std::FILE* file, std::uintmax_t size, std::uintmax_t max_size);
  void rotate();

  std::filesystem::path path_;
  std::FILE* file_;
  std::uintmax_t size_;
  std::uintmax_t max_size_;
  bool dirty_ = false;
};

}  // namespace tavum::log
