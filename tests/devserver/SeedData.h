// The development server's seed data as the tests read it: the server's own copy of the
// seed files (users.json, towns.json, ...), so a test names a seeded player by its place or
// its id and finds the same record the server answers with.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "DevServer.h"
#include "json11.hpp"

namespace qm::test {

/// A seed file of the server's copy, parsed; null when it cannot be read.
inline json11::Json seedFile(const std::string& name) {
  std::ifstream in(devServerDataDir() + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  std::string err;
  return json11::Json::parse(text.str(), err);
}

/// The seeded player at that place of users.json (null past the end).
inline json11::Json seedUser(int index) { return seedFile("users.json")["users"][index]; }

/// The place in users.json of the seeded player with that user_master_id, or -1.
inline int seedIndexOf(int userMasterId) {
  const json11::Json::array users = seedFile("users.json")["users"].array_items();
  for (size_t i = 0; i < users.size(); ++i)
    if (users[i]["user_master_id"].int_value() == userMasterId) return static_cast<int>(i);
  return -1;
}

/// The seeded player with that user_master_id (null when there is none).
inline json11::Json seedUserWithId(int userMasterId) {
  const int index = seedIndexOf(userMasterId);
  return index < 0 ? json11::Json() : seedUser(index);
}

}  // namespace qm::test
