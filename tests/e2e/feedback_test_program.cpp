// The program as the feedback journeys run it: the application itself, but with feedback signed by
// a key the test chooses and sent to the test's loopback HTTPS server, trusting only the test's own
// certificate authority (the server's certificate and name are still verified). Built only with the
// tests and never installed; it refuses to start for any endpoint that is not on this machine.
//
//   TAVUM_TEST_FEEDBACK_ENDPOINT=https://127.0.0.1:4433/api/feedback
//   TAVUM_TEST_FEEDBACK_KEY=<64 lower-case hexadecimal digits>
//   TAVUM_TEST_FEEDBACK_CA=/tmp/…/ca.pem  tavum_feedback_test_program --serve
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "src/app/commands/feedback/config.hpp"
#include "src/app/commands/feedback/curl_transport.hpp"
#include "src/program/run.hpp"
#include "src/testing/loopback_endpoint.hpp"

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
  namespace feedback = tavum::app::commands::feedback;
  const auto endpoint = variable("TAVUM_TEST_FEEDBACK_ENDPOINT");
  const auto key = variable("TAVUM_TEST_FEEDBACK_KEY");
  const auto authority = variable("TAVUM_TEST_FEEDBACK_CA");
  if (!endpoint || !key || !authority) {
    std::fputs(
        "TAVUM_TEST_FEEDBACK_ENDPOINT, TAVUM_TEST_FEEDBACK_KEY and TAVUM_TEST_FEEDBACK_CA are required\n",
        stderr);
    return 2;
  }
  if (!tavum::testing::is_loopback_feedback_endpoint(*endpoint)) {
    std::fputs(
        "TAVUM_TEST_FEEDBACK_ENDPOINT must be https on a loopback address with the path /api/feedback\n",
        stderr);
    return 2;
  }
  auto signing_key = feedback::checked_signing_key(*key);
  if (!signing_key) {
    std::fputs("TAVUM_TEST_FEEDBACK_KEY must be 64 lower-case hexadecimal digits\n", stderr);
    return 2;
  }
  tavum::ProgramSetup setup;
  setup.feedback = [&](tavum::async::Runtime& runtime) {
    feedback::FeedbackConfig config;
    config.signing_key = signing_key;
    config.endpoint = *endpoint;
    config.transport = std::make_shared<feedback::CurlTransport>(runtime, feedback::CurlOptions{authority});
    return config;
  };
  return tavum::run(argc, argv, setup);
}
