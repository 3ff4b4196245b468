// Finding the files that ship beside the engine, in the build tree or
// installed.
#pragma once

#include <array>
#include <climits>

using PathBuffer = std::array<char, PATH_MAX>;

// The default shell, vistrel3d-wish, beside the engine's binary; false when
// absent.
bool find_default_shell(PathBuffer& path);

// A file shipped with the program under name, in the build tree's data/ or
// the installed share folder; false when neither holds it.
bool find_shipped_data(const char* name, PathBuffer& path);

// The shipped cube.data (the points of Examples, Cube).
inline bool find_cube_data(PathBuffer& path) {
  return find_shipped_data("cube.data", path);
}

// The shipped terrain.grid (the data grid of Examples, Data grid).
inline bool find_terrain_grid(PathBuffer& path) {
  return find_shipped_data("terrain.grid", path);
}
