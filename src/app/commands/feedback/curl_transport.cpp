/*
 * Carries one feedback POST over libcurl. `post` hands the work to the runtime's blocking pool,
 * where `perform_post` does the whole exchange on one easy handle and returns either a status and
 * body or a failure. libcurl is given bare pointers to the request's body, the header list, the
 * error buffer and `Received`, so all of them have to live until `curl_easy_perform` returns.
 */
#include "src/app/commands/feedback/curl_transport.hpp"

#include <memory>
#include <utility>

#include "tavum_async/runtime.hpp"
#include "tavum_https/strict_curl.hpp"

namespace tavum::app::commands::feedback {

namespace {

// The server's answer is a small JSON object; a longer body is not read to its end.
constexpr std::size_t kBodyLimit = 1 << 20;

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Received {
  std::string body;
  bool over_limit = false;
};

// libcurl's write callback, called once per piece of the body. Returning fewer bytes than were
// offered stops the transfer with CURLE_WRITE_ERROR. The size is checked before the append, so the
// body holds at most 1,048,576 bytes, and one of exactly that size is still accepted.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto* received = static_cast<Received*>(user);
  const std::size_t length = size * count;
  if (received->body.size() + length > kBodyLimit) {
    received->over_limit = true;
    return 0;
  }
  received->body.append(data, length);
  return length;
}

HttpFailure::Kind kind_of(CURLcode code) {
  // Asked first, so a code that `failed_to_connect` accepts is CannotConnect whatever the test
  // below would say.
  if (https::failed_to_connect(code)) return HttpFailure::Kind::CannotConnect;
  return code == CURLE_OPERATION_TIMEDOUT ? HttpFailure::Kind::TimedOut : HttpFailure::Kind::Other;
}

}  // namespace

std::expected<HttpResponse, HttpFailure> perform_post(const HttpRequest& request,
                                                      const CurlOptions& options) {
  https::CurlEasy easy = https::make_curl_easy();
  if (!easy) return std::unexpected(HttpFailure{HttpFailure::Kind::ClientSetup, "curl_easy_init failed"});
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto add_header = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    // A failed append leaves the old list as it was; `headers` still owns it and frees it on
    // return.
    if (grown == nullptr) return false;
    (void)headers.release();
    // For a list that already has entries, `grown` is the same head pointer as before. Without the
    // release above, `reset` would free the very list it is about to hold.
    headers.reset(grown);
    return true;
  };
  for (const auto& [name, value] : request.headers) {
    if (!add_header(name + ": " + value)) {
      return std::unexpected(HttpFailure{HttpFailure::Kind::ClientSetup, "curl_slist_append failed"});
    }
  }
  // No "Expect: 100-continue" wait before a large body: the server answers the whole request.
  if (!add_header("Expect:")) {
    return std::unexpected(HttpFailure{HttpFailure::Kind::ClientSetup, "curl_slist_append failed"});
  }

  Received received;
  // Starts empty, so that after a failure its first byte tells whether libcurl wrote a message; if
  // not, `curl_easy_strerror` supplies the text.
  char error[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();
  CURLcode set =
      https::apply_strict_https(e, {.url = request.url, .ca_file = options.ca_file, .error_buffer = error});
  if (set == CURLE_OK) {
    // CURLOPT_POSTFIELDS keeps the pointer and copies nothing, so `request.body` must not change
    // before the transfer ends.
    set = https::set_all(
        e, [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_POST, 1L); },
        [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data()); },
        [&](CURL* c) {
          // Without an explicit size libcurl would measure the body with strlen and stop at a zero
          // byte.
          return curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                                  static_cast<curl_off_t>(request.body.size()));
        },
        [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()); },
        [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str()); },
        [&](CURL* c) {
          // `curl_easy_setopt` is variadic and reads a long here, so the cast is required. A zero,
          // the default in HttpRequest, would mean libcurl's own connect limit here and no total
          // limit below.
          return curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                                  static_cast<long>(request.connect_timeout.count()));
        },
        [&](CURL* c) {
          return curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
        },
        [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &receive); },
        [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_WRITEDATA, &received); });
  }
  if (set != CURLE_OK) {
    return std::unexpected(HttpFailure{HttpFailure::Kind::ClientSetup, curl_easy_strerror(set)});
  }

  const CURLcode done = curl_easy_perform(e);
  // Stays 0 when no response arrived; that is how a body refused by `receive` is told from an
  // exchange without an answer.
  long status = 0;
  (void)curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  // A body that cannot be read counts as an empty one; the status stands.
  if (done == CURLE_WRITE_ERROR && status != 0) return HttpResponse{status, std::string()};
  if (done != CURLE_OK) {
    return std::unexpected(
        HttpFailure{kind_of(done), error[0] != '\0' ? std::string(error) : curl_easy_strerror(done)});
  }
  if (received.over_limit) received.body.clear();
  return HttpResponse{status, std::move(received.body)};
}

// The runtime is kept by reference and has to outlive the transport.
CurlTransport::CurlTransport(async::Runtime& runtime, CurlOptions options)
    : runtime_(runtime), options_(std::move(options)) {}

// The job owns the request and a copy of the options, so the pool's thread reads neither the
// caller's data nor this object.
async::Task<std::expected<HttpResponse, HttpFailure>> CurlTransport::post(HttpRequest request) {
  // Named, not a temporary inside the co_await: g++ 12 destroys such a temporary without having
  // built it.
  auto job = [request = std::move(request), options = options_] { return perform_post(request, options); };
  auto response = co_await runtime_.run_blocking(std::move(job));
  co_return response;
}

}  // namespace tavum::app::commands::feedback
