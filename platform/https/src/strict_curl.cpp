/*
 * Puts the fixed HTTPS options on a curl handle and sorts curl's result codes. set_all runs the
 * setters in order and skips the rest after a refusal, so a handle is ready for use only when the
 * result is CURLE_OK.
 */
#include "tavum_https/strict_curl.hpp"

namespace tavum::https {

CURLcode apply_strict_https(CURL* easy, const StrictHttpsRequest& request) {
  return set_all(
      easy,
      [&](CURL* c) {
        // curl keeps this pointer, so the buffer must outlive the handle's use of it. The address
        // and trust file path are copied, so `request` need not.
        return request.error_buffer != nullptr
                   ? curl_easy_setopt(c, CURLOPT_ERRORBUFFER, request.error_buffer)
                   : CURLE_OK;
      },
      // Timeouts must not raise signals in a program with many threads.
      [](CURL* c) { return curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); },
      [&](CURL* c) { return curl_easy_setopt(c, CURLOPT_URL, request.url.c_str()); },
      [](CURL* c) { return curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https"); },
      [](CURL* c) { return curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https"); },
      [](CURL* c) { return curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L); },
      [](CURL* c) { return curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L); },
      [](CURL* c) { return curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L); },
      [](CURL* c) { return curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1"); },
      [&](CURL* c) {
        return request.ca_file ? curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file->c_str()) : CURLE_OK;
      });
}

bool failed_to_connect(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return true;
    // A timeout lands here, since its code does not tell whether a connection already stood.
    default:
      return false;
  }
}

}  // namespace tavum::https
