// Drawing a view into a picture file without a display or a shell.
#pragma once

#include <cstdio>

#include "engine/arguments.h"

// The canvas size of a view that records none.
inline constexpr int default_picture_side = 600;

// Reads the view (the file, else the start-up view), applies the --set
// settings, draws one pass at the size asked for (else the view's canvas,
// else 600x600) and writes it to arguments.output. Returns 0, or 1 after
// saying on err what was wrong; then nothing is written.
int draw_headless(const Arguments& arguments, std::FILE* err);
