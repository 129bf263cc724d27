/*
 * Checks asset lookup against a small hand-made table and against the table built into the
 * program. The small table is compressed with the Brotli encoder when a test creates it, so the
 * real decompression path runs on known contents, including one entry that is not a Brotli stream.
 * With it the tests cover fallback order, content types, logging and the failure when no index
 * page exists; percent decoding and decompression are also called directly. The built table is
 * checked for its page and script, and its blobs are compared with the output of the separate
 * brotli program when that is installed.
 */
#include "tavum_shell/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tavum_log/log.hpp"
#include "tavum_process/process.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::shell {
namespace {
namespace assets_test {

std::vector<std::uint8_t> compress(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  // Holds the capacity going in and the number of bytes written coming out, hence the resize
  // afterwards.
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

constexpr std::string_view kPage = "<!DOCTYPE html><html><body><div id=\"root\"></div></body></html>";
constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n....";

// A small table in the shape of the real one.
struct SmallTable {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> blobs{
      {"/index.html", compress(kPage)},
      {"/assets/index-AbCd1234.js", compress("console.log(1)")},
      {"/assets/index-AbCd1234.css", compress("body{}")},
      {"/assets/board-0-DRqoeRZV.png", compress(kPng)},
      {"/assets/bg-white-Q1w2E3r4.jpg", compress("\xFF\xD8\xFF\xE0jpeg")},
      {"/assets/komaoto1-Z9y8X7w6.mp3", compress("ID3\x04sound")},
      {"/assets/NotoSansJP-VariableFont_wght-aaaaaaaa.ttf", compress(std::string_view("\x00\x01\x00\x00font", 8))},
      {"/assets/名前-bbbbbbbb.png", compress(kPng)},
      {"/help/index.html", compress("<html>help</html>")},
      {"/about.html", compress("<html>about</html>")},
      {"/broken", {1, 2, 3, 4}},
  };
  // Filled by the constructor from blobs, which is declared first and therefore already
  // initialised when the constructor body runs.
  std::vector<EmbeddedAsset> entries;
  SmallTable() {
    for (const auto& [key, blob] : blobs) entries.push_back({key, blob});
  }
  EmbeddedAssetTable table() const { return EmbeddedAssetTable{entries}; }
};

TEST(EmbeddedAssets, RequestPathsFindTheirFileWithTheContentTypeOfThePath) {
  SmallTable small;
  struct Case {
    std::string_view request;
    std::string_view served_key;
    std::string_view content_type;
  };
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/settings", "/index.html", "text/html"},
      {"/assets/index-AbCd1234.js", "/assets/index-AbCd1234.js", "text/javascript"},
      {"/assets/index-AbCd1234.js/", "/assets/index-AbCd1234.js", "text/javascript"},
      {"/assets/index-AbCd1234.css", "/assets/index-AbCd1234.css", "text/css"},
      {"/assets/board-0-DRqoeRZV.png", "/assets/board-0-DRqoeRZV.png", "image/png"},
      {"/assets/bg-white-Q1w2E3r4.jpg", "/assets/bg-white-Q1w2E3r4.jpg", "image/jpeg"},
      {"/assets/komaoto1-Z9y8X7w6.mp3", "/assets/komaoto1-Z9y8X7w6.mp3", "audio/mpeg"},
      {"/assets/NotoSansJP-VariableFont_wght-aaaaaaaa.ttf", "/assets/NotoSansJP-VariableFont_wght-aaaaaaaa.ttf",
       "application/font-sfnt"},
      // Percent-encoded names are found under their decoded form.
      {"/assets/%E5%90%8D%E5%89%8D-bbbbbbbb.png", "/assets/名前-bbbbbbbb.png", "image/png"},
      {"/assets//index-AbCd1234.css", "/assets/index-AbCd1234.css", "text/css"},
      // Letter case matters: the page comes back, typed by the path asked for; its signature wins.
      {"/assets/BOARD-0-DRqoeRZV.png", "/index.html", "text/html"},
      {"/assets/missing.js", "/index.html", "text/html"},
      // "<path>.html" and "<path>/index.html" come before the page.
      {"/about", "/about.html", "text/html"},
      {"/help", "/help/index.html", "text/html"},
      {"/help/", "/help/index.html", "text/html"},
      // A stream that does not decompress counts as missing.
      {"/broken", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto served = find_embedded_asset(small.table(), c.request);
    // Fatal, unlike the checks after it, because they read through the result.
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, c.served_key);
    EXPECT_EQ(served->content_type, c.content_type);
    // The expected key is looked up afresh, so this also shows that the bytes belong to that entry
    // and not merely that the key was reported.
    EXPECT_EQ(served->bytes, *small.table().get(c.served_key));
  }
}

TEST(EmbeddedAssets, EachFallbackIsLoggedBeforeItIsTried) {
  SmallTable small;
  log::ScopedLogCapture capture;
  auto served = find_embedded_asset(small.table(), "/settings");
  ASSERT_TRUE(served.has_value());
  std::vector<std::string> debug;
  for (const auto& record : capture.records()) {
    if (record.level == log::Level::Debug) debug.push_back(record.message);
  }
  // Three fallbacks are logged for one request, because "/settings" matches nothing until the
  // index page. The names lack the leading slash, as they are logged before being turned into
  // keys.
  EXPECT_EQ(debug, (std::vector<std::string>{
                       "Asset `settings` not found; fallback to settings.html",
                       "Asset `settings` not found; fallback to settings/index.html",
                       "Asset `settings` not found; fallback to index.html",
                   }));

  // A direct hit must log nothing at all, at whatever level; a separate capture keeps the records
  // of the first request out of this check.
  log::ScopedLogCapture found_at_once;
  ASSERT_TRUE(find_embedded_asset(small.table(), "/assets/index-AbCd1234.js").has_value());
  EXPECT_TRUE(found_at_once.records().empty());
}

TEST(EmbeddedAssets, WithoutThePageAMissingPathFailsNamingIt) {
  const std::vector<std::uint8_t> css = compress("body{}");
  // With no index page in the table, even the last fallback misses, which is the one way to reach
  // the error.
  const EmbeddedAsset only[] = {{"/assets/a.css", css}};
  log::ScopedLogCapture capture;
  auto served = find_embedded_asset(EmbeddedAssetTable{only}, "/nothing");
  ASSERT_FALSE(served.has_value());
  EXPECT_NE(served.error().find("nothing"), std::string::npos);
  EXPECT_TRUE(capture.contains(log::Level::Error, "nothing"));
}

TEST(EmbeddedAssets, PercentDecodingReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(percent_decode("/a%20b"), "/a b");
  EXPECT_EQ(percent_decode("/%ff"), "/\xEF\xBF\xBD");
  // E5 opens a three-byte sequence that ends too early, and 90 cannot start one, so each byte is
  // replaced by itself.
  EXPECT_EQ(percent_decode("/%e5%90"), "/\xEF\xBF\xBD\xEF\xBF\xBD");
  // Too few characters follow the percent sign here, and the next case has two that are not hex
  // digits; both texts come back unchanged.
  EXPECT_EQ(percent_decode("/100%"), "/100%");
  EXPECT_EQ(percent_decode("/%zz"), "/%zz");
}

TEST(EmbeddedAssets, DecompressionRefusesAnythingButOneCompleteStream) {
  auto stream = compress("hello");
  EXPECT_EQ(text_of(*brotli_decompress(stream)), "hello");
  auto truncated = stream;
  // Without its last byte the decoder runs out of input before the end of the stream.
  truncated.pop_back();
  EXPECT_FALSE(brotli_decompress(truncated).has_value());
  auto trailing = stream;
  // Here the decoder does reach the end of the stream, but one byte of input is left over, and
  // that alone must make the result empty.
  trailing.push_back(0);
  EXPECT_FALSE(brotli_decompress(trailing).has_value());
}

TEST(EmbeddedAssets, TheBuiltTableHoldsThePageAndItsScript) {
  const auto& table = embedded_assets();
  // Fatal, since the next line dereferences the lookup's result without asking.
  ASSERT_TRUE(table.contains("/index.html"));
  std::string page = text_of(*table.get("/index.html"));
  EXPECT_NE(page.find("<div id=\"root\"></div>"), std::string::npos);
  EXPECT_NE(page.find("<title>盤翠</title>"), std::string::npos);
  // Records that the loop met a script at all; otherwise a table without one would pass, as the
  // check inside would never run.
  bool script = false;
  for (auto key : table.keys()) {
    // Lookup builds keys that start with a slash, so an entry without one could never be served.
    EXPECT_TRUE(key.starts_with("/")) << key;
    if (key.starts_with("/assets/index-") && key.ends_with(".js")) {
      script = true;
      // The page names its script by the key it is served under.
      EXPECT_NE(page.find(std::string{key}), std::string::npos) << key;
    }
  }
  EXPECT_TRUE(script);
}

TEST(EmbeddedAssets, EveryBlobOfTheBuiltTableDecompressesWithTheBrotliProgram) {
  // The comparison needs an outside program, so a machine without it skips the test and does not
  // fail it.
  if (!std::filesystem::exists("/usr/bin/brotli")) GTEST_SKIP() << "Debian's brotli is not installed";
  const tavum::testing::TempFolder folder;
  for (const auto& entry : embedded_assets().entries()) {
    SCOPED_TRACE(entry.key);
    auto packed = folder / "blob.br";
    auto unpacked = folder / "blob";
    {
      // The enclosing block closes the file, and so flushes it, before the program below opens it.
      // Truncation matters because every entry reuses the same file name, and a shorter blob would
      // otherwise keep the tail of a longer one.
      std::ofstream out(packed, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(entry.brotli.data()), static_cast<std::streamsize>(entry.brotli.size()));
    }
    // The -f lets the program overwrite the output left by the entry before.
    auto brotli = process::spawn({.program = "/usr/bin/brotli", .arguments = {"-d", "-f", "-o", unpacked, packed}});
    ASSERT_TRUE(brotli.has_value()) << brotli.error().step;
    // Waiting comes before reading, so the output file is complete; a status other than a plain
    // exit with code 0 ends the test.
    ASSERT_EQ(brotli->child.wait(), (process::ExitStatus{0, std::nullopt}));
    std::ifstream in(unpacked, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, *brotli_decompress(entry.brotli));
  }
}

}  // namespace assets_test
}  // namespace
}  // namespace tavum::shell
