/*
 * Looks for a newer release and installs it over the running program. check fetches the manifest,
 * ranks its version against the current one and hands back a FoundUpdate; download_and_install
 * takes that, fetches the package into memory, verifies its signature and only then replaces the
 * program. Both begin with usable, so a build without a host or key stops before any network
 * access. program_updater_settings fills the settings from the build and the running process.
 */
#include "tavum_updater/updater.hpp"

#include <fmt/format.h>

#include "tavum_updater/https_fetch.hpp"
#include "tavum_updater/package_signature.hpp"
#include "tavum_updater/program_replacement.hpp"
#include "tavum_updater/release_version.hpp"
#include "update_build_settings.hpp"

namespace tavum::updater {

Updater::Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

// Cuts the host out of the address and compares it whole, so "localhost.example.com" does not pass
// for "localhost".
bool is_loopback_https(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme)) return false;
  url.remove_prefix(kScheme.size());
  const std::string_view authority = url.substr(0, url.find('/'));
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority;
  if (host.starts_with('[')) {
    // Brackets are kept and the port is dropped: "[::1]:8443" becomes "[::1]". Without a closing
    // bracket, npos + 1 wraps to 0, the host is empty and the answer is false.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

std::expected<void, std::string> Updater::usable() const {
  if (!settings_.manifest_url || !settings_.public_key) {
    return std::unexpected(fmt::format("updates are off in this build: {}", settings_.missing_setting));
  }
  // A ca_file is accepted only together with a manifest address on this machine;
  // download_and_install repeats the test for the package address.
  if (settings_.ca_file && !is_loopback_https(*settings_.manifest_url)) {
    return std::unexpected(
        std::string{"a certificate authority of its own is only trusted for a loopback endpoint"});
  }
  return {};
}

// There are three outcomes: an error, an empty optional when there is nothing newer, and a
// FoundUpdate.
std::expected<std::optional<FoundUpdate>, std::string> Updater::check() const {
  if (auto ok = usable(); !ok) return std::unexpected(ok.error());
  auto body = https_fetch(
      {.url = *settings_.manifest_url, .limit = settings_.manifest_limit, .ca_file = settings_.ca_file});
  if (!body) return std::unexpected(fmt::format("the manifest could not be fetched: {}", body.error().text));
  auto manifest = read_update_manifest(*body, settings_.platform);
  if (!manifest) return std::unexpected(manifest.error());
  // Tested apart from the ranking, because is_newer_version answers false for unreadable text and
  // a broken manifest would then look like "no update".
  if (!parse_release_version(manifest->version)) {
    return std::unexpected(
        fmt::format("the manifest's version \"{}\" is no release version", manifest->version));
  }
  // An equal, older or pre-release-of-ours version is never offered: no downgrade.
  if (!is_newer_version(manifest->version, settings_.current_version)) return std::optional<FoundUpdate>{};
  return std::optional<FoundUpdate>{FoundUpdate{
      .version = manifest->version,
      .current_version = settings_.current_version,
      .notes = std::move(manifest->notes),
      .date = std::move(manifest->date),
      .package_url = std::move(manifest->package_url),
      .signature = std::move(manifest->signature),
  }};
}

std::expected<void, std::string> Updater::download_and_install(const FoundUpdate& update,
                                                               const DownloadEvents& events) const {
  if (auto ok = usable(); !ok) return std::unexpected(ok.error());
  // The key is parsed before the download, so a malformed one costs no transfer.
  auto key = parse_update_public_key(*settings_.public_key);
  if (!key) return std::unexpected(key.error());
  // The package address comes from the manifest and may name another host than manifest_url, so
  // the test in usable does not cover it.
  if (settings_.ca_file && !is_loopback_https(update.package_url)) {
    return std::unexpected(
        std::string{"a certificate authority of its own is only trusted for a loopback package"});
  }
  auto package = https_fetch({.url = update.package_url,
                              .limit = settings_.package_limit,
                              .ca_file = settings_.ca_file,
                              .on_start = events.on_started,
                              .on_chunk = events.on_progress,
                              .cancelled = events.cancelled});
  if (!package)
    return std::unexpected(fmt::format("the package could not be downloaded: {}", package.error().text));
  // A view into *package, which has to stay alive and unchanged until replace_program has
  // returned.
  const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(package->data()),
                                            package->size()};
  // The very bytes checked here are the ones written below; nothing is on the disk before.
  if (auto checked = verify_package(*key, update.signature, bytes); !checked)
    return std::unexpected(checked.error());
  // Tells that the package has arrived and its signature was accepted, not that it is installed;
  // replace_program can still fail after this.
  if (events.on_finished) events.on_finished();
  return replace_program(settings_.program, bytes);
}

// `manifest_path` is joined directly to the host and so has to begin with '/'.
UpdaterSettings program_updater_settings(std::string_view current_version, std::string_view manifest_path) {
  const BuildUpdateSettings build = build_update_settings();
  UpdaterSettings settings;
  settings.current_version = std::string{current_version};
  std::error_code error;
  // With the error_code overload a failure does not throw but leaves the path empty;
  // replace_program then fails at its first step, the stat.
  settings.program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!build.host.empty()) settings.manifest_url = fmt::format("https://{}{}", build.host, manifest_path);
  if (!build.public_key.empty()) settings.public_key = std::string{build.public_key};
  // Only one reason is kept, and the host goes first when both settings are absent. With both
  // present missing_setting stays untouched, and usable does not read it then.
  if (build.host.empty()) {
    settings.missing_setting = build.host_malformed ? "TAVUM_UPDATE_HOST is malformed and was left out"
                                                    : "TAVUM_UPDATE_HOST is not set";
  } else if (build.public_key.empty()) {
    settings.missing_setting = build.key_malformed ? "TAVUM_UPDATE_PUBLIC_KEY is malformed and was left out"
                                                   : "TAVUM_UPDATE_PUBLIC_KEY is not set";
  }
  return settings;
}

}  // namespace tavum::updater
