/*
 * Reads and writes text on the desktop's CLIPBOARD selection. Either call may come from any
 * thread: its arguments move into a job for the main loop, and the answer callback runs there. A
 * write answers within its job, while a read answers later, from GTK's own callback.
 */
#include "tavum_desktop/gtk_clipboard.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>

#include "main_thread.hpp"

namespace tavum::desktop {
namespace {

class GtkTextClipboard final : public platform::Clipboard {
 public:
  void read_text(TextAnswer answer) override {
    internal::on_main_thread([answer = std::move(answer)]() mutable {
      GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
      // The owner may be another program: the text arrives later, from the main loop.
      auto* waiting = new TextAnswer(std::move(answer));
      gtk_clipboard_request_text(
          clipboard,
          [](GtkClipboard*, const gchar* text, gpointer data) {
            // Takes back the copy released to GTK above, so it is freed after its one call on
            // either branch. An empty string still counts as text; only null is answered as an
            // error.
            std::unique_ptr<TextAnswer> done(static_cast<TextAnswer*>(data));
            if (text == nullptr) {
              (*done)(std::unexpected(std::string{"the clipboard holds no text"}));
            } else {
              (*done)(std::string{text});
            }
          },
          waiting);
    });
  }

  void write_text(std::string text, WriteAnswer answer) override {
    internal::on_main_thread([text = std::move(text), answer = std::move(answer)] {
      GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
      if (clipboard == nullptr) {
        answer(std::unexpected(std::string{"no clipboard on this display"}));
        return;
      }
      // GTK copies the bytes, so `text` may go with the job.
      gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
      // Lets a clipboard manager keep the text after the program ends.
      gtk_clipboard_set_can_store(clipboard, nullptr, 0);
      answer({});
    });
  }
};

}  // namespace

std::shared_ptr<platform::Clipboard> gtk_clipboard() { return std::make_shared<GtkTextClipboard>(); }

}  // namespace tavum::desktop
