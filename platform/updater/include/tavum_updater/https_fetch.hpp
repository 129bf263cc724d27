// One GET over HTTPS under the program's rules (tavum_https/strict_curl.hpp): an http address is
// refused before any connection, a 3xx is a failure (never followed), and only a 200 answer's body
// is returned. The body's size, when the server gives it, is told before the first chunk; every
// chunk's size as it arrives.
//
//   auto body = https_fetch({.url = manifest_url, .limit = 1 << 20});
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace tavum::updater {

struct FetchRequest {
  std::string url = {};
  // A body longer than this is refused.
  std::size_t limit = 1 << 20;
  // The certificate authorities to trust instead of the system's (a test's own).
  std::optional<std::string> ca_file = std::nullopt;
  // Once the answer's head has come: the body's size, none when the server does not give it.
  std::function<void(std::optional<std::uint64_t>)> on_start = {};
  std::function<void(std::size_t)> on_chunk = {};
  // Asked while the transfer runs (about once a second at least): true ends it.
  std::function<bool()> cancelled = {};
  long connect_timeout_ms = 15'000;
  // Aborts a transfer that moves fewer than 1 byte per second for this long.
  long stall_timeout_s = 60;
};

struct FetchFailure {
  enum class Kind { NotHttps, CannotConnect, Status, TooLarge, Cancelled, Other };
  Kind kind = Kind::Other;
  std::string text = {};
  long status = 0;  // for Kind::Status
};

std::expected<std::string, FetchFailure> https_fetch(const FetchRequest& request);

}  // namespace tavum::updater
