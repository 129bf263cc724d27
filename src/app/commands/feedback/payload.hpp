// The feedback request's body: what the form gave, each text cut to its limit, the kind and
// frequency in lower case, the program's versions and, for a bug report, the dump cut to 4 MiB.
//
//   FeedbackPayload payload = build_feedback_payload(std::move(input), std::nullopt, "1.0.0", std::nullopt);
//   std::string body = *payload_json(payload);
//   // {"kind":"opinion","source":"app","fields":{"summary":"…"},"meta":{"appVersion":"1.0.0","os":"linux
//   (x86_64)"}}
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "src/app/commands/feedback/feedback_input.hpp"
#include "tavum_json/value.hpp"

namespace tavum::app::commands::feedback {

inline constexpr std::size_t kDumpLimitBytes = 4'194'304;
inline constexpr std::string_view kDumpCutNote =
    "\n\n（ダンプがサイズ上限4MBを超えたため、ここで切り詰められました）\n";
inline constexpr std::size_t kDumpKeptBytes = kDumpLimitBytes - 96;

// Limits in characters (Unicode scalar values): never stricter than the form's, which counts UTF-16
// units, so what the form accepts is sent whole.
inline constexpr std::size_t kSummaryLimit = 200;
inline constexpr std::size_t kDetailLimit = 5000;
inline constexpr std::size_t kStepsLimit = 5000;
inline constexpr std::size_t kExpectedLimit = 2000;
inline constexpr std::size_t kContextLimit = 2000;
inline constexpr std::size_t kContactLimit = 200;
inline constexpr std::size_t kNameLimit = 100;

struct FeedbackFields {
  std::optional<std::string> summary;
  std::optional<std::string> detail;
  std::optional<std::string> steps;
  std::optional<std::string> expected;
  std::optional<std::string> frequency;
  std::optional<std::string> context;
  std::optional<std::string> contact;
  std::optional<std::string> name;
};

struct FeedbackMeta {
  std::string app_version;
  std::string os;
  std::optional<std::string> webview;
};

struct FeedbackPayload {
  std::string kind;  // "opinion" or "bug"
  FeedbackFields fields;
  FeedbackMeta meta;
  std::optional<std::string> dump;
};

// The first `limit` characters; the cut always falls between characters.
std::optional<std::string> truncate_chars(std::optional<std::string> text, std::size_t limit);
// At most 4,194,304 bytes: a longer dump keeps at most its first 4,194,208 bytes, ending before a
// character, and then the 96-byte note.
std::string truncate_dump(std::string dump);

FeedbackPayload build_feedback_payload(FeedbackInput input, std::optional<std::string> dump,
                                       std::string app_version, std::optional<std::string> webview);

// Compact JSON with the members in their fixed order and absent ones left out: the bytes that are
// signed and sent.
std::expected<std::string, json::JsonError> payload_json(const FeedbackPayload& payload);

}  // namespace tavum::app::commands::feedback
