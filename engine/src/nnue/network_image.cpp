#include "nnue/network_image.hpp"

#include <sys/mman.h>

#include <utility>

namespace engine {

ZeroedBlock ZeroedBlock::allocate(size_t bytes) {
  if (bytes == 0) return {};
  // Anonymous mappings come zero-filled and page-aligned, and untouched pages cost nothing, which
  // matters for an image that is mostly zero padding until the parameters are read into it.
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return {};
  return ZeroedBlock(static_cast<std::byte*>(p), bytes);
}

ZeroedBlock::ZeroedBlock(ZeroedBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ZeroedBlock& ZeroedBlock::operator=(ZeroedBlock&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ZeroedBlock::~ZeroedBlock() {
  release();
}

void ZeroedBlock::release() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace engine
