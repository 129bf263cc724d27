/*
 * Turns a home folder into pattern and replacement pairs, then runs text through them one pair at
 * a time, each pass rewriting the result of the last. JSON values are walked recursively and their
 * strings and keys take the same route as plain text. The pairs are plain data, built once and
 * passed to each call.
 */
#include "src/app/bug_report/masking.hpp"

#include "tavum_text/utf8.hpp"

namespace tavum::app::bug_report {
namespace {

constexpr std::string_view kUser = "<user>";

// Repairs invalid bytes the way the log section repairs its path and text, so that patterns and
// masked text agree on such names.
std::string text_of(const std::filesystem::path& path) {
  return text::replace_invalid_utf8(path.native(), text::Replacement::MaximalSubpart);
}

std::string replaced(std::string_view text, char from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == from) {
      out += to;
    } else {
      out += c;
    }
  }
  return out;
}

char fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Needs at to be no greater than the text's size, or the subtraction wraps around; replace_all's
// loop condition ensures this.
bool matches_at(std::string_view text, std::size_t at, std::string_view pattern) {
  if (text.size() - at < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (fold(text[at + i]) != fold(pattern[i])) return false;
  }
  return true;
}

// The scan resumes after the matched text and never looks at what it has written, so a replacement
// containing its own pattern is not expanded again. An empty pattern would match without advancing
// and loop forever, hence the check in anonymize_text.
std::string replace_all(std::string_view text, const Replacement& pair) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (matches_at(text, at, pair.pattern)) {
      out += pair.replacement;
      at += pair.pattern.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

}  // namespace

Replacements home_path_replacements(const std::optional<std::filesystem::path>& home) {
  if (!home) return {};
  // "$HOME" may end in a slash; the folder is the same.
  std::string home_text = home->native();
  // With a trailing slash the last component would be empty and no login could be taken from it.
  // The size test leaves "/" itself intact.
  while (home_text.size() > 1 && home_text.back() == '/')
    home_text.pop_back();
  const std::filesystem::path folder(home_text);
  // Rejects "/" and a bare name such as "someone": without both a parent and a last component
  // there is no path to mask.
  if (!folder.has_parent_path() || !folder.has_filename() || folder.parent_path() == folder) return {};
  const std::string login = text_of(folder.filename());
  const std::string h = text_of(folder);
  const std::string r = text_of(folder.parent_path() / std::string(kUser));
  // For /home/a\b the first pattern is /home/a\\b, the second /home/a/b and the third the path
  // itself. Without a backslash all three are equal.
  Replacements pairs = {
      {replaced(h, '\\', "\\\\"), replaced(r, '\\', "\\\\")},
      {replaced(h, '\\', "/"), replaced(r, '\\', "/")},
      {h, r},
  };
  // Removable disks are mounted under a folder named after the login; the longer path comes first so
  // that each mount folder is matched whole.
  for (std::string_view mounts : {"/run/media/", "/media/"}) {
    pairs.push_back({std::string(mounts) + login, std::string(mounts) + std::string(kUser)});
  }
  return pairs;
}

std::string anonymize_text(std::string_view text, const Replacements& pairs) {
  std::string current(text);
  for (const Replacement& pair : pairs) {
    if (pair.pattern.empty()) continue;
    current = replace_all(current, pair);
  }
  return current;
}

json::JsonValue anonymize_json_value(const json::JsonValue& value, const Replacements& pairs) {
  switch (value.kind()) {
    case json::JsonValue::Kind::String:
      return json::JsonValue(anonymize_text(value.as_string(), pairs));
    case json::JsonValue::Kind::Array: {
      json::JsonArray items;
      items.reserve(value.as_array().size());
      for (const json::JsonValue& item : value.as_array())
        items.push_back(anonymize_json_value(item, pairs));
      return json::JsonValue(std::move(items));
    }
    case json::JsonValue::Kind::Object: {
      json::JsonObject members;
      for (const auto& [key, member] : value.as_object()) {
        // Keys that differ only in the case of a masked part can become equal; the member visited
        // later then replaces the earlier one.
        members.insert_or_assign(anonymize_text(key, pairs), anonymize_json_value(member, pairs));
      }
      return json::JsonValue(std::move(members));
    }
    default:
      return value;
  }
}

}  // namespace tavum::app::bug_report
