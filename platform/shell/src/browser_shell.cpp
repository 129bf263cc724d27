#include "tavum_shell/browser_shell.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "tavum_log/log.hpp"
#include "tavum_shell/request_guard.hpp"

namespace tavum::shell {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::string_view kTarget = "tavum_shell::browser";
constexpr std::size_t kMaxRequestBody = 64 * 1024;
constexpr std::size_t kMaxMessage = 64u * 1024 * 1024;

std::optional<std::string_view> header(const http::request<http::string_body>& request, http::field field) {
  auto it = request.find(field);
  if (it == request.end()) return std::nullopt;
  return std::string_view{it->value().data(), it->value().size()};
}

}  // namespace

// An open connection that the shell closes when it stops.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual void close() = 0;
};

class WebSocketSession;

class BrowserShell::Impl : public std::enable_shared_from_this<BrowserShell::Impl> {
 public:
  Impl(const ApplicationContext& context, std::shared_ptr<Backend> backend)
      : context_(context), backend_(std::move(backend)), acceptor_(io_) {}

  std::expected<void, std::string> listen(std::uint16_t port) {
    beast::error_code error;
    tcp::endpoint endpoint{asio::ip::make_address_v4("127.0.0.1"), port};
    acceptor_.open(endpoint.protocol(), error);
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error) return std::unexpected(fmt::format("cannot listen on 127.0.0.1:{}: {}", port, error.message()));
    identity_.port = acceptor_.local_endpoint().port();
    auto token = make_token();
    if (!token) return std::unexpected(std::string{"the system gave no randomness for the access token"});
    identity_.token = std::move(*token);
    return {};
  }

  void run() {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }

  // Closing the listener and every connection ends all pending work, so the server's thread runs
  // out of work and returns; no handler is left behind holding the shell.
  void stop() {
    std::call_once(stopped_, [this] {
      asio::post(io_, [self = shared_from_this()] {
        beast::error_code ignored;
        self->acceptor_.close(ignored);
        self->close_connections();
      });
      if (thread_.joinable()) thread_.join();
    });
  }

  void broadcast(std::string message);
  void add_connection(const std::shared_ptr<Connection>& connection);
  void add_socket(const std::shared_ptr<WebSocketSession>& session);
  void close_connections();

  const ApplicationContext& context_;
  std::shared_ptr<Backend> backend_;
  ServerIdentity identity_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
  std::once_flag stopped_;
  std::mutex sockets_mutex_;
  std::vector<std::weak_ptr<Connection>> connections_;
  std::vector<std::weak_ptr<WebSocketSession>> sockets_;

 private:
  void accept();
};

class WebSocketSession : public Connection, public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(tcp::socket socket, std::shared_ptr<BrowserShell::Impl> shell)
      : ws_(std::move(socket)), shell_(std::move(shell)) {}

  void start(http::request<http::string_body> request) {
    shell_->add_connection(shared_from_this());
    ws_.read_message_max(kMaxMessage);
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(request, beast::bind_front_handler(&WebSocketSession::on_accept, shared_from_this()));
  }

  // From any thread.
  void send(std::string message) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), message = std::move(message)]() mutable {
      self->queue_.push_back(std::move(message));
      if (self->queue_.size() == 1) self->write_next();
    });
  }

  void close() override {
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().close(ignored);
    });
  }

 private:
  void on_accept(beast::error_code error) {
    if (error) return;
    shell_->add_socket(shared_from_this());
    read();
  }

  void read() {
    ws_.async_read(buffer_, beast::bind_front_handler(&WebSocketSession::on_read, shared_from_this()));
  }

  void on_read(beast::error_code error, std::size_t) {
    if (error) return;
    std::string message = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    CallSite site{kMainWindow, true};
    PluginHandler plugins = [](std::string_view name, std::string_view args) -> std::optional<Answer> {
      if (name == "plugin:log|log") return forward_console_record(args);
      return std::nullopt;
    };
    std::weak_ptr<WebSocketSession> weak = shared_from_this();
    handle_bridge_message(site, message, *shell_->backend_, plugins, [weak](std::string reply) {
      if (auto self = weak.lock()) self->send(std::move(reply));
    });
    read();
  }

  void write_next() {
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      if (error) {
                        self->queue_.clear();
                        return;
                      }
                      self->queue_.pop_front();
                      if (!self->queue_.empty()) self->write_next();
                    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  std::shared_ptr<BrowserShell::Impl> shell_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
};

