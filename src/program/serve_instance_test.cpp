/*
 * Walks two settings folders through the life of a claim: first start, second start before and
 * after the address is published, a start over other settings, and a new first start once the
 * claim is gone. The steps build on each other, so their order matters.
 */
#include "src/program/serve_instance.hpp"

#include <gtest/gtest.h>

#include "tavum_testing/temp_folder.hpp"

namespace tavum::app {
namespace {
namespace serve_instance_test {

class ServeInstance : public ::testing::Test {
 protected:
  // Declared before `runtime_`, whose initialiser reads its path.
  const tavum::testing::TempFolder scratch_;
  const std::filesystem::path runtime_ = scratch_.path();
};

// A second start over the same settings gets the first one's address; other settings serve apart.
TEST_F(ServeInstance, ASecondStartOverTheSameSettingsGetsTheFirstOnesAddress) {
  const auto folder = serve_instance_folder(runtime_, "app.id", "/home/u/.local/share/app.id");
  // The "./" disappears when the path is normalised, so both spellings hash alike.
  EXPECT_EQ(folder, serve_instance_folder(runtime_, "app.id", "/home/u/.local/share/./app.id"));
  const auto other_folder = serve_instance_folder(runtime_, "app.id", "/tmp/other/app.id");
  EXPECT_NE(folder, other_folder);

  auto first = claim_serving(folder);
  ASSERT_TRUE(first.has_value()) << first.error();
  auto* claim = std::get_if<ServingClaim>(&*first);
  ASSERT_NE(claim, nullptr);

  // `first` is still alive here, so the folder is taken although nothing has been published in it.
  auto starting = claim_serving(folder);
  ASSERT_TRUE(starting.has_value()) << starting.error();
  ASSERT_TRUE(std::holds_alternative<AlreadyServing>(*starting));
  EXPECT_EQ(std::get<AlreadyServing>(*starting).address, std::nullopt) << "no address while the first starts";

  ASSERT_TRUE(claim->publish_address("http://127.0.0.1:41234/?token=ab").has_value());
  EXPECT_EQ(std::filesystem::status(folder / "address").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto second = claim_serving(folder);
  ASSERT_TRUE(second.has_value()) << second.error();
  ASSERT_TRUE(std::holds_alternative<AlreadyServing>(*second));
  EXPECT_EQ(std::get<AlreadyServing>(*second).address, "http://127.0.0.1:41234/?token=ab");

  auto apart = claim_serving(other_folder);
  ASSERT_TRUE(apart.has_value()) << apart.error();
  EXPECT_TRUE(std::holds_alternative<ServingClaim>(*apart));

  // Once the first ends, the next start is first again.
  first = std::unexpected(std::string("ended"));
  // The assignment above destroyed the held `ServingClaim`, and with it what `claim` pointed to,
  // so `claim` must not be used from here on.
  auto again = claim_serving(folder);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_TRUE(std::holds_alternative<ServingClaim>(*again));
  // The old claim's destructor removed the file, and the new claim has not published one.
  EXPECT_FALSE(std::filesystem::exists(folder / "address"));
}

}  // namespace serve_instance_test
}  // namespace
}  // namespace tavum::app
