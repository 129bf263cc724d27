/*
 * Limits how often refused requests reach the log and turns a request into a line without the
 * token. refused and summary share the end of the quiet time, the count and the latest
 * description, and whichever of them writes a line resets the count and starts a new quiet time.
 * The class does no locking and reads no clock: the caller passes the time in.
 */
#include "refusal_log.hpp"

#include <fmt/format.h>

#include "tavum_log/outside_text.hpp"

namespace tavum::shell {
namespace {

constexpr std::size_t kTargetPrefix = 64;
constexpr std::size_t kHeaderPrefix = 80;

}  // namespace

std::string without_token(std::string_view text, std::string_view token) {
  std::string out(text);
  // An empty token would be found at every position, and the loop below would not end.
  if (token.empty()) return out;
  for (auto at = out.find(token); at != std::string::npos; at = out.find(token, at)) out.replace(at, token.size(), "…");
  return out;
}

std::optional<std::string> RefusalLog::refused(Clock::time_point now, std::string description) {
  // next_line_ is unset until the first refusal, which is therefore written at once. A refusal
  // exactly at next_line_ is written too.
  if (next_line_ && now < *next_line_) {
    ++counted_;
    latest_ = std::move(description);
    return std::nullopt;
  }
  next_line_ = now + quiet_;
  // The count leaves out the present refusal, hence the added one: with one held back, the line
  // says 2.
  std::string line = counted_ == 0
                         ? fmt::format("request refused: {}", description)
                         : fmt::format("{} requests refused in the last second, the latest: {}", counted_ + 1, description);
  counted_ = 0;
  latest_.clear();
  return line;
}

std::optional<std::string> RefusalLog::summary(Clock::time_point now) {
  if (counted_ == 0 || (next_line_ && now < *next_line_)) return std::nullopt;
  std::string line = fmt::format("{} more request{} refused in the last second, the latest: {}", counted_,
                                 counted_ == 1 ? " was" : "s were", latest_);
  next_line_ = now + quiet_;
  counted_ = 0;
  latest_.clear();
  return line;
}

std::optional<RefusalLog::Clock::time_point> RefusalLog::summary_due() const {
  if (counted_ == 0) return std::nullopt;
  return next_line_;
}

std::string describe_request(std::string_view method, const RequestFacts& request, std::string_view token) {
  std::string_view target = request.target;
  const auto question = target.find('?');
  // The token is replaced before the text is shortened; a cut through the middle of it would leave
  // a piece that the search no longer recognises.
  std::string shown = log::outside_text(without_token(target.substr(0, question), token), kTargetPrefix);
  if (question != std::string_view::npos) shown += "?…";
  std::string text = fmt::format("{} {} (Host {}", log::outside_text(method, 16), shown,
                                 request.host.empty() ? std::string("none")
                                                      : log::outside_text(without_token(request.host, token), kHeaderPrefix));
  if (request.origin) {
    text += fmt::format(", Origin {}", log::outside_text(without_token(*request.origin, token), kHeaderPrefix));
  }
  text += ')';
  return text;
}

}  // namespace tavum::shell
