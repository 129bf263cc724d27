// The interface's files, compiled into the program as one read-only table of Brotli streams, and the
// answer of our own origin to a request of the interface's page.
//
//   const auto& table = tavum::shell::embedded_assets();       // the generated table (ui/)
//   auto served = tavum::shell::find_embedded_asset(table, "/settings");
//   // served->key == "/index.html", served->content_type == "text/html"
//
// Keys are "/" and the file's path inside the built interface ("/index.html", "/assets/x-AbCd1234.js"),
// compared exactly. Each lookup decompresses its own copy; nothing is cached.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavum::shell {

struct EmbeddedAsset {
  std::string_view key;
  std::span<const std::uint8_t> brotli;
};

class EmbeddedAssetTable {
 public:
  constexpr EmbeddedAssetTable() = default;
  constexpr explicit EmbeddedAssetTable(std::span<const EmbeddedAsset> entries) : entries_(entries) {}

  // The file's bytes; none when the key is missing or its stream does not decompress.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::vector<std::string_view> keys() const;
  std::span<const EmbeddedAsset> entries() const { return entries_; }

 private:
  std::span<const EmbeddedAsset> entries_;
};

// The table built from ui/ (defined by the generated source of the build).
const EmbeddedAssetTable& embedded_assets();

// The whole Brotli stream decoded; none when it is not one complete, valid stream.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

struct ServedAsset {
  std::string key;  // the key finally served
  std::vector<std::uint8_t> bytes;
  std::string content_type;
};

// The bytes' own signature decides where it is known, else the request path's extension (the text
// after its last "."); anything unknown is "text/html".
std::string content_type_for(std::span<const std::uint8_t> bytes, std::string_view request_path);

// "%41" and the like decoded; bytes that do not form UTF-8 become U+FFFD.
std::string percent_decode(std::string_view path);

// The file for one request path (without query), falling back to "<path>.html", "<path>/index.html"
// and "index.html" with a debug record before each try. The error names the path when even the page
// is missing; it is logged at error level.
std::expected<ServedAsset, std::string> find_embedded_asset(const EmbeddedAssetTable& table,
                                                            std::string_view request_path);

}  // namespace tavum::shell
