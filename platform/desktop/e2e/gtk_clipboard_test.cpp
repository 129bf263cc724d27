// The GTK clipboard on a real display (run under xvfb-run): text written through it is what another
// program reads from the CLIPBOARD selection, and text another program put there is what it reads.
// xclip plays the other program.
#include "tavum_desktop/gtk_clipboard.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tavum_desktop/desktop_shell.hpp"

namespace tavum::desktop {
namespace {
namespace gtk_clipboard_test {

// Runs the main loop until `done` holds (the clipboard is served from the loop), for at most 10 s.
template <class Done>
bool iterate_until(Done done) {
  const gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < until)
    g_main_context_iteration(nullptr, FALSE);
  return done();
}

// A program run to its end while the main loop keeps serving the selection.
struct Run {
  std::string out;
  int status = -1;
};
// Without `capture`, the program's output is not read: xclip -i leaves a child behind that keeps it.
std::optional<Run> run_serving(const std::vector<std::string>& argv, const std::string& input, bool capture) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  GPid pid = 0;
  gint in_fd = -1;
  gint out_fd = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, args.data(), nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                nullptr, nullptr, &pid, &in_fd, capture ? &out_fd : nullptr, nullptr,
                                &error)) {
    g_clear_error(&error);
    return std::nullopt;
  }
  if (!input.empty()) (void)!::write(in_fd, input.data(), input.size());
  ::close(in_fd);
  Run run;
  bool exited = false;
  g_child_watch_add(
      pid,
      [](GPid, gint status, gpointer data) {
        auto* state = static_cast<std::pair<Run*, bool*>*>(data);
        state->first->status = status;
        *state->second = true;
        delete state;  // the watch fires once, when the child ends
      },
      new std::pair<Run*, bool*>(&run, &exited));
  std::thread reader([&] {
    if (out_fd < 0) return;
    char buffer[4096];
    for (ssize_t got; (got = ::read(out_fd, buffer, sizeof buffer)) > 0;)
      run.out.append(buffer, static_cast<std::size_t>(got));
  });
  const bool finished = iterate_until([&] { return exited; });
  reader.join();
  if (out_fd >= 0) ::close(out_fd);
  if (!finished) return std::nullopt;
  return run;
}

bool have_xclip() {
  return g_find_program_in_path("xclip") != nullptr;
}

TEST(GtkClipboard, AnotherProgramReadsWhatWasWrittenAndWritesWhatIsRead) {
  if (!display_available()) GTEST_SKIP() << "no display";
  if (!have_xclip()) GTEST_SKIP() << "no xclip to play the other program";
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  auto clipboard = gtk_clipboard();

  const std::string kif = "# ---- 盤翠 棋譜ファイル ----\n手合割：平手\n手数----指手---------消費時間--\n";
  std::optional<std::expected<void, std::string>> written;
  clipboard->write_text(kif, [&](std::expected<void, std::string> done) { written = done; });
  ASSERT_TRUE(iterate_until([&] { return written.has_value(); }));
  ASSERT_TRUE(written->has_value()) << written->error();
  auto read_back = run_serving({"xclip", "-selection", "clipboard", "-o"}, "", true);
  ASSERT_TRUE(read_back.has_value());
  EXPECT_EQ(read_back->out, kif);

  // xclip stays in the background to serve what it was given.
  auto given = run_serving({"xclip", "-selection", "clipboard", "-i"},
                           "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", false);
  ASSERT_TRUE(given.has_value());
  // Until GTK has handled the X server's notice that xclip took the selection, it answers from its
  // own copy of what we wrote; so read again until the new text comes (or the deadline passes).
  const std::string sfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
  std::optional<std::expected<std::string, std::string>> text;
  const bool read_new = iterate_until([&] {
    // Shared with the callback, which may still come after a read that ran out of time.
    auto got = std::make_shared<std::optional<std::expected<std::string, std::string>>>();
    clipboard->read_text([got](std::expected<std::string, std::string> answer) { *got = std::move(answer); });
    if (!iterate_until([&] { return got->has_value(); })) return false;
    text = std::move(*got);
    return *text == sfen || !text->has_value();
  });
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(read_new);
  EXPECT_EQ(*text, sfen);
}

}  // namespace gtk_clipboard_test
}  // namespace
}  // namespace tavum::desktop
