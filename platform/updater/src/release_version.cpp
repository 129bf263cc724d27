/*
 * Parses release versions of the form 1.2.3-beta.1+build.5 and ranks them by semantic versioning
 * precedence. The parser consumes its text from the left, three numbers first, then checks the
 * build part and drops it, and keeps the pre-release identifiers as text. The comparison relies on
 * what the parser refused, above all leading zeros. is_newer_version joins the two and treats text
 * that does not parse as not newer.
 */
#include "tavum_updater/release_version.hpp"

#include <algorithm>
#include <charconv>

namespace tavum::updater {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, is_digit);
}

// A number without leading zeros; consumes it from `text`.
std::optional<std::uint64_t> take_number(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && is_digit(text[length]))
    ++length;
  // "0" passes and "01" does not. On every refusal `text` is left as it was.
  if (length == 0 || (length > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + length, value);
  // Digits that do not fit 64 bits end here: 18446744073709551615 is the largest number accepted.
  if (error != std::errc{}) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-].
std::optional<std::vector<std::string>> split_identifiers(std::string_view text) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    // An empty part comes from an empty text, a leading or trailing dot, or two dots in a row as
    // in "a..b".
    if (part.empty() || !std::ranges::all_of(part, is_identifier_char)) return std::nullopt;
    parts.emplace_back(part);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

// Only the sign of the result counts, since string compare may return any magnitude.
int compare_identifiers(const std::string& a, const std::string& b) {
  const bool numeric_a = all_digits(a);
  const bool numeric_b = all_digits(b);
  // Numbers are ranked as text, so they may be longer than 64 bits. The shorter one is smaller:
  // "2" against "11" gives -1 by length, where plain text order would put "11" first. This holds
  // only without leading zeros.
  if (numeric_a && numeric_b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;  // no leading zeros but "0"
    return a.compare(b);
  }
  // A numeric identifier ranks below one with letters or hyphens: "1" comes before "alpha".
  if (numeric_a != numeric_b) return numeric_a ? -1 : 1;
  return a.compare(b);
}

}  // namespace

std::optional<ReleaseVersion> parse_release_version(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  ReleaseVersion version;
  std::uint64_t* parts[3] = {&version.major, &version.minor, &version.patch};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (!text.starts_with('.')) return std::nullopt;
      text.remove_prefix(1);
    }
    auto number = take_number(text);
    if (!number) return std::nullopt;
    *parts[i] = *number;
  }
  // The build part is cut off before the hyphen is looked at, because it may hold hyphens itself:
  // "1.2.3+a-b" has no pre-release.
  const std::size_t plus = text.find('+');
  std::string_view build = plus == std::string_view::npos ? std::string_view{} : text.substr(plus + 1);
  text = text.substr(0, plus);
  if (plus != std::string_view::npos && !split_identifiers(build)) return std::nullopt;
  if (text.empty()) return version;
  if (!text.starts_with('-')) return std::nullopt;
  auto pre = split_identifiers(text.substr(1));
  if (!pre) return std::nullopt;
  for (const auto& part : *pre) {
    // compare_identifiers needs this to rank numbers by length. Build identifiers are not held to
    // it, so "1.2.3+001" parses.
    if (all_digits(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
  }
  version.pre_release = std::move(*pre);
  return version;
}

int compare_release_versions(const ReleaseVersion& a, const ReleaseVersion& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // A release ranks above every pre-release of itself.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    if (a.pre_release.empty() == b.pre_release.empty()) return 0;
    return a.pre_release.empty() ? 1 : -1;
  }
  const std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < shared; ++i) {
    if (int order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0)
      return order < 0 ? -1 : 1;
  }
  // With all shared identifiers equal, the longer list ranks higher: "beta" comes before "beta.1".
  if (a.pre_release.size() == b.pre_release.size()) return 0;
  return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

bool is_newer_version(std::string_view offered, std::string_view current) {
  auto a = parse_release_version(offered);
  auto b = parse_release_version(current);
  return a && b && compare_release_versions(*a, *b) > 0;
}

}  // namespace tavum::updater
