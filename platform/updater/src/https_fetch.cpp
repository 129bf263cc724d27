/*
 * Runs one GET on a libcurl easy handle and turns its outcome into the body or a FetchFailure. A
 * Transfer on https_fetch's stack is the state shared with the callbacks: receive gathers the body
 * and keep_going asks for cancellation while curl_easy_perform runs, and both leave flags that
 * https_fetch reads afterwards. Those flags are examined before libcurl's own code, and the HTTP
 * status last.
 */
#include "tavum_updater/https_fetch.hpp"

#include <fmt/format.h>

#include "tavum_https/strict_curl.hpp"

namespace tavum::updater {
namespace {

// Borrows the request and the handle, so both must outlive the transfer. The flags over_limit and
// cancelled record why a callback stopped it, which libcurl's result code alone does not tell.
struct Transfer {
  const FetchRequest* request = nullptr;
  CURL* easy = nullptr;
  std::string body = {};
  bool started = false;
  bool over_limit = false;
  bool cancelled = false;
};

// Called for the chunks of a 200 answer and once more after the transfer; the flag makes on_start
// run at most once.
void start(Transfer& transfer) {
  if (transfer.started) return;
  transfer.started = true;
  if (!transfer.request->on_start) return;
  // libcurl gives -1 for an unknown length, so a failed query and a missing size both reach
  // on_start as nullopt, while a size of 0 is passed on as 0.
  curl_off_t length = -1;
  if (curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
  transfer.request->on_start(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                         : std::nullopt);
}

// libcurl's write callback: returning fewer bytes than were handed over aborts the transfer with a
// write error.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  // Only a 200 answer's body is a package or a manifest; another's is read and dropped.
  long status = 0;
  (void)curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  // Claiming the whole length lets the answer run to its end, so https_fetch can report the status
  // instead of a write error.
  if (status != 200) return length;
  // Tested before the append, so the body never grows past the limit. With a limit of 10 and 8
  // bytes held, a chunk of 2 is taken and one of 3 ends the transfer.
  if (transfer.body.size() + length > transfer.request->limit) {
    transfer.over_limit = true;
    return 0;
  }
  start(transfer);
  transfer.body.append(data, length);
  if (transfer.request->on_chunk) transfer.request->on_chunk(length);
  return length;
}

// libcurl asks about once a second, also while no byte arrives: a cancelled transfer ends soon.
int keep_going(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (!transfer.request->cancelled || !transfer.request->cancelled()) return 0;
  transfer.cancelled = true;
  // A nonzero return makes libcurl abort; the flag set above turns that into Kind::Cancelled.
  return 1;
}

}  // namespace

std::expected<std::string, FetchFailure> https_fetch(const FetchRequest& request) {
  // libcurl would refuse it too; saying so here keeps the reason plain and no connection is tried.
  if (!request.url.starts_with("https://")) {
    return std::unexpected(
        FetchFailure{FetchFailure::Kind::NotHttps, fmt::format("not an https address: {}", request.url)});
  }
  https::CurlEasy easy = https::make_curl_easy();
  if (!easy) return std::unexpected(FetchFailure{FetchFailure::Kind::Other, "curl_easy_init failed"});
  // Must stay alive through curl_easy_perform. It starts out empty, so an empty text afterwards
  // means that libcurl wrote no message.
  char error[CURL_ERROR_SIZE] = {};
  Transfer transfer{.request = &request, .easy = easy.get()};
  CURLcode set = https::apply_strict_https(
      easy.get(), {.url = request.url, .ca_file = request.ca_file, .error_buffer = error});
  if (set == CURLE_OK) {
    // NOPROGRESS must be 0, or libcurl never calls keep_going and a transfer cannot be cancelled.
    set = https::set_all(
        easy.get(), [](CURL* c) { return curl_easy_setopt(c, CURLOPT_HTTPGET, 1L); },
        [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms); },
        [](CURL* c) { return curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L); },
        [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.stall_timeout_s); },
        [](CURL* c) { return curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &receive); },
        [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer); },
        [](CURL* c) { return curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L); },
        [](CURL* c) { return curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &keep_going); },
        [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer); });
  }
  if (set != CURLE_OK)
    return std::unexpected(FetchFailure{FetchFailure::Kind::Other, curl_easy_strerror(set)});

  const CURLcode done = curl_easy_perform(easy.get());
  // Our own reasons come first: a stop by either callback also makes `done` an error, and would
  // otherwise be reported as Kind::Other.
  if (transfer.cancelled)
    return std::unexpected(FetchFailure{FetchFailure::Kind::Cancelled, "the transfer was cancelled"});
  if (transfer.over_limit) {
    return std::unexpected(FetchFailure{FetchFailure::Kind::TooLarge,
                                        fmt::format("the answer is larger than {} bytes", request.limit)});
  }
  if (done != CURLE_OK) {
    const auto kind =
        https::failed_to_connect(done) ? FetchFailure::Kind::CannotConnect : FetchFailure::Kind::Other;
    return std::unexpected(
        FetchFailure{kind, error[0] != '\0' ? std::string(error) : curl_easy_strerror(done)});
  }
  long status = 0;
  (void)curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {
    const std::string text = status >= 300 && status < 400
                                 ? fmt::format("the server answered {}; redirects are not followed", status)
                                 : fmt::format("the server answered {}", status);
    return std::unexpected(FetchFailure{FetchFailure::Kind::Status, text, status});
  }
  // An empty body has no chunk: the start is still told.
  start(transfer);
  // The body is a member, not a local variable, so without std::move it would be copied.
  return std::move(transfer.body);
}

}  // namespace tavum::updater
