// Where the C++ tests find the development server of the CTest fixture "devserver".
// A test that declares `FIXTURES devserver` in qm_add_gtest runs while that server is up.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace qm::test {

/// The folder the fixture writes to: <build>/devserver.
inline std::string devServerDir() {
  const char* binary = std::getenv("QM_BINARY_DIR");
  return std::string(binary ? binary : ".") + "/devserver";
}

/// The server's base URL ("http://127.0.0.1:PORT/"), or "" when the fixture is not up.
inline std::string devServerUrl() {
  std::ifstream in(devServerDir() + "/url");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The server's copy of the seed data (users.json and the other seed files).
inline std::string devServerDataDir() { return devServerDir() + "/data"; }

}  // namespace qm::test
