// An HTTPS server on 127.0.0.1 for the tests of the program's HTTPS clients: it answers every
// request with one scripted status and body (or, scripted so, never answers), or each path with its
// own reply (404 for any other), and keeps what it received, as received.
//
//   LoopbackHttpsServer server(authority.issue_for_loopback(), {.status = 200, .body = R"({"ok":true})"});
//   std::string url = server.url("/api/feedback");   // "https://127.0.0.1:<port>/api/feedback"
//   server.received();                               // the requests, headers and body bytes
//
//   LoopbackHttpsServer site(authority.issue_for_loopback(),
//                            {{"/updater/latest.json", {.body = manifest}}, {"/tavum", {.body = package}}});
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_certificates.hpp"

namespace tavum::testing {

struct ScriptedReply {
  int status = 200;
  std::string body{};
  // Extra header lines, such as "Location: …" for a redirect.
  std::vector<std::string> headers{};
  // Accepts the request and keeps the connection open without a word until the server stops.
  bool never_answer = false;
  // Sends the body without a Content-Length; its end is the end of the connection.
  bool without_length = false;
  // Sends the body in pieces of this many bytes, one write each (0: in one write).
  std::size_t piece_size = 0;
  // Called on the server's thread after each piece with the bytes of the body sent so far; a test
  // holds the transfer there until it has seen what it waits for.
  std::function<void(std::size_t sent)> after_piece{};
};

struct ReceivedRequest {
  std::string method;
  std::string target;
  // Names in lower case.
  std::map<std::string, std::string> headers;
  std::string body;
};

class LoopbackHttpsServer {
 public:
  LoopbackHttpsServer(ServerIdentity identity, ScriptedReply reply);
  LoopbackHttpsServer(ServerIdentity identity, std::map<std::string, ScriptedReply> routes);
  ~LoopbackHttpsServer();
  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path) const;
  std::vector<ReceivedRequest> received() const;
  // Replaces or adds the reply for one path (a server made with routes only).
  void set_route(const std::string& path, ScriptedReply reply);
  // TCP connections accepted, whether or not a TLS session followed.
  int connections() const { return connections_.load(); }

 private:
  void serve();
  void answer(int fd);
  void start();
  ScriptedReply reply_for(const std::string& target) const;

  ServerIdentity identity_;
  ScriptedReply reply_;
  std::map<std::string, ScriptedReply> routes_;
  ScriptedReply not_found_{.status = 404, .body = "not found"};
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> received_;
  std::thread thread_;
};

}  // namespace tavum::testing
