// Where a network file's bytes come from: a file descriptor of known size, or bytes already in memory.
// The size is known before anything is read, so the loader can refuse a file by its length alone.
//
//   auto source = FileByteSource::open("/path/eval/nn.bin");   // std::nullopt: missing or unreadable
//   if (source && source->remaining() >= 12) source->read(header, 12);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Bytes not yet read or skipped.
  virtual uint64_t remaining() const = 0;
  // Reads exactly n bytes (n <= remaining()); false when the system read failed, after which the source
  // delivers nothing more.
  virtual bool read(void* destination, size_t n) = 0;
  // read() into memory known to be zero-filled: a source that knows where its zero runs are may leave
  // those bytes untouched, so the untouched pages of a fresh image stay unallocated.
  virtual bool read_into_zeroed(void* destination, size_t n) { return read(destination, n); }
  // Passes over n bytes (n <= remaining()) without reading them.
  virtual void skip(uint64_t n) = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
  uint64_t remaining() const override { return bytes_.size() - position_; }
  bool read(void* destination, size_t n) override;
  void skip(uint64_t n) override { position_ += static_cast<size_t>(n); }

 private:
  std::span<const std::byte> bytes_;
  size_t position_ = 0;
};

class FileByteSource final : public ByteSource {
 public:
  // The file opened for reading with its size from fstat; nothing when it does not exist, cannot be
  // opened, or is not a regular file.
  static std::optional<FileByteSource> open(const std::string& path);
  FileByteSource(FileByteSource&& other) noexcept;
  FileByteSource& operator=(FileByteSource&&) = delete;
  FileByteSource(const FileByteSource&) = delete;
  ~FileByteSource() override;

  uint64_t remaining() const override { return size_ - position_; }
  bool read(void* destination, size_t n) override;
  void skip(uint64_t n) override { position_ += n; }

 private:
  FileByteSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  bool failed_ = false;
};

}  // namespace engine
