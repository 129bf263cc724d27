/*
 * Works out where the built-in engine's program lies and which option values it starts with. Two
 * small rules turn the processor count and the memory size into Threads and USI_Hash;
 * builtin_profile_options takes that map and lays the local game's time and book options over it.
 * Nothing is kept between calls: the machine is asked and the disk looked at each time.
 */
#include "src/app/state/engine_profiles/builtin.hpp"
#include "src/app/state/engine_profiles/builtin_profile_options.hpp"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "tavum_log/log.hpp"

namespace tavum::app::state::engine_profiles {

namespace {

constexpr std::string_view kBuiltinLogTarget = "tavum_lib";

// Dividing bytes by this gives megabytes of hash directly: 16 GiB / 16 MiB = 1024.
constexpr std::uint64_t kHashUnitBytes = 16 * 1024 * 1024;  // a sixteenth of the memory, in megabytes
constexpr std::int32_t kMinimumHashMegabytes = 256;
constexpr std::int32_t kMaximumHashMegabytes = 4096;

std::int32_t default_threads(unsigned processors) {
  // Testing before subtracting keeps an unsigned 0 from wrapping round; 0, 1 and 2 processors all
  // give 1, and 8 give 7.
  return processors > 2 ? static_cast<std::int32_t>(processors - 1) : 1;
}

std::int32_t default_hash_megabytes(std::uint64_t memory_bytes) {
  const std::uint64_t sixteenth = memory_bytes / kHashUnitBytes;
  // Clamped while still 64 bits wide, so the narrowing cast cannot overflow: 128 GiB gives 8192,
  // cut to 4096, and an unknown size of 0 gives 256.
  return static_cast<std::int32_t>(std::clamp<std::uint64_t>(sixteenth, kMinimumHashMegabytes, kMaximumHashMegabytes));
}

// Anything at the book's place counts: the engine then reads it and says what it makes of it.
bool builtin_book_installed(const std::optional<std::filesystem::path>& engine_path) {
  if (!engine_path) return false;
  // With an error code exists() returns false instead of throwing, so a place that cannot be
  // examined counts as having no book.
  std::error_code error;
  return std::filesystem::exists(engine_path->parent_path() / kBuiltinBookRelativePath, error);
}

}  // namespace

std::optional<std::filesystem::path> resolve_builtin_engine_path(
    const std::optional<std::filesystem::path>& resource_folder) {
  if (!resource_folder) {
    log::error(kBuiltinLogTarget, "failed to resolve builtin engine path: the resource folder is unknown");
    return std::nullopt;
  }
  std::filesystem::path path = *resource_folder / kBuiltinEngineRelativePath;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    log::warn(kBuiltinLogTarget, "builtin engine not found at {} (プロファイルはエラー状態で登録される)", path.string());
  }
  return path;
}

OptionValues builtin_default_options(const util::SystemInfo& machine) {
  using tavum::shogi::usi::OptionKey;
  using tavum::shogi::usi::OptionValue;
  const std::int32_t threads = default_threads(machine.logical_processors());
  const std::int32_t hash = default_hash_megabytes(machine.physical_memory_bytes());
  log::info(kBuiltinLogTarget, "builtin engine default options: Threads={}, USI_Hash={}MB", threads, hash);
  return OptionValues{
      {OptionKey{"Threads"}, OptionValue::integer(threads)},
      {OptionKey{"USI_Hash"}, OptionValue::integer(hash)},
      {OptionKey{"USI_OwnBook"}, OptionValue::boolean(false)},
  };
}

OptionValues builtin_profile_options(const util::SystemInfo& machine,
                                     const std::optional<std::filesystem::path>& engine_path) {
  using tavum::shogi::usi::OptionKey;
  using tavum::shogi::usi::OptionValue;
  OptionValues values = builtin_default_options(machine);
  values.insert_or_assign(OptionKey{"NetworkDelay"}, OptionValue::integer(0));
  values.insert_or_assign(OptionKey{"NetworkDelay2"}, OptionValue::integer(kBuiltinNetworkDelay2Milliseconds));
  // With a book in place the key is left out altogether, not set to a path; without an engine path
  // it is "no_book".
  if (!builtin_book_installed(engine_path)) values.insert_or_assign(OptionKey{"BookFile"}, OptionValue::text("no_book"));
  return values;
}

}  // namespace tavum::app::state::engine_profiles
