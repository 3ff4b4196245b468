// Runs the real engine binary as a user would, with a chosen environment,
// through the tests' one process toolkit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "x_display.h"

extern char** environ;

// A scratch folder that is removed with everything in it.
struct ScratchDir {
  x_display::TempDir dir{"vistrel-test"};
  std::string path = dir.path().string();
  std::string file(const std::string& name) const { return path + "/" + name; }
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct EngineResult {
  bool exited = false;  // false: it had to be killed after the time limit
  int status = -1;      // exit status when it exited normally
  int signal = 0;       // signal that ended it, if any
  std::string standard_error;
};

// This process's environment with settings applied: "NAME=value" sets NAME,
// "NAME" alone removes it.
inline std::vector<std::string> environment_with(
    const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** var = environ; *var != nullptr; ++var) env.emplace_back(*var);
  for (const std::string& setting : settings) {
    const std::string name = setting.substr(0, setting.find('=')) + "=";
    std::erase_if(
        env, [&](const std::string& var) { return var.starts_with(name); });
    if (setting.find('=') != std::string::npos) env.push_back(setting);
  }
  return env;
}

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
