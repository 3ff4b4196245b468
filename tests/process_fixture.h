// Runs the real engine binary as a user would, with a chosen environment,
// through the tests' one process toolkit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "x_display.h"

// A scratch folder that is removed with everything in it.
struct ScratchDir {
  x_display::TempDir dir{"vistrel-test"};
  std::string path = dir.path().string();
  std::string file(const std::string& name) const { return path + "/" + name; }
};

using x_display::environment_with;
using x_display::read_file;

struct EngineResult {
  bool exited = false;  // false: it had to be killed after the time limit
  int status = -1;      // exit status when it exited normally
  int signal = 0;       // signal that ended it, if any
  std::string standard_error;
};

// Appends what the descriptor holds now, without waiting.
inline void drain(int fd, std::string& into) {
  char chunk[512];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) {
    into.append(chunk, static_cast<std::size_t>(got));
  }
}

// Runs the engine with extra environment settings, its standard input
// empty, and waits up to timeout for it to end; whatever it started goes
// with it.
inline EngineResult run_engine(
    const std::vector<std::string>& settings,
    std::chrono::seconds timeout = std::chrono::seconds(20)) {
  x_display::Pipe errors;
  x_display::Process engine({VISTREL_BINARY}, environment_with(settings),
                            {{STDERR_FILENO, errors.write_end.get()}});
  errors.write_end.reset();
  fcntl(errors.read_end.get(), F_SETFL, O_NONBLOCK);
  EngineResult result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::optional<int> status;
  while (!status && std::chrono::steady_clock::now() < deadline) {
    drain(errors.read_end.get(), result.standard_error);
    status = engine.wait_exit(std::chrono::milliseconds(10));
  }
  drain(errors.read_end.get(), result.standard_error);
  if (!status) return result;  // the holder kills it
  // The shell it started ends on its own once the engine has gone; it is
  // given the rest of the time to do so before the holder ends it.
  while (kill(-engine.pid(), 0) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  result.exited = WIFEXITED(*status);
  if (result.exited) result.status = WEXITSTATUS(*status);
  if (WIFSIGNALED(*status)) result.signal = WTERMSIG(*status);
  return result;
}
