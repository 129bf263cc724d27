// An HTTPS server on 127.0.0.1 for the feedback tests: it answers every request with one scripted
// status and body (or, scripted so, never answers), and keeps what it received, as received.
//
//   LoopbackHttpsServer server(authority.issue_for_loopback(), {.status = 200, .body = R"({"ok":true})"});
//   std::string url = server.url("/api/feedback");   // "https://127.0.0.1:<port>/api/feedback"
//   server.received();                               // the requests, headers and body bytes
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/feedback/test_certificates.hpp"

namespace tavum::testing {

struct ScriptedReply {
  int status = 200;
  std::string body{};
  // Extra header lines, such as "Location: …" for a redirect.
  std::vector<std::string> headers{};
  // Accepts the request and keeps the connection open without a word until the server stops.
  bool never_answer = false;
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
  ~LoopbackHttpsServer();
  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path) const;
  std::vector<ReceivedRequest> received() const;
  // TCP connections accepted, whether or not a TLS session followed.
  int connections() const { return connections_.load(); }

 private:
  void serve();
  void answer(int fd);

  ServerIdentity identity_;
  ScriptedReply reply_;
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
