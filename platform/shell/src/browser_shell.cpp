#include "tavum_shell/browser_shell.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <malloc.h>

#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "tavum_shell/answer_delta.hpp"
#include "refusal_log.hpp"
#include "tavum_log/log.hpp"
#include "tavum_shell/browser_calls.hpp"
#include "tavum_shell/folder_browsing.hpp"
#include "tavum_shell/request_guard.hpp"
#include "tavum_shell/windowless_calls.hpp"

namespace tavum::shell {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::string_view kBrowserTarget = "tavum_shell::browser";
constexpr std::size_t kMaxRequestBody = 64 * 1024;
constexpr std::size_t kMaxMessage = 64u * 1024 * 1024;
// After an accept error with nothing of ours to close, the acceptor rests this long: a full
// descriptor table does not empty itself at once, and retrying at once only spins.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr auto kAcceptEpisodeEnd = std::chrono::seconds(1);
// A browser's User-Agent is a line of a few hundred characters; the bug report keeps no more.
constexpr std::size_t kMaxUserAgent = 512;

// The backend's commands and the browser shell's own file browsing, which only this shell has. A
// listing reads the disk, which may be a slow network folder: it runs on a thread of its own, holding
// only copies, so the server goes on answering the page meanwhile.
class BrowsingBackend final : public Backend {
 public:
  BrowsingBackend(Backend& inner, const std::filesystem::path& home) : inner_(inner), home_(home) {}
  void invoke(std::string name, json::JsonValue arguments, AnswerCallback answer) override {
    if (name != kListFolderCommand && name != kCreateFolderCommand) {
      return inner_.invoke(std::move(name), std::move(arguments), std::move(answer));
    }
    auto task = std::make_shared<std::function<void()>>(
        [name = std::move(name), arguments = std::move(arguments), answer = std::move(answer), home = home_] {
          answer(*answer_folder_command(name, arguments, home));
        });
    try {
      std::thread([task] { (*task)(); }).detach();
    } catch (const std::system_error&) {
      (*task)();  // no thread to be had: answered here, late rather than never
    }
  }

 private:
  Backend& inner_;
  const std::filesystem::path& home_;
};

// Printable ASCII only: the text goes into a report the user reads and may send.
std::string printable_agent(std::string_view agent) {
  std::string kept;
  for (char c : agent.substr(0, kMaxUserAgent)) kept += (c >= 0x20 && c < 0x7f) ? c : '?';
  return kept;
}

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
class HttpSession;

// Everything of the server runs on its one thread: the handlers of the acceptor, of every connection
// and of the timers never run at the same time, so what they share needs no lock (the lists below,
// which `broadcast` also reads from other threads, excepted).
class BrowserShell::Impl : public std::enable_shared_from_this<BrowserShell::Impl> {
 public:
  Impl(const BrowserShellOptions& options, const ApplicationContext& context, std::shared_ptr<Backend> backend)
      : options_(options),
        context_(context),
        backend_(std::move(backend)),
        acceptor_(io_),
        accept_pause_(io_),
        refusals_(options.refusal_quiet),
        refusal_timer_(io_) {}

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
        self->accept_pause_.cancel();
        self->refusal_timer_.cancel();
        self->close_connections();
      });
      if (thread_.joinable()) thread_.join();
    });
  }

  void broadcast(std::string message);
  void note_user_agent(std::string_view agent) {
    std::lock_guard lock(sockets_mutex_);
    user_agent_ = printable_agent(agent);
  }
  std::string user_agent() {
    std::lock_guard lock(sockets_mutex_);
    return user_agent_;
  }
  // The page the clipboard asks; none when no socket is open.
  std::optional<PageClipboard::Page> send_to_clipboard_page(std::string message);
  void note_active(const std::shared_ptr<WebSocketSession>& session);
  void add_connection(const std::shared_ptr<Connection>& connection);
  void add_socket(const std::shared_ptr<WebSocketSession>& session);
  void close_connections();
  // Logs a refusal through the refusal log, arming its summary.
  void note_refusal(std::string_view reason, std::string description);

  BrowserShellOptions options_;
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
  std::weak_ptr<WebSocketSession> last_active_;
  std::string user_agent_;

 private:
  void accept();
  void on_accept(beast::error_code error, tcp::socket socket);
  void wait_before_accepting();
  void remember_waiting(const std::shared_ptr<HttpSession>& session);
  bool close_oldest_waiting();
  void arm_refusal_summary();

  asio::steady_timer accept_pause_;
  std::uint64_t accept_failures_ = 0;
  std::chrono::steady_clock::time_point last_accept_failure_{};
  // Connections in the order they were accepted that have not yet shown the token.
  std::deque<std::weak_ptr<HttpSession>> waiting_;
  RefusalLog refusals_;
  asio::steady_timer refusal_timer_;
  bool refusal_timer_armed_ = false;
};

