// libcurl handles held to the program's HTTPS rules: the scheme must be https (an http or other
// address fails before any connection), a 3xx answer is the answer (never followed), the server's
// certificate and host name are verified, and a proxy never sees a loopback request.
//
//   CurlEasy easy = make_curl_easy();
//   char error[CURL_ERROR_SIZE] = {};
//   CURLcode code = apply_strict_https(easy.get(), {.url = url, .error_buffer = error});
//   code = set_all(easy.get(), [](CURL* c) { return curl_easy_setopt(c, CURLOPT_HTTPGET, 1L); });
#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace tavum::https {

struct CurlEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// Null when libcurl cannot make a handle.
inline CurlEasy make_curl_easy() {
  return CurlEasy(curl_easy_init());
}

struct StrictHttpsRequest {
  std::string url = {};
  // The certificate authorities to trust instead of the system's (a test's own).
  std::optional<std::string> ca_file = std::nullopt;
  // CURL_ERROR_SIZE bytes that receive libcurl's own account of a failure.
  char* error_buffer = nullptr;
};

// Every option set, or the first that was refused.
template <class... Settings>
CURLcode set_all(CURL* easy, Settings... settings) {
  CURLcode code = CURLE_OK;
  ((code = code == CURLE_OK ? settings(easy) : code), ...);
  return code;
}

// Sets the address and the rules above on `easy`; the first refused option's code.
CURLcode apply_strict_https(CURL* easy, const StrictHttpsRequest& request);

// Whether the failure happened before a connection stood: no address, no TCP connection, a failed
// TLS handshake, the server's certificate or name refused, or an unusable trust file.
bool failed_to_connect(CURLcode code);

}  // namespace tavum::https
