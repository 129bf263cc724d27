#include "tavum_shell/browser_shell.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace tavum::shell {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// "echo" answers at once with its arguments; "later" answers from a thread of its own.
class TestBackend final : public Backend {
 public:
  ~TestBackend() override {
    for (auto& thread : threads_) thread.join();
  }
  void invoke(std::string name, std::string args_json, AnswerCallback answer) override {
    if (name == "later") {
      std::lock_guard lock(mutex_);
      threads_.emplace_back([answer = std::move(answer)] { answer({true, R"("done")"}); });
      return;
    }
    answer({name == "echo", name == "echo" ? args_json : R"("unknown")"});
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

struct Reply {
  unsigned status = 0;
  std::string content_type;
  std::string set_cookie;
  std::string csp;
  std::string body;
};

struct Request {
  std::string target;
  std::string host;
  std::optional<std::string> origin = std::nullopt;
  std::optional<std::string> cookie = std::nullopt;
};

Reply get(std::uint16_t port, const Request& request) {
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect({asio::ip::make_address_v4("127.0.0.1"), port});
  http::request<http::empty_body> out{http::verb::get, request.target, 11};
  out.set(http::field::host, request.host);
  if (request.origin) out.set(http::field::origin, *request.origin);
  if (request.cookie) out.set(http::field::cookie, *request.cookie);
  http::write(socket, out);
  beast::flat_buffer buffer;
  http::response<http::string_body> in;
  http::read(socket, buffer, in);
  Reply reply;
  reply.status = in.result_int();
  reply.content_type = std::string{in[http::field::content_type]};
  reply.set_cookie = std::string{in[http::field::set_cookie]};
  reply.csp = std::string{in["Content-Security-Policy"]};
  reply.body = in.body();
  return reply;
}

class BrowserShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = BrowserShell::start({}, context_, backend_);
    ASSERT_TRUE(started.has_value()) << started.error();
    shell_ = std::move(*started);
    host_ = "127.0.0.1:" + std::to_string(shell_->port());
    origin_ = "http://" + host_;
    cookie_ = "tavum_token_" + std::to_string(shell_->port()) + "=" + shell_->token();
  }

  ApplicationContext context_ = build_application_context();
  std::shared_ptr<TestBackend> backend_ = std::make_shared<TestBackend>();
  std::unique_ptr<BrowserShell> shell_;
  std::string host_, origin_, cookie_;
};

TEST_F(BrowserShellTest, ThePrintedAddressServesThePageAndGivesTheTokenCookie) {
  EXPECT_EQ(shell_->url(), origin_ + "/?token=" + shell_->token());
  auto reply = get(shell_->port(), {.target = "/?token=" + shell_->token(), .host = host_});
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.content_type, "text/html");
  EXPECT_NE(reply.body.find("<div id=\"root\"></div>"), std::string::npos);
  EXPECT_EQ(reply.set_cookie, cookie_ + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(reply.csp, context_.security.content_security_policy);

  auto with_cookie = get(shell_->port(), {.target = "/settings", .host = host_, .origin = origin_, .cookie = cookie_});
  EXPECT_EQ(with_cookie.status, 200u);
  EXPECT_EQ(with_cookie.body, reply.body);
  EXPECT_TRUE(with_cookie.set_cookie.empty());
}

TEST_F(BrowserShellTest, RequestsWithoutTheTokenOrFromElsewhereAreRefused) {
  const std::string token_target = "/?token=" + shell_->token();
  const Request refused[] = {
      {.target = "/", .host = host_},
      {.target = "/?token=0000", .host = host_},
      {.target = token_target, .host = "evil.example:" + std::to_string(shell_->port())},
      {.target = token_target, .host = host_, .origin = "http://evil.example"},
      {.target = "/", .host = host_, .cookie = "tavum_token_1=" + shell_->token()},
  };
  for (const auto& request : refused) {
    SCOPED_TRACE(request.target + " " + request.host + " " + request.origin.value_or("-"));
    auto reply = get(shell_->port(), request);
    EXPECT_EQ(reply.status, 403u);
    EXPECT_EQ(reply.body.find("root"), std::string::npos);
  }
}

class Socket {
 public:
  Socket(std::uint16_t port, const std::string& host, const std::string& origin, const std::string& cookie)
      : ws_(io_) {
    ws_.next_layer().connect({asio::ip::make_address_v4("127.0.0.1"), port});
    ws_.set_option(websocket::stream_base::decorator([origin, cookie](websocket::request_type& request) {
      if (!origin.empty()) request.set(http::field::origin, origin);
      if (!cookie.empty()) request.set(http::field::cookie, cookie);
    }));
    ws_.handshake(host, "/ws");
  }
  void send(const std::string& text) { ws_.write(asio::buffer(text)); }
  std::string receive() {
    beast::flat_buffer buffer;
    ws_.read(buffer);
    return beast::buffers_to_string(buffer.data());
  }

 private:
  asio::io_context io_;
  websocket::stream<tcp::socket> ws_;
};

TEST_F(BrowserShellTest, TheWebSocketCarriesCallsAnswersAndEvents) {
  Socket socket(shell_->port(), host_, origin_, cookie_);
  socket.send(R"({"id":1,"cmd":"echo","args":{"nodeId":2}})");
  EXPECT_EQ(socket.receive(), R"({"id":1,"resolved":true,"value":{"nodeId":2}})");
  socket.send(R"({"id":2,"cmd":"later","args":{}})");
  EXPECT_EQ(socket.receive(), R"({"id":2,"resolved":true,"value":"done"})");
  socket.send(R"({"id":3,"cmd":"plugin:fs|read_file","args":{}})");
  EXPECT_EQ(socket.receive(), R"({"id":3,"resolved":false,"value":"Command plugin:fs|read_file not allowed by ACL"})");
  shell_->broadcast_event("state-updated-event", R"({"updates":["File"]})");
  EXPECT_EQ(socket.receive(), R"({"event":"state-updated-event","payload":{"updates":["File"]}})");
}

TEST_F(BrowserShellTest, AWebSocketFromAnotherOriginOrWithoutTheTokenIsRefused) {
  struct Case {
    std::string origin;
    std::string cookie;
  };
  const Case cases[] = {{"http://evil.example", cookie_}, {"", cookie_}, {origin_, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin + " " + c.cookie);
    EXPECT_THROW(Socket(shell_->port(), host_, c.origin, c.cookie), boost::system::system_error);
  }
}

TEST_F(BrowserShellTest, StoppingClosesOpenSockets) {
  Socket socket(shell_->port(), host_, origin_, cookie_);
  shell_->stop();
  EXPECT_THROW(socket.receive(), boost::system::system_error);
}

}  // namespace
}  // namespace tavum::shell
