/*
 * Decides whether an HTTP or WebSocket request may reach the local server, and makes the token
 * that admits it. check_request tests Host, Origin, the form of the target and then the token, and
 * the first failure sets the status and reason. A token in the query asks the caller to set the
 * cookie, and later requests can then be admitted by that cookie alone. The cookie's name comes
 * from token_cookie_name on both sides, so setting and reading it stay in step.
 */
#include "tavum_shell/request_guard.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>

#include <fmt/format.h>

namespace tavum::shell {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The port is part of the comparison, so a Host without one is refused.
bool is_our_host(const ServerIdentity& us, std::string_view host) {
  return host == fmt::format("127.0.0.1:{}", us.port) || host == fmt::format("localhost:{}", us.port);
}

// The value of `name` in a query ("a=1&token=x"), without decoding: the token is plain hex.
std::optional<std::string_view> query_value(std::string_view query, std::string_view name) {
  // Pairs are taken from the left and the first with this name wins. "a=1&token=x" drops "a=1" and
  // returns "x"; "token=" returns an empty value, and a bare "token" is passed over.
  while (!query.empty()) {
    auto amp = query.find('&');
    auto pair = query.substr(0, amp);
    auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    auto semicolon = header.find(';');
    // Cookies are separated by a semicolon and a space, so the name would not match without
    // trimming.
    auto pair = trim(header.substr(0, semicolon));
    auto eq = pair.find('=');
    if (eq != std::string_view::npos && trim(pair.substr(0, eq)) == name) return trim(pair.substr(eq + 1));
    if (semicolon == std::string_view::npos) break;
    header.remove_prefix(semicolon + 1);
  }
  return std::nullopt;
}

}  // namespace

bool is_our_origin(const ServerIdentity& us, std::string_view origin) {
  return origin == fmt::format("http://127.0.0.1:{}", us.port) || origin == fmt::format("http://localhost:{}", us.port);
}

// Browsers do not keep cookies apart by port. With the port in the name, servers on two ports of
// one host do not overwrite each other's token.
std::string token_cookie_name(std::uint16_t port) { return fmt::format("tavum_token_{}", port); }

std::string token_cookie(const ServerIdentity& us) {
  return fmt::format("{}={}; Path=/; HttpOnly; SameSite=Strict", token_cookie_name(us.port), us.token);
}

bool same_token(std::string_view a, std::string_view b) {
  // Only the length can end the comparison early. The loop visits each byte even after a
  // difference, so its duration does not tell how much of a guess was right.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

std::expected<Admission, Refusal> check_request(const ServerIdentity& us, const RequestFacts& request) {
  // The Host check keeps pages of other names that resolve to this address (DNS rebinding) out.
  if (!is_our_host(us, request.host)) return std::unexpected(Refusal{403, "unknown host"});
  // A browser names the page that makes a request in Origin; a WebSocket must always come from ours.
  if (request.origin) {
    if (!is_our_origin(us, *request.origin)) return std::unexpected(Refusal{403, "foreign origin"});
  } else if (request.websocket) {
    return std::unexpected(Refusal{403, "foreign origin"});
  }
  if (request.target.empty() || request.target.front() != '/') {
    return std::unexpected(Refusal{400, "bad request target"});
  }
  auto question = request.target.find('?');
  std::string_view path = request.target.substr(0, question);
  std::string_view query = question == std::string_view::npos ? std::string_view{} : request.target.substr(question + 1);

  Admission admission{std::string{path}, false};
  // A wrong token in the query does not refuse by itself; the cookie is still tried.
  if (auto token = query_value(query, "token"); token && same_token(*token, us.token)) {
    admission.set_cookie = true;
    return admission;
  }
  if (request.cookie) {
    if (auto token = cookie_value(*request.cookie, token_cookie_name(us.port)); token && same_token(*token, us.token)) {
      return admission;
    }
  }
  return std::unexpected(Refusal{403, std::string(kMissingToken)});
}

std::optional<std::string> make_token() {
  std::array<unsigned char, 32> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may deliver fewer bytes than asked for or be interrupted, so the loop goes on
    // until all 32 are filled. Any other error gives no token.
    auto got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  std::string token;
  token.reserve(64);
  // The padding keeps two digits for each byte, 0x0a becoming "0a", so the token always has 64
  // characters.
  for (auto b : bytes) token += fmt::format("{:02x}", b);
  return token;
}

}  // namespace tavum::shell