class WebSocketSession : public Connection, public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(tcp::socket socket, std::shared_ptr<BrowserShell::Impl> shell)
      : ws_(std::move(socket)), shell_(std::move(shell)) {}

  void start(http::request<http::string_body> request) {
    shell_->add_connection(shared_from_this());
    ws_.read_message_max(kMaxMessage);
    // Each message in one frame: cut into frames of the write buffer's 4 KB, as by default, a long
    // record's megabytes went out as thousands of writes.
    ws_.auto_fragment(false);
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(request, beast::bind_front_handler(&WebSocketSession::on_accept, shared_from_this()));
  }

  // From any thread. An answer to a call that asked for a difference is told from the one before it
  // here, on the socket's strand, in the order the page receives them.
  void send(AnswerMessage message, std::optional<std::uint64_t> delta = std::nullopt) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), message = std::move(message), delta]() mutable {
      if (self->overflowed_) return;
      std::vector<SocketMessage> messages;
      if (delta) messages = self->deltas_.messages_to_send(std::move(message), *delta);
      else messages.push_back({std::move(message).take_whole()});
      const bool idle = self->queue_.empty();
      for (SocketMessage& one : messages) {
        if (self->queued_bytes_ + one.text.size() > self->shell_->options_.max_queued_bytes) return self->overflow();
        self->queued_bytes_ += one.text.size();
        self->queue_.push_back(std::move(one));
      }
      if (idle && !self->queue_.empty()) self->write_next();
      // The next difference's look-up of this base, once its answer is on its way.
      if (delta) asio::post(self->ws_.get_executor(), [self] { self->deltas_.index_base(); });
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
    PageClipboard* clipboard = shell_->options_.clipboard.get();
    if (error) {
      if (clipboard != nullptr) clipboard->page_gone(this);
      return;
    }
    std::string message = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (is_clipboard_reply(message)) {
      if (clipboard != nullptr) clipboard->take_reply(this, message);
      read();
      return;
    }
    shell_->note_active(shared_from_this());
    CallSite site{kMainWindow, true};
    // The page's records may quote its own address, token and all.
    std::weak_ptr<WebSocketSession> weak = shared_from_this();
    BrowserCallHooks hooks{
        .version = shell_->context_.version_text,
        .request_close =
            [weak] {
              if (auto self = weak.lock()) self->send(event_message(kCloseRequestedEvent, "null"));
            },
        // The page hears that its call succeeded before the program stops and its socket closes.
        .quit = [this] { quit_after_writes_ = true; },
    };
    PluginHandler plugins = [token = std::string_view(shell_->identity_.token), &hooks](
                                std::string_view name, std::string_view args) -> std::optional<Answer> {
      if (name == "plugin:log|log") return forward_console_record(without_token(args, token));
      if (auto answer = answer_browser_call(name, args, hooks)) return answer;
      return answer_windowless_call(name);
    };
    BrowsingBackend backend{*shell_->backend_, shell_->options_.home};
    handle_bridge_message(site, message, backend, plugins, [weak, delta = delta_asked(message)](AnswerMessage reply) {
      if (auto self = weak.lock()) self->send(std::move(reply), delta);
    });
    read();
  }

  // On the socket's strand, when nothing waits to be written.
  void quit_if_asked() {
    if (!quit_after_writes_ || quit_started_) return;
    quit_started_ = true;
    if (shell_->options_.quit_requested) shell_->options_.quit_requested();
  }

  void write_next() {
    ws_.binary(queue_.front().binary);
    ws_.async_write(asio::buffer(queue_.front().text),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      if (error) {
                        self->drop_queue();
                        self->quit_if_asked();
                        return;
                      }
                      self->queued_bytes_ -= self->queue_.front().text.size();
                      self->queue_.pop_front();
                      if (!self->queue_.empty()) return self->write_next();
                      self->quit_if_asked();
                    });
  }

  // A client that sends calls and reads none of their answers is cut off: keeping every answer
  // would let it take the server's memory.
  void overflow() {
    overflowed_ = true;
    log::warn(kBrowserTarget, "closing a WebSocket that reads none of its answers ({} answers, {} bytes waiting)",
              queue_.size(), queued_bytes_);
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    // The message being written stays until its write ends with the close.
    if (queue_.size() > 1) queue_.erase(std::next(queue_.begin()), queue_.end());
    queued_bytes_ = 0;
    ::malloc_trim(0);
  }

  void drop_queue() {
    queue_.clear();
    queued_bytes_ = 0;
  }

  websocket::stream<beast::tcp_stream> ws_;
  std::shared_ptr<BrowserShell::Impl> shell_;
  beast::flat_buffer buffer_;
  std::deque<SocketMessage> queue_;
  AnswerDeltas deltas_;
  std::size_t queued_bytes_ = 0;
  bool overflowed_ = false;
  bool quit_after_writes_ = false;
  bool quit_started_ = false;
};

