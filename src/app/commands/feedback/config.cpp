/*
 * Turns the signing key compiled into the build into the configuration that feedback is sent with.
 * A malformed key, found by the build or by the check here, costs one warning and leaves
 * `signing_key` absent, which switches sending off. Apart from the transport, the other settings
 * keep their defaults.
 */
#include "src/app/commands/feedback/config.hpp"

#include "src/app/commands/feedback/build_key.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::feedback {

namespace {
constexpr std::string_view kConfigLogTarget = "tavum_lib::app::commands::feedback";
constexpr std::size_t kKeyLength = 64;
}  // namespace

std::optional<std::string> checked_signing_key(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool valid = text.size() == kKeyLength;
  for (char c : text)
    valid = valid && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  if (!valid) {
    log::warn(kConfigLogTarget,
              "the feedback signing key of this build is not 64 lower-case hexadecimal digits ({} "
              "characters); feedback sending is off",
              text.size());
    return std::nullopt;
  }
  return std::string(text);
}

FeedbackConfig program_feedback_config(std::shared_ptr<FeedbackTransport> transport) {
  FeedbackConfig config;
  if (build_signing_key_malformed()) {
    log::warn(kConfigLogTarget,
              "the feedback signing key given to the build is not 64 lower-case hexadecimal digits; "
              "feedback sending is off");
  } else {
    // An empty text, from a build that was given no key, ends up absent here without a warning.
    config.signing_key = checked_signing_key(build_signing_key());
  }
  config.transport = std::move(transport);
  return config;
}

}  // namespace tavum::app::commands::feedback
