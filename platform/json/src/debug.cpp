#include <fmt/format.h>

#include <cstdint>

#include "tavum_json/json.hpp"
#include "tavum_text/utf8.hpp"

namespace tavum::json {
namespace {

// Decodes the UTF-8 sequence at `i` (the text is valid UTF-8) and advances past it.
std::uint32_t next_code_point(std::string_view text, std::size_t& i) {
  const ::tavum::text::Utf8Sequence sequence = ::tavum::text::read_utf8(text, i);
  i += sequence.length;
  return sequence.code_point.value_or(0xFFFD);
}

// Characters a log line shows escaped: controls, the common combining marks (which would join the
// quote before them), format characters, private-use characters and noncharacters.
bool is_escaped_in_debug(std::uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xAD) return true;
  if ((cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
      (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
      cp == 0x3099 || cp == 0x309A || (cp >= 0xE0100 && cp <= 0xE01EF)) {
    return true;
  }
  if ((cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) ||
      cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE007F)) {
    return true;
  }
  if ((cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000) return true;
  return (cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF);
}

void append_fraction(std::string& out, std::uint64_t fraction, int digits) {
  if (fraction == 0) return;
  std::string text = fmt::format("{:0{}}", fraction, digits);
  while (!text.empty() && text.back() == '0')
    text.pop_back();
  out += '.';
  out += text;
}

}  // namespace

void append_debug_string(std::string& out, std::string_view text) {
  std::string valid;
  if (!::tavum::text::is_valid_utf8(text)) {
    valid = ::tavum::text::replace_invalid_utf8(text, ::tavum::text::Replacement::EachByte);
    text = valid;
  }
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    std::uint32_t cp = next_code_point(text, i);
    switch (cp) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case 0:
        out += "\\0";
        continue;
      default:
        break;
    }
    if (is_escaped_in_debug(cp)) {
      fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", cp);
    } else {
      out.append(text, start, i - start);
    }
  }
  out += '"';
}

namespace detail {

void append_debug_duration(std::string& out, std::chrono::nanoseconds value) {
  auto total = static_cast<std::uint64_t>(std::max<std::int64_t>(value.count(), 0));
  if (total >= 1'000'000'000) {
    fmt::format_to(std::back_inserter(out), "{}", total / 1'000'000'000);
    append_fraction(out, total % 1'000'000'000, 9);
    out += 's';
  } else if (total >= 1'000'000) {
    fmt::format_to(std::back_inserter(out), "{}", total / 1'000'000);
    append_fraction(out, total % 1'000'000, 6);
    out += "ms";
  } else if (total >= 1'000) {
    fmt::format_to(std::back_inserter(out), "{}", total / 1'000);
    append_fraction(out, total % 1'000, 3);
    out += "µs";
  } else {
    fmt::format_to(std::back_inserter(out), "{}ns", total);
  }
}

void Codec<JsonValue>::debug(std::string& out, const JsonValue& value) {
  out += ::tavum::json::write(value);
}

}  // namespace detail
}  // namespace tavum::json
