// Typed access to a network image (the block laid out as in architecture.hpp), and the zero-filled,
// page-aligned block that holds one while it is parsed or kept as a private copy.
//
//   ZeroedBlock block = ZeroedBlock::allocate(nnue::IMAGE_BYTES);
//   if (!block) { /* MemoryAllocationError */ }
//   NetworkImage image{block.data()};
//   image.output_bias()[0] = 1600;
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "nnue/architecture.hpp"

namespace engine {

// A read-write view of an image; the evaluation uses the const accessors of ConstNetworkImage.
template <typename Byte>
class BasicNetworkImage {
  template <typename T>
  using Ptr = std::conditional_t<std::is_const_v<Byte>, const T*, T*>;

 public:
  BasicNetworkImage() = default;
  explicit BasicNetworkImage(Byte* base) : base_(base) {}
  explicit operator bool() const { return base_ != nullptr; }
  Byte* bytes() const { return base_; }

  Ptr<int16_t> ft_biases() const { return at<int16_t>(nnue::IMAGE_FT_BIASES); }
  Ptr<int16_t> ft_weights() const { return at<int16_t>(nnue::IMAGE_FT_WEIGHTS); }
  Ptr<int16_t> ft_row(size_t feature) const { return ft_weights() + feature * nnue::HALF_DIMENSIONS; }
  Ptr<int32_t> l1_biases() const { return at<int32_t>(nnue::IMAGE_L1_BIASES); }
  Ptr<int8_t> l1_weights() const { return at<int8_t>(nnue::IMAGE_L1_WEIGHTS); }
  Ptr<int32_t> l2_biases() const { return at<int32_t>(nnue::IMAGE_L2_BIASES); }
  Ptr<int8_t> l2_weights() const { return at<int8_t>(nnue::IMAGE_L2_WEIGHTS); }
  Ptr<int32_t> output_bias() const { return at<int32_t>(nnue::IMAGE_OUTPUT_BIAS); }
  Ptr<int8_t> output_weights() const { return at<int8_t>(nnue::IMAGE_OUTPUT_WEIGHTS); }

 private:
  template <typename T>
  Ptr<T> at(size_t offset) const {
    // Every block is 64-byte aligned inside a page-aligned image, so the cast is well aligned.
    return reinterpret_cast<Ptr<T>>(base_ + offset);
  }
  Byte* base_ = nullptr;
};

using NetworkImage = BasicNetworkImage<std::byte>;
using ConstNetworkImage = BasicNetworkImage<const std::byte>;

// The least allocation the network needs: page-aligned, zero-filled, released on destruction. The
// large-page allocator of the search tables can take its place behind this interface.
class ZeroedBlock {
 public:
  ZeroedBlock() = default;
  // An empty block when the memory cannot be had.
  static ZeroedBlock allocate(size_t bytes);
  ZeroedBlock(ZeroedBlock&& other) noexcept;
  ZeroedBlock& operator=(ZeroedBlock&& other) noexcept;
  ZeroedBlock(const ZeroedBlock&) = delete;
  ZeroedBlock& operator=(const ZeroedBlock&) = delete;
  ~ZeroedBlock();

  explicit operator bool() const { return data_ != nullptr; }
  std::byte* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  ZeroedBlock(std::byte* data, size_t size) : data_(data), size_(size) {}
  void release();
  std::byte* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace engine
