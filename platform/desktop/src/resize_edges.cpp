/*
 * Makes a window resizable through invisible event boxes laid over its content. add_resize_edges
 * builds a box for each entry of kEdges and passes that entry to its callbacks: on_realize takes
 * the pointer shape from it, on_press the edge to drag. on_window_state hides the boxes while the
 * window fills the screen and shows them again afterwards. The boxes keep bare pointers into
 * kEdges, so the table must have static storage.
 */
#include "resize_edges.hpp"

#include <array>

namespace tavum::desktop::internal {
namespace {

// Logical pixels of the page the edges cover: enough to find with the pointer, little enough that
// the title bar's buttons stay where they are.
constexpr gint kEdgeThickness = 5;
// A corner reaches 12 pixels along both of its sides, 7 more than the thickness of a strip, which
// leaves more room to catch a diagonal drag.
constexpr gint kCornerSize = 12;

struct Edge {
  GdkWindowEdge edge;
  GtkAlign horizontal;
  GtkAlign vertical;
  const char* cursor;
};

// Sides first, corners after, so that a corner lies above the two sides it joins.
constexpr std::array<Edge, 8> kEdges{{
    {GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, "n-resize"},
    {GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, "s-resize"},
    {GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, "w-resize"},
    {GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, "e-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, "ne-resize"},
    {GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, "sw-resize"},
    {GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, "se-resize"},
}};

// A side fills one axis and a corner neither: north is FILL by START, north-west START by START.
bool is_corner(const Edge& edge) { return edge.horizontal != GTK_ALIGN_FILL && edge.vertical != GTK_ALIGN_FILL; }

gboolean on_press(GtkWidget* box, GdkEventButton* event, gpointer data) {
  // GTK reports a double click as an extra event of another type, which must not start a second
  // drag.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  const auto* edge = static_cast<const Edge*>(data);
  GtkWidget* top = gtk_widget_get_toplevel(box);
  if (!GTK_IS_WINDOW(top)) return FALSE;
  // The window manager takes over the drag from here, so it needs the position on the screen
  // rather than in the box, and the button and time of the press that began it.
  gtk_window_begin_resize_drag(GTK_WINDOW(top), edge->edge, static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

void on_realize(GtkWidget* box, gpointer data) {
  const auto* edge = static_cast<const Edge*>(data);
  // The box has its GdkWindow only once it is realized, so the cursor cannot be set when the box
  // is built. A cursor name the theme lacks leaves the pointer as it was.
  GdkWindow* surface = gtk_widget_get_window(box);
  GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(box), edge->cursor);
  if (surface != nullptr && cursor != nullptr) gdk_window_set_cursor(surface, cursor);
  if (cursor != nullptr) g_object_unref(cursor);
}

// Nothing is drawn: the page shows through.
gboolean draw_nothing(GtkWidget*, cairo_t*, gpointer) { return TRUE; }

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer overlay) {
  // This is the whole new state, not just what changed, so an event about something else, such as
  // focus, works out the same visibility again.
  const bool fills_screen =
      (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  GList* children = gtk_container_get_children(GTK_CONTAINER(overlay));
  for (GList* child = children; child != nullptr; child = child->next) {
    auto* widget = static_cast<GtkWidget*>(child->data);
    // The overlay's children include the content below the boxes; the mark keeps that from being
    // hidden as well.
    if (g_object_get_data(G_OBJECT(widget), "tavum-resize-edge") != nullptr) gtk_widget_set_visible(widget, !fills_screen);
  }
  // The list is ours to free, but the widgets in it still belong to the overlay.
  g_list_free(children);
  return FALSE;
}

}  // namespace

void add_resize_edges(GtkOverlay* overlay, GtkWindow* window) {
  for (const Edge& edge : kEdges) {
    GtkWidget* box = gtk_event_box_new();
    gtk_widget_set_app_paintable(box, TRUE);
    gtk_widget_set_halign(box, edge.horizontal);
    gtk_widget_set_valign(box, edge.vertical);
    const gint across = is_corner(edge) ? kCornerSize : kEdgeThickness;
    // -1 sets no minimum on the axis the box fills: north asks for -1 by 5, north-west for 12 by
    // 12.
    gtk_widget_set_size_request(box, edge.horizontal == GTK_ALIGN_FILL ? -1 : across,
                                edge.vertical == GTK_ALIGN_FILL ? -1 : across);
    gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK);
    g_object_set_data(G_OBJECT(box), "tavum-resize-edge", const_cast<Edge*>(&edge));
    g_signal_connect(box, "button-press-event", G_CALLBACK(on_press), const_cast<Edge*>(&edge));
    g_signal_connect(box, "realize", G_CALLBACK(on_realize), const_cast<Edge*>(&edge));
    g_signal_connect(box, "draw", G_CALLBACK(draw_nothing), nullptr);
    gtk_overlay_add_overlay(overlay, box);
  }
  // The handler holds a bare pointer to the overlay, which must therefore live as long as the
  // window can send this event.
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), overlay);
}

}  // namespace tavum::desktop::internal
