// The update manifest served at the endpoint ("/updater/latest.json"):
//
//   {"version": "1.1.0", "notes": "…", "pub_date": "2027-01-05T09:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/tavum-1.1.0", "signature": "<Base64>"}}}
//
// "notes" and "pub_date" may be absent; the other members must be there, as text, and the package
// address must be https.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tavum::updater {

// The platform key of this program's packages.
inline constexpr std::string_view kLinuxPlatform = "linux-x86_64";

struct UpdateManifest {
  std::string version = {};
  std::optional<std::string> notes = std::nullopt;
  std::optional<std::string> date = std::nullopt;
  std::string package_url = {};
  std::string signature = {};
};

// The manifest's entry for `platform`, or why the text is none.
std::expected<UpdateManifest, std::string> read_update_manifest(std::string_view text,
                                                                std::string_view platform = kLinuxPlatform);

}  // namespace tavum::updater
