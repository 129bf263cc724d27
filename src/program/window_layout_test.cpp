/*
 * Checks both directions of the window size: which calls a fake window receives for given
 * preferences and monitors, and which readings reach the settings file. The restore cases are
 * independent of each other, while the save steps share one state, so each compares with the size
 * the earlier ones left.
 */
#include "src/program/window_layout.hpp"

#include <gtest/gtest.h>

#include "src/app/store/test_support.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/runtime.hpp"

namespace tavum::app {
namespace {
namespace window_layout_test {

using state::layout_prefs::LayoutPrefs;

class FakeWindow final : public desktop::DesktopWindow {
 public:
  std::optional<shell::Monitor> screen;
  // Calls in the order they came, so comparing the whole list also proves that the resize precedes
  // the centring and that nothing else was recorded.
  std::vector<std::string> actions;
  std::optional<shell::Monitor> monitor() const override { return screen; }
  void resize(shell::LogicalSize size) override { actions.push_back(fmt::format("resize {}x{}", size.width, size.height)); }
  void centre() override { actions.push_back("centre"); }
  bool exists() const override { return true; }
  void minimize() override {}
  bool is_maximized() const override { return false; }
  void maximize() override {}
  void unmaximize() override {}
  void close() override {}
  void destroy() override {}
  std::string title() const override { return {}; }
};

LayoutPrefs sized(std::optional<double> width, std::optional<double> height) {
  LayoutPrefs prefs;
  prefs.window_width = width;
  prefs.window_height = height;
  return prefs;
}

TEST(RestoreWindowSize, AUsableSizeIsClampedAppliedAndCentredAndWithoutOneTheFirstSize) {
  struct Case {
    LayoutPrefs prefs;
    std::optional<shell::Monitor> monitor;
    std::vector<std::string> actions;
  };
  // In the first case the 1920x1080 monitor at scale 1.25 is 1536x864 in logical units, which caps
  // 2400x1600. On the 1024x600 monitor four fifths would be 819x480, so the minimum of 889x609
  // wins. With neither a stored size nor a monitor the window is left untouched.
  const Case cases[] = {
      {sized(2400, 1600), shell::Monitor{1920, 1080, 1.25}, {"resize 1536x864", "centre"}},
      {sized(1000, 700), std::nullopt, {"resize 1000x700", "centre"}},
      // Nothing usable stored: four fifths of the work area, at least the minimum.
      {sized(1000, std::nullopt), shell::Monitor{1920, 1080, 1}, {"resize 1536x864", "centre"}},
      {sized(0, 700), shell::Monitor{1920, 1080, 1}, {"resize 1536x864", "centre"}},
      {LayoutPrefs{}, shell::Monitor{1920, 1040, 1}, {"resize 1536x832", "centre"}},
      {LayoutPrefs{}, shell::Monitor{1024, 600, 1}, {"resize 889x609", "centre"}},
      {LayoutPrefs{}, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    FakeWindow window;
    window.screen = c.monitor;
    restore_window_size(window, c.prefs, shell::LogicalSize{889, 609});
    EXPECT_EQ(window.actions, c.actions);
  }
}

class SaveWindowSizeTest : public store::testing::StoreFolder {
 protected:
  std::shared_ptr<state::AppState> create() {
    // The plugin belongs to the fixture, so the shared pointer gets a deleter that does nothing; a
    // normal one would destroy it a second time.
    store_ = std::shared_ptr<store::StorePlugin>(&plugin(), [](store::StorePlugin*) {});
    AppHandle handle{store_, std::make_shared<EventBus>(), std::nullopt};
    auto [explorer, explorer_rx] = async::unbounded_channel<state::explorer::ExplorerChanged>();
    auto [profiles, profiles_rx] = async::unbounded_channel<state::engine_profiles::ProfilesChanged>();
    auto [session, session_rx] = async::unbounded_channel<state::session::SessionUpdate>();
    return state::AppState::create(handle, explorer, profiles, session, LayoutPrefs{});
  }

 private:
  std::shared_ptr<store::StorePlugin> store_;
};

TEST_F(SaveWindowSizeTest, OnlyANewNormalSizeIsWrittenToTheFile) {
  auto state = create();
  async::TestRuntime runtime;
  const auto save = [&](shell::WindowReading reading) {
    // With the file removed first, its presence afterwards shows that this very call wrote it.
    std::filesystem::remove(folder() / "layout_prefs.json");
    runtime.block_on(save_window_size(state, reading));
    return read("layout_prefs.json");
  };

  // Physical 2000x1400 at scale 2 is stored as logical 1000x700.
  auto first = save({false, 2.0, 2000, 1400});
  ASSERT_TRUE(first.has_value());
  EXPECT_NE(first->find("\"window_width\": 1000"), std::string::npos) << *first;
  EXPECT_NE(first->find("\"window_height\": 700"), std::string::npos) << *first;

  EXPECT_FALSE(save({false, 1.0, 1000, 700}).has_value()) << "the stored size again";
  EXPECT_FALSE(save({true, 1.0, 1920, 1080}).has_value()) << "maximised";
  EXPECT_FALSE(save({false, 1.0, 0, 700}).has_value()) << "no width";
  // One changed side is enough: the width is new, the height is the stored one.
  EXPECT_TRUE(save({false, 1.0, 1100, 700}).has_value()) << "a new size";

  // The state in memory holds the last accepted size; the refused readings left no trace.
  auto prefs = *runtime.block_on(state->layout_prefs->read());
  EXPECT_EQ(prefs->window_width, 1100);
  EXPECT_EQ(prefs->window_height, 700);
}

}  // namespace window_layout_test
}  // namespace
}  // namespace tavum::app
