/*
 * Lets one process at a time hold a folder derived from the settings folder, and keeps that
 * process's address there for later starts. `claim_serving` yields either a `ServingClaim` or the
 * address its holder has published. Publishing needs the claim first, so a start that falls
 * between the two steps finds no address.
 */
#include "src/program/serve_instance.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace tavum::app {
namespace {

constexpr std::string_view kAddressFile = "address";

// FNV-1a: the same folder gives the same name in every build of the program.
std::uint64_t stable_hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : text) {
    // The cast keeps bytes above 0x7F from being sign-extended into the hash's upper bits; the
    // product wraps modulo 2^64.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::optional<std::string> read_address(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line) || line.empty()) return std::nullopt;
  return line;
}

}  // namespace

std::filesystem::path serve_instance_folder(const std::filesystem::path& runtime_folder, std::string_view app_id,
                                            const std::filesystem::path& data_folder) {
  return runtime_folder /
         fmt::format("{}.serve-{:016x}", app_id, stable_hash(data_folder.lexically_normal().string()));
}

ServingClaim::ServingClaim(std::unique_ptr<shell::InstanceListener> listener, std::filesystem::path folder)
    : listener_(std::move(listener)), folder_(std::move(folder)) {}

ServingClaim::~ServingClaim() {
  // A moved-from claim has no listener and must leave the file to the claim it was moved into. The
  // members are destroyed after this body, so the address goes while the listener is still held.
  if (!listener_) return;
  std::error_code ignored;
  std::filesystem::remove(folder_ / kAddressFile, ignored);
}

std::expected<void, std::string> ServingClaim::publish_address(std::string_view url) const {
  const std::filesystem::path path = folder_ / kAddressFile;
  const std::filesystem::path fresh = folder_ / "address.new";
  // The text goes to a second file that is then renamed over "address", so a reader meets a whole
  // address or none. O_TRUNC clears what an interrupted attempt left.
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(fmt::format("cannot write {}: {}", fresh.string(), std::strerror(errno)));
  const std::string text = fmt::format("{}\n", url);
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written || ::rename(fresh.c_str(), path.c_str()) != 0) {
    ::unlink(fresh.c_str());
    return std::unexpected(fmt::format("cannot write {}", path.string()));
  }
  return {};
}

std::expected<std::variant<ServingClaim, AlreadyServing>, std::string> claim_serving(const std::filesystem::path& folder) {
  auto claim = shell::claim_single_instance(folder, nullptr);
  if (!claim) return std::unexpected(std::move(claim.error()));
  if (std::holds_alternative<shell::HandedOver>(*claim)) return AlreadyServing{read_address(folder / kAddressFile)};
  return ServingClaim(std::move(std::get<std::unique_ptr<shell::InstanceListener>>(*claim)), folder);
}

}  // namespace tavum::app
