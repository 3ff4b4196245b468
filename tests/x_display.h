// What the tests that need a display share: a private Xvfb, the process
// groups they start on it, and the descriptors and folders those use.
// Everything is ended or removed by its holder, also when a test fails
// half-way.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace x_display {

using namespace std::chrono_literals;

// A descriptor of our own, closed with its holder.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// Both ends close on exec; a child keeps only the copies it is given.
// Throws when no pipe can be made.
struct Pipe {
  Pipe();
  Descriptor read_end;
  Descriptor write_end;
};

// A descriptor of ours that becomes child_fd in a child; where the two are
// the same number, the child keeps it open under that number.
struct Redirect {
  int child_fd;
  int parent_fd;
};

// Forks argv[0] (searched along PATH) with env into a process group of its
// own and returns its id; descriptors 0, 1 and 2 go to /dev/null unless
// redirected. Throws when the fork fails.
pid_t spawn(const std::vector<std::string>& argv,
            const std::vector<std::string>& env,
            const std::vector<Redirect>& redirects);

// A child process that leads its own process group; the holder ends the
// whole group.
class Process {
 public:
  Process() = default;
  Process(const std::vector<std::string>& argv,
          const std::vector<std::string>& env,
          const std::vector<Redirect>& redirects = {});
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  pid_t pid() const { return pid_; }
  // The wait status once the process has ended within timeout.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  // SIGTERM to the group, SIGKILL after a grace period. Members (a shell
  // the engine started) may outlive the leader, so the group is ended even
  // when the leader has already been reaped.
  void stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The full path of a program found along PATH; none when it is not there.
std::optional<std::string> find_program(const std::string& name);

// An Xvfb server with one 1024x768 screen, on a display number that it picks
// itself; ready on return. Throws when it cannot be started.
class XServer {
 public:
  XServer();
  const std::string& display() const { return display_; }

 private:
  Process process_;
  std::string display_;
};

// A fresh folder in the temporary directory, named after label, removed with
// everything in it. Throws when it cannot be made.
class TempDir {
 public:
  explicit TempDir(std::string_view label);
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// This process's environment with settings applied in order: "NAME=value"
// sets NAME, "NAME" alone removes it.
std::vector<std::string> environment_with(
    const std::vector<std::string>& settings);

// The whole contents of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Whether the process has ended: gone, or a zombie that nobody has reaped.
bool process_ended(pid_t pid);

}  // namespace x_display
