/*
 * Turns a feedback form into a signed HTTP request, sends it and maps what comes back to success
 * or an AppError. The steps depend on each other: the key is checked first, a bug's dump is
 * produced next, then the body is built, and the signature is taken over that finished body and
 * the same time stamp string that goes into the headers. The answer passes two gates, the status
 * range and then accepted_body. Errors leave at once through co_return, so later steps may rely on
 * earlier ones.
 */
#include "src/app/commands/feedback/submit.hpp"

#include <utility>

#include "src/app/bug_report/environment.hpp"
#include "src/app/commands/bug_report/bug_report_commands.hpp"
#include "src/app/commands/feedback/config.hpp"
#include "src/app/commands/feedback/payload.hpp"
#include "src/app/commands/feedback/signature.hpp"
#include "src/app/commands/internal/settings_change.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::feedback {

namespace {

// The log carries the kind, sizes and statuses only: never the key, the signature, the texts of the
// form or the dump.
constexpr std::string_view kTarget = kFeedbackModule;

AppError network(std::string_view text) {
  return AppError(AppError::Network{std::string(text)});
}

// Accepts only an object whose ok is the boolean true: {"ok":true,"id":5} passes, while
// {"ok":"true"}, {"ok":1}, a bare true and an empty body do not.
bool accepted_body(std::string_view body) {
  auto value = json::parse(body);
  if (!value || value->kind() != json::JsonValue::Kind::Object) return false;
  const json::JsonValue* ok = value->find("ok");
  return ok != nullptr && ok->kind() == json::JsonValue::Kind::Bool && ok->as_bool();
}

}  // namespace

async::Task<std::expected<void, AppError>> submit_feedback(internal::CallContext call, FeedbackInput input) {
  const bool bug = input.kind == FeedbackKind::Bug;
  log::info(kTarget, "Command: submit_feedback - kind: {}", bug ? "Bug" : "Opinion");
  // Borrowed from call, which the coroutine holds by value, so the pointer stays good across each
  // co_await.
  const FeedbackConfig* config = call.feedback.get();
  if (config == nullptr || !config->signing_key) {
    co_return std::unexpected(AppError(AppError::FeedbackDisabled{std::string(kFeedbackDisabledText)}));
  }
  std::optional<std::string> dump;
  if (bug) {
    // Only a bug needs the application state; an opinion can be sent before it is ready.
    if (!call.state) co_return std::unexpected(internal::state_not_ready(call));
    auto generated = co_await commands::bug_report::dump_for(call, std::nullopt);
    if (!generated) co_return std::unexpected(std::move(generated.error()));
    dump = truncate_dump(std::move(*generated));
  }
  app::bug_report::DumpEnvironment environment;
  if (call.dump_environment) environment = *call.dump_environment;
  const std::string version = environment.app_version;
  auto body = payload_json(build_feedback_payload(std::move(input), std::move(dump), version,
                                                  app::bug_report::current_webview_version(environment)));
  if (!body) {
    co_return std::unexpected(
        AppError(AppError::InvalidState{"送信データの生成に失敗しました: " + body.error().message}));
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(config->clock().time_since_epoch()).count();
  // A clock set before 1970 gives "0" rather than a minus sign; 1,700,000,000 seconds gives
  // "1700000000".
  const std::string timestamp = std::to_string(seconds < 0 ? 0 : seconds);
  // Must come before the body is moved into the request; a change to the body after this would
  // break the signature.
  std::string signature = sign_payload(*config->signing_key, timestamp, *body);
  if (!config->transport) {
    co_return std::unexpected(
        network("HTTPクライアントの初期化に失敗しました: このビルドにはHTTPクライアントがありません"));
  }
  // Read now because the body is moved into the request below, before the log line needs its size.
  const std::size_t size = body->size();
  HttpRequest request{config->endpoint,
                      {{"Content-Type", "application/json"},
                       {"X-Tavum-Ts", timestamp},
                       {"X-Tavum-Sign", std::move(signature)}},
                      "tavum/" + version,
                      std::move(*body),
                      config->connect_timeout,
                      config->total_timeout};
  log::info(kTarget, "Command: submit_feedback - sending ({} bytes)", size);
  auto response = co_await config->transport->post(std::move(request));
  if (!response) {
    const HttpFailure& failure = response.error();
    // Returns ahead of the error log, so a client that could not be set up leaves no network error
    // line.
    if (failure.kind == HttpFailure::Kind::ClientSetup) {
      co_return std::unexpected(network("HTTPクライアントの初期化に失敗しました: " + failure.message));
    }
    log::error(kTarget, "Command: submit_feedback - network error: {}", failure.message);
    if (failure.kind == HttpFailure::Kind::CannotConnect || failure.kind == HttpFailure::Kind::TimedOut) {
      co_return std::unexpected(network("ネットワークに接続できません。接続を確認して再試行してください"));
    }
    co_return std::unexpected(network("送信に失敗しました。時間をおいて再試行してください"));
  }
  const long status = response->status;
  // Redirects count as failures too, as 302 is outside 200 to 299. The body is not looked at, so a
  // 500 holding {"ok":true} still fails.
  if (status < 200 || status > 299) {
    log::error(kTarget, "Command: submit_feedback - server error: HTTP {} ({} bytes)", status,
               response->body.size());
    co_return std::unexpected(network(fmt::format("送信に失敗しました (HTTP {})", status)));
  }
  if (!accepted_body(response->body)) {
    log::error(kTarget, "Command: submit_feedback - server rejected: HTTP {} ({} bytes)", status,
               response->body.size());
    co_return std::unexpected(network("サーバーが送信を受け付けませんでした"));
  }
  log::info(kTarget, "Command: submit_feedback - success (HTTP {})", status);
  co_return std::expected<void, AppError>{};
}

}  // namespace tavum::app::commands::feedback
