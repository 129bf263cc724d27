/*
 * Runs a GTK application with one window around a WebKit view, serves the page from memory and
 * answers the calls its script sends. run settles whether another instance is running and enters
 * the loop; the activate signal builds the window the first time and only presents it afterwards.
 * A script message goes from on_message to the bridge along with the backend, the plugin names and
 * the updater, and its answer returns through on_main_thread, because replies, view and answer
 * differences belong to the main loop. window_ and view_ are null before the window exists and
 * again once its destroy signal has come. Updater threads use the shell through a bare pointer, so
 * run joins them before it returns.
 */
#include "tavum_desktop/desktop_shell.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_shell/answer_delta.hpp"
#include "tavum_shell/permissions.hpp"
#include "native_dialogs.hpp"
#include "resize_edges.hpp"
#include "tavum_shell/window_icon.hpp"
#include "tavum_shell/single_instance.hpp"
#include "main_thread.hpp"

namespace tavum::desktop {
namespace {

constexpr std::string_view kTarget = "tavum_desktop";
// The page's answer to it is its close request.
constexpr std::string_view kCloseRequestedEvent = "window-close-requested";
// kOrigin must begin with this name: WebKit hands requests to serve by the scheme, while
// is_our_page compares with the origin.
constexpr std::string_view kScheme = "tavum";
constexpr std::string_view kOrigin = "tavum://localhost";
constexpr guint kSettleMilliseconds = 500;

bool is_our_page(const char* uri) {
  if (uri == nullptr) return false;
  std::string_view text{uri};
  return text.starts_with(kOrigin) && (text.size() == kOrigin.size() || text[kOrigin.size()] == '/');
}

using internal::on_main_thread;
using internal::when_main_loop_idle;

// The program's own icon for the window (and the window manager's task list), from the pixels
// compiled in.
void set_window_icon(GtkWindow* window) {
  const auto& pixels = shell::default_window_icon();
  // The pixbuf borrows the pixels and gets no function to free them, so the table must outlive
  // each use of the icon. A pixel is four bytes, red, green, blue and alpha, which makes a row
  // four times the side.
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, shell::kWindowIconSide,
                                             shell::kWindowIconSide, shell::kWindowIconSide * 4, nullptr, nullptr);
  gtk_window_set_icon(window, icon);
  // The window keeps its own reference to the icon; this drops ours.
  g_object_unref(icon);
}

}  // namespace

// A variable that is set but empty counts as absent. No connection is tried, so true does not
// promise that the display can be opened.
bool display_available() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Work queued for the main loop holds this object through a weak pointer and does nothing once the
// shell is gone. The GTK and WebKit signal handlers get the bare pointer instead, so the object
// has to outlive the window and its view.
class DesktopShell::Impl : public DesktopWindow, public std::enable_shared_from_this<DesktopShell::Impl> {
 public:
  Impl(const shell::ApplicationContext& context, std::shared_ptr<shell::Backend> backend, DesktopHooks hooks)
      : context_(context), backend_(std::move(backend)), hooks_(std::move(hooks)) {}

  int run(int argc, char** argv) {
    std::string id{context_.desktop_application_id};
    app_ = gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    // GApplication raises this for the first launch, and again in the running instance when a
    // later launch reaches it over the session bus.
    g_signal_connect(app_, "activate", G_CALLBACK(+[](GtkApplication*, gpointer self) {
                       static_cast<Impl*>(self)->activate();
                     }),
                     this);
    // SIGINT and SIGTERM end the loop as closing the window does, so the exit runs its course.
    auto quit = +[](gpointer app) -> gboolean {
      g_application_quit(G_APPLICATION(app));
      // Keeping the source lets a second signal be handled as well, and leaves an id that
      // g_source_remove at the end of run can still find.
      return G_SOURCE_CONTINUE;
    };
    // GLib calls the handler from the main loop, not in signal context, which is why it may use
    // GApplication at all.
    guint on_interrupt = g_unix_signal_add(SIGINT, quit, app_);
    guint on_terminate = g_unix_signal_add(SIGTERM, quit, app_);
    int status = 0;
    std::unique_ptr<shell::InstanceListener> listener;
    if (auto handed_over = claim_instance_without_bus(id, listener)) {
      // No loop was entered: 0 when a running instance took over, 1 when the application could not
      // register.
      status = *handed_over;
    } else {
      status = g_application_run(G_APPLICATION(app_), argc, argv);
    }
    listener.reset();
    // An update still downloading stops at its next bytes; the program file stays as it was.
    stopping_ = true;
    // The threads use this object's members, so run must not return before they end. Only the
    // download looks at stopping_; a check under way is waited for until it returns.
    for (auto& worker : workers_) worker.join();
    workers_.clear();
    // Both sources carry app_, so they go before the reference to it is dropped.
    g_source_remove(on_interrupt);
    g_source_remove(on_terminate);
    g_object_unref(app_);
    app_ = nullptr;
    return status;
  }

