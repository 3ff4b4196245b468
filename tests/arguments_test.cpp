/*
 * Table tests for parse_arguments: each row is a command line with the mode, view file, output,
 * size and settings it must yield, or the exact message it must fail with. The good rows show that
 * "--" ends the options, so a later "-odd.view" or "--help" is taken as the view file. They also
 * show that --help or --version makes an unknown option harmless, with --version chosen in the row
 * holding both.
 */
#include "engine/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Mode = Arguments::Mode;

// Keeps the result flag, the filled Arguments and the error text together, so a failing row can
// print its message.
struct Outcome {
  bool ok = false;
  Arguments arguments;
  std::string error;
};

// The vector holds only the arguments, with no program name in front: "wave.view" alone is read as
// the view file.
Outcome parse(const std::vector<const char*>& args) {
  Outcome out;
  out.ok = parse_arguments(args, out.arguments, out.error);
  return out;
}

TEST(ArgumentsTest, GoodCommandLines) {
  using Settings = std::vector<std::pair<std::string, std::string>>;
  // Width and height stay 0 and the output stays empty when no --size or --output is given.
  const struct {
    std::vector<const char*> args;
    Mode mode;
    std::string view, output;
    int width, height;
    Settings settings;
  } rows[] = {
      {{}, Mode::interface, "", "", 0, 0, {}},
      {{"wave.view"}, Mode::interface, "wave.view", "", 0, 0, {}},
      {{"--", "-odd.view"}, Mode::interface, "-odd.view", "", 0, 0, {}},
      {{"--help", "--bogus"}, Mode::help, "", "", 0, 0, {}},
      {{"--bogus", "--version", "--help"}, Mode::version, "", "", 0, 0, {}},
      {{"--", "--help"}, Mode::interface, "--help", "", 0, 0, {}},
      {{"-h"}, Mode::help, "", "", 0, 0, {}},
      {{"--version"}, Mode::version, "", "", 0, 0, {}},
      {{"--output", "a.png"}, Mode::output, "", "a.png", 0, 0, {}},
      {{"--output=a b.svg", "w.view", "--size", "800x600"},
       Mode::output,
       "w.view",
       "a b.svg",
       800,
       600,
       {}},
      {{"--output", "a.pdf", "--set", "function=sin(x)*cos(y)", "--set",
        "hidden_lines=1", "--set=resolution=0100", "--size=10x20"},
       Mode::output,
       "",
       "a.pdf",
       10,
       20,
       {{"function", "sin(x)*cos(y)"},
        {"hidden_lines", "1"},
        {"resolution", "100"}}},
      // Values are whole: an equals sign or blanks inside stay.
      {{"--set", "function=x = y", "--output", "|x.png"},
       Mode::output,
       "",
       "|x.png",
       0,
       0,
       {{"function", "x = y"}}},
  };
  for (const auto& row : rows) {
    // Traces by the first argument so a failing row can be found; "(none)" marks the empty command
    // line.
    SCOPED_TRACE(row.args.empty() ? "(none)" : row.args.front());
    const Outcome out = parse(row.args);
    // Stops at the first rejected row, since the field checks would otherwise compare an unfilled
    // Arguments.
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.arguments.mode, row.mode);
    EXPECT_EQ(out.arguments.view_file, row.view);
    EXPECT_EQ(out.arguments.output, row.output);
    EXPECT_EQ(out.arguments.width, row.width);
    EXPECT_EQ(out.arguments.height, row.height);
    // Settings are compared as ordered pairs: --set order is kept and values come back canonical,
    // so "0100" becomes "100".
    EXPECT_EQ(out.arguments.settings, row.settings);
  }
}

TEST(ArgumentsTest, BadCommandLinesSayWhatWasWrong) {
  const struct {
    std::vector<const char*> args;
    std::string error;
  } rows[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"-o", "a.png"}, "unknown option \"-o\""},
      {{"a.view", "b.view"},
       "more than one view file: \"a.view\" and \"b.view\""},
      {{"--output"}, "--output needs a value"},
      {{"--output="}, "--output needs a file name"},
      {{"--output", "a.png", "--size", "800"},
       "--size 800: a width and a height in pixels expected, as 600x600"},
      {{"--output", "a.png", "--size", "0x10"},
       "--size 0x10: a width and a height in pixels expected, as 600x600"},
      {{"--output", "a.png", "--set", "zom=3"},
       "--set zom=3: unknown name \"zom\""},
      {{"--output", "a.png", "--set", "zoom"},
       "--set zoom: NAME=VALUE expected"},
      {{"--output", "a.png", "--set", "zoom=ten"},
       "--set zoom=ten: the zoom must be a number"},
      {{"--output", "a.png", "--set", "minx=0x10"},
       "--set minx=0x10: the minx must be a number"},
      {{"--output", "a.png", "--set", "colour=bleu"},
       "--set colour=bleu: the colour must be a colour that Tk knows"},
      {{"--output", "a.png", "--set", "axes=2"},
       "--set axes=2: the axes must be 0 or 1"},
      {{"--set", "zoom=3"}, "--size and --set go with --output"},
      {{"--size", "3x3", "a.view"}, "--size and --set go with --output"},
      {{""}, "an empty name for the view file"},
  };
  for (const auto& row : rows) {
    // Traced by the expected error, because most rows begin with the same "--output".
    SCOPED_TRACE(row.error);
    const Outcome out = parse(row.args);
    EXPECT_FALSE(out.ok);
    // Messages are compared whole, so any change of wording fails here.
    EXPECT_EQ(out.error, row.error);
  }
}

}  // namespace
