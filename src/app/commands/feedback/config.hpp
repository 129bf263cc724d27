// Where feedback goes and how it is signed: made once at start (`program_feedback_config`) and handed
// to `submit_feedback`. The signing key is compiled in from the build (the CMake cache variable
// TAVUM_FEEDBACK_KEY, or the variable of that name in the build's environment); a build without one,
// the default, has feedback sending off. The endpoint is compiled in too; tests build their own
// configuration, with a loopback server and a transport of their own.
//
//   FeedbackConfig config = program_feedback_config();
//   config.signing_key.has_value();   // false in a build without a key
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavum_async/task.hpp"

namespace tavum::app::commands::feedback {

inline constexpr std::string_view kFeedbackEndpoint = "https://tavum.app/api/feedback";

// One POST as the feedback request makes it.
struct HttpRequest {
  std::string url{};
  std::vector<std::pair<std::string, std::string>> headers{};
  std::string user_agent{};
  std::string body{};
  std::chrono::milliseconds connect_timeout{};
  std::chrono::milliseconds total_timeout{};
};

struct HttpResponse {
  long status = 0;
  std::string body{};
};

struct HttpFailure {
  enum class Kind : std::uint8_t {
    // The client could not be set up; nothing was sent.
    ClientSetup,
    // No connection (refused, no such host, a failed TLS handshake) or no answer in time.
    CannotConnect,
    TimedOut,
    Other,
  };
  Kind kind = Kind::Other;
  // The client's own message, for the log (never the request's content).
  std::string message{};
};

// Sends one request and waits for its whole answer, without blocking the runtime's threads.
class FeedbackTransport {
 public:
  virtual ~FeedbackTransport() = default;
  virtual async::Task<std::expected<HttpResponse, HttpFailure>> post(HttpRequest request) = 0;
};

struct FeedbackConfig {
  // 64 lower-case hexadecimal digits; absent: sending is off.
  std::optional<std::string> signing_key;
  std::string endpoint{kFeedbackEndpoint};
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(10)};
  std::chrono::milliseconds total_timeout{std::chrono::seconds(60)};
  // Absent in a build without an HTTP client.
  std::shared_ptr<FeedbackTransport> transport;
  // The time stamp's clock.
  std::function<std::chrono::system_clock::time_point()> clock = [] {
    return std::chrono::system_clock::now();
  };
};

// The key when `text` is 64 characters of [0-9a-f]; anything else is no key. A text that is not empty
// and not a key is reported at Warn, without the text.
std::optional<std::string> checked_signing_key(std::string_view text);

// The program's configuration: the build's key and the compiled-in endpoint, sent over `transport`.
FeedbackConfig program_feedback_config(std::shared_ptr<FeedbackTransport> transport);

}  // namespace tavum::app::commands::feedback
