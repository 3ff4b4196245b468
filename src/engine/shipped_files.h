// Finding the files that ship beside the engine, in the build tree or
// installed.
#pragma once

#include <array>
#include <climits>

using PathBuffer = std::array<char, PATH_MAX>;

// The default shell, vistrel3d-wish, beside the engine's binary; false when
// absent.
bool find_default_shell(PathBuffer& path);

// The shipped cube.data, in the build tree's data/ or the installed share
// folder; false when neither exists.
bool find_cube_data(PathBuffer& path);
