// Running the engine with a real windowing shell on a private X server, for
// the GUI tests. Everything started here is ended when its holder goes, also
// when a test fails half-way.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/display.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace gui {

using namespace std::chrono_literals;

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
  // settings: changes to the engine's environment (see
  // support::environment_with). engine: the engine binary to run, the
  // build's own unless given; arguments: its command line after its name.
  explicit GuiSession(Shell shell,
                      const std::vector<std::string>& settings = {},
                      const std::string& engine = VISTREL_BINARY,
                      const std::vector<std::string>& arguments = {});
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

  support::XServer x_server_;
  support::TempDir dir_{"gui"};
  support::Process engine_;
  support::Descriptor query_socket_;
  pid_t shell_pid_ = -1;
};

// How many drawing passes (each begins with the clear line) the engine has
// begun for these upstream lines, counted with the protocol table: a group
// whose further lines are still arriving has begun none yet, and a save of
// the picture draws nothing.
int passes_for(const std::vector<std::string>& upstream);

}  // namespace gui