  // On the session bus GApplication itself keeps one instance. Without a bus it would run every
  // launch as a first one: our own socket decides instead. The exit status when this launch is
  // done (it handed over to the running instance); none when it runs its own window.
  std::optional<int> claim_instance_without_bus(const std::string& id,
                                                std::unique_ptr<shell::InstanceListener>& listener) {
    GError* error = nullptr;
    // Registering here, ahead of g_application_run, makes it known whether there is a bus
    // connection. g_application_run accepts an application that is already registered and does not
    // register it again.
    if (!g_application_register(G_APPLICATION(app_), nullptr, &error)) {
      log::error(kTarget, "the application could not register: {}", error != nullptr ? error->message : "unknown error");
      g_clear_error(&error);
      return 1;
    }
    // With a bus, GApplication has settled by now which launch is the first. In a later launch
    // g_application_run passes the activation on and returns, so no socket is needed.
    if (g_application_get_dbus_connection(G_APPLICATION(app_)) != nullptr) return std::nullopt;
    auto folder = shell::instance_folder(id);
    if (!folder) {
      log::warn(kTarget, "no session bus and no XDG_RUNTIME_DIR: this launch does not look for a running one");
      return std::nullopt;
    }
    std::weak_ptr<Impl> weak = shared_from_this();
    // The window may be touched only from the main loop, wherever this callback is called from, so
    // it queues the work. The shell is looked up when that work runs, not when it is queued.
    auto claim = shell::claim_single_instance(*folder, [weak] {
      on_main_thread([weak] {
        if (auto self = weak.lock()) self->present_window();
      });
    });
    // A failed claim does not stop the start: the program opens its own window, as it does without
    // a folder for the socket.
    if (!claim) {
      log::error(kTarget, "single instance without a session bus is off: {}", claim.error());
      return std::nullopt;
    }
    if (std::holds_alternative<shell::HandedOver>(*claim)) {
      log::info(kTarget, "a running instance presents its window");
      return 0;
    }
    // The listener passes to run, which keeps it until the loop has ended.
    listener = std::move(std::get<std::unique_ptr<shell::InstanceListener>>(*claim));
    return std::nullopt;
  }

