#include "src/program/run.hpp"

#include <fmt/format.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "src/app/bug_report/environment.hpp"
#include "src/app/commands/feedback/config.hpp"
#include "src/app/commands/feedback/curl_transport.hpp"
#include "src/app/core/event_bus.hpp"
#include "src/app/forwarding/forwarding.hpp"
#include "src/app/state/engine_profiles/fetch.hpp"
#include "src/app/state/settings_files.hpp"
#include "src/program/application_context.hpp"
#include "src/program/serve_instance.hpp"
#include "src/program/shell_backend.hpp"
#include "src/program/window_layout.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/panic.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_async/stack_thread.hpp"
#include "tavum_desktop/desktop_shell.hpp"
#include "tavum_desktop/gtk_clipboard.hpp"
#include "tavum_desktop/webkit_version.hpp"
#include "tavum_log/startup.hpp"
#include "tavum_shell/browser_shell.hpp"
#include "tavum_updater/updater.hpp"

namespace tavum {
namespace {

constexpr std::string_view kTarget = "tavum_lib";

// Passes events to a shell while it runs; afterwards they are dropped.
class ShellEventSink final : public app::EventSink {
 public:
  using Deliver = std::function<void(std::string_view, std::string_view)>;
  explicit ShellEventSink(Deliver deliver) : deliver_(std::move(deliver)) {}

  std::expected<void, std::string> deliver(std::string_view name, std::string_view payload) override {
    std::lock_guard lock(mutex_);
    if (deliver_) deliver_(name, payload);
    return {};
  }
  void detach() {
    std::lock_guard lock(mutex_);
    deliver_ = nullptr;
  }

 private:
  std::mutex mutex_;
  Deliver deliver_;
};

// Switching to record editing interrupts the active session: a review, analysis or game ends and
// releases its engine. An illegal start-position edit refuses at once, so the exit never waits on it.
async::Task<std::expected<void, app::state::session::SessionError>> shutdown_active_session(
    std::shared_ptr<app::state::AppState> state, async::Runtime& runtime) {
  auto session = co_await state->session->write();
  co_return co_await session->start_session(app::state::session::sessions::SessionType::KifuEdit,
                                            app::state::session::SessionStartServices{runtime, std::nullopt, {}});
}

void on_exit(async::Runtime& runtime, const std::shared_ptr<app::state::AppState>& state) {
  log::info(kTarget, "RunEvent::Exit: shutting down active session");
  auto outcome =
      runtime.block_on(shutdown_active_session(state, runtime), runtime.clock().after(kShutdownDeadline));
  if (outcome && *outcome) {
    log::info(kTarget, "RunEvent::Exit: session shut down");
  } else if (outcome) {
    log::warn(kTarget, "RunEvent::Exit: session shutdown failed: {}", outcome->error().message());
  } else if (outcome.error() == async::BlockOnError::TimedOut) {
    log::warn(kTarget, "RunEvent::Exit: session shutdown timed out");
  } else {
    log::warn(kTarget, "RunEvent::Exit: session shutdown failed: {}", "the shutdown task did not finish");
  }
  log::flush();
}

std::optional<std::filesystem::path> resource_folder() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return exe.parent_path();
}

std::optional<std::filesystem::path> web_data_folder(std::string_view identifier) {
  auto folder = log::default_data_folder(identifier);
  if (!folder) return std::nullopt;
  return *folder / "webview";
}

// $HOME, or the password database's entry when it is unset; absent when neither tells.
std::optional<std::filesystem::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return std::filesystem::path(home);
  const passwd* entry = ::getpwuid(::getuid());
  if (entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir == '/') return std::filesystem::path(entry->pw_dir);
  return std::nullopt;
}

