// One browser shell per settings folder, as the desktop window is one per user: a second `--serve`
// over the same settings hands over to the first and prints the first one's address instead of
// serving the same files a second time.
//
//   auto claim = claim_serving(*serve_instance_folder(runtime_folder, id, data_folder));
//   if (auto* other = std::get_if<AlreadyServing>(&*claim)) → print other->address, exit 0
//   else: keep the ServingClaim, and once the server listens: claim.publish_address(url);
//
// The folder is the private one of the single-instance hand-over (0700, ours), so the address with
// its token is no more exposed there than in the first start's output.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tavum_shell/single_instance.hpp"

namespace tavum::app {

// `<runtime folder>/<app id>.serve-<hash of the data folder>`: settings folders of their own (another
// XDG_DATA_HOME) serve side by side.
std::filesystem::path serve_instance_folder(const std::filesystem::path& runtime_folder, std::string_view app_id,
                                            const std::filesystem::path& data_folder);

// The first `--serve` of a settings folder: holds the hand-over until it is destroyed.
class ServingClaim {
 public:
  ServingClaim(std::unique_ptr<shell::InstanceListener> listener, std::filesystem::path folder);
  ~ServingClaim();
  ServingClaim(ServingClaim&&) noexcept = default;
  ServingClaim& operator=(ServingClaim&&) noexcept = default;

  // Leaves the address for later starts (file mode 0600).
  std::expected<void, std::string> publish_address(std::string_view url) const;

 private:
  std::unique_ptr<shell::InstanceListener> listener_;
  std::filesystem::path folder_;
};

struct AlreadyServing {
  // None while the first is still starting, or when its address cannot be read.
  std::optional<std::string> address;
};

std::expected<std::variant<ServingClaim, AlreadyServing>, std::string> claim_serving(const std::filesystem::path& folder);

}  // namespace tavum::app
