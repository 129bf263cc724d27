// The update facility of the desktop shell: asks the one endpoint for its manifest, offers a
// release only when it is strictly newer than the program's own version, and installs a package
// only after its signature has been checked against the build's public key, over exactly the bytes
// that are then written in place of the program.
//
//   Updater updater(program_updater_settings(context.version_text, context.update_manifest_path));
//   auto found = updater.check();                  // an update, none (up to date), or why not
//   auto done = updater.download_and_install(**found, {.on_progress = …});
//
// Blocking: run it off the window's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tavum_updater/update_manifest.hpp"

namespace tavum::updater {

struct UpdaterSettings {
  // The manifest's https address; none when the build names no update host.
  std::optional<std::string> manifest_url = std::nullopt;
  // The minisign public key (152 Base64 characters); none when the build carries none.
  std::optional<std::string> public_key = std::nullopt;
  // What is missing, for the log and the failed check ("TAVUM_UPDATE_HOST is not set").
  std::string missing_setting = {};
  std::string current_version = {};
  // The file the package replaces.
  std::filesystem::path program = {};
  std::string platform{kLinuxPlatform};
  std::size_t manifest_limit = 1 << 20;
  std::size_t package_limit = std::size_t{512} << 20;
  // A test's own certificate authority; honoured only for a loopback endpoint.
  std::optional<std::string> ca_file = std::nullopt;
};

struct FoundUpdate {
  std::string version = {};
  std::string current_version = {};
  std::optional<std::string> notes = std::nullopt;
  std::optional<std::string> date = std::nullopt;
  std::string package_url = {};
  std::string signature = {};
};

struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> on_started = {};
  std::function<void(std::size_t chunk_length)> on_progress = {};
  // The package is downloaded and verified; installing begins.
  std::function<void()> on_finished = {};
  // Asked while the download runs: true ends it (the program is left as it is).
  std::function<bool()> cancelled = {};
};

class Updater {
 public:
  explicit Updater(UpdaterSettings settings);

  // The newer release the endpoint offers; none when there is none (an equal or older version).
  std::expected<std::optional<FoundUpdate>, std::string> check() const;
  // Downloads, verifies and installs `update`; the program file is untouched unless all of it works.
  std::expected<void, std::string> download_and_install(const FoundUpdate& update,
                                                        const DownloadEvents& events) const;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  std::expected<void, std::string> usable() const;
  UpdaterSettings settings_;
};

// Whether `url` is an https address of this machine (127.0.0.1, ::1 or localhost).
bool is_loopback_https(std::string_view url);

// The build's settings: the host and key given to CMake (TAVUM_UPDATE_HOST, TAVUM_UPDATE_PUBLIC_KEY),
// the manifest at `manifest_path` on that host, and the running program (/proc/self/exe).
UpdaterSettings program_updater_settings(std::string_view current_version, std::string_view manifest_path);

}  // namespace tavum::updater
