// The debug log: a copy of everything the engine reads from standard input (lines marked ">> ") and
// writes to standard output ("<< ") in a text file, switched by the "log" command and the option
// "DebugLogFile". Standard error is not logged.
//
//   DebugLog::process().start("io_log.txt");   // start, or restart empty
//   DebugLog::process().start("");             // stop ("false" in any letter case too)
//
// Tests give a log their own streams: DebugLog log(in, out);
#pragma once

#include <fstream>
#include <istream>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace engine {

// What both directions share: the file's buffer and the last character logged, which decides whether
// the next one opens a line with its marker. The two directions run on different threads (the command
// loop reads while search threads write), so both go through one lock.
struct DebugLogFile {
  std::mutex mutex;
  std::streambuf* buffer = nullptr;
  char last = '\n';

  void put(const char* marker, char c);
};

// Stands between a standard stream and the buffer it had before logging, copying each character that
// passes into the log.
class MirrorBuffer : public std::streambuf {
 public:
  MirrorBuffer(std::streambuf* wrapped, const char* marker, DebugLogFile& log)
      : wrapped_(wrapped), marker_(marker), log_(log) {}

  std::streambuf* wrapped() const { return wrapped_; }

 protected:
  int sync() override;
  int_type underflow() override;                // peeks: nothing is logged
  int_type uflow() override;                    // takes: logged
  int_type overflow(int_type c) override;       // puts: logged

 private:
  std::streambuf* wrapped_;
  const char* marker_;
  DebugLogFile& log_;
};

class DebugLog {
 public:
  DebugLog(std::istream& in, std::ostream& out);
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;
  ~DebugLog();

  // "true" (any letter case) means "io_log.txt", "false" or an empty name stops; any other name is a file
  // relative to the working directory, emptied first. A running log is closed before, so naming the
  // running file starts it again empty. A file that cannot be opened ends the process with
  // "Unable to open debug log file <name>" on standard error and exit code 1.
  void start(std::string_view name);
  bool running() const { return file_.is_open(); }

  // The log of std::cin and std::cout, made on first use and stopped when the process exits.
  static DebugLog& process();

 private:
  void stop();

  std::istream& in_;
  std::ostream& out_;
  std::ofstream file_;
  DebugLogFile shared_;
  MirrorBuffer input_;
  MirrorBuffer output_;
};

}  // namespace engine