class HttpSession : public Connection, public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, std::shared_ptr<BrowserShell::Impl> shell)
      : stream_(std::move(socket)), shell_(std::move(shell)) {}

  void start() { read(); }

  void close() override {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->close_now(); });
  }

  // On the server's thread.
  void close_now() {
    beast::error_code ignored;
    if (stream_.socket().is_open()) stream_.socket().close(ignored);
  }

  // Whether a request of this connection has shown the token.
  bool admitted() const { return admitted_; }

 private:
  void read() {
    parser_.emplace();
    parser_->body_limit(kMaxRequestBody);
    stream_.expires_after(std::chrono::seconds(30));
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&HttpSession::on_read, shared_from_this()));
  }

  void on_read(beast::error_code error, std::size_t) {
    if (error == http::error::header_limit || error == http::error::body_limit) return refuse_oversized(error);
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
      const Refusal& refusal = admission.error();
      shell_->note_refusal(refusal.reason,
                           describe_request(std::string_view{request.method_string().data(), request.method_string().size()},
                                            facts, shell_->identity_.token));
      return respond(plain(request, static_cast<http::status>(refusal.status), refusal_text(refusal)));
    }
    admitted_ = true;
    if (upgrade) {
      if (admission->path != "/ws") return respond(plain(request, http::status::not_found, "not found"));
      shell_->note_user_agent(header(request, http::field::user_agent).value_or(""));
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

  // A visit without the token is most likely the user who opened the bare address: tell them where
  // the right one is, in the interface's language first.
  std::string refusal_text(const Refusal& refusal) const {
    if (refusal.reason != kMissingToken) return refusal.reason;
    const std::uint16_t port = shell_->identity_.port;
    return fmt::format(
        "このアドレスを開くには、今回の起動のアクセストークンが必要です。「tavum --serve」が起動したときに表示した"
        "アドレス（http://127.0.0.1:{0}/?token=...）を開くか、起動し直して新しいアドレスを得てください。\n\n"
        "This address needs the access token of this start of Tavum. Open the address that \"tavum --serve\" "
        "printed when it started (http://127.0.0.1:{0}/?token=...), or start it again for a new one.",
        port);
  }

  // Headers or a URL past the parser's limit, or a body past ours: an answer, not a reset, so the
  // browser shows why.
  void refuse_oversized(beast::error_code error) {
    const bool header = error == http::error::header_limit;
    const auto status = header ? http::status::request_header_fields_too_large : http::status::payload_too_large;
    shell_->note_refusal(header ? "headers too large" : "body too large",
                         header ? std::string("(headers or URL over the limit)") : std::string("(body over the limit)"));
    http::request<http::string_body> request;
    request.version(11);
    respond(plain(request, status, header ? "request headers or URL too large" : "request body too large"));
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
  bool admitted_ = false;
};

void BrowserShell::Impl::accept() {
  acceptor_.async_accept(asio::make_strand(io_),
                         [self = shared_from_this()](beast::error_code error, tcp::socket socket) {
                           self->on_accept(error, std::move(socket));
                         });
}

void BrowserShell::Impl::on_accept(beast::error_code error, tcp::socket socket) {
  if (error == asio::error::operation_aborted || !acceptor_.is_open()) return;
  const auto now = std::chrono::steady_clock::now();
  if (error) {
    // One line an episode: out of descriptors, the same error comes thousands of times a second.
    if (accept_failures_++ == 0) {
      log::warn(kBrowserTarget, "accept failed: {}; closing the oldest connections without the token and retrying",
                error.message());
    }
    last_accept_failure_ = now;
    // A connection of ours given up frees a descriptor for the next accept; with none to give up
    // the acceptor rests.
    if (close_oldest_waiting()) return accept();
    return wait_before_accepting();
  }
  // The episode is over once accepting has gone a while without a failure.
  if (accept_failures_ > 0 && now - last_accept_failure_ >= kAcceptEpisodeEnd) {
    log::info(kBrowserTarget, "accepting connections again after {} failed attempts", accept_failures_);
    accept_failures_ = 0;
  }
  beast::error_code ignored;
  // Answers go out whole at once: waiting for the peer's delayed acknowledgement costs 40 ms a call.
  socket.set_option(tcp::no_delay(true), ignored);
  auto session = std::make_shared<HttpSession>(std::move(socket), shared_from_this());
  add_connection(session);
  remember_waiting(session);
  session->start();
  accept();
}

void BrowserShell::Impl::wait_before_accepting() {
  accept_pause_.expires_after(kAcceptPause);
  accept_pause_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (!error && self->acceptor_.is_open()) self->accept();
  });
}

