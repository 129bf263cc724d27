// Cold start of the browser shell: from starting `tavum --serve` (a fresh data folder each time)
// to the first answered get_snapshot over its WebSocket, in milliseconds. Ending the program is
// not counted. The goal is under 300 ms.
#include <benchmark/benchmark.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tavum_process/process.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace process = tavum::process;

// The browser shell with nothing of the caller's environment but a data folder of its own.
process::SpawnedProcess start_program(const std::string& data_home) {
  auto started = process::spawn(
      {.program = TAVUM_PROGRAM,
       .arguments = {"--serve"},
       .environment = std::vector<std::string>{"XDG_DATA_HOME=" + data_home, "HOME=" + data_home}});
  if (!started) std::abort();
  return std::move(*started);
}

// Reads the program's output until the served address appears.
std::smatch wait_for_address(int fd, std::string& text) {
  static const std::regex address(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))");
  char buffer[4096];
  std::smatch match;
  while (!std::regex_search(text, match, address)) {
    auto got = read(fd, buffer, sizeof buffer);
    if (got <= 0) std::abort();
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return match;
}

void BM_ServeToFirstSnapshot(benchmark::State& state) {
  for (auto _ : state) {
    auto folder = std::filesystem::temp_directory_path() / fmt::format("tavum-startup-{}", getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto begin = std::chrono::steady_clock::now();
    process::SpawnedProcess program = start_program(folder.string());
    std::string text;
    auto match = wait_for_address(program.stdout_pipe.get(), text);
    const std::string port = match[1];
    const std::string token = match[2];
    asio::io_context io;
    beast::websocket::stream<asio::ip::tcp::socket> ws(io);
    ws.next_layer().connect({asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))});
    ws.set_option(beast::websocket::stream_base::decorator([&](beast::websocket::request_type& request) {
      request.set(beast::http::field::origin, fmt::format("http://127.0.0.1:{}", port));
      request.set(beast::http::field::cookie, fmt::format("tavum_token_{}={}", port, token));
    }));
    ws.handshake(fmt::format("127.0.0.1:{}", port), "/ws");
    const std::string call = R"({"id":1,"cmd":"get_snapshot","args":{}})";
    ws.write(asio::buffer(call));
    // The program sends its own events as it starts (the engine profiles, for one), before or after
    // the answer: the answer is the message that carries the call's id.
    std::string answer;
    for (int message = 0; message < 1000 && answer.empty(); ++message) {
      beast::flat_buffer reply;
      ws.read(reply);
      std::string received = beast::buffers_to_string(reply.data());
      if (received.starts_with(R"({"id":1,)")) answer = std::move(received);
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    if (answer.find(R"("resolved":true)") == std::string::npos) {
      state.SkipWithError("get_snapshot was not answered");
    }
    kill(program.child.pid(), SIGTERM);
    program.child.wait();
    std::filesystem::remove_all(folder);
  }
}
BENCHMARK(BM_ServeToFirstSnapshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