// The browser shell while it runs, for the bug report's question which browser the user runs.
class ServingShell {
 public:
  void set(shell::BrowserShell* shell) {
    std::lock_guard lock(mutex_);
    shell_ = shell;
  }
  std::optional<std::string> user_agent() {
    std::lock_guard lock(mutex_);
    if (shell_ == nullptr || shell_->user_agent().empty()) return std::nullopt;
    return shell_->user_agent();
  }

 private:
  std::mutex mutex_;
  shell::BrowserShell* shell_ = nullptr;
};

// What the bug report tells about this run: the desktop window's toolkit and web view, or the
// browser shell and the browser that the page came from.
std::shared_ptr<const app::bug_report::DumpEnvironment> dump_environment(const shell::ApplicationContext& context,
                                                                         ShellKind kind,
                                                                         const std::shared_ptr<ServingShell>& serving) {
  app::bug_report::DumpEnvironment environment{.app_version = std::string(context.version_text),
                                               .home_folder = home_folder(),
                                               .log_folder = log::default_log_folder(context.identifier)};
  if (kind == ShellKind::Desktop) {
    environment.framework_name = "WebKitGTK";
    environment.framework_version = desktop::webkit_build_version();
    environment.webview_version = desktop::webkit_runtime_version();
  } else {
    environment.framework_name = "シェル";
    environment.framework_version = "ブラウザ (tavum --serve)";
    environment.read_webview_version = [serving] { return serving->user_agent(); };
  }
  return std::make_shared<const app::bug_report::DumpEnvironment>(std::move(environment));
}

// Every connection and engine pipe takes a descriptor, and a desktop's usual soft limit (1024) is far
// below what the system lets a user have: take what is allowed.
void raise_descriptor_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    log::warn(kTarget, "the descriptor limit stays at {}: {}", before, std::strerror(errno));
  }
}

// The first lines of every run: what runs and where its files are (never the token).
void log_start(const shell::ApplicationContext& context, ShellKind kind, const log::LogStart& logging) {
  const auto data = log::default_data_folder(context.identifier);
  log::info(kTarget, "{} {} starting with the {} shell; data folder {}; log {}", context.product_name,
            context.version_text, kind == ShellKind::Desktop ? "desktop" : "browser",
            data ? data->string() : std::string("(none: neither XDG_DATA_HOME nor HOME is set)"),
            logging.file ? logging.file->string() : "(standard output only: " + logging.failure + ")");
  if (logging.replaced_oversized_file) {
    log::info(kTarget, "the log file was over its size limit; {}",
              logging.old_file ? "kept it as " + logging.old_file->filename().string() : std::string("begun anew"));
  }
}

// The claim of the browser shell over this settings folder; none to run alone (no runtime folder, or
// the hand-over cannot be set up). Ends the start (with the first one's address printed) when a
// `--serve` over the same settings already runs.
std::expected<std::optional<app::ServingClaim>, int> claim_browser_shell(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const auto data = log::default_data_folder(identifier);
  if (runtime == nullptr || *runtime != '/' || !data) return std::nullopt;
  auto claim = app::claim_serving(app::serve_instance_folder(runtime, identifier, *data));
  if (!claim) {
    log::warn(kTarget, "one browser shell per settings folder is off: {}", claim.error());
    return std::nullopt;
  }
  if (auto* other = std::get_if<app::AlreadyServing>(&*claim)) {
    log::info(kTarget, "a browser shell over these settings is running already; handing over to it");
    if (other->address) {
      std::fprintf(stdout, "Tavum is already serving these settings at %s\n", other->address->c_str());
    } else {
      std::fprintf(stdout, "Tavum is already serving these settings; its address is in the output of its start\n");
    }
    std::fflush(stdout);
    return std::unexpected(0);
  }
  return std::optional<app::ServingClaim>(std::move(std::get<app::ServingClaim>(*claim)));
}

