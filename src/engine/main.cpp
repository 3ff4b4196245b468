// Vistrel-3D engine: starts the GUI shell, writes the interface into it and
// answers every command line from it with a redraw.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "child.h"
#include "command_loop.h"
#include "engine_state.h"
#include "shipped_files.h"
#include "widgets.h"

namespace {

constexpr const char* usage_text =
    "Usage: vistrel3d [--help | --version]\n"
    "\n"
    "Vistrel-3D draws surfaces z = f(x, y), typed in postfix notation, as\n"
    "wire meshes, and chains of 3-D points read from text files, in a Tcl/Tk\n"
    "window that lets you turn, zoom and shift them. Other arguments are\n"
    "ignored.\n"
    "\n"
    "Environment:\n"
    "  WISH  the windowing shell to run, by name or path (default: the\n"
    "        vistrel3d-wish beside the program, or wish)\n"
    "  CUBE  the point file that Examples, Cube shows (default: the\n"
    "        cube.data that ships with the program)\n"
    "\n"
    "The manual: man vistrel3d\n";

// Answers --help or --version, whichever comes first, and tells main to end;
// every other argument is ignored.
bool answered_option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage_text, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Vistrel-3D %s\n", vistrel_version);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (answered_option(argc, argv)) return 0;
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
