// The shell's clipboard awaited from a command's task: the request goes to the clipboard (GTK's on
// the main thread, or the page's over its socket) and the task goes on once it has answered.
//
//   auto text = co_await read_clipboard_text(call.clipboard);    // the text, or the reason
//   auto done = co_await write_clipboard_text(call.clipboard, kif);
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "tavum_async/task.hpp"
#include "tavum_clipboard/clipboard.hpp"

namespace tavum::app::clipboard {

// A missing clipboard (a shell without one) fails as a clipboard that refused would.
async::Task<std::expected<std::string, std::string>> read_clipboard_text(std::shared_ptr<platform::Clipboard> clipboard);
async::Task<std::expected<void, std::string>> write_clipboard_text(std::shared_ptr<platform::Clipboard> clipboard,
                                                                   std::string text);

}  // namespace tavum::app::clipboard
