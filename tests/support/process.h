// Children of a test: each started in a process group of its own, which its
// holder ends whole, also when a test fails half-way; with their output read
// over pipes where the test wants it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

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

// What a child printed, and how it ended.
struct Ending {
  std::string out;
  std::string err;
  // The exit status, or minus the signal that ended it; none: still running
  // after the time allowed.
  std::optional<int> status;

  bool exited() const { return status && *status >= 0; }
  int signal() const { return status && *status < 0 ? -*status : 0; }
};

// A child whose standard input, output and error are pipes of ours, as the
// engine runs its shell.
class PipedProcess {
 public:
  // With errors_readable false the child's standard error is a pipe whose
  // reading end is closed at once: nothing written there arrives.
  PipedProcess(const std::vector<std::string>& argv,
               const std::vector<std::string>& env,
               bool errors_readable = true);

  pid_t pid() const { return process_.pid(); }
  // Writes text whole, reading the child's outputs meanwhile so that
  // neither side can block the other.
  bool send(std::string_view text);
  // Reads until standard output holds at least `size` characters; returns
  // what has been read so far.
  const std::string& read_output(std::size_t size,
                                 std::chrono::milliseconds timeout);
  // Closes the child's input (unless told to keep it open), reads both
  // outputs to their end and waits for the child to exit by itself, and for
  // the rest of its group to go.
  Ending finish(std::chrono::milliseconds timeout = 10s,
                bool close_input = true);

 private:
  bool pump(int writable, int wait_ms);

  Process process_;
  Descriptor to_;
  Descriptor from_out_;
  Descriptor from_err_;
  std::string out_;
  std::string err_;
};

// Runs argv with env and its input empty, reading its output, until it and
// whatever it started have ended; never waits past timeout.
Ending run(const std::vector<std::string>& argv,
           const std::vector<std::string>& env,
           std::chrono::milliseconds timeout = 15s);

// The engine under test, run as a user would with these environment
// settings (see environment_with) and its input empty.
Ending run_engine(const std::vector<std::string>& settings,
                  std::chrono::milliseconds timeout = 20s);

// The full path of a program found along PATH; none when it is not there.
std::optional<std::string> find_program(const std::string& name);

// Whether the process has ended: gone, or a zombie that nobody has reaped.
bool process_ended(pid_t pid);
// The members of the process group that have not ended.
std::vector<pid_t> group_members(pid_t group);
// The processes whose parent is pid.
std::vector<pid_t> children_of(pid_t pid);

}  // namespace support
