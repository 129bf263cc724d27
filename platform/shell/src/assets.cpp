/*
 * Turns a request path into the decompressed bytes, key and content type of one entry in a table
 * of Brotli blobs. The path loses one trailing slash, is percent-decoded and normalised to a key;
 * then that key and three fallbacks are tried in order, ending with the index page. Each try
 * decompresses the blob anew, and a blob that fails to decompress looks the same as a missing key.
 * The content type comes from the leading bytes first, and from the requested path's extension
 * when those tell nothing.
 */
#include "tavum_shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "tavum_log/log.hpp"

namespace tavum::shell {
namespace {

constexpr std::string_view kAssetsTarget = "tavum_shell::assets";

bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  if (bytes.size() < prefix.size()) return false;
  // The cast matters where char is signed: '\x89' would then be negative and never equal the byte
  // 0x89.
  return std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool starts_with_ignoring_case(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view prefix) {
  // Needs at <= bytes.size(), or the unsigned subtraction wraps. The caller keeps to that: it
  // skips three bytes only after matching them, and its blank-skipping loop stops at the end.
  if (bytes.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[at + i]);
    if (std::tolower(c) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
}

std::optional<std::string> type_from_signature(std::span<const std::uint8_t> bytes) {
  using namespace std::string_view_literals;
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with_bytes(bytes, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with_bytes(bytes, "ID3"sv)) return "audio/mpeg";
  // The sv suffix keeps the literal's length; read as a C string, this one would end at its first
  // zero byte and match everything.
  if (starts_with_bytes(bytes, "\x00\x01\x00\x00"sv) || starts_with_bytes(bytes, "OTTO"sv) ||
      starts_with_bytes(bytes, "true"sv)) {
    return "application/font-sfnt";
  }
  if (starts_with_bytes(bytes, "wOF2"sv)) return "font/woff2";
  std::size_t at = 0;
  // A UTF-8 byte order mark and then blanks may stand before the markup, so both are skipped
  // before looking for HTML.
  if (starts_with_bytes(bytes, "\xEF\xBB\xBF"sv)) at = 3;
  while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  if (starts_with_ignoring_case(bytes, at, "<!doctype html") || starts_with_ignoring_case(bytes, at, "<html")) {
    return "text/html";
  }
  return std::nullopt;
}

std::string type_from_extension(std::string_view path) {
  auto dot = path.rfind('.');
  // Without a dot the whole path is taken as the extension, so "/settings" matches no entry and
  // ends as text/html.
  std::string ext{dot == std::string_view::npos ? path : path.substr(dot + 1)};
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kTypes{{
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"html", "text/html"},
      {"htm", "text/html"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"mp3", "audio/mpeg"},
      {"ttf", "application/font-sfnt"},
      {"wasm", "application/wasm"},
  }};
  for (const auto& [known, type] : kTypes) {
    if (ext == known) return std::string{type};
  }
  return "text/html";
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t utf8_sequence_length(std::string_view s, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(at);
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  // Bounds for the second byte, narrowed below for four lead bytes: E0 and F0 would otherwise
  // admit overlong forms, ED surrogates, and F4 code points above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

// "/" followed by the path's parts joined with "/" (empty parts and "." dropped).
std::string key_of(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // A start equal to the size yields one last empty part, which is dropped. "a//b/./c" becomes
  // "/a/b/c"; ".." gets no special treatment and stays an ordinary part.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    auto part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key.empty() ? std::string{"/"} : key;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> decoder{
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance};
  if (!decoder) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(stream.size());
  std::array<std::uint8_t, 64 * 1024> buffer{};
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  for (;;) {
    std::uint8_t* next_out = buffer.data();
    std::size_t available_out = buffer.size();
    auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out,
                                                nullptr);
    // Output is kept before the result is looked at, because the call that reports success can
    // also have written bytes.
    out.insert(out.end(), buffer.data(), next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream make it something other than one Brotli stream.
        if (available_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // Goes round the outer loop with an emptied buffer; next_in and available_in carry on from
        // where the decoder stopped.
        continue;
      // The whole stream was handed over at the start, so a wish for more input means it is cut
      // short.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetTable::get(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry.key == key) return brotli_decompress(entry.brotli);
  }
  return std::nullopt;
}

bool EmbeddedAssetTable::contains(std::string_view key) const {
  return std::ranges::any_of(entries_, [&](const EmbeddedAsset& entry) { return entry.key == key; });
}

std::vector<std::string_view> EmbeddedAssetTable::keys() const {
  std::vector<std::string_view> keys;
  keys.reserve(entries_.size());
  for (const auto& entry : entries_) keys.push_back(entry.key);
  return keys;
}

std::string content_type_for(std::span<const std::uint8_t> bytes, std::string_view request_path) {
  if (auto type = type_from_signature(bytes)) return *type;
  return type_from_extension(request_path);
}

std::string percent_decode(std::string_view path) {
  std::string raw;
  raw.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // An escape needs two characters after the percent sign. Without them, or when they are not
    // hex digits, the sign is copied as it stands.
    if (path[i] == '%' && i + 2 < path.size()) {
      int high = hex_value(path[i + 1]);
      int low = hex_value(path[i + 2]);
      if (high >= 0 && low >= 0) {
        raw += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    raw += path[i];
  }
  // UTF-8 is checked in a second pass, since one character may be spread over several escapes:
  // "%E5%90%8D" is three bytes of a single character.
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (auto length = utf8_sequence_length(raw, i)) {
      text.append(raw, i, length);
      i += length;
    } else {
      // One U+FFFD stands for one bad byte, and reading resumes at the next, so "%e5%90" gives
      // two.
      text += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return text;
}

std::expected<ServedAsset, std::string> find_embedded_asset(const EmbeddedAssetTable& table,
                                                            std::string_view request_path) {
  std::string_view trimmed = request_path;
  // Done before decoding, so a trailing "%2F" is not removed here.
  if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  std::string path = percent_decode(trimmed);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  auto serve = [&](std::string key) -> std::optional<ServedAsset> {
    auto bytes = table.get(key);
    if (!bytes) return std::nullopt;
    // Typed by the path asked for, not by the key served, so a fallback whose bytes have no known
    // signature gets the type of the requested extension.
    auto type = content_type_for(*bytes, trimmed);
    return ServedAsset{std::move(key), std::move(*bytes), std::move(type)};
  };

  if (auto found = serve(key_of(path))) return std::move(*found);
  // For "/help" these are "help.html", "help/index.html" and "index.html". The order matters: with
  // the page first, the other two would be reached only if the page were missing.
  const std::array<std::string, 3> fallbacks{path + ".html", path + "/index.html", "index.html"};
  for (const auto& fallback : fallbacks) {
    log::debug(kAssetsTarget, "Asset `{}` not found; fallback to {}", path, fallback);
    if (auto found = serve(key_of(fallback))) return std::move(*found);
  }
  // Reached only when the index page itself cannot be served either.
  std::string error = fmt::format("asset not found: {}", path);
  log::error(kAssetsTarget, "{}", error);
  return std::unexpected(std::move(error));
}

}  // namespace tavum::shell
