// Test support for the engine profiles: a machine of given size, and a stored record in one line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "src/app/state/engine_profiles/types.hpp"
#include "src/util/system_info.hpp"

namespace tavum::app::state::engine_profiles::testing {

// Gives profile tests fixed inputs: a machine whose processor count and memory are set at
// construction, so results derived from them do not vary with the host, and short builders for
// stored records and option keys.
inline constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

class FixedMachine final : public util::SystemInfo {
 public:
  FixedMachine(unsigned processors, std::uint64_t memory) : processors_(processors), memory_(memory) {}
  unsigned logical_processors() const override { return processors_; }
  std::uint64_t physical_memory_bytes() const override { return memory_; }

 private:
  unsigned processors_;
  std::uint64_t memory_;
};

// 8 processors and 16 GiB: Threads 7, USI_Hash 1024.
inline const FixedMachine& eight_cores_16_gib() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // between tests. 16 * kGiB is 17179869184, which needs the 64-bit type of kGiB.
  static const FixedMachine machine(8, 16 * kGiB);
  return machine;
}

// The id is used as given, with no UUID made, so tests can predict it; an omitted path is nullopt,
// not an empty path.
inline PersistedEngineProfile stored(std::string id, std::string name, std::optional<std::filesystem::path> path = {},
                                     OptionValues values = {}) {
  // Positional initialisation: the arguments must follow the field order of
  // PersistedEngineProfile. The id is wrapped by name because its constructor is explicit.
  return PersistedEngineProfile{EngineProfileId(std::move(id)), std::move(name), std::move(path), std::move(values)};
}

inline tavum::shogi::usi::OptionKey key(std::string name) { return tavum::shogi::usi::OptionKey{std::move(name)}; }

}  // namespace tavum::app::state::engine_profiles::testing
