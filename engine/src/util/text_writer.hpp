// Line-by-line writing of text files through a 4,096-byte buffer; every line ends with CR LF, and the
// file is written in whole 4,096-byte blocks except for the last write-out on close.
//
//   TextWriter writer;
//   if (writer.open("book/user_book1.db") == ResultCode::Success) {   // relative to the program folder
//     writer.write("#MIKAZENTA-DB2016 1.00");
//     writer.close();
//   }
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "util/result_code.hpp"

namespace engine {

class TextWriter {
 public:
  static constexpr size_t BUFFER_SIZE = 4096;

  TextWriter();
  virtual ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Closes any open file, then creates (or empties) `path` resolved against the program folder.
  ResultCode open(std::string_view path);
  // Appends `text` and CR LF; FileWriteError without an open file or when a block write fails.
  ResultCode write(std::string_view text);
  // Writes out what is buffered and closes the file (a failure of that last write is not reported).
  void close();

 private:
  ResultCode append(std::string_view bytes);

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  uint64_t bytes_buffered_ = 0;
};

}  // namespace engine
