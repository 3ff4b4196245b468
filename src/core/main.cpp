// Vistrel-3D engine: starts the GUI shell, writes the interface into it and
// answers every command line from it with a redraw.
#include <csignal>
#include <cstdlib>
#include <memory>

#include "child.h"
#include "command_loop.h"
#include "engine_state.h"
#include "shipped_files.h"
#include "widgets.h"

int main() {
  // A shell that has gone shows as end of input, not as a fatal signal.
  std::signal(SIGPIPE, SIG_IGN);
  auto state = std::make_unique<EngineState>();

  PathBuffer default_shell;
  const char* shell = std::getenv("WISH");
  if (shell == nullptr) {
    shell = find_default_shell(default_shell) ? default_shell.data() : "wish";
  }
  PathBuffer cube;
  if (std::getenv("CUBE") == nullptr && find_cube_data(cube)) {
    setenv("CUBE", cube.data(), 0);
  }

  FileStream from_shell;
  FileStream to_shell;
  child(shell, from_shell, to_shell);
  widgets(to_shell.get());
  return command_loop(*state, from_shell.get(), to_shell.get());
}
