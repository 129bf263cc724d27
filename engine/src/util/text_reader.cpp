/*
 * Turns a file's bytes into lines. read_line takes bytes from the block buffer one at a time and
 * calls fill when cursor_ reaches bytes_in_buffer_, so a line may span many blocks. The cursor,
 * the end flag and the CR flag outlive each call, and open resets them all. read_all_lines runs
 * the whole sequence on a reader of its own.
 */
#include "util/text_reader.hpp"

#include "util/path.hpp"

namespace engine {
namespace {

constexpr size_t READ_BUFFER_SIZE = 1 << 20;
constexpr size_t LINE_RESERVE = 2048;
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

}  // namespace

TextReader::TextReader() : read_buffer_(READ_BUFFER_SIZE, '\0') {
  line_buffer_.reserve(LINE_RESERVE);
}

TextReader::~TextReader() {
  close();
}

void TextReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

ResultCode TextReader::open(std::string_view path) {
  close();
  bytes_in_buffer_ = cursor_ = 0;
  end_of_data_ = pending_cr_ = false;
  lines_read_ = 0;
  const std::string resolved = Path::Combine(program_directory(), path);
  file_ = std::fopen(resolved.c_str(), "rb");
  return file_ != nullptr ? ResultCode::Success : ResultCode::FileOpenError;
}

bool TextReader::fill() {
  // Once set, the flag holds until the next open, so later reads do not touch the file again.
  if (end_of_data_) return false;
  // A read error ends the data like the end of the file.
  if (file_ == nullptr || std::feof(file_)) {
    end_of_data_ = true;
    bytes_in_buffer_ = cursor_ = 0;
    return false;
  }
  bytes_in_buffer_ = std::fread(read_buffer_.data(), 1, read_buffer_.size(), file_);
  cursor_ = 0;
  if (bytes_in_buffer_ == 0) {
    end_of_data_ = true;
    return false;
  }
  return true;
}

ResultCode TextReader::read_line(std::string& line) {
  for (;;) {
    line_buffer_.clear();
    bool complete = false;
    while (!complete) {
      if (cursor_ >= bytes_in_buffer_ && !fill()) break;
      const char c = read_buffer_[cursor_++];
      if (c == '\r') {
        // The CR ends the line at once, without looking ahead for an LF. For "a\r\nb" the first
        // call returns "a"; the second finds the flag set, drops the LF and collects "b".
        pending_cr_ = true;
        complete = true;
        continue;
      }
      const bool after_cr = pending_cr_;
      pending_cr_ = false;
      if (c == '\n') {
        // The CR before it already ended this line.
        if (!after_cr) complete = true;
        continue;
      }
      line_buffer_ += c;
    }
    // Text left without a line end is still a line; only an empty remainder means the end.
    if (!complete && line_buffer_.empty()) return ResultCode::EndOfFile;

    // This comes before trimming and the empty test, so a first line of just the mark counts as
    // empty.
    if (lines_read_ == 0 && line_buffer_.starts_with(UTF8_BOM)) line_buffer_.erase(0, UTF8_BOM.size());
    ++lines_read_;
    if (trim_trailing_blanks_) {
      while (!line_buffer_.empty() && (line_buffer_.back() == ' ' || line_buffer_.back() == '\t'))
        line_buffer_.pop_back();
    }
    if (line_buffer_.empty() && skip_empty_lines_) continue;
    line = line_buffer_;
    return ResultCode::Success;
  }
}

ResultCode read_all_lines(std::string_view path, std::vector<std::string>& lines) {
  TextReader reader;
  reader.set_skip_empty_lines(true);
  if (const ResultCode opened = reader.open(path); opened != ResultCode::Success) return opened;
  std::string line;
  while (reader.read_line(line) == ResultCode::Success)
    lines.push_back(line);
  return ResultCode::Success;
}

}  // namespace engine
