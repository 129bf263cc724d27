/*
 * Checks the Updater without a network: a build without an update host has to refuse by naming the
 * setting, and the loopback test has to see through lookalike addresses.
 */
#include "tavum_updater/updater.hpp"

#include <gtest/gtest.h>

#include "update_build_settings.hpp"

namespace tavum::updater {
namespace {
namespace updater_test {

TEST(Updater, ABuildWithoutAnUpdateHostNeverChecksAndNamesTheMissingSetting) {
  // The outcome depends on how the build was configured, so a build with a host skips this.
  if (!build_update_settings().host.empty()) GTEST_SKIP() << "this build names an update host";
  const UpdaterSettings settings = program_updater_settings("1.0.0", "/updater/latest.json");
  EXPECT_FALSE(settings.manifest_url);
  // The program's path is filled in even when updates are off.
  EXPECT_FALSE(settings.program.empty());
  auto found = Updater(settings).check();
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), "updates are off in this build: TAVUM_UPDATE_HOST is not set");
}

TEST(Updater, KnowsTheLoopbackAddresses) {
  // The refused rows put a loopback name where it is not the host: as the start of a longer name,
  // as user information, or in the path. One has the right host but plain http.
  const std::vector<std::pair<std::string_view, bool>> cases{
      {"https://127.0.0.1:4433/updater/latest.json", true},
      {"https://localhost/updater/latest.json", true},
      {"https://[::1]:8443/x", true},
      {"https://127.0.0.1.example.com/x", false},
      {"https://127.0.0.1@example.com/x", false},
      {"https://localhost.example.com/x", false},
      {"http://127.0.0.1/x", false},
      {"https://example.com/127.0.0.1", false},
  };
  for (const auto& [url, loopback] : cases)
    EXPECT_EQ(is_loopback_https(url), loopback) << url;
}

}  // namespace updater_test
}  // namespace
}  // namespace tavum::updater
