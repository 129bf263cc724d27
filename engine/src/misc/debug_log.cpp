/*
 * Copies console traffic to a file by swapping the stream buffers of an input and an output stream
 * for mirrors that forward to the original ones. Both mirrors log through one locked put, which
 * adds a marker at each line start. Starting always stops first, which puts the original buffers
 * back and closes the file.
 */
#include "misc/debug_log.hpp"

#include <cstdlib>
#include <iostream>

#include "util/process.hpp"
#include "util/strings.hpp"

namespace engine {
void DebugLogFile::put(const char* marker, char c) {
  const std::lock_guard lock(mutex);
  if (buffer == nullptr) return;
  // 3 is the length of both markers, ">> " and "<< ".
  if (last == '\n') buffer->sputn(marker, 3);
  buffer->sputc(c);
  last = c;
}

int MirrorBuffer::sync() {
  {
    const std::lock_guard lock(log_.mutex);
    if (log_.buffer != nullptr) log_.buffer->pubsync();
  }
  return wrapped_->pubsync();
}

MirrorBuffer::int_type MirrorBuffer::underflow() {
  // No get area is ever set up, so each character taken comes through uflow and is logged once.
  return wrapped_->sgetc();
}

MirrorBuffer::int_type MirrorBuffer::uflow() {
  // Read first, unlocked: the command loop may wait here for a long time while others write.
  const int_type c = wrapped_->sbumpc();
  if (!traits_type::eq_int_type(c, traits_type::eof())) log_.put(marker_, traits_type::to_char_type(c));
  return c;
}

MirrorBuffer::int_type MirrorBuffer::overflow(int_type c) {
  // End of file as argument means there is no character to write; not_eof turns it into a success
  // value.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const int_type written = wrapped_->sputc(traits_type::to_char_type(c));
  log_.put(marker_, traits_type::to_char_type(c));
  return written;
}

DebugLog::DebugLog(std::istream& in, std::ostream& out)
    : in_(in), out_(out), input_(in.rdbuf(), ">> ", shared_), output_(out.rdbuf(), "<< ", shared_) {
  shared_.buffer = file_.rdbuf();
}

DebugLog::~DebugLog() {
  stop();
}

void DebugLog::stop() {
  if (!file_.is_open()) return;
  // Flushed while the mirror is still installed, so that its sync reaches the log file too.
  out_.flush();
  in_.rdbuf(input_.wrapped());
  out_.rdbuf(output_.wrapped());
  const std::lock_guard lock(shared_.mutex);
  file_.close();
}

void DebugLog::start(std::string_view name) {
  std::string file_name(name);
  if (to_upper(name) == "TRUE") file_name = "io_log.txt";
  if (to_upper(name) == "FALSE") file_name.clear();
  // Comes before the empty-name check, because an empty name means just this stop.
  stop();
  if (file_name.empty()) return;
  {
    const std::lock_guard lock(shared_.mutex);
    file_.open(file_name, std::ios::out | std::ios::trunc);
  }
  if (!file_.is_open()) {
    fatal_refusal("Unable to open debug log file " + file_name);
  }
  in_.rdbuf(&input_);
  out_.rdbuf(&output_);
}

DebugLog& DebugLog::process() {
  static DebugLog* const log = [] {
    auto* const made = new DebugLog(std::cin, std::cout);
    // Stopped, not destroyed: a handler that runs later may still print through std::cout.
    std::atexit([] { process().start(""); });
    return made;
  }();
  return *log;
}

}  // namespace engine
