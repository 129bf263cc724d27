// Resize edges for the window, whose frame the page draws: thin strips along its sides and squares
// at its corners, above the web view, each with its own pointer shape, that hand a press to the
// window manager's resize (gtk_window_begin_resize_drag). They stand aside while the window is
// maximised.
//
//   add_resize_edges(GTK_OVERLAY(overlay), window);
#pragma once

#include <gtk/gtk.h>

namespace tavum::desktop::internal {

void add_resize_edges(GtkOverlay* overlay, GtkWindow* window);

}  // namespace tavum::desktop::internal
