/*
 * Decides where an installed network image lives and keeps one pointer for reading it. install()
 * tries a shared section first and falls back to the private block. state_ owns the memory and
 * image_ points into it, so the two must change together.
 */
#include "nnue/network_storage.hpp"

#include <unistd.h>

#include <cstdlib>
#include <span>

#include "nnue/murmur_hash.hpp"

namespace engine {

std::string running_program_path() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink writes no terminating zero, so the length must come from n.
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

SharingSettings SharingSettings::from_environment() {
  const char* off = std::getenv("TAVUM_ENGINE_NO_SHARED_NETWORK");
  return {off == nullptr || *off == '\0', running_program_path()};
}

void NetworkStorage::install(ZeroedBlock image, const SharingSettings& sharing) {
  // An empty or short block is ignored and the network installed before stays.
  if (!image || image.size() < nnue::IMAGE_BYTES) return;
  if (sharing.enabled) {
    const std::span<const std::byte> bytes{image.data(), nnue::IMAGE_BYTES};
    const uint64_t content_hash = murmur_hash64a(bytes);
    const uint64_t path_hash = murmur_hash64a_signed_tail(std::as_bytes(std::span(sharing.program_path)));
    if (auto section = SharedNetworkSection::attach(shared_section_name(content_hash, path_hash), bytes,
                                                    content_hash)) {
      const std::byte* view = section->image();
      state_ = std::move(*section);
      image_ = view;
      return;
    }
  }
  // The address is taken before the move, which empties image but leaves its mapping where it is.
  const std::byte* block = image.data();
  state_ = std::move(image);
  image_ = block;
}

void NetworkStorage::clear() {
  image_ = nullptr;
  state_ = std::monostate{};
}

NetworkStorage::Kind NetworkStorage::kind() const {
  if (std::holds_alternative<SharedNetworkSection>(state_)) return Kind::SharedMapping;
  if (std::holds_alternative<ZeroedBlock>(state_)) return Kind::PrivateCopy;
  return Kind::None;
}

}  // namespace engine
