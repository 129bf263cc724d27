// The feedback request over HTTPS with libcurl, on the runtime's blocking pool, under the program's
// HTTPS rules (tavum_https/strict_curl.hpp): https only (an http or other URL fails before any
// connection), no redirects (a 3xx is the answer), the server's certificate and host name verified.
//
//   auto transport = std::make_shared<CurlTransport>(runtime);
//   auto response = co_await transport->post(request);   // the status and body, or why none came
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "src/app/commands/feedback/config.hpp"

namespace tavum::async {
class Runtime;
}

namespace tavum::app::commands::feedback {

struct CurlOptions {
  // The certificate authorities to trust instead of the system's (a test's own).
  std::optional<std::string> ca_file;
};

class CurlTransport final : public FeedbackTransport {
 public:
  explicit CurlTransport(async::Runtime& runtime, CurlOptions options = {});
  async::Task<std::expected<HttpResponse, HttpFailure>> post(HttpRequest request) override;

 private:
  async::Runtime& runtime_;
  CurlOptions options_;
};

// The request made at once on the calling thread.
std::expected<HttpResponse, HttpFailure> perform_post(const HttpRequest& request, const CurlOptions& options);

}  // namespace tavum::app::commands::feedback
