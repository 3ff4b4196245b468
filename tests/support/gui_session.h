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
  // Polls command, each time once the shell has run all it was sent and all
  // input events so far (see sync), until it answers expected or the timeout
  // passes; returns the last answer. Wait so only for what the test started.
  std::string wait_for(const std::string& command, const std::string& expected,
                       std::chrono::milliseconds timeout = 10s);
  // Runs command, which opens the modal window named (a file dialog, which
  // waits for its answer before command returns), once this query has been
  // answered, and waits until the window is mapped; false when it is not.
  bool open_modal(const std::string& command, const std::string& window);
  // Waits until the engine has drawn a pass for every command line sent so
  // far and waits for more, the shell has run all it was sent and all the
  // input events that came before, and the interface has nothing more to
  // send of its own accord (gui_hook_idle); false on timeout.
  bool settle(std::chrono::milliseconds timeout = 10s);
  // Runs, before it returns, every input event sent to the shell so far
  // (xdotool's among them) and whatever the engine's lines it has read
  // asked for; false when the shell does not answer.
  bool sync() { return drain(); }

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
  // Whether the engine has finished all it was sent (see settle); sent
  // becomes the number of upstream lines that this saw.
  bool engine_done(std::size_t& sent);

  support::XServer x_server_;
  support::TempDir dir_{"gui"};
  support::Process engine_;
  support::Descriptor query_socket_;
  pid_t shell_pid_ = -1;
  pid_t tee_pid_ = -1;
  // The engine's descriptors for reading the shell and writing to it.
  std::optional<int> engine_reads_;
  std::optional<int> engine_writes_;
};

// How many drawing passes (each begins with the clear line) the engine has
// begun for these upstream lines, counted with the protocol table: a group
// whose further lines are still arriving has begun none yet, and a save of
// the picture draws nothing.
int passes_for(const std::vector<std::string>& upstream);

}  // namespace gui
