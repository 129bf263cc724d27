// The update flow in the desktop window (run under xvfb-run), against a loopback HTTPS site with a
// certificate authority and a signing key made in the test: the start-up check finds an update and
// shows "更新" without a dialog; the indicator opens the dialog; a download with a content length
// shows its percentage and, its signature being bad, leaves the program file as it was; a manual
// check from the settings opens the dialog; a download without a content length shows progress
// without a percentage, installs the new program in the test's install folder and asks for the
// restart, which is recorded here, not performed. Screenshots of the dialog go to the build folder.
#include <fmt/format.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <openssl/evp.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "src/program/application_context.hpp"
#include "tavum_desktop/desktop_shell.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "test_signing_key.hpp"
#include "tests/support/loopback_https_server.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::desktop {
namespace {
namespace desktop_updater_test {

namespace fs = std::filesystem;
using testing::LoopbackHttpsServer;
using testing::ScriptedReply;
using testing::TestAuthority;
using updater::testing::Hashing;
using updater::testing::TestSigningKey;

// Answers the start-up reads with a record that has no unsaved changes; refuses the rest.
class QuietBackend final : public shell::Backend {
 public:
  void invoke(std::string name, json::JsonValue, shell::AnswerCallback answer) override {
    static constexpr std::string_view kFile =
        R"({"current":null,"recent":{"recent":[]},"auto_save_enabled":false})";
    if (name == "get_snapshot") {
      return answer(
          {true, R"({"session":{"sfen":"9/9/9/9/9/9/9/9/9 b - 1"},"file":)" + std::string{kFile} + "}"});
    }
    if (name == "get_file_snapshot") return answer({true, std::string{kFile}});
    answer({false, R"("unknown")"});
  }
};

// Holds a transfer at a point until the test lets it go on.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    opened_.wait(lock, [this] { return open_; });
  }
  bool reached() {
    std::lock_guard lock(mutex_);
    return reached_;
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool reached_ = false;
  bool open_ = false;
};

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string sha256_of(const fs::path& path) {
  const std::string bytes = file_text(path);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i)
    hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

std::string manifest_for(const std::string& package_url, const std::string& signature) {
  return R"({"version":"1.1.0","notes":"棋譜の読み込みを速くしました。\n<b>検討</b>の表示を直しました。",)"
         R"("pub_date":"2027-01-05T09:00:00Z","platforms":{"linux-x86_64":{"url":")" +
         package_url + R"(","signature":")" + signature + R"("}}})";
}

// What the page shows of the update flow, read in one go.
constexpr std::string_view kProbe = R"(JSON.stringify({
  indicator: document.querySelector('[data-testid=update-indicator]')?.textContent ?? null,
  indicatorTitle: document.querySelector('[data-testid=update-indicator]')?.title ?? null,
  dialog: document.querySelector('[data-testid=update-dialog]')?.innerText ?? null,
  bar: document.querySelector('[data-testid=update-dialog] .update-progress-fill')?.style.width ?? null,
  toasts: [...document.querySelectorAll('[data-testid=toast]')].map(t => t.textContent).join('|'),
}))";

std::string click_button(std::string_view label) {
  return fmt::format(R"((() => {{
    const button = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === {} && !b.disabled);
    if (!button) return 'missing';
    button.click();
    return 'clicked';
  }})())",
                     shell::json_string(label));
}

struct PageState {
  std::optional<std::string> indicator;
  std::optional<std::string> indicator_title;
  std::optional<std::string> dialog;
  std::optional<std::string> bar;
  std::string toasts;
};

std::optional<std::string> text_of(const json::JsonValue& object, std::string_view key) {
  const json::JsonValue* value = object.find(key);
  if (value == nullptr || value->kind() != json::JsonValue::Kind::String) return std::nullopt;
  return value->as_string();
}

PageState read_state(const std::string& text) {
  PageState state;
  auto parsed = json::parse(text);
  if (!parsed) return state;
  state.indicator = text_of(*parsed, "indicator");
  state.indicator_title = text_of(*parsed, "indicatorTitle");
  state.dialog = text_of(*parsed, "dialog");
  state.bar = text_of(*parsed, "bar");
  state.toasts = text_of(*parsed, "toasts").value_or("");
  return state;
}

bool contains(const std::optional<std::string>& text, std::string_view fragment) {
  return text && text->find(fragment) != std::string::npos;
}

