// The command line: what the user asked for, read and checked before
// anything runs.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

struct Arguments {
  enum class Mode { interface, help, version, output };
  Mode mode = Mode::interface;
  // The view to start with or to draw; empty for the start-up view.
  std::string view_file;
  // --output: the picture to write, without a display.
  std::string output;
  // --size WxH; 0 when not given.
  int width = 0, height = 0;
  // --set NAME=VALUE, in order, each value checked and in canonical form.
  std::vector<std::pair<std::string, std::string>> settings;
};

// Reads the arguments after the program's name. False with what was wrong
// in error ("unknown option \"--bogus\"", "--set zoom=ten: the zoom must be
// a number", ...). --help or --version, whichever comes first, answers
// whatever else the line holds.
bool parse_arguments(std::span<const char* const> args, Arguments& arguments,
                     std::string& error);
