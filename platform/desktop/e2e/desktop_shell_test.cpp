// The desktop shell on a real display (run under xvfb-run): the embedded interface loads in the
// window, reads the snapshot through the sealed bridge and logs through the console forwarding, and
// an event makes it fetch the part the event names; the setup step sees the window; the window's
// title follows the record; the page is drawn with its style sheet; a burst of resizes settles
// once; a close request with unsaved changes keeps the window.
#include "src/program/application_context.hpp"
#include "tavum_desktop/desktop_shell.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_log/log.hpp"

namespace tavum::desktop {
namespace {
namespace desktop_shell_test {

// Answers get_snapshot with a small snapshot naming an open record file, the file snapshot with the
// same file and the session snapshot with a changed record; refuses the rest, and keeps the names
// it was called with.
class RecordingBackend final : public shell::Backend {
 public:
  static constexpr std::string_view kFile =
      R"({"current":"/records/game.kif","recent":{"recent":[]},"auto_save_enabled":false})";
  std::atomic<int> calls{0};
  void invoke(std::string name, json::JsonValue, shell::AnswerCallback answer) override {
    ++calls;
    {
      std::lock_guard lock(mutex_);
      names_.push_back(name);
    }
    if (name == "get_snapshot") {
      return answer(
          {true, R"({"session":{"sfen":"9/9/9/9/9/9/9/9/9 b - 1"},"file":)" + std::string{kFile} + "}"});
    }
    if (name == "get_file_snapshot") return answer({true, std::string{kFile}});
    // The record has unsaved changes: a close request must ask, not close.
    if (name == "get_session_snapshot") {
      return answer({true, R"({"active":{"KifuEdit":{"workspace":{"changed":true},"review":null}}})"});
    }
    answer({false, R"("unknown")"});
  }
  bool called(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return std::find(names_.begin(), names_.end(), name) != names_.end();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
};

// The colour of one pixel inside our window, as drawn on the screen; none when it cannot be read.
std::optional<std::array<int, 3>> window_pixel(double x_fraction, double y_fraction) {
  GList* toplevels = gtk_window_list_toplevels();
  std::optional<std::array<int, 3>> colour;
  for (GList* at = toplevels; at != nullptr && !colour; at = at->next) {
    GtkWidget* widget = GTK_WIDGET(at->data);
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (!gtk_widget_get_mapped(widget) || surface == nullptr) continue;
    const int x = static_cast<int>(gdk_window_get_width(surface) * x_fraction);
    const int y = static_cast<int>(gdk_window_get_height(surface) * y_fraction);
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(surface, x, y, 1, 1);
    if (pixels == nullptr) continue;
    const guchar* rgb = gdk_pixbuf_get_pixels(pixels);
    colour = std::array<int, 3>{rgb[0], rgb[1], rgb[2]};
    g_object_unref(pixels);
  }
  g_list_free(toplevels);
  return colour;
}

// Generous: a cold machine's first start of the web view, under load, takes seconds.
constexpr gint64 kDeadlineSeconds = 600;
constexpr std::string_view kQuestionShown = R"(document.querySelector('[data-testid="unsaved-changes-dialog"]') !== null)";

// The page's background at a pixel, as the style sheet paints it: neither an unstyled page's white
// nor far lighter than the theme's background.
bool looks_styled(const std::optional<std::array<int, 3>>& colour) {
  const std::array<int, 3> white{0xff, 0xff, 0xff};
  return colour.has_value() && *colour != white && (*colour)[0] <= 0xf4;
}

bool logged(const log::ScopedLogCapture& capture, std::string_view fragment) {
  for (const auto& record : capture.records()) {
    if (record.message.find(fragment) != std::string::npos) return true;
  }
  return false;
}

TEST(DesktopShell, ThePageCallsTheBackendNamesTheWindowSettlesOnceAndAnswersTheCloseRequest) {
  if (!display_available()) GTEST_SKIP() << "no display";
  log::ScopedLogCapture capture;
  const shell::ApplicationContext context = build_application_context();
  auto backend = std::make_shared<RecordingBackend>();

  std::vector<shell::WindowReading> settled;
  std::optional<shell::Monitor> monitor_at_setup;
  bool setup_ran = false;
  DesktopHooks hooks{
      .setup =
          [&](DesktopWindow& window) {
            setup_ran = true;
            monitor_at_setup = window.monitor();
          },
      .window_settled = [&](const shell::WindowReading& reading) { settled.push_back(reading); },
  };
  DesktopShell shell(context, backend, hooks);

  std::string title_after_load;
  bool kept_after_close_request = false;
  std::optional<std::array<int, 3>> page_background;
  struct Driver {
    DesktopShell* shell;
    const log::ScopedLogCapture* capture;
    std::vector<shell::WindowReading>* settled;
    const RecordingBackend* backend;
    gint64 deadline = 0;
    bool announced = false;
    bool asking = false;
    bool probing = false;
    int phase = 0;
    std::size_t settled_before_burst = 0;
    std::string* title_after_load;
    bool* kept_after_close_request;
    std::optional<std::array<int, 3>>* page_background;
  } driver{&shell,
           &capture,
           &settled,
           backend.get(),
           g_get_monotonic_time() + kDeadlineSeconds * G_USEC_PER_SEC,
           false,
           false,
           false,
           0,
           0,
           &title_after_load,
           &kept_after_close_request,
           &page_background};

  // Every step waits for what it stands for (a call made, a size settled, a pixel drawn, a question
  // shown), looked at every 100 ms; the one deadline ends a run that never gets there.
  g_timeout_add(
      100,
      +[](gpointer data) -> gboolean {
        auto& d = *static_cast<Driver*>(data);
        auto& window = d.shell->window();
        if (g_get_monotonic_time() > d.deadline || !window.exists()) {
          window.destroy();
          return G_SOURCE_REMOVE;
        }
        // Once the interface is subscribed, a change is announced as a command would announce it.
        if (!d.announced && logged(*d.capture, "[console] [EventService] Initialized successfully")) {
          d.announced = true;
          d.shell->emit_event("state-updated-event", R"({"updates":["File"]})");
        }
        // The burst starts once the window's first size has settled: a first size still waiting out
        // its 500 ms when the burst is counted from would be reported after it, as a second settle.
        // On a cold machine the page is loaded and calls the backend well before that.
        if (d.phase == 0 && d.backend->called("get_file_snapshot") && !d.settled->empty()) {
          d.phase = 1;
          d.settled_before_burst = d.settled->size();
          // A burst of resizes within one pass of the loop.
          for (int step = 0; step < 5; ++step)
            window.resize({900.0 + 20 * step, 640.0 + 10 * step});
          return G_SOURCE_CONTINUE;
        }
        // The burst has settled once it is reported at its last size.
        if (d.phase == 1 && d.settled->size() > d.settled_before_burst) {
          const auto& last = d.settled->back();
          if (last.physical_width / last.scale != 980 || last.physical_height / last.scale != 680) {
            return G_SOURCE_CONTINUE;
          }
          *d.title_after_load = window.title();
          // At the window's left edge, half way down, beside the board (which draws its pictures once
          // the page is idle, whenever that is): the theme's background, once the style sheet is
          // applied (an unstyled page is white there); notices drawn over the page may tint it a
          // little. Read again until the page shows it.
          *d.page_background = window_pixel(0.01, 0.5);
          if (!looks_styled(*d.page_background)) return G_SOURCE_CONTINUE;
          // The page is told of the close request; with unsaved changes it asks and the window stays.
          window.close();
          d.phase = 2;
          return G_SOURCE_CONTINUE;
        }
        // The page asks the backend whether the record has unsaved changes and, since it has, puts
        // the question instead of closing the window.
        if (d.phase == 2 && d.asking) {
          *d.kept_after_close_request = window.exists();
          d.phase = 3;
          window.destroy();
          return G_SOURCE_REMOVE;
        }
        if (d.phase == 2 && !d.probing) {
          d.probing = true;
          d.shell->evaluate_script(std::string{kQuestionShown}, [&d](std::expected<std::string, std::string> shown) {
            d.probing = false;
            d.asking = shown.has_value() && *shown == "true";
          });
        }
        return G_SOURCE_CONTINUE;
      },
      &driver);

  char name[] = "desktop_shell_test";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(shell.run(1, argv), 0);

  EXPECT_TRUE(setup_ran);
  EXPECT_TRUE(monitor_at_setup.has_value());
  EXPECT_TRUE(logged(capture, "[console] [EventService] Initialized successfully"));
  EXPECT_TRUE(backend->called("get_file_snapshot"));
  EXPECT_GE(backend->calls.load(), 1);
  ASSERT_EQ(driver.phase, 3);
  EXPECT_EQ(title_after_load, "game.kif - 盤翠");
  EXPECT_TRUE(kept_after_close_request);
  ASSERT_TRUE(page_background.has_value());
  // Notices drawn over the page may tint it a little; an unstyled page is plain white.
  const std::array<int, 3> white{0xff, 0xff, 0xff};
  EXPECT_NE(*page_background, white) << "the page's style sheet was not applied";
  EXPECT_LE((*page_background)[0], 0xf4) << "the page is far lighter than the theme's background";
  EXPECT_TRUE(backend->called("get_session_snapshot"));
  ASSERT_EQ(settled.size(), driver.settled_before_burst + 1);
  const auto& last = settled.back();
  EXPECT_FALSE(last.maximized);
  EXPECT_EQ(last.physical_width / last.scale, 980);
  EXPECT_EQ(last.physical_height / last.scale, 680);
}

}  // namespace desktop_shell_test
}  // namespace
}  // namespace tavum::desktop
