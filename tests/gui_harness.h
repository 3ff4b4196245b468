// Running the engine with a real windowing shell on a private X server, for
// the GUI tests. Everything started here is ended when its holder goes, also
// when a test fails half-way.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "x_display.h"

namespace gui {

using namespace std::chrono_literals;

using x_display::Descriptor;
using x_display::Process;
using x_display::process_ended;
using x_display::TempDir;
using x_display::XServer;

struct QueryResult {
  bool ok = false;
  std::string text;
};

// The two shells that users get: the stock wish, and the native one
// that ships beside the engine.
enum class Shell { wish, native };
std::string shell_name(Shell shell);

// The engine on its own X server, with the shell as WISH. The shell reads the
// test's hook (gui_hook.tcl) first and then exactly what the engine writes.
class GuiSession {
 public:
  // Environment changes for the engine: a name with a value sets it, a name
  // without one removes it.
  using EnvChange = std::pair<std::string, std::optional<std::string>>;

  // engine: the engine binary to run, the build's own unless given.
  explicit GuiSession(Shell shell,
                      const std::vector<EnvChange>& env_changes = {},
                      const std::string& engine = VISTREL_BINARY);
  GuiSession(const GuiSession&) = delete;
  GuiSession& operator=(const GuiSession&) = delete;
  ~GuiSession();

  // Evaluates one line of Tcl at the shell's global level.
  QueryResult query(const std::string& command);
  // The result of command; a Tcl error becomes a test failure.
  std::string eval(const std::string& command);
  // Polls command until it answers expected on three polls in a row, or the
  // timeout passes; returns the last answer.
  std::string wait_for(const std::string& command, const std::string& expected,
                       std::chrono::milliseconds timeout = 10s);
  // Waits until the engine has answered every command line sent so far and
  // gone quiet, and the shell has run all that it was sent; false on timeout.
  bool settle(std::chrono::milliseconds timeout = 10s);

  // The lines the shell printed for the engine, and those the engine wrote
  // to it (not all of them run yet, unless settled).
  std::vector<std::string> upstream() const;
  std::vector<std::string> downstream() const;
  // What the shell wrote on its standard error, line by line: the errors of
  // failed commands and background errors.
  std::vector<std::string> shell_errors() const;
  // What the engine and the shell wrote on their standard error.
  std::string standard_error() const;

  pid_t shell_pid() const { return shell_pid_; }
  pid_t engine_pid() const { return engine_.pid(); }
  // The private X server's display name, for tools that act on the screen.
  const std::string& display() const { return x_server_.display(); }
  std::optional<int> wait_engine_exit(std::chrono::milliseconds timeout);

 private:
  // Runs whatever the shell has been sent and not yet run.
  bool drain();

  XServer x_server_;
  TempDir dir_{"gui"};
  Process engine_;
  Descriptor query_socket_;
  pid_t shell_pid_ = -1;
};

// How many passes the engine runs for these upstream lines: the further lines
// of a group begin none.
int passes_for(const std::vector<std::string>& upstream);

}  // namespace gui
