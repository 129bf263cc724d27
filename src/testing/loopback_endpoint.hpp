// The one kind of feedback endpoint the end-to-end tests' program accepts in place of the maker's
// server: https on this machine's loopback address (127.0.0.1, [::1] or localhost), an explicit
// port, and the path "/api/feedback". Anything else would let a test build send somewhere real.
//
//   is_loopback_feedback_endpoint("https://127.0.0.1:4433/api/feedback");   // true
//   is_loopback_feedback_endpoint("https://example.com/api/feedback");      // false
#pragma once

#include <array>
#include <string_view>

namespace tavum::testing {

inline bool is_loopback_feedback_endpoint(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  constexpr std::string_view path = "/api/feedback";
  if (!url.starts_with(scheme) || !url.ends_with(path) || url.size() <= scheme.size() + path.size())
    return false;
  const std::string_view authority = url.substr(scheme.size(), url.size() - scheme.size() - path.size());
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view host = authority.substr(0, colon);
  const std::string_view port = authority.substr(colon + 1);
  constexpr std::array<std::string_view, 3> loopback = {"127.0.0.1", "[::1]", "localhost"};
  bool known = false;
  for (std::string_view name : loopback)
    known = known || host == name;
  if (!known || port.empty() || port.size() > 5 || port.front() == '0') return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

}  // namespace tavum::testing
