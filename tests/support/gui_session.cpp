#include "support/gui_session.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "protocol/protocol_table.h"
#include "support/environment.h"
#include "support/process_state.h"
#include "support/waiting.h"

namespace gui {
namespace {

using Clock = std::chrono::steady_clock;

// The full path of a program, as the shell would find it along PATH.
std::string find_program(const std::string& name, const std::string& package) {
  if (auto found = support::find_program(name)) return *found;
  throw std::runtime_error("the GUI tests need " + name +
                           ", which was not found (install the " + package +
                           " package)");
}

// Waits for fd to become readable; false on timeout.
bool wait_readable(int fd, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, POLLIN, 0};
    int ready = poll(&entry, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// The program that runs as the shell, named as the engine would name it.
std::string shell_program(Shell shell) {
  if (shell == Shell::wish) {
    find_program("wish", "tk");
    return "wish";
  }
  const auto native =
      std::filesystem::path(VISTREL_BINARY).parent_path() / "vistrel3d-wish";
  if (access(native.c_str(), X_OK) != 0) {
    throw std::runtime_error(native.string() + " is missing from the build");
  }
  return native.string();
}

// A word for sh that stands for text as it is.
std::string sh_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The complete lines of a file that may still be growing.
std::vector<std::string> complete_lines(const std::filesystem::path& path) {
  const std::string text = support::read_file(path);
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

}  // namespace

std::string shell_name(Shell shell) {
  return shell == Shell::wish ? "wish" : "native";
}

GuiSession::GuiSession(Shell shell, const std::vector<std::string>& settings,
                       const std::string& engine,
                       const std::vector<std::string>& arguments) {
  const std::filesystem::path& dir = dir_.path();
  const std::filesystem::path launcher = dir / "shell";
  const std::filesystem::path fifo = dir / "stdin";
  const std::filesystem::path port_file = dir / "port";
  // tee writes its process id here, so that settle can see it wait.
  const std::filesystem::path tee_pid_file = dir / "tee.pid";
  if (mkfifo(fifo.c_str(), 0600) != 0) {
    throw std::runtime_error(std::string("mkfifo: ") + strerror(errno));
  }
  {
    // The shell becomes the engine's child itself, so it holds the two pipe
    // ends that it would hold if the engine ran it directly, and nothing else
    // does: an ending on either side shows as it does for users. The FIFO
    // brings it the hook and then the engine's stream, which tee logs.
    std::ofstream out(launcher);
    out << "#!/bin/sh\n"
        << "exec 3<&0\n"
        << "{ cat " << sh_quoted(TESTS_DIR "/gui_hook.tcl")
        << " && exec sh -c 'echo $$ >\"$1.tmp\" && mv \"$1.tmp\" \"$1\" && "
           "exec tee -a \"$2\"' sh "
        << sh_quoted(tee_pid_file.string()) << " "
        << sh_quoted((dir / "downstream.log").string()) << "; } <&3 3<&- >"
        << sh_quoted(fifo.string()) << " &\n"
        << "GUI_HOOK_DIR=" << sh_quoted(dir.string()) << " exec "
        << sh_quoted(shell_program(shell)) << " <" << sh_quoted(fifo.string())
        << " 3<&- 2>" << sh_quoted((dir / "shell-stderr.log").string()) << "\n";
  }
  std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);

  std::vector<std::string> changes{"WISH=" + launcher.string(),
                                   "DISPLAY=" + x_server_.display()};
  changes.insert(changes.end(), settings.begin(), settings.end());
  const std::vector<std::string> env = support::environment_with(changes);

  support::Descriptor error_file(open((dir / "stderr.log").c_str(),
                                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                                      0644));
  std::vector<std::string> argv{engine};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  engine_ = support::Process(argv, env, {{2, error_file.get()}});
  error_file.reset();

  const auto deadline = Clock::now() + 15s;
  while (!std::filesystem::exists(port_file)) {
    if (engine_.wait_exit(0ms) || Clock::now() >= deadline) {
      throw std::runtime_error("the shell did not start; errors:\n" +
                               standard_error());
    }
    std::this_thread::sleep_for(20ms);
  }
  int port = 0;
  {
    std::ifstream in(port_file);
    in >> port >> shell_pid_;
  }
  query_socket_ =
      support::Descriptor(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(query_socket_.get(), reinterpret_cast<sockaddr*>(&address),
              sizeof address) != 0) {
    throw std::runtime_error(std::string("connecting to the shell: ") +
                             strerror(errno));
  }

  // A test begins once the shell has run the whole GUI script, whose last
  // line is "apply".
  for (;;) {
    const auto down = downstream();
    if (std::find(down.begin(), down.end(), "apply") != down.end()) break;
    if (engine_.wait_exit(0ms) || Clock::now() >= deadline) {
      throw std::runtime_error(
          "the engine did not write the GUI script; "
          "errors:\n" +
          standard_error());
    }
    std::this_thread::sleep_for(20ms);
  }
  {
    // tee has written "apply" into the log, so its id is in place.
    std::ifstream in(tee_pid_file);
    in >> tee_pid_;
  }
  if (tee_pid_ <= 0) {
    throw std::runtime_error("tee's process id is missing");
  }
  if (!drain()) {
    throw std::runtime_error("the shell does not answer queries; errors:\n" +
                             standard_error());
  }
}

GuiSession::~GuiSession() = default;

QueryResult GuiSession::query(const std::string& command) {
  if (command.find('\n') != std::string::npos) {
    return {false, "a query is one line"};
  }
  const std::string request = command + "\n";
  std::size_t sent = 0;
  while (sent < request.size()) {
    ssize_t n = send(query_socket_.get(), request.data() + sent,
                     request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {false, "the shell is gone"};
    sent += static_cast<std::size_t>(n);
  }
  // The answer: "ok LENGTH" or "error LENGTH", a newline, LENGTH bytes.
  std::string answer;
  std::size_t header_end = std::string::npos;
  std::size_t length = 0;
  const auto deadline = Clock::now() + 20s;
  for (;;) {
    if (header_end == std::string::npos) {
      header_end = answer.find('\n');
      if (header_end != std::string::npos) {
        length = std::stoul(answer.substr(answer.find(' ') + 1));
      }
    }
    if (header_end != std::string::npos &&
        answer.size() >= header_end + 1 + length) {
      break;
    }
    if (!wait_readable(query_socket_.get(), deadline)) {
      return {false, "the shell did not answer: " + command};
    }
    char buffer[4096];
    ssize_t got = recv(query_socket_.get(), buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {false, "the shell is gone"};
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  return {answer.compare(0, 3, "ok ") == 0,
          answer.substr(header_end + 1, length)};
}

std::string GuiSession::eval(const std::string& command) {
  QueryResult result = query(command);
  if (!result.ok) {
    ADD_FAILURE() << "the shell failed on `" << command << "`: " << result.text;
  }
  return result.text;
}

bool GuiSession::open_modal(const std::string& command,
                            const std::string& window) {
  eval("after idle {" + command + "}");
  return wait_for("winfo ismapped " + window, "1") == "1";
}

std::string GuiSession::wait_for(const std::string& command,
                                 const std::string& expected,
                                 std::chrono::milliseconds timeout) {
  std::string last;
  support::wait_until(
      [&] {
        // Each poll sees the shell once it has run all that came before.
        if (!drain()) return false;
        QueryResult result = query(command);
        last = result.ok ? result.text : "(error) " + result.text;
        return last == expected;
      },
      timeout, 20ms);
  return last;
}

bool GuiSession::engine_done(std::size_t& sent) {
  const auto up = upstream();
  sent = up.size();
  const auto down = downstream();
  const auto clears =
      std::count(down.begin(), down.end(), std::string(protocol::clear_line));
  // The engine has begun a pass for every group sent, has read all that was
  // sent and waits for more with all it wrote read by tee, and tee waits
  // too, with all of it passed on to the shell.
  if (clears < passes_for(up)) return false;
  // The engine's ends of its two pipes, found once it has made them.
  if (!engine_reads_ || !engine_writes_) {
    engine_reads_ = support::same_descriptor(engine_.pid(), shell_pid_, 1);
    engine_writes_ = support::same_descriptor(engine_.pid(), tee_pid_, 0);
    if (!engine_reads_ || !engine_writes_) return false;
  }
  return support::waits_to_read(engine_.pid(), *engine_reads_) &&
         support::unread_bytes(engine_.pid(), *engine_writes_) ==
             std::size_t{0} &&
         support::waits_to_read(tee_pid_, 0);
}

bool GuiSession::settle(std::chrono::milliseconds timeout) {
  // Settled once the engine has passed on all it was sent, the shell has run
  // it, and that let the shell send nothing more (a line that waited for the
  // redraw, a re-centre that was due).
  bool shell_gone = false;
  const bool settled = support::wait_until(
      [&] {
        std::size_t sent = 0;
        if (!engine_done(sent)) return false;
        if (!drain()) {
          shell_gone = true;
          return true;
        }
        return query("gui_hook_idle").text == "1" && upstream().size() == sent;
      },
      timeout, 10ms);
  return settled && !shell_gone;
}

bool GuiSession::drain() {
  // Both shells read their input in the event loop, and a query is answered
  // there too, never in the middle of a command from the engine; the hook
  // answers this one once all that waited before it has run (gui_hook.tcl).
  return query("gui_hook_sync").ok;
}

std::vector<std::string> GuiSession::upstream() const {
  return complete_lines(dir_.path() / "upstream.log");
}

std::vector<std::string> GuiSession::downstream() const {
  return complete_lines(dir_.path() / "downstream.log");
}

std::vector<std::string> GuiSession::shell_errors() const {
  return complete_lines(dir_.path() / "shell-stderr.log");
}

std::string GuiSession::standard_error() const {
  return support::read_file(dir_.path() / "stderr.log") +
         support::read_file(dir_.path() / "shell-stderr.log");
}

std::optional<int> GuiSession::wait_engine_exit(
    std::chrono::milliseconds timeout) {
  return engine_.wait_exit(timeout);
}

int passes_for(const std::vector<std::string>& upstream) {
  // One more line begins a pass of its own only after a group that has all
  // its lines; otherwise it joins the group that is still arriving.
  // Saves of the picture draw nothing and are not counted.
  const int begun = protocol::drawing_passes_for(upstream);
  std::vector<std::string> one_more = upstream;
  one_more.emplace_back();
  return protocol::drawing_passes_for(one_more) > begun ? begun : begun - 1;
}

}  // namespace gui
