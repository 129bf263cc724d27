// The desktop's clipboard (GDK's CLIPBOARD selection) for the backend: each request is carried out
// on the GTK main thread, and its answer comes from there.
//
//   auto clipboard = tavum::desktop::gtk_clipboard();
//   clipboard->write_text(kif, [](std::expected<void, std::string> done) { ... });
#pragma once

#include <memory>

#include "tavum_clipboard/clipboard.hpp"

namespace tavum::desktop {

std::shared_ptr<platform::Clipboard> gtk_clipboard();

}  // namespace tavum::desktop