class HttpSession : public Connection, public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, std::shared_ptr<BrowserShell::Impl> shell)
      : stream_(std::move(socket)), shell_(std::move(shell)) {}

  void start() { read(); }

  void close() override {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      if (self->stream_.socket().is_open()) self->stream_.socket().close(ignored);
    });
  }

 private:
  void read() {
    parser_.emplace();
    parser_->body_limit(kMaxRequestBody);
    stream_.expires_after(std::chrono::seconds(30));
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&HttpSession::on_read, shared_from_this()));
  }

  void on_read(beast::error_code error, std::size_t) {
    if (error) return;  // closed, timed out or malformed: nothing to answer
    auto request = parser_->release();
    const bool upgrade = websocket::is_upgrade(request);
    RequestFacts facts{
        .host = header(request, http::field::host).value_or(""),
        .origin = header(request, http::field::origin),
        .target = std::string_view{request.target().data(), request.target().size()},
        .cookie = header(request, http::field::cookie),
        .websocket = upgrade,
    };
    auto admission = check_request(shell_->identity_, facts);
    if (!admission) {
      log::warn(kTarget, "request refused: {} ({})", admission.error().reason, facts.target);
      return respond(plain(request, static_cast<http::status>(admission.error().status), admission.error().reason));
    }
    if (upgrade) {
      if (admission->path != "/ws") return respond(plain(request, http::status::not_found, "not found"));
      stream_.expires_never();
      std::make_shared<WebSocketSession>(stream_.release_socket(), shell_)->start(std::move(request));
      return;
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      return respond(plain(request, http::status::method_not_allowed, "method not allowed"));
    }
    auto asset = find_embedded_asset(*shell_->context_.assets, admission->path);
    if (!asset) return respond(plain(request, http::status::not_found, asset.error()));
    http::response<http::string_body> response{http::status::ok, request.version()};
    response.set(http::field::content_type, asset->content_type);
    if (admission->set_cookie) response.set(http::field::set_cookie, token_cookie(shell_->identity_));
    response.body().assign(asset->bytes.begin(), asset->bytes.end());
    response.prepare_payload();
    if (request.method() == http::verb::head) response.body().clear();
    respond(std::move(response), request.keep_alive());
  }

  http::response<http::string_body> plain(const http::request<http::string_body>& request, http::status status,
                                          std::string_view text) {
    http::response<http::string_body> response{status, request.version()};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::string{text} + "\n";
    response.prepare_payload();
    return response;
  }

  void respond(http::response<http::string_body> response, bool keep_alive = false) {
    // Every answer, refusals too, tells the browser to keep it to itself.
    response.set("Content-Security-Policy", shell_->context_.security.content_security_policy);
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.set("X-Frame-Options", "DENY");
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(keep_alive);
    auto shared = std::make_shared<http::response<http::string_body>>(std::move(response));
    http::async_write(stream_, *shared,
                      [self = shared_from_this(), shared, keep_alive](beast::error_code error, std::size_t) {
                        if (error || !keep_alive) {
                          beast::error_code ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          return;
                        }
                        self->read();
                      });
  }

  beast::tcp_stream stream_;
  std::shared_ptr<BrowserShell::Impl> shell_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

void BrowserShell::Impl::accept() {
  acceptor_.async_accept(asio::make_strand(io_), [self = shared_from_this()](beast::error_code error, tcp::socket socket) {
    if (error) {
      if (error == asio::error::operation_aborted) return;
      log::warn(kTarget, "accept failed: {}", error.message());
    } else {
      auto session = std::make_shared<HttpSession>(std::move(socket), self);
      self->add_connection(session);
      session->start();
    }
    if (self->acceptor_.is_open()) self->accept();
  });
}

void BrowserShell::Impl::add_connection(const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(sockets_mutex_);
  std::erase_if(connections_, [](const auto& weak) { return weak.expired(); });
  connections_.push_back(connection);
}

void BrowserShell::Impl::add_socket(const std::shared_ptr<WebSocketSession>& session) {
  std::lock_guard lock(sockets_mutex_);
  std::erase_if(sockets_, [](const auto& weak) { return weak.expired(); });
  sockets_.push_back(session);
}

void BrowserShell::Impl::broadcast(std::string message) {
  std::lock_guard lock(sockets_mutex_);
  for (const auto& weak : sockets_) {
    if (auto session = weak.lock()) session->send(message);
  }
}

void BrowserShell::Impl::close_connections() {
  std::lock_guard lock(sockets_mutex_);
  for (const auto& weak : connections_) {
    if (auto connection = weak.lock()) connection->close();
  }
  connections_.clear();
  sockets_.clear();
}

BrowserShell::BrowserShell(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

BrowserShell::~BrowserShell() { stop(); }

std::expected<std::unique_ptr<BrowserShell>, std::string> BrowserShell::start(const BrowserShellOptions& options,
                                                                             const ApplicationContext& context,
                                                                             std::shared_ptr<Backend> backend) {
  auto impl = std::make_shared<Impl>(context, std::move(backend));
  if (auto listening = impl->listen(options.port); !listening) return std::unexpected(listening.error());
  impl->run();
  return std::unique_ptr<BrowserShell>(new BrowserShell(std::move(impl)));
}

std::uint16_t BrowserShell::port() const { return impl_->identity_.port; }
const std::string& BrowserShell::token() const { return impl_->identity_.token; }
std::string BrowserShell::url() const {
  return fmt::format("http://127.0.0.1:{}/?token={}", impl_->identity_.port, impl_->identity_.token);
}

void BrowserShell::broadcast_event(std::string_view name, std::string_view payload) {
  impl_->broadcast(event_message(name, payload));
}

void BrowserShell::stop() { impl_->stop(); }

}  // namespace tavum::shell
