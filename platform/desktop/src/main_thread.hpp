// Hands work to the GTK main loop from any thread.
#pragma once

#include <glib.h>

#include <utility>

namespace tavum::desktop::internal {

template <class F>
gboolean run_once(gpointer data) {
  (*static_cast<F*>(data))();
  return G_SOURCE_REMOVE;
}

template <class F>
void destroy_job(gpointer data) {
  delete static_cast<F*>(data);
}

// Runs `job` on the main loop (at once when called there); the job owns what it captured, and is
// destroyed there or, when the loop never runs it, with the loop's context.
template <class F>
void on_main_thread(F job) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &run_once<F>, new F(std::move(job)), &destroy_job<F>);
}

// Runs `job` on the main loop once it has nothing more urgent to do: work that must not hold up
// what the loop is about to deliver.
template <class F>
void when_main_loop_idle(F job) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &run_once<F>, new F(std::move(job)), &destroy_job<F>);
}

}  // namespace tavum::desktop::internal
