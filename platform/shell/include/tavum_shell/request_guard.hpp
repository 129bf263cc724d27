// The browser shell's check of every request before anything is served or run. Only a page of our
// own address, holding the token made at this start, gets through:
//
//   ServerIdentity us{.port = 41234, .token = "9f…"};
//   check_request(us, {.host = "127.0.0.1:41234", .target = "/?token=9f…"});  // admitted, sets the cookie
//   check_request(us, {.host = "evil.example:41234", .target = "/?token=9f…"});  // refused: host
//
// The token arrives in the query of the first page load ("?token=") and, after it, in the cookie the
// answer sets ("tavum_token_<port>"), which the page's own requests and its WebSocket carry.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tavum::shell {

struct ServerIdentity {
  std::uint16_t port = 0;
  std::string token;
};

struct RequestFacts {
  std::string_view host;
  std::optional<std::string_view> origin = std::nullopt;
  std::string_view target;  // path with its query
  std::optional<std::string_view> cookie = std::nullopt;
  bool websocket = false;
};

struct Admission {
  std::string path;            // the target without its query
  bool set_cookie = false;     // the token came in the query
};

struct Refusal {
  unsigned status = 403;
  std::string reason;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// The reason of a refusal for want of the token (the others are about Host, Origin and the target).
inline constexpr std::string_view kMissingToken = "missing or wrong token";

std::expected<Admission, Refusal> check_request(const ServerIdentity& us, const RequestFacts& request);

// The origin our pages have: "http://127.0.0.1:<port>" (also under "localhost").
bool is_our_origin(const ServerIdentity& us, std::string_view origin);
std::string token_cookie_name(std::uint16_t port);
// "tavum_token_<port>=<token>; Path=/; HttpOnly; SameSite=Strict".
std::string token_cookie(const ServerIdentity& us);

// 32 random bytes from the system as 64 lower-case hexadecimal digits; none when the system gives
// no randomness.
std::optional<std::string> make_token();

// Compares in time that depends only on the lengths, so answers do not tell how much of a guess
// was right.
bool same_token(std::string_view a, std::string_view b);

}  // namespace tavum::shell
