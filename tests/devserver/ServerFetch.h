// Plain HTTP to the development server beside the game's own request layers: what a test
// asks the server directly (its stored state, a purchase's verification, a file) to check the
// game against. Include it from suites linked with curl.
#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

#include "json11.hpp"

namespace qm::test {

namespace detail {
inline size_t collectReply(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}
/// One request: a POST when body is given, HTTP Basic when credential ("id:password") is.
inline std::string perform(const std::string& url, const std::string* body, const std::vector<std::string>& lines,
                           const std::string* credential) {
  CURL* curl = curl_easy_init();
  std::string reply;
  curl_slist* headers = nullptr;
  for (const std::string& line : lines) headers = curl_slist_append(headers, line.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (body) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
  if (credential) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(curl, CURLOPT_USERPWD, credential->c_str());
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectReply);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
  curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}
}  // namespace detail

/// The server's reply to a GET (no body) or a POST of body, with these header lines; "" when
/// the server does not answer within 5 s.
inline std::string fetch(const std::string& url, const std::string* body, const std::vector<std::string>& lines) {
  return detail::perform(url, body, lines, nullptr);
}

/// A POST of body as the player (its id and password as HTTP Basic); the parsed reply.
inline json11::Json postAs(const std::string& url, const std::string& body, const std::string& id,
                           const std::string& password) {
  const std::string credential = id + ":" + password;
  std::string err;
  return json11::Json::parse(detail::perform(url, &body, {}, &credential), err);
}

}  // namespace qm::test