// The one line the user must find, set apart (and bold on a terminal), with where the rest went.
void print_address(const std::string& url, const log::LogStart& logging) {
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  std::fprintf(stdout, "\n  %sTavum is serving at %s%s\n  ブラウザでこのアドレスを開いてください (open this address in your browser)\n",
               terminal ? "\033[1m" : "", url.c_str(), terminal ? "\033[0m" : "");
  if (logging.file) std::fprintf(stdout, "  log: %s\n", logging.file->c_str());
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

// Waits on the calling thread until SIGINT or SIGTERM arrives; both are blocked in every thread
// from the start so that only this wait receives them.
void wait_for_termination(const sigset_t& signals) {
  int received = 0;
  while (sigwait(&signals, &received) != 0) {
  }
}

}  // namespace

namespace {

// Everything from the command line to the end of the shell. `restart` receives the program to
// start again when the page asked for a restart after an update.
int run_until_exit(int argc, char** argv, const ProgramSetup& setup, std::optional<std::filesystem::path>& restart) {
  async::install_panic_hook();
  auto options = parse_command_line(argc, argv);
  if (!options) {
    std::fputs(options.error().text.c_str(), options.error().exit_code == 0 ? stdout : stderr);
    return options.error().exit_code;
  }
  const ShellKind kind = choose_shell(*options, desktop::display_available());
  sigset_t termination;
  sigemptyset(&termination);
  if (kind == ShellKind::Browser) {
    sigaddset(&termination, SIGINT);
    sigaddset(&termination, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);
  }

  auto context = async::run_on_own_thread(kContextStackBytes, [] { return build_application_context(); });
  if (!context) {
    if (context.error() == async::ThreadFailure::CannotCreate) async::panic("unable to create thread with 8MiB stack");
    std::fputs("the generated application context panicked during creation\n", stderr);
    return kContextFailureExitCode;
  }
  // The terminal shows what the user must act on (the browser shell's address, errors); the log
  // file keeps the rest.
  const log::LogStart logging =
      log::configure_logging({.log_folder = log::default_log_folder(context->identifier),
                              .console_level = options->verbose ? log::Level::Trace : log::Level::Error});
  log::route_glib_logs();
  log_start(*context, kind, logging);
  raise_descriptor_limit();
  std::optional<app::ServingClaim> serving;
  if (kind == ShellKind::Browser) {
    auto claim = claim_browser_shell(context->identifier);
    if (!claim) return claim.error();
    serving = std::move(*claim);
  }

  async::Runtime runtime;
  app::AppHandle handle{std::make_shared<app::store::StorePlugin>(app::store::application_store_options(context->identifier)),
                        std::make_shared<app::EventBus>(), resource_folder()};
  auto [explorer_tx, explorer_rx] = async::unbounded_channel<app::state::explorer::ExplorerChanged>();
  auto [profiles_tx, profiles_rx] = async::unbounded_channel<app::state::engine_profiles::ProfilesChanged>();
  auto [session_tx, session_rx] = async::unbounded_channel<app::state::session::SessionUpdate>();
  auto layout = app::store::load_settings<app::store::contents::LayoutPrefs>(*handle.store);
  auto fetcher = std::make_shared<app::state::engine_profiles::UsiEngineInfoFetcher>(runtime);
  auto state = app::state::AppState::create(handle, std::move(explorer_tx), std::move(profiles_tx),
                                            std::move(session_tx), layout, app::state::AppStateServices{fetcher});
  runtime.spawn(app::forward_explorer_updates(handle, runtime.clock(), std::move(explorer_rx)));
  runtime.spawn(app::forward_engine_profile_updates(handle, std::move(profiles_rx)));
  runtime.spawn(app::check_builtin_profile_on_startup(state));
  runtime.spawn(app::forward_session_updates(handle, runtime.clock(), std::move(session_rx)));

  const auto serving_shell = std::make_shared<ServingShell>();
  const auto environment = dump_environment(*context, kind, serving_shell);
  const auto feedback = std::make_shared<const app::commands::feedback::FeedbackConfig>(
      setup.feedback ? setup.feedback(runtime)
                     : app::commands::feedback::program_feedback_config(
                           std::make_shared<app::commands::feedback::CurlTransport>(runtime)));

  int status = 0;
  if (kind == ShellKind::Desktop) {
    // The browser shell has no updater: its calls are not found there.
    auto updates = std::make_shared<const updater::Updater>(
        updater::program_updater_settings(context->version_text, context->update_manifest_path));
    // The dispatcher reaches the window through the shell, which makes it when it runs.
    auto clipboard = desktop::gtk_clipboard();
    auto backend = std::make_shared<app::ShellBackend>(
        app::commands::CommandContext{&runtime, state, nullptr, clipboard, environment, feedback});
    desktop::DesktopShell shell(
        *context, backend,
        {.web_data_folder = web_data_folder(context->identifier),
         .setup =
             [&layout, minimum = shell::LogicalSize{context->window.min_width, context->window.min_height}](
                 desktop::DesktopWindow& window) { app::restore_window_size(window, layout, minimum); },
         .window_settled = [&runtime, state](const shell::WindowReading& reading) {
           runtime.spawn(app::save_window_size(state, reading));
         },
         .updater = updates,
         .restart_requested = [&restart, updates] { restart = updates->settings().program; }});
    auto sink = std::make_shared<ShellEventSink>(
        [&shell](std::string_view name, std::string_view payload) { shell.emit_event(name, payload); });
    handle.events->add_sink(sink);
    *backend = app::ShellBackend(
        app::commands::CommandContext{&runtime, state, app::desktop_windows(shell.window()), clipboard, environment,
                                      feedback});
    // GTK sees only the program's name: the options are ours.
    status = shell.run(1, argv);
    sink->detach();
  } else {
    // Only the page can reach the clipboard of the machine the browser runs on.
    auto clipboard = std::make_shared<shell::PageClipboard>();
    auto backend = std::make_shared<app::ShellBackend>(
        app::commands::CommandContext{&runtime, state, nullptr, clipboard, environment, feedback});
    // The page's quit ends the program the way a terminal's Ctrl-C does: the wait below takes it.
    auto shell = shell::BrowserShell::start({.port = options->port,
                                             .clipboard = clipboard,
                                             .quit_requested = [] { ::kill(::getpid(), SIGTERM); },
                                             .home = home_folder().value_or("/")},
                                            *context, backend);
    if (!shell) {
      log::error(kTarget, "the browser shell did not start: {}", shell.error());
      return 1;
    }
    auto* server = shell->get();
    serving_shell->set(server);
    auto sink = std::make_shared<ShellEventSink>(
        [server](std::string_view name, std::string_view payload) { server->broadcast_event(name, payload); });
    handle.events->add_sink(sink);
    log::info(kTarget, "the browser shell listens on 127.0.0.1:{}", (*shell)->port());
    if (serving) {
      if (auto published = serving->publish_address((*shell)->url()); !published) {
        log::warn(kTarget, "a second start will not find this address: {}", published.error());
      }
    }
    print_address((*shell)->url(), logging);
    wait_for_termination(termination);
    sink->detach();
    serving_shell->set(nullptr);
    (*shell)->stop();
  }
  on_exit(runtime, state);
  return status;
}

}  // namespace

int run(int argc, char** argv) { return run(argc, argv, ProgramSetup{}); }

int run(int argc, char** argv, const ProgramSetup& setup) {
  std::optional<std::filesystem::path> restart;
  const int status = run_until_exit(argc, argv, setup, restart);
  if (!restart) return status;
  // Everything has shut down; the program file now holds the new version. Not /proc/self/exe:
  // that still names the replaced file, which the running process keeps open.
  log::info(kTarget, "restarting as {}", restart->string());
  log::flush();
  const std::string program = restart->string();
  ::execv(program.c_str(), argv);
  log::error(kTarget, "the restart failed: {}", std::strerror(errno));
  log::flush();
  return status;
}

}  // namespace tavum
