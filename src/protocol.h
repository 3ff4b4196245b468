// Reading upstream lines and the values they carry.
#pragma once

#include <cstdio>
#include <span>

#include "engine_state.h"

// Reads one protocol line (at most line_capacity - 1 characters, the newline
// included) into line; false at end of input.
bool read_line(std::FILE* in, TextBuffer<line_capacity>& line);

// Each reader scans text from its start and stores into its field only when
// the value can be read; it returns whether it stored.

// A double as "%lf" reads it.
bool read_number(const char* text, double& field);
// A signed integer as "%i" reads it (hex after 0x, octal after 0).
bool read_integer(const char* text, int& field);
// A word as "%s" reads it, cut to fit field with its terminator.
bool read_word(const char* text, std::span<char> field);

// Width and height of "WxH+X+Y"; each stored only when it was read.
struct Geometry {
  int width = 0, height = 0;
  bool has_width = false, has_height = false;
};
Geometry read_geometry(const char* text);
