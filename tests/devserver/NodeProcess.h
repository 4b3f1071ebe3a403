// Starts `node <args...>` as a child process of the test with its standard input and
// output on pipes: the peers the tests play against (a second player, a socket.io server).
// The caller owns the process and both ends, and reaps the process when it is done.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace qm::test {

/// Starts node with args; true when it runs, with its id, the end that writes its standard
/// input and the end that reads its standard output. False (pid -1, both ends closed) when
/// no pipe or no process could be made.
inline bool spawnNode(const std::vector<std::string>& args, pid_t& pid, int& toChild, int& fromChild) {
  signal(SIGPIPE, SIG_IGN);  // a peer that died must not take the test with it
  pid = -1;
  toChild = fromChild = -1;
  int in[2], out[2];
  if (pipe(in) != 0) return false;
  if (pipe(out) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv = {const_cast<char*>("node")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int rc = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    pid = -1;
    return false;
  }
  toChild = in[1];
  fromChild = out[0];
  return true;
}

}  // namespace qm::test
