/*
 * Runs a small TLS server on one background thread that takes one connection at a time, reads a
 * single HTTP/1.1 request, records it and writes the scripted reply. Construction binds, listens
 * and starts the thread, so the port is known once the constructor returns. The destructor writes
 * a byte into a pipe that the accept loop and a withheld reply both poll, then joins the thread.
 * The test's thread and the server's thread share the routes and the recorded requests, which the
 * mutex guards.
 */
#include "tests/support/loopback_https_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tavum::testing {
namespace {

// Receive timeout of one connection. answer() divides it into whole seconds, so a value below 1000
// would become 0, which SO_RCVTIMEO takes as no timeout.
constexpr int kPollMillis = 5000;

std::string lower(std::string text) {
  // std::tolower is undefined for negative values, hence the unsigned char for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string reason_of(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// The request's head and body, parsed; false when the client went away first.
bool read_request(SSL* ssl, ReceivedRequest& request) {
  std::string data;
  char buffer[16384];
  std::size_t head_end = std::string::npos;
  // A read can end anywhere, so the collected text is searched again after each one. Bytes past
  // the blank line already belong to the body and stay in data.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    const int got = SSL_read(ssl, buffer, sizeof buffer);
    // Covers a closed connection, a TLS error and the receive timeout set in answer().
    if (got <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string head = data.substr(0, head_end);
  std::size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const std::size_t space = request_line.find(' ');
  request.method = request_line.substr(0, space);
  // The target lies between the first and the last blank: in "GET /tavum HTTP/1.1" these are at 3
  // and 10, so 10 - 3 - 1 = 6 characters are taken from index 4.
  request.target = request_line.substr(space + 1, request_line.rfind(' ') - space - 1);
  // line_end is the line break before the next header. The head was cut before the blank line, so
  // the last header has no break after it and npos ends the loop.
  while (line_end != std::string::npos && line_end < head.size()) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line =
        head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::size_t value = colon + 1;
    while (value < line.size() && line[value] == ' ')
      ++value;
    // A repeated header keeps only its last value.
    request.headers[lower(line.substr(0, colon))] = line.substr(value);
  }
  const auto length = request.headers.find("content-length");
  // Without a Content-Length, the body is just what arrived together with the head.
  const std::size_t wanted = length == request.headers.end() ? 0 : std::stoul(length->second);
  request.body = data.substr(head_end + 4);
  while (request.body.size() < wanted) {
    const int got = SSL_read(ssl, buffer, sizeof buffer);
    if (got <= 0) return false;
    request.body.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace

LoopbackHttpsServer::LoopbackHttpsServer(ServerIdentity identity, ScriptedReply reply)
    : identity_(std::move(identity)), reply_(std::move(reply)) {
  start();
}

LoopbackHttpsServer::LoopbackHttpsServer(ServerIdentity identity, std::map<std::string, ScriptedReply> routes)
    : identity_(std::move(identity)), routes_(std::move(routes)) {
  start();
}

void LoopbackHttpsServer::set_route(const std::string& path, ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(reply);
}

// Returns a copy, so the caller can send it, or hold it back for long, without the lock while
// set_route() changes the table.
ScriptedReply LoopbackHttpsServer::reply_for(const std::string& target) const {
  std::lock_guard lock(mutex_);
  if (routes_.empty()) return reply_;
  auto found = routes_.find(target);
  // The whole target is compared, so a query string makes it a different path.
  return found == routes_.end() ? not_found_ : found->second;
}

void LoopbackHttpsServer::start() {
  context_ = SSL_CTX_new(TLS_server_method());
  if (context_ == nullptr || SSL_CTX_use_certificate(context_, identity_.certificate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context_, identity_.key.get()) != 1) {
    throw std::runtime_error("the test server's TLS context could not be set up");
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // sin_port stays 0, which lets the system pick a free port; getsockname() below writes the
  // chosen one back into address.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    throw std::runtime_error("the test server could not listen");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because serve() uses the context, the listener and the pipe at once.
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
  // The byte is never read, so it wakes a withheld reply first and then still ends the loop in
  // serve().
  const char stop = 's';
  (void)::write(stop_pipe_[1], &stop, 1);
  // The thread uses the descriptors and the context until it ends, so they are released only after
  // the join.
  if (thread_.joinable()) thread_.join();
  for (int fd : {listener_, stop_pipe_[0], stop_pipe_[1]}) {
    if (fd >= 0) ::close(fd);
  }
  SSL_CTX_free(context_);
}

std::string LoopbackHttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<ReceivedRequest> LoopbackHttpsServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void LoopbackHttpsServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // Checked before the listener, so a connection still waiting at shutdown is not served.
    if (fds[1].revents != 0) return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    answer(fd);
    ::close(fd);
  }
}

void LoopbackHttpsServer::answer(int fd) {
  // A client that stalls cannot hold the server past the test.
  timeval timeout{kPollMillis / 1000, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  // The session only borrows the descriptor: SSL_free() leaves it open and serve() closes it.
  SSL* ssl = SSL_new(context_);
  SSL_set_fd(ssl, fd);
  ReceivedRequest request;
  if (SSL_accept(ssl) == 1 && read_request(ssl, request)) {
    {
      // Recorded before the reply is written, so a client that has its response will find its
      // request in received().
      std::lock_guard lock(mutex_);
      received_.push_back(request);
    }
    const ScriptedReply reply = reply_for(request.target);
    if (reply.never_answer) {
      pollfd stop{stop_pipe_[0], POLLIN, 0};
      (void)::poll(&stop, 1, -1);
    } else {
      std::string response =
          "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_of(reply.status) + "\r\n";
      response += "Content-Type: application/json\r\nConnection: close\r\n";
      for (const std::string& line : reply.headers)
        response += line + "\r\n";
      if (!reply.without_length) response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
      response += "\r\n";
      (void)SSL_write(ssl, response.data(), static_cast<int>(response.size()));
      // A body of 200,015 bytes with a piece size of 16,384 goes out in 13 writes, the last of
      // 3,407 bytes. An empty body gets no write.
      const std::size_t piece =
          reply.piece_size == 0 ? std::max<std::size_t>(reply.body.size(), 1) : reply.piece_size;
      for (std::size_t at = 0; at < reply.body.size(); at += piece) {
        const std::size_t size = std::min(piece, reply.body.size() - at);
        if (SSL_write(ssl, reply.body.data() + at, static_cast<int>(size)) <= 0) break;
        if (reply.after_piece) reply.after_piece(at + size);
      }
      (void)SSL_shutdown(ssl);
    }
  }
  SSL_free(ssl);
}

}  // namespace tavum::testing