  // The message is JSON already and is quoted once more, so the page's receiver gets it as a
  // single string argument and nothing in the payload can end the script early. The test in front
  // of the call keeps a page that has not yet set up its receiver from raising an error; the event
  // is then lost.
  void emit_event(std::string_view name, std::string_view payload) {
    std::string script = fmt::format("window.__tavumBridgeReceive && window.__tavumBridgeReceive({});",
                                     shell::json_string(shell::event_message(name, payload)));
    std::weak_ptr<Impl> weak = shared_from_this();
    on_main_thread([weak, script = std::move(script)] {
      auto self = weak.lock();
      // Tested when the script is about to run, not when emit_event was called: in between, the
      // window may have closed or the view may have gone to another page.
      if (!self || !self->view_ || !is_our_page(webkit_web_view_get_uri(self->view_))) return;
      webkit_web_view_evaluate_javascript(self->view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
    });
  }

  std::optional<shell::Monitor> monitor() const override {
    if (window_ == nullptr) return std::nullopt;
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    // The window has no GdkWindow until it is realised, which is the case during the setup hook,
    // so the primary monitor stands in. Some displays name no primary one; then the first in the
    // list is used.
    GdkMonitor* found = surface != nullptr ? gdk_display_get_monitor_at_window(display, surface)
                                           : gdk_display_get_primary_monitor(display);
    if (found == nullptr && gdk_display_get_n_monitors(display) > 0) found = gdk_display_get_monitor(display, 0);
    if (found == nullptr) return std::nullopt;
    GdkRectangle geometry;
    gdk_monitor_get_workarea(found, &geometry);
    const double scale = gdk_monitor_get_scale_factor(found);
    // GDK gives the work area in logical pixels, and the result holds physical ones: 1920 by 1050
    // at scale 2 becomes 3840 by 2100, with the scale beside it.
    return shell::Monitor{geometry.width * scale, geometry.height * scale, scale};
  }

  void resize(shell::LogicalSize size) override {
    if (window_ == nullptr) return;
    // GTK takes logical units as well, so no scale is applied. Fractions are cut off: 1023.9
    // becomes 1023.
    gtk_window_resize(window_, static_cast<gint>(size.width), static_cast<gint>(size.height));
  }

  void centre() override {
    // Unlike the CENTER used in create_window, this position keeps the window centred when its
    // size changes afterwards.
    if (window_ != nullptr) gtk_window_set_position(window_, GTK_WIN_POS_CENTER_ALWAYS);
  }
  bool exists() const override { return window_ != nullptr; }
  void minimize() override {
    if (window_ != nullptr) gtk_window_iconify(window_);
  }
  bool is_maximized() const override { return window_ != nullptr && gtk_window_is_maximized(window_); }
  void maximize() override {
    if (window_ != nullptr) gtk_window_maximize(window_);
  }
  void unmaximize() override {
    if (window_ != nullptr) gtk_window_unmaximize(window_);
  }
  void close() override {
    // GTK raises delete-event later from the main loop, not within this call, so window_ is still
    // set on return.
    if (window_ != nullptr) gtk_window_close(window_);
  }
  void destroy() override {
    // The destroy handler runs within this call and sets window_ and view_ to null, and no
    // delete-event is raised on the way.
    if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
  }
  std::string title() const override {
    const char* current = window_ != nullptr ? gtk_window_get_title(window_) : nullptr;
    return current != nullptr ? current : "";
  }

  void evaluate_script(std::string script, std::function<void(std::expected<std::string, std::string>)> done) {
    // Without a view `done` is called at once, before this method returns; otherwise it is called
    // later from the main loop.
    if (view_ == nullptr) return done(std::unexpected(std::string{"no page"}));
    using Done = std::function<void(std::expected<std::string, std::string>)>;
    // The C callback carries one pointer, so `done` moves to the heap. The callback puts it in a
    // unique_ptr first, which frees it on the error path and on the normal one.
    auto* kept = new Done(std::move(done));
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Done> finish(static_cast<Done*>(data));
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
          // Null means that the script did not run to its end, for example because it threw.
          if (value == nullptr) {
            std::string why = error != nullptr ? error->message : "unknown error";
            g_clear_error(&error);
            return (*finish)(std::unexpected(why));
          }
          // The value is turned into text as JavaScript's String() does it: 1 + 1 arrives as "2",
          // a plain object as "[object Object]".
          char* text = jsc_value_to_string(value);
          std::string copy = text != nullptr ? text : "";
          g_free(text);
          g_object_unref(value);
          (*finish)(copy);
        },
        kept);
  }

  // The flag says only that some load has finished, so the address is compared as well. Both must
  // hold before the page is trusted to answer a close request.
  bool page_loaded() const {
    return view_ != nullptr && page_loaded_ && is_our_page(webkit_web_view_get_uri(view_));
  }

 private:
  void activate() {
    if (window_ != nullptr) {
      // A second launch: the running instance shows its window instead.
      present_window();
      return;
    }
    create_window();
  }

  // Out of the minimised state and to the front; nothing when there is no window.
  void present_window() {
    if (window_ == nullptr) return;
    gtk_window_deiconify(window_);
    gtk_window_present(window_);
  }

  // The order matters. The scheme and the message handler are in place before the view is made,
  // and the view is sealed before its first load, so that load already passes decide_policy. The
  // setup hook comes before the window is shown, so a size it sets is the one the window opens
  // with.
  void create_window() {
    const auto& settings = context_.window;
    window_ = GTK_WINDOW(gtk_application_window_new(app_));
    std::string title{settings.title};
    gtk_window_set_title(window_, title.c_str());
    gtk_window_set_decorated(window_, settings.decorated);
    gtk_window_set_resizable(window_, settings.resizable);
    gtk_window_set_default_size(window_, static_cast<gint>(settings.width), static_cast<gint>(settings.height));
    GdkGeometry limits{};
    limits.min_width = static_cast<gint>(settings.min_width);
    limits.min_height = static_cast<gint>(settings.min_height);
    // The mask names the minimum size only, so the fields of `limits` left at zero are not read as
    // limits.
    gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    set_window_icon(window_);

    // A close request (the title bar's button, the menu, the system's own ways) goes to the page,
    // which asks about unsaved changes and then destroys the window itself. Without a page of ours
    // that has loaded, nobody could answer: the window closes at once.
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       auto* impl = static_cast<Impl*>(self);
                       if (!impl->page_loaded()) return FALSE;
                       impl->emit_event(kCloseRequestedEvent, "null");
                       // TRUE keeps GTK from destroying the window. The page does that later with
                       // plugin:window|destroy, which does not pass through this handler.
                       return TRUE;
                     }),
                     this);
    // GTK destroys the view together with the window, so both pointers are cleared here. A settle
    // timer still waiting is removed first, or it would fire for a window that is gone. When its
    // last window is gone, GtkApplication lets the loop end, and run goes on from there.
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       auto* impl = static_cast<Impl*>(self);
                       if (impl->settle_source_ != 0) g_source_remove(impl->settle_source_);
                       impl->settle_source_ = 0;
                       impl->view_ = nullptr;
                       impl->window_ = nullptr;
                     }),
                     this);
    g_signal_connect(window_, "configure-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventConfigure* event, gpointer self) -> gboolean {
                       static_cast<Impl*>(self)->on_configure(event->width, event->height);
                       // FALSE passes the event on, as GTK's own handling of it lays out the
                       // window for the new size.
                       return FALSE;
                     }),
                     this);

    WebKitWebContext* web_context = nullptr;
    if (hooks_.web_data_folder) {
      const std::string data = hooks_.web_data_folder->string();
      // The cache lies inside the data folder, so all that the view keeps is under the one path
      // the caller gave.
      const std::string cache = (*hooks_.web_data_folder / "cache").string();
      WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
          "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
      web_context = webkit_web_context_new_with_website_data_manager(manager);
      g_object_unref(manager);
    } else {
      web_context = webkit_web_context_new_ephemeral();
    }
    register_scheme(web_context);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The name is what the page's script calls: window.webkit.messageHandlers.tavum. The signal
    // below is connected without a name, so a second handler registered here would reach
    // on_message too.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "tavum", nullptr);
    g_signal_connect(content, "script-message-with-reply-received",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self) -> gboolean {
                       static_cast<Impl*>(self)->on_message(value, reply);
                       // TRUE tells WebKit that the reply is taken care of, even when it is given
                       // only later.
                       return TRUE;
                     }),
                     this);
    // Both properties can be set only while the view is built. The view holds its own references
    // to the two objects, so ours are dropped right after; view_ itself is a plain pointer, and
    // the container owns the view once it is added.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                         content, nullptr));
    g_object_unref(content);
    g_object_unref(web_context);
    seal_view();
    // The page draws the frame; resize edges lie above it along the sides and at the corners.
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view_));
    if (settings.resizable) internal::add_resize_edges(GTK_OVERLAY(overlay), window_);
    gtk_container_add(GTK_CONTAINER(window_), overlay);

    if (hooks_.setup) hooks_.setup(*this);
    std::string page = fmt::format("{}{}", kOrigin, settings.page == "/index.html" ? "/" : settings.page);
    webkit_web_view_load_uri(view_, page.c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
  }

  // Moves the window with the pointer from where it is now, as a press on the title bar does.
  void start_dragging() {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return;
    gint x = 0;
    gint y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The request comes from script and brings no GDK event, so the left button, the pointer's
    // present position on the screen and the current time stand in for those of a press.
    gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
  }

  void seal_view() {
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_zoom_text_only(settings, FALSE);
    // Dropped files do not navigate the view (nor reach the page).
    gtk_drag_dest_unset(GTK_WIDGET(view_));
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       auto* impl = static_cast<Impl*>(self);
                       if (event == WEBKIT_LOAD_STARTED) {
                         // Until the load finishes, a close request ends the window without asking
                         // the page.
                         impl->page_loaded_ = false;
                         // A new page holds no answer to tell a difference from.
                         impl->answer_deltas_ = shell::AnswerDeltas{};
                       }
                       if (event == WEBKIT_LOAD_FINISHED) impl->page_loaded_ = true;
                     }),
                     this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                           WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) {
                       // Setting the level raises this same signal again; the comparison stops it
                       // there.
                       if (webkit_web_view_get_zoom_level(view) != 1.0) webkit_web_view_set_zoom_level(view, 1.0);
                     }),
                     nullptr);
    g_signal_connect(view_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer) -> gboolean { return decide_policy(decision, type); }),
                     nullptr);
    // WebKit asks here for a view to hold a new window. Null gives it none, and the address is
    // offered to the system's handler instead.
    g_signal_connect(view_, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer)
                                                     -> GtkWidget* {
                       open_elsewhere(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
                       return nullptr;
                     }),
                     nullptr);
  }

  // Our own pages load in the view; anything else is refused there and, where the opener's scope
  // allows, handed to the system's default handler.
  static gboolean decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    // Other decisions, such as those about a response, are left to WebKit's default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A new window is refused even for a page of ours: such a link loads nowhere, since
    // open_elsewhere also skips our own addresses.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_our_page(uri)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    // A navigation that script starts without a click or key press is dropped here and opens no
    // other program.
    if (webkit_navigation_action_is_user_gesture(action)) open_elsewhere(uri);
    return TRUE;
  }

  // The opener's command: {"url": "..."}, opened by the system's handler when its scope allows.
  static shell::Answer open_url(std::string_view args) {
    // An Answer is a success flag and a piece of JSON text, so error messages are quoted and an
    // empty result is the word null. Arguments that do not parse, a missing url and one that is
    // not a string all get the same message.
    auto parsed = json::parse(args);
    const json::JsonValue* url = parsed ? parsed->find("url") : nullptr;
    if (!url || url->kind() != json::JsonValue::Kind::String) {
      return {false, shell::json_string("invalid args `url` for command `plugin:opener|open_url`")};
    }
    if (auto refusal = shell::refuse_url(url->as_string())) return {false, shell::json_string(*refusal)};
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url->as_string().c_str(), nullptr, &error)) {
      std::string text = error != nullptr ? error->message : "unknown error";
      g_clear_error(&error);
      return {false, shell::json_string(text)};
    }
    return {true, "null"};
  }

  // The same scope applies as in open_url, but no call is waiting for an answer, so a refusal or a
  // failure goes to the log.
  static void open_elsewhere(const char* uri) {
    if (uri == nullptr || is_our_page(uri)) return;
    if (auto refusal = shell::refuse_url(uri)) {
      log::warn(kTarget, "{}", *refusal);
      return;
    }
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
      log::warn(kTarget, "cannot open {}: {}", uri, error != nullptr ? error->message : "unknown error");
      g_clear_error(&error);
    }
  }

  void register_scheme(WebKitWebContext* web_context) {
    std::string scheme{kScheme};
    webkit_web_context_register_uri_scheme(
        web_context, scheme.c_str(),
        +[](WebKitURISchemeRequest* request, gpointer self) { static_cast<Impl*>(self)->serve(request); }, this,
        nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // Marked this way, the scheme is not treated as insecure content, and the next line lets CORS
    // requests be made to it.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }

  void serve(WebKitURISchemeRequest* request) {
    // WebKit sends every address of the scheme here, whatever its host, so the host is checked
    // before the path is looked up.
    if (!is_our_page(webkit_uri_scheme_request_get_uri(request))) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "not our origin");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    auto asset = shell::find_embedded_asset(*context_.assets, webkit_uri_scheme_request_get_path(request));
    if (!asset) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, asset.error().c_str());
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    // The stream is read after this method has returned, so the bytes move to a vector on the heap
    // that the GBytes owns and deletes with its last reference. Only the bytes leave the asset;
    // its content type is still used below.
    auto* bytes = new std::vector<std::uint8_t>(std::move(asset->bytes));
    GBytes* data = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                              [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); },
                                              bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
    webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    std::string policy{context_.security.content_security_policy};
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    // The headers given here replace the response's own, its content type too: without it in the
    // headers, "nosniff" makes WebKit refuse the style sheet (scripts still run).
    soup_message_headers_append(headers, "Content-Type", asset->content_type.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string{kOrigin}.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request holds what it still needs, so the references made here are given back.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
  }

  void on_message(JSCValue* value, WebKitScriptMessageReply* reply) {
    JSCContext* js = jsc_value_get_context(value);
    // The answer may come long after this call, so the reply and its script context are referenced
    // here and released inside the lambda. It must therefore run exactly once: a second run would
    // use released objects, and none would leave the page waiting.
    auto answer = [reply = webkit_script_message_reply_ref(reply), js = JSC_CONTEXT(g_object_ref(js))](
                      std::string text) {
      JSCValue* result = jsc_value_new_string(js, text.c_str());
      webkit_script_message_reply_return_value(reply, result);
      g_object_unref(result);
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    };
    // The view's page must be ours; a message from anything else is answered with the refusal.
    const bool ours = is_our_page(webkit_web_view_get_uri(view_));
    if (!jsc_value_is_string(value)) {
      answer(R"({"resolved":false,"value":"bridge messages are JSON text"})");
      return;
    }
    char* text = jsc_value_to_string(value);
    std::string message{text};
    g_free(text);
    shell::CallSite site{shell::kMainWindow, ours};
    std::weak_ptr<Impl> weak = shared_from_this();
    shell::PluginHandler plugins = [weak](std::string_view name, std::string_view args) {
      auto self = weak.lock();
      return self ? self->plugin(name, args) : std::nullopt;
    };
    shell::DeferredPluginHandler deferred = [this](std::string_view name, std::string_view,
                                                   shell::AnswerCallback later) {
      return updater_call(name, std::move(later));
    };
    // Answers come from any thread; the reply object belongs to the main loop, and so do the
    // differences, told there in the order the replies go.
    auto shared_answer = std::make_shared<decltype(answer)>(std::move(answer));
    // Read before the message is handled, as the number decides later how the answer is sent.
    // Without one the page gets the whole text.
    const std::optional<std::uint64_t> delta = shell::delta_asked(message);
    shell::handle_bridge_message(site, message, *backend_, deferred, plugins,
                                 [shared_answer, weak, delta](shell::AnswerMessage answer_message) {
                                   on_main_thread([shared_answer, weak, delta, answer_message = std::move(answer_message)]() mutable {
                                     std::string reply_text;
                                     if (auto self = weak.lock(); self && delta) {
                                       reply_text = self->answer_deltas_.message_to_send(std::move(answer_message), *delta);
                                     } else {
                                       reply_text = std::move(answer_message).take_whole();
                                     }
                                     (*shared_answer)(std::move(reply_text));
                                     // The next difference's look-up of this base, once the reply is given.
                                     if (delta) {
                                       when_main_loop_idle([weak] {
                                         if (auto self = weak.lock()) self->answer_deltas_.index_base();
                                       });
                                     }
                                   });
                                 });
  }

  // The updater's calls, each on a thread of its own (joined when the loop ends); false for any
  // other name, or when this shell has no update facility.
  bool updater_call(std::string_view name, shell::AnswerCallback answer) {
    if (!hooks_.updater) return false;
    if (name == "plugin:updater|check") {
      // The thread stays in workers_ after it has finished, until run joins it.
      workers_.emplace_back([this, answer = std::move(answer)] { answer(check_for_update()); });
      return true;
    }
    if (name == "plugin:updater|download_and_install") {
      workers_.emplace_back([this, answer = std::move(answer)] { answer(download_and_install()); });
      return true;
    }
    return false;
  }

  shell::Answer check_for_update() {
    auto found = hooks_.updater->check();
    // The lock is taken only after the check has returned, so a slow one does not hold up a
    // download that wants to read kept_update_.
    std::lock_guard lock(update_mutex_);
    // Cleared before the result is looked at, so a failed check also withdraws an earlier offer.
    kept_update_.reset();
    if (!found) {
      log::warn(kTarget, "update check failed: {}", found.error());
      return {false, shell::json_string(found.error())};
    }
    // Finding nothing newer is a success with the value null; only a failed check is reported as
    // an error.
    if (!found->has_value()) {
      log::info(kTarget, "no newer release than {}", hooks_.updater->settings().current_version);
      return {true, "null"};
    }
    const updater::FoundUpdate& update = **found;
    log::info(kTarget, "release {} is offered (this is {})", update.version, update.current_version);
    json::JsonObject object;
    object.emplace("version", json::JsonValue(update.version));
    object.emplace("currentVersion", json::JsonValue(update.current_version));
    // Missing notes or a missing date are written as null, so the page finds all four keys each
    // time.
    object.emplace("body", update.notes ? json::JsonValue(*update.notes) : json::JsonValue());
    object.emplace("date", update.date ? json::JsonValue(*update.date) : json::JsonValue());
    kept_update_ = update;
    return {true, json::write(json::JsonValue(std::move(object)))};
  }

  shell::Answer download_and_install() {
    std::optional<updater::FoundUpdate> update;
    {
      std::lock_guard lock(update_mutex_);
      // Works on a copy, so a check that replaces kept_update_ during the download does not
      // disturb it.
      update = kept_update_;
    }
    if (!update) return {false, shell::json_string("no update has been found to install")};
    // exchange returns the former value: the first caller gets false and goes on, a second one
    // gets true and is turned away.
    if (installing_.exchange(true)) return {false, shell::json_string("an update is being installed already")};
    // `data` is JSON already and goes in without quotes; doubled braces stand for single ones.
    // "Progress" with {"chunkLength":4096} becomes
    // {"event":"Progress","data":{"chunkLength":4096}}.
    auto progress = [this](std::string_view event, std::string data) {
      emit_event(kUpdaterDownloadEvent, fmt::format(R"({{"event":"{}","data":{}}})", event, data));
    };
    // The callbacks refer to the local `progress`, so they must not be kept beyond this method.
    const updater::DownloadEvents events{
        .on_started =
            [&](std::optional<std::uint64_t> length) {
              progress("Started", length ? fmt::format(R"({{"contentLength":{}}})", *length)
                                         : std::string{R"({"contentLength":null})"});
            },
        .on_progress = [&](std::size_t chunk) { progress("Progress", fmt::format(R"({{"chunkLength":{}}})", chunk)); },
        .on_finished = [&] { progress("Finished", "{}"); },
        .cancelled = [this] { return stopping_.load(); },
    };
    auto installed = hooks_.updater->download_and_install(*update, events);
    // Cleared before the result is looked at, so a failed update can be tried again.
    installing_ = false;
    if (!installed) {
      log::error(kTarget, "update {} not installed: {}", update->version, installed.error());
      return {false, shell::json_string(installed.error())};
    }
    log::info(kTarget, "update {} installed in {}", update->version, hooks_.updater->settings().program.string());
    return {true, "null"};
  }

  // An empty result means that the name is not known here, while a known call that fails gives an
  // Answer with false.
  std::optional<shell::Answer> plugin(std::string_view name, std::string_view args) {
    if (name == "plugin:log|log") return shell::forward_console_record(args);
    // The package version, which the settings page shows and the update check compares with.
    if (name == "plugin:app|version") return shell::Answer{true, shell::json_string(context_.version_text)};
    if (name == "plugin:process|restart") {
      if (!hooks_.restart_requested) return std::nullopt;
      log::info(kTarget, "the page asks for a restart: the window closes");
      hooks_.restart_requested();
      // Quitting raises no delete-event, so the page is not asked about unsaved changes. The hook
      // has run by then, with the window still there.
      g_application_quit(G_APPLICATION(app_));
      return shell::Answer{true, "null"};
    }
    if (name == "plugin:opener|open_url") return open_url(args);
    if (name == "plugin:window|is_maximized") {
      return shell::Answer{true, gtk_window_is_maximized(window_) ? "true" : "false"};
    }
    if (name == "plugin:window|minimize") {
      gtk_window_iconify(window_);
      return shell::Answer{true, "null"};
    }
    if (name == "plugin:window|maximize") {
      gtk_window_maximize(window_);
      return shell::Answer{true, "null"};
    }
    if (name == "plugin:window|unmaximize") {
      gtk_window_unmaximize(window_);
      return shell::Answer{true, "null"};
    }
    if (name == "plugin:window|toggle_maximize" || name == "plugin:window|internal_toggle_maximize") {
      if (gtk_window_is_maximized(window_)) {
        gtk_window_unmaximize(window_);
      } else {
        gtk_window_maximize(window_);
      }
      return shell::Answer{true, "null"};
    }
    if (name == "plugin:window|close") {
      // The request comes back to the page as the close event; this answer says only that it was
      // made.
      gtk_window_close(window_);
      return shell::Answer{true, "null"};
    }
    if (name == "plugin:window|destroy") {
      // window_ and view_ are null after this call.
      destroy();
      return shell::Answer{true, "null"};
    }
    if (name == "plugin:window|set_title") {
      auto parsed = json::parse(args);
      const json::JsonValue* value = parsed ? parsed->find("value") : nullptr;
      if (!value || value->kind() != json::JsonValue::Kind::String) {
        return shell::Answer{false, shell::json_string("invalid args `value` for command `plugin:window|set_title`")};
      }
      gtk_window_set_title(window_, value->as_string().c_str());
      return shell::Answer{true, "null"};
    }
    if (name == "plugin:window|title") {
      const char* title = gtk_window_get_title(window_);
      return shell::Answer{true, shell::json_string(title != nullptr ? title : "")};
    }
    if (name == "plugin:window|start_dragging") {
      start_dragging();
      return shell::Answer{true, "null"};
    }
    // Names not matched above go to the dialogs, and their result, an empty one included, becomes
    // this method's own.
    return run_dialog_call(window_, name, args);
  }

  void on_configure(int width, int height) {
    // The last size starts at -1 by -1, so the first event counts as a resize. After 1200 by 800,
    // a move repeats those numbers and stops here, while 1201 by 800 goes on to restart the timer.
    if (width == last_width_ && height == last_height_) return;  // a move, not a resize
    last_width_ = width;
    last_height_ = height;
    // Every resize starts the 500 ms again; only the last of a run is looked at.
    if (settle_source_ != 0) g_source_remove(settle_source_);
    settle_source_ = g_timeout_add(kSettleMilliseconds, +[](gpointer self) -> gboolean {
      auto* impl = static_cast<Impl*>(self);
      // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; otherwise a
      // later resize would try to remove a source that no longer exists.
      impl->settle_source_ = 0;
      impl->settled();
      return G_SOURCE_REMOVE;
    }, this);
  }

  void settled() {
    if (!hooks_.window_settled || window_ == nullptr) return;
    gint width = 0;
    gint height = 0;
    gtk_window_get_size(window_, &width, &height);
    // GTK's size is logical and the reading is physical: 1200 by 800 at scale 2 is reported as
    // 2400 by 1600. The maximised flag goes along, so the receiver can tell such a size from one
    // the user chose.
    const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    hooks_.window_settled(shell::WindowReading{static_cast<bool>(gtk_window_is_maximized(window_)), scale,
                                               width * scale, height * scale});
  }

  // A reference, not a copy: the context must outlive the shell.
  const shell::ApplicationContext& context_;
  std::shared_ptr<shell::Backend> backend_;
  DesktopHooks hooks_;
  // Set only while run is under way.
  GtkApplication* app_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // The timer waiting for resizes to end; 0 when there is none.
  guint settle_source_ = 0;
  bool page_loaded_ = false;
  // The page's answers that asked for a difference (main thread only).
  shell::AnswerDeltas answer_deltas_;
  int last_width_ = -1;
  int last_height_ = -1;
  std::vector<std::thread> workers_;
  // Set by run on the main thread and read by the download on its own, hence atomic.
  std::atomic<bool> stopping_{false};
  std::atomic<bool> installing_{false};
  // Guards kept_update_, which the check's thread writes and the download's thread reads.
  std::mutex update_mutex_;
  // The update of the last check, for the download that follows; none after a check without one.
  std::optional<updater::FoundUpdate> kept_update_;
};

// The Impl has to be owned by a shared_ptr, because its methods call shared_from_this, which
// throws for an object that is not.
DesktopShell::DesktopShell(const shell::ApplicationContext& context, std::shared_ptr<shell::Backend> backend,
                           DesktopHooks hooks)
    : impl_(std::make_shared<Impl>(context, std::move(backend), std::move(hooks))) {}

DesktopShell::~DesktopShell() = default;

int DesktopShell::run(int argc, char** argv) { return impl_->run(argc, argv); }

void DesktopShell::emit_event(std::string_view name, std::string_view payload) { impl_->emit_event(name, payload); }

// Refers to the Impl and not to the GTK window, so it stays usable after the window has closed,
// with exists() then false.
DesktopWindow& DesktopShell::window() { return *impl_; }

void DesktopShell::evaluate_script(std::string script,
                                   std::function<void(std::expected<std::string, std::string>)> done) {
  impl_->evaluate_script(std::move(script), std::move(done));
}

}  // namespace tavum::desktop
