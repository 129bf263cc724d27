/*
 * Checks what read_update_manifest takes from a manifest and with which message it refuses one.
 * The calls leave out the platform, so the default applies, and the expected values are those of
 * the linux-x86_64 entry. Each refused manifest is paired with the start of its message.
 */
#include "tavum_updater/update_manifest.hpp"

#include <gtest/gtest.h>

namespace tavum::updater {
namespace {
namespace update_manifest_test {

// The windows entry comes first, so taking the first entry instead of the named one would fail. In
// the raw literal \n is a JSON escape that the parser turns into a line break, while the <b> tags
// come through as plain text.
TEST(UpdateManifest, ReadsThePlatformsEntryAndTheOptionalMembers) {
  auto full = read_update_manifest(
      R"({"version":"1.1.0","notes":"<b>fixes</b>\nmore","pub_date":"2027-01-05T09:00:00Z",
      "platforms":{"windows-x86_64":{"url":"https://example.invalid/w.msi","signature":"w"},
                   "linux-x86_64":{"url":"https://example.invalid/tavum","signature":"c2ln"}}})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->version, "1.1.0");
  EXPECT_EQ(full->notes, "<b>fixes</b>\nmore");
  EXPECT_EQ(full->date, "2027-01-05T09:00:00Z");
  EXPECT_EQ(full->package_url, "https://example.invalid/tavum");
  EXPECT_EQ(full->signature, "c2ln");

  // Covers both ways to leave a member out: notes is null and pub_date is absent.
  auto bare = read_update_manifest(
      R"({"version":"1.1.0","notes":null,"platforms":{"linux-x86_64":{"url":"https://h/p","signature":"s"}}})");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->notes, std::nullopt);
  EXPECT_EQ(bare->date, std::nullopt);
}

// Several rows hold more than one fault and so fix the order of the checks: with "notes":3 and an
// empty "platforms" the notes are reported, not the missing package.
TEST(UpdateManifest, RefusesAManifestThatCannotBeInstalledFrom) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"[]", "the manifest is not an object"},
      {"{", "the manifest is not JSON: "},
      {R"({"platforms":{}})", "the manifest has no \"version\""},
      {R"({"version":1,"platforms":{}})", "the manifest's \"version\" is not text"},
      {R"({"version":"1.1.0","notes":3,"platforms":{}})", "the manifest's \"notes\" is not text"},
      {R"({"version":"1.1.0"})", "the manifest has no \"platforms\" object"},
      {R"({"version":"1.1.0","platforms":{"darwin-aarch64":{"url":"https://h/p","signature":"s"}}})",
       "the manifest offers no package for linux-x86_64"},
      {R"({"version":"1.1.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
       "the manifest has no \"url\" for linux-x86_64"},
      {R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":"http://h/p","signature":"s"}}})",
       "the package address for linux-x86_64 is not https"},
      {R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":"https://h/p"}}})",
       "the manifest has no \"signature\" for linux-x86_64"},
      {R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":"https://h/p","signature":[]}}})",
       "the manifest's \"signature\" for linux-x86_64 is not text"},
  };
  for (const auto& [text, refusal] : cases) {
    auto read = read_update_manifest(text);
    ASSERT_FALSE(read) << text;
    // Only the start is compared, because the parser's own message follows "the manifest is not
    // JSON: ".
    EXPECT_TRUE(read.error().starts_with(refusal)) << text << ": " << read.error();
  }
}

}  // namespace update_manifest_test
}  // namespace
}  // namespace tavum::updater
