// An installed network: none, a shared section, or a private copy. The loader installs each newly
// parsed image in the engine's storage; the evaluation reads the image through it.
//
//   NetworkStorage storage;
//   storage.install(std::move(parsed.image), SharingSettings::from_environment());
//   storage.kind() == NetworkStorage::Kind::SharedMapping   // "using shared memory"
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "nnue/network_image.hpp"
#include "nnue/shared_section.hpp"

namespace engine {

// The running program's full path (from /proc/self/exe); empty when the system does not tell.
std::string running_program_path();

struct SharingSettings {
  bool enabled = true;
  // The bytes the path hash is taken over: the running program's full path.
  std::string program_path;

  // Sharing on, with the path of the running program, unless TAVUM_ENGINE_NO_SHARED_NETWORK is set to a
  // non-empty value (the switch the tests use to keep their networks private).
  static SharingSettings from_environment();
};

class NetworkStorage {
 public:
  enum class Kind { None = 0, PrivateCopy = 1, SharedMapping = 2 };

  NetworkStorage() = default;
  NetworkStorage(const NetworkStorage&) = delete;
  NetworkStorage& operator=(const NetworkStorage&) = delete;

  // Installs a complete image (IMAGE_BYTES): in its shared section when sharing is on and every step
  // succeeds, else as the private copy, which keeps the block itself. The network installed before is
  // released only after the new one is in place. Never fails.
  void install(ZeroedBlock image, const SharingSettings& sharing);
  void clear();

  Kind kind() const;
  // The installed image; empty for Kind::None.
  ConstNetworkImage image() const { return ConstNetworkImage{image_}; }
  // The shared section, when that is what is installed.
  const SharedNetworkSection* section() const { return std::get_if<SharedNetworkSection>(&state_); }

 private:
  std::variant<std::monostate, ZeroedBlock, SharedNetworkSection> state_;
  const std::byte* image_ = nullptr;
};

}  // namespace engine
