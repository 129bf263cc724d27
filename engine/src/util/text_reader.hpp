// Line-by-line reading of text files through a 1 MiB block buffer. Lines end at CR, LF or CR LF (also
// when the pair is split between two blocks); a UTF-8 byte-order mark at the start of the file is
// dropped; a last line without a line end is delivered like any other.
//
//   TextReader reader;
//   if (reader.open("startup_info.txt") == ResultCode::Success) {     // relative to the program folder
//     std::string line;
//     while (reader.read_line(line) == ResultCode::Success) use(line);
//   }
//
//   std::vector<std::string> lines;
//   read_all_lines("cmds.txt", lines);   // appends the non-empty lines
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "util/result_code.hpp"

namespace engine {

class TextReader {
 public:
  TextReader();
  virtual ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Closes any open file, then opens `path` resolved against the program folder (Path::Combine), as
  // bytes. Success or FileOpenError.
  ResultCode open(std::string_view path);
  // The next line without its line end; EndOfFile (leaving `line` as it was) once the file is read.
  ResultCode read_line(std::string& line);
  // The lines read since the file was opened, skipped empty lines included; 1 after the first line.
  uint64_t lines_read() const { return lines_read_; }
  // Both off unless the owner turns them on before reading: trailing blanks and tabs removed from every
  // line, and lines that are then empty not returned.
  void set_trim_trailing_blanks(bool trim) { trim_trailing_blanks_ = trim; }
  void set_skip_empty_lines(bool skip) { skip_empty_lines_ = skip; }

 private:
  void close();
  // Refills the block buffer; false at the end of the data.
  bool fill();

  std::FILE* file_ = nullptr;
  std::vector<char> read_buffer_;
  std::string line_buffer_;
  uint64_t bytes_in_buffer_ = 0;
  uint64_t cursor_ = 0;
  bool end_of_data_ = false;
  bool pending_cr_ = false;
  uint64_t lines_read_ = 0;
  bool trim_trailing_blanks_ = false;
  bool skip_empty_lines_ = false;
};

// Appends every non-empty line of `path` to `lines`; on failure returns the open result and adds nothing.
ResultCode read_all_lines(std::string_view path, std::vector<std::string>& lines);

}  // namespace engine