void save_screenshot(const std::string& name) {
  const fs::path folder = TAVUM_SCREENSHOT_FOLDER;
  fs::create_directories(folder);
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* at = toplevels; at != nullptr; at = at->next) {
    GtkWidget* widget = GTK_WIDGET(at->data);
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (!gtk_widget_get_mapped(widget) || surface == nullptr) continue;
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(surface, 0, 0, gdk_window_get_width(surface),
                                                   gdk_window_get_height(surface));
    if (pixels == nullptr) continue;
    (void)gdk_pixbuf_save(pixels, (folder / (name + ".png")).c_str(), "png", nullptr, nullptr);
    g_object_unref(pixels);
    break;
  }
  g_list_free(toplevels);
}

// One step of the journey: what to do once (a script, or nothing), when the step is done, the
// screenshot then taken (none: empty) and what follows it.
struct Step {
  std::string name;
  std::string action;  // run once when the step begins; empty: none
  std::function<bool(const PageState&)> done;
  std::string screenshot = {};
  std::function<void()> after = {};
};

// The screen shows the page's state a frame or two after the page has it: a screenshot is taken
// this many ticks after its step is done (it records, it asserts nothing).
constexpr int kPaintTicks = 10;

TEST(DesktopUpdater, FindsDownloadsVerifiesAndInstallsTheUpdateThroughThePage) {
  if (!display_available()) GTEST_SKIP() << "no display";
  log::ScopedLogCapture capture;

  const tavum::testing::TempFolder scratch;
  const fs::path& folder = scratch.path();
  const fs::path program = folder / "install" / "tavum";
  fs::create_directories(program.parent_path());
  std::ofstream(program, std::ios::binary) << "the old program";
  fs::permissions(program, fs::perms::owner_all);
  const std::string old_hash = sha256_of(program);

  TestAuthority authority("Tavum Desktop Updater Test CA");
  authority.write_pem(folder / "ca.pem");
  const TestSigningKey key({0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58});
  const TestSigningKey stranger({0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58});

  // Both packages come in pieces and wait half way until the test has seen the progress.
  const std::string bad_package(1 << 20, 'b');
  const std::string good_package = std::string(1 << 20, 'g') + "the new program";
  Gate bad_gate;
  Gate good_gate;
  LoopbackHttpsServer packages(authority.issue_for_loopback(), std::map<std::string, ScriptedReply>{
                                                                   {"/bad",
                                                                    {.body = bad_package,
                                                                     .piece_size = 1 << 18,
                                                                     .after_piece =
                                                                         [&](std::size_t sent) {
                                                                           if (sent == bad_package.size() / 2)
                                                                             bad_gate.wait();
                                                                         }}},
                                                                   {"/good",
                                                                    {.body = good_package,
                                                                     .without_length = true,
                                                                     .piece_size = 1 << 18,
                                                                     .after_piece = [&](std::size_t sent) {
                                                                       if (sent == std::size_t{1} << 19)
                                                                         good_gate.wait();
                                                                     }}}});
  // First a package whose signature is another key's, under the trusted key's id.
  LoopbackHttpsServer site(
      authority.issue_for_loopback(),
      std::map<std::string, ScriptedReply>{
          {"/updater/latest.json",
           {.body = manifest_for(packages.url("/bad"),
                                 stranger.sign(bad_package, Hashing::Prehashed, "file:tavum"))}}});

  updater::UpdaterSettings settings;
  settings.manifest_url = site.url("/updater/latest.json");
  settings.public_key = key.public_key_base64();
  settings.current_version = "1.0.0";
  settings.program = program;
  settings.ca_file = (folder / "ca.pem").string();
  std::atomic<int> restarts{0};
  const shell::ApplicationContext context = build_application_context();
  DesktopShell shell(context, std::make_shared<QuietBackend>(),
                     {.updater = std::make_shared<const updater::Updater>(settings),
                      .restart_requested = [&] { ++restarts; }});

  std::string hash_after_bad;
  std::vector<std::string> passed;
  const std::vector<Step> steps{
      {"the start-up check shows the indicator, no dialog", "",
       [](const PageState& s) { return s.indicator == "更新" && !s.dialog; }, "update_indicator"},
      {"the indicator's tooltip names the version", "",
       [](const PageState& s) { return s.indicator_title == "新しいバージョン 1.1.0 に更新できます"; }},
      {"a click on the indicator opens the dialog", click_button("更新"),
       [](const PageState& s) {
         return contains(s.dialog, "新しいバージョン 1.1.0 が利用できます（現在: 1.0.0）") &&
                contains(s.dialog, "<b>検討</b>の表示を直しました。");
       },
       "update_dialog"},
      {"the download with a content length shows its percentage", click_button("今すぐ更新"),
       [&](const PageState& s) {
         return bad_gate.reached() && contains(s.dialog, "ダウンロード中... 50%") &&
                s.indicator == "更新中 50%" && s.bar == "50%";
       },
       "update_downloading", [&] { bad_gate.open(); }},
      {"a bad signature fails the download and keeps the update", "",
       [](const PageState& s) {
         return s.indicator == "更新" && contains(s.toasts, "アップデートのダウンロードに失敗しました");
       },
       "update_failed",
       [&] {
         hash_after_bad = sha256_of(program);
         site.set_route("/updater/latest.json",
                        {.body = manifest_for(packages.url("/good"),
                                              key.sign(good_package, Hashing::Prehashed, "file:tavum"))});
       }},
      {"later closes the dialog", click_button("後で"),
       [](const PageState& s) { return !s.dialog && s.indicator == "更新"; }},
      {"the settings open", click_button("設定"), [](const PageState&) { return true; }},
      {"a manual check opens the dialog", click_button("アップデートを確認"),
       [](const PageState& s) { return contains(s.dialog, "新しいバージョン 1.1.0"); },
       "update_dialog_over_settings"},
      {"the download without a content length shows no percentage", click_button("今すぐ更新"),
       [&](const PageState& s) {
         return good_gate.reached() && contains(s.dialog, "ダウンロード中...") && !contains(s.dialog, "%") &&
                s.indicator == "更新中..." && s.bar == "0%";
       },
       "update_downloading_without_length", [&] { good_gate.open(); }},
  };

  struct Driver {
    DesktopShell* shell;
    const std::vector<Step>* steps;
    std::vector<std::string>* passed;
    std::atomic<int>* restarts;
    // Lets held transfers go when the journey gives up, so that nothing waits on them.
    std::function<void()> give_up;
    std::size_t step = 0;
    // Ticks left before the done step's screenshot; -1: none pending.
    int painting = -1;
    bool acted = false;
    bool waiting = false;
    // Generous: the journey only ends here when it hangs, however loaded the machine.
    gint64 deadline = g_get_monotonic_time() + 600 * G_USEC_PER_SEC;
  } driver{&shell, &steps, &passed, &restarts, [&] {
             bad_gate.open();
             good_gate.open();
           }};

  // One tick every 100 ms reads the page; the deadline ends a hung run.
  g_timeout_add(
      100,
      +[](gpointer data) -> gboolean {
        auto& d = *static_cast<Driver*>(data);
        auto& window = d.shell->window();
        if (g_get_monotonic_time() > d.deadline || !window.exists()) {
          d.give_up();
          window.destroy();
          return G_SOURCE_REMOVE;
        }
        if (d.waiting || d.step >= d.steps->size()) return G_SOURCE_CONTINUE;
        const Step& step = (*d.steps)[d.step];
        if (d.painting > 0) {
          --d.painting;
          return G_SOURCE_CONTINUE;
        }
        if (d.painting == 0) {
          save_screenshot(step.screenshot);
          d.painting = -1;
          if (step.after) step.after();
          d.passed->push_back(step.name);
          ++d.step;
          d.acted = false;
          return G_SOURCE_CONTINUE;
        }
        if (!d.acted && !step.action.empty()) {
          d.waiting = true;
          d.shell->evaluate_script(step.action, [&d](std::expected<std::string, std::string> result) {
            d.waiting = false;
            // A button not there yet is pressed again on the next tick.
            if (result && *result == "clicked") d.acted = true;
          });
          return G_SOURCE_CONTINUE;
        }
        d.waiting = true;
        d.shell->evaluate_script(std::string{kProbe}, [&d](std::expected<std::string, std::string> result) {
          d.waiting = false;
          const Step& current = (*d.steps)[d.step];
          if (!result || !current.done(read_state(*result))) return;
          if (!current.screenshot.empty()) {
            d.painting = kPaintTicks;
            return;
          }
          if (current.after) current.after();
          d.passed->push_back(current.name);
          ++d.step;
          d.acted = false;
        });
        return G_SOURCE_CONTINUE;
      },
      &driver);

  char name[] = "desktop_updater_test";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(shell.run(1, argv), 0);
  driver.give_up();

  std::vector<std::string> expected;
  for (const auto& step : steps)
    expected.push_back(step.name);
  EXPECT_EQ(passed, expected);
  EXPECT_EQ(hash_after_bad, old_hash) << "a package with a bad signature changed the program";
  EXPECT_EQ(restarts.load(), 1);
  EXPECT_EQ(file_text(program), good_package);
  EXPECT_EQ(std::distance(fs::directory_iterator(program.parent_path()), {}), 1);
  EXPECT_EQ(site.received().size(), 2u);
}

}  // namespace desktop_updater_test
}  // namespace
}  // namespace tavum::desktop
