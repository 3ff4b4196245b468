// Runs the real engine binary as a user would, with a chosen environment.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A scratch folder that is removed with everything in it.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    char name[] = "/tmp/vistrel-test-XXXXXX";
    path = mkdtemp(name);
  }
  ~ScratchDir() { std::system(("rm -rf '" + path + "'").c_str()); }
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

// Runs the engine with extra environment settings ("NAME=value"; "NAME"
// alone removes NAME) and waits up to timeout for it to end.
inline EngineResult run_engine(const std::vector<std::string>& settings,
                               std::chrono::seconds timeout =
                                   std::chrono::seconds(20)) {
  int errors[2];
  if (pipe(errors) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errors[1], STDERR_FILENO);
    close(errors[0]);
    close(errors[1]);
    int null_input = open("/dev/null", O_RDONLY);
    dup2(null_input, STDIN_FILENO);
    for (const std::string& setting : settings) {
      const auto equals = setting.find('=');
      if (equals == std::string::npos) {
        unsetenv(setting.c_str());
      } else {
        setenv(setting.substr(0, equals).c_str(),
               setting.substr(equals + 1).c_str(), 1);
      }
    }
    execl(VISTREL_BINARY, VISTREL_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errors[1]);
  fcntl(errors[0], F_SETFL, O_NONBLOCK);
  EngineResult result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int wait_status = 0;
  while (true) {
    char chunk[512];
    ssize_t got;
    while ((got = read(errors[0], chunk, sizeof chunk)) > 0) {
      result.standard_error.append(chunk, static_cast<std::size_t>(got));
    }
    if (waitpid(pid, &wait_status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
      close(errors[0]);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  char chunk[512];
  ssize_t got;
  while ((got = read(errors[0], chunk, sizeof chunk)) > 0) {
    result.standard_error.append(chunk, static_cast<std::size_t>(got));
  }
  close(errors[0]);
  result.exited = WIFEXITED(wait_status);
  if (result.exited) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  return result;
}
