// Hands work to the GTK main loop from any thread.
#pragma once

#include <glib.h>

#include <utility>

namespace tavum::desktop::internal {

// Runs `job` on the main loop; the job owns what it captured, and is destroyed there or, when the
// loop never runs it, with the loop's context.
template <class F>
void on_main_thread(F job) {
  auto* heap = new F(std::move(job));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<F*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<F*>(data); });
}

}  // namespace tavum::desktop::internal
