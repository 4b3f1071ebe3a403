// The fixture's server as a C++ test meets it: a real HTTP peer on loopback that checks
// the Basic credential and always answers 200.
#include "DevServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

// A status of 0 means that no transfer completed. Only a finished HTTP exchange sets it, so the
// checks for 200 also prove that the server answered.
struct Reply {
  long status = 0;
  std::string body;
};

// libcurl may deliver one body in several pieces, so each is appended. Returning any other number
// than the bytes offered would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

Reply post(const std::string& url, const std::string& body, const std::string& userpwd) {
  Reply reply;
  CURL* curl = curl_easy_init();
  if (!curl) return reply;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // libcurl keeps only the pointer to the post data, so body has to stay alive until
  // curl_easy_perform returns.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 6L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  // An empty userpwd sends no credential at all, which is the first of the wrong cases below.
  if (!userpwd.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(curl, CURLOPT_USERPWD, userpwd.c_str());
  }
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_easy_cleanup(curl);
  return reply;
}

nlohmann::json firstSeedUser() {
  // A file that cannot be opened reads as empty input, on which parse throws, so the calling test
  // fails there.
  std::ifstream in(qm::test::devServerDataDir() + "/users.json");
  return nlohmann::json::parse(in)["users"][0];
}

constexpr const char* kSuffix = "&application_version=1.01&os=android";

}  // namespace

TEST(DevServerFixture, WritesTheBaseUrlOfALoopbackServer) {
  const std::string url = qm::test::devServerUrl();
  // Searching backwards from position 0 can match only at the start, so 0 means "begins with". An
  // empty URL gives npos and stops here, before back() would be called on an empty string.
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
  EXPECT_EQ(url.back(), '/');
}

TEST(DevServerFixture, ChecksTheCredentialAndAnswersJsonWith200) {
  const nlohmann::json user = firstSeedUser();
  const std::string id = std::to_string(user["user_master_id"].get<int>());
  const std::string password = user["password"].get<std::string>();
  const std::string url = qm::test::devServerUrl() + "user/finish_registration_data.php";
  const std::string body = "user_master_id=" + id + "&password=" + password + kSuffix;

  const Reply right = post(url, body, id + ":" + password);
  ASSERT_EQ(right.status, 200);
  EXPECT_EQ(nlohmann::json::parse(right.body), nlohmann::json({{"error_message", ""}}));

  // The body keeps the right id and password in all three requests, so only the Basic header can
  // cause the refusal: none, a password one character too long, and another id.
  for (const std::string& credential : {std::string(), id + ":" + password + "x", "999999:" + password}) {
    const Reply wrong = post(url, body, credential);
    ASSERT_EQ(wrong.status, 200) << credential;
    // With exceptions off, text that is not JSON gives a discarded value, which fails is_object()
    // and prints the body.
    const auto reply = nlohmann::json::parse(wrong.body, nullptr, false);
    ASSERT_TRUE(reply.is_object()) << wrong.body;
    EXPECT_FALSE(reply.value("error_message", "").empty()) << wrong.body;
  }
}
