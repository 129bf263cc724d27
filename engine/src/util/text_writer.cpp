#include "util/text_writer.hpp"

#include <algorithm>
#include <string>

#include "util/path.hpp"

namespace engine {

TextWriter::TextWriter() : buffer_(BUFFER_SIZE, '\0') {}

TextWriter::~TextWriter() {
  close();
}

ResultCode TextWriter::open(std::string_view path) {
  close();
  const std::string resolved = Path::Combine(program_directory(), path);
  file_ = std::fopen(resolved.c_str(), "wb");
  if (file_ == nullptr) return ResultCode::FileOpenError;
  // The blocks go to the file as they are, not into a second buffer of the C stream.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return ResultCode::Success;
}

ResultCode TextWriter::write(std::string_view text) {
  if (file_ == nullptr) return ResultCode::FileWriteError;
  if (const ResultCode r = append(text); r != ResultCode::Success) return r;
  return append("\r\n");
}

ResultCode TextWriter::append(std::string_view bytes) {
  while (bytes_buffered_ + bytes.size() >= BUFFER_SIZE) {
    // Fill the buffer to the brim and write it as one block.
    const size_t room = BUFFER_SIZE - bytes_buffered_;
    std::copy_n(bytes.data(), room, buffer_.data() + bytes_buffered_);
    bytes_buffered_ = BUFFER_SIZE;
    if (std::fwrite(buffer_.data(), 1, BUFFER_SIZE, file_) != BUFFER_SIZE) return ResultCode::FileWriteError;
    bytes_buffered_ = 0;
    bytes.remove_prefix(room);
  }
  std::copy(bytes.begin(), bytes.end(), buffer_.data() + bytes_buffered_);
  bytes_buffered_ += bytes.size();
  return ResultCode::Success;
}

void TextWriter::close() {
  if (file_ == nullptr) return;
  if (bytes_buffered_ > 0) (void)std::fwrite(buffer_.data(), 1, bytes_buffered_, file_);
  std::fclose(file_);
  file_ = nullptr;
  bytes_buffered_ = 0;
}

}  // namespace engine
