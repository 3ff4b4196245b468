// Vistrel-3D engine: starts the GUI shell, writes the interface into it and
// answers every command line from it with a redraw; or, with --output,
// draws one view into a picture file without a shell.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "engine/arguments.h"
#include "engine/child.h"
#include "engine/command_loop.h"
#include "engine/engine_state.h"
#include "engine/headless.h"
#include "engine/shipped_files.h"
#include "gui/widgets.h"
#include "render/draw_picture.h"

namespace {

constexpr const char* usage_text =
    "Usage: vistrel3d [FILE.view]\n"
    "       vistrel3d --output OUT [--size WxH] [--set NAME=VALUE]... "
    "[FILE.view]\n"
    "       vistrel3d --help | --version\n"
    "\n"
    "Vistrel-3D draws surfaces z = f(x, y), typed in postfix or infix\n"
    "notation, as wire meshes, and chains of 3-D points read from text files,\n"
    "in a Tcl/Tk window that lets you turn, zoom and shift them. Given a view\n"
    "file, the window opens with that view.\n"
    "\n"
    "With --output, it draws without a display and writes the picture to OUT,\n"
    "in the format its extension names (.png, .svg, .pdf, .eps or .ps):\n"
    "  --size WxH        the picture's size in pixels (default: the canvas\n"
    "                    size the view was saved at, else 600x600)\n"
    "  --set NAME=VALUE  a setting of the view, by its name in a view file\n"
    "                    (function, minx, zoom, resolution, hidden_lines,\n"
    "                    colour_by_height, background, ...), over the file's\n"
    "                    or the start-up view's\n"
    "Any error goes to standard error, with exit status 1 and nothing "
    "written.\n"
    "\n"
    "Examples:\n"
    "  vistrel3d wave.view\n"
    "  vistrel3d --output wave.png wave.view\n"
    "  vistrel3d --output saddle.pdf --size 800x800 \\\n"
    "      --set function='sin(x)*cos(y)' --set hidden_lines=1 \\\n"
    "      --set resolution=100\n"
    "\n"
    "Environment:\n"
    "  WISH  the windowing shell to run, by name or path (default: the\n"
    "        vistrel3d-wish beside the program, or wish)\n"
    "  CUBE  the point file that Examples, Cube shows (default: the\n"
    "        cube.data that ships with the program)\n"
    "  TERRAIN  the data grid that Examples, Data grid shows (default:\n"
    "           the terrain.grid that ships with the program)\n"
    "\n"
    "The manual: man vistrel3d\n";

// The interface: the shell started, the GUI script written into it, and
// a view named on the command line opened as "Open view..." opens one.
int run_interface(const Arguments& arguments) {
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
  PathBuffer terrain;
  if (std::getenv("TERRAIN") == nullptr && find_terrain_grid(terrain)) {
    setenv("TERRAIN", terrain.data(), 0);
  }

  FileStream from_shell;
  FileStream to_shell;
  child(shell, from_shell, to_shell);
  widgets(to_shell.get());
  if (!arguments.view_file.empty()) {
    open_view_at_start(to_shell.get(), arguments.view_file);
  }
  return command_loop(*state, from_shell.get(), to_shell.get());
}

// The caches that drawing picture files fills are handed back as main
// returns, so a leak checker sees only real leaks.
struct DrawingCachesReleased {
  DrawingCachesReleased() = default;
  DrawingCachesReleased(const DrawingCachesReleased&) = delete;
  DrawingCachesReleased& operator=(const DrawingCachesReleased&) = delete;
  ~DrawingCachesReleased() { release_drawing_caches(); }
};

}  // namespace

int main(int argc, char** argv) {
  const DrawingCachesReleased release_at_end;
  Arguments arguments;
  std::string error;
  if (!parse_arguments(std::span<const char* const>(argv + 1, argc - 1),
                       arguments, error)) {
    std::fprintf(stderr, "vistrel3d: %s\nTry 'vistrel3d --help'.\n",
                 error.c_str());
    return 1;
  }
  switch (arguments.mode) {
    case Arguments::Mode::help:
      std::fputs(usage_text, stdout);
      return 0;
    case Arguments::Mode::version:
      std::printf("Vistrel-3D %s\n", vistrel_version);
      return 0;
    case Arguments::Mode::output:
      return draw_headless(arguments, stderr);
    case Arguments::Mode::interface:
      break;
  }
  return run_interface(arguments);
}
