// A `get_snapshot` call of the browser shell's page, timed from the client's send to the answer's
// arrival over the WebSocket, against the real dispatcher and application state. The answer is far
// over the 4 KB at which Nagle's algorithm and a delayed acknowledgement used to add 40 ms a call.
// p50 and p99 of the round trips are reported as counters (milliseconds).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "src/app/core/event_bus.hpp"
#include "src/app/state/app_state.hpp"
#include "src/app/store/store_plugin.hpp"
#include "src/program/application_context.hpp"
#include "src/program/shell_backend.hpp"
#include "tavum_async/channel.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_log/log.hpp"
#include "tavum_shell/browser_shell.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace st = tavum::app::state;

// The client here blocks on the benchmark's own thread, so each answer has to be produced on
// another thread while `ws.read` waits.
void SnapshotRoundTrip(benchmark::State& state) {
  // Log lines on the console would land in the middle of the benchmark's report.
  tavum::log::set_console(tavum::log::Console::None);
  const auto folder = std::filesystem::temp_directory_path() / fmt::format("tavum_shell_bench_{}", ::getpid());
  std::filesystem::create_directories(folder);
  tavum::async::Runtime runtime;
  auto store = std::make_shared<tavum::app::store::StorePlugin>(tavum::app::store::StorePluginOptions{folder});
  tavum::app::AppHandle handle{store, std::make_shared<tavum::app::EventBus>(), folder};
  // The receivers are named and live to the end of the function, so the three channels keep a
  // receiving end although nothing here reads from them.
  auto [explorer_tx, explorer_rx] = tavum::async::unbounded_channel<st::explorer::ExplorerChanged>();
  auto [profiles_tx, profiles_rx] = tavum::async::unbounded_channel<st::engine_profiles::ProfilesChanged>();
  auto [session_tx, session_rx] = tavum::async::unbounded_channel<st::session::SessionUpdate>();
  auto app_state = st::AppState::create(handle, std::move(explorer_tx), std::move(profiles_tx), std::move(session_tx),
                                        st::layout_prefs::LayoutPrefs{});
  const tavum::shell::ApplicationContext context = tavum::build_application_context();
  auto backend = std::make_shared<tavum::app::ShellBackend>(tavum::app::commands::CommandContext{&runtime, app_state, nullptr});
  auto shell = tavum::shell::BrowserShell::start({}, context, backend);
  if (!shell) {
    state.SkipWithError(shell.error().c_str());
    return;
  }
  // The port can be asked for only once the shell has started. It goes into the Host value, the
  // Origin header and the name of the cookie.
  const std::string host = fmt::format("127.0.0.1:{}", (*shell)->port());
  const std::string cookie = fmt::format("tavum_token_{}={}", (*shell)->port(), (*shell)->token());
  asio::io_context io;
  websocket::stream<asio::ip::tcp::socket> ws(io);
  ws.next_layer().connect({asio::ip::make_address_v4("127.0.0.1"), (*shell)->port()});
  // The decorator edits the upgrade request, so it must be set before `handshake` sends that
  // request. The cookie pairs a name that ends in the port with the shell's token.
  ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
    request.set(beast::http::field::origin, "http://" + host);
    request.set(beast::http::field::cookie, cookie);
  }));
  ws.handshake(host, "/ws");

  std::vector<double> millis;
  std::size_t answer_bytes = 0;
  std::uint64_t id = 0;
  for (auto _ : state) {
    const auto sent = std::chrono::steady_clock::now();
    // Doubled braces are fmt's escape for single ones: the first call sends
    // {"id":1,"cmd":"get_snapshot","args":{}}. The clock is already running, so formatting the
    // request counts too.
    ws.write(asio::buffer(fmt::format(R"({{"id":{},"cmd":"get_snapshot","args":{{}}}})", ++id)));
    // A read appends to its buffer, so a buffer kept across calls would make `answer_bytes` count
    // the earlier answers as well.
    beast::flat_buffer buffer;
    ws.read(buffer);
    millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
    answer_bytes = buffer.size();
  }
  ws.close(websocket::close_code::normal);
  (*shell)->stop();
  std::sort(millis.begin(), millis.end());
  // Needs `millis` sorted. With 500 samples, 0.50 picks index 249 (249.5 cut down) and 0.99 picks
  // index 494, which leaves five slower calls above it.
  const auto at = [&](double q) { return millis[static_cast<std::size_t>(q * static_cast<double>(millis.size() - 1))]; };
  // On an empty vector `size() - 1` would wrap around and `at` would index out of range.
  if (!millis.empty()) {
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["answer_bytes"] = static_cast<double>(answer_bytes);
  }
  app_state.reset();
  std::filesystem::remove_all(folder);
}
// A fixed count gives every run the same number of samples behind its percentiles.
BENCHMARK(SnapshotRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(500);

}  // namespace