void BrowserShell::Impl::remember_waiting(const std::shared_ptr<HttpSession>& session) {
  std::erase_if(waiting_, [](const auto& weak) {
    auto held = weak.lock();
    return !held || held->admitted();
  });
  waiting_.push_back(session);
  while (waiting_.size() > options_.max_waiting_connections && close_oldest_waiting()) {
  }
}

bool BrowserShell::Impl::close_oldest_waiting() {
  while (!waiting_.empty()) {
    auto oldest = waiting_.front().lock();
    waiting_.pop_front();
    if (oldest && !oldest->admitted()) {
      oldest->close_now();
      return true;
    }
  }
  return false;
}

void BrowserShell::Impl::note_refusal(std::string_view reason, std::string description) {
  const auto now = RefusalLog::Clock::now();
  if (auto line = refusals_.refused(now, fmt::format("{}: {}", reason, description))) log::warn(kBrowserTarget, "{}", *line);
  arm_refusal_summary();
}

void BrowserShell::Impl::arm_refusal_summary() {
  auto due = refusals_.summary_due();
  if (!due || refusal_timer_armed_ || !acceptor_.is_open()) return;
  refusal_timer_armed_ = true;
  refusal_timer_.expires_at(*due);
  refusal_timer_.async_wait([self = shared_from_this()](beast::error_code error) {
    self->refusal_timer_armed_ = false;
    if (error) return;
    if (auto line = self->refusals_.summary(RefusalLog::Clock::now())) log::warn(kBrowserTarget, "{}", *line);
    self->arm_refusal_summary();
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

void BrowserShell::Impl::note_active(const std::shared_ptr<WebSocketSession>& session) {
  std::lock_guard lock(sockets_mutex_);
  last_active_ = session;
}

std::optional<PageClipboard::Page> BrowserShell::Impl::send_to_clipboard_page(std::string message) {
  std::lock_guard lock(sockets_mutex_);
  std::shared_ptr<WebSocketSession> page = last_active_.lock();
  for (auto it = sockets_.rbegin(); !page && it != sockets_.rend(); ++it) page = it->lock();
  if (!page) return std::nullopt;
  page->send(std::move(message));
  return page.get();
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
  auto impl = std::make_shared<Impl>(options, context, std::move(backend));
  if (auto listening = impl->listen(options.port); !listening) return std::unexpected(listening.error());
  if (options.clipboard) {
    std::weak_ptr<Impl> weak = impl;
    options.clipboard->connect([weak](std::string message) -> std::optional<PageClipboard::Page> {
      auto shell = weak.lock();
      return shell ? shell->send_to_clipboard_page(std::move(message)) : std::nullopt;
    });
  }
  impl->run();
  return std::unique_ptr<BrowserShell>(new BrowserShell(std::move(impl)));
}

std::uint16_t BrowserShell::port() const { return impl_->identity_.port; }
const std::string& BrowserShell::token() const { return impl_->identity_.token; }
std::string BrowserShell::url() const {
  return fmt::format("http://127.0.0.1:{}/?token={}", impl_->identity_.port, impl_->identity_.token);
}

std::string BrowserShell::user_agent() const { return impl_->user_agent(); }

void BrowserShell::broadcast_event(std::string_view name, std::string_view payload) {
  impl_->broadcast(event_message(name, payload));
}

void BrowserShell::stop() { impl_->stop(); }

}  // namespace tavum::shell
