// The native default shell as a program: run on a private X server and fed
// over real pipes, as the engine feeds it, it must behave as the plain shell
// does reading a pipe, apart from ending at the end of its input.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/display.h"
#include "support/environment.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const fs::path build_dir = fs::path(VISTREL_BINARY).parent_path();
const fs::path native_shell = build_dir / "vistrel3d-wish";

using support::Ending;
using support::PipedProcess;
using support::TempDir;
using support::XServer;

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    // A shell that dies must fail a test, not kill it while we write.
    signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(fs::exists(native_shell)) << native_shell << " was not built";
  }

  PipedProcess start(const std::vector<std::string>& extra_env = {},
                     bool errors_readable = true) {
    std::vector<std::string> settings{"DISPLAY=" + x_.display()};
    settings.insert(settings.end(), extra_env.begin(), extra_env.end());
    return PipedProcess({native_shell.string()},
                        support::environment_with(settings), errors_readable);
  }

  // The stock shell, which stays after the end of its input unless told.
  PipedProcess start_stock() {
    return PipedProcess({"wish"},
                        support::environment_with({"DISPLAY=" + x_.display()}));
  }

  XServer x_;
};

// Sends each chunk as its own write, a little apart, so that the shell
// receives them as separate pieces.
void send_chunks(PipedProcess& shell, const std::vector<std::string>& chunks) {
  for (const auto& chunk : chunks) {
    ASSERT_TRUE(shell.send(chunk));
    std::this_thread::sleep_for(50ms);
  }
}

struct OutputCase {
  std::vector<std::string> chunks;
  std::string out;
};

TEST_F(ShellTest, RunsCommandsInOrderAndAnswersWhileInputStaysOpen) {
  const OutputCase cases[] = {
      {{"puts one\nputs two\nputs three\n"}, "one\ntwo\nthree\n"},
      {{"set x 4\n", "incr x 3\n", "puts $x\n"}, "7\n"},
      {{"proc area {w h} {\n    set a [expr {$w * $h}]\n\n    return $a\n}\n"
        "puts [area 6 7]\n"},
       "42\n"},
      // Pieces that end inside a line and inside a proc body.
      {{"proc greet {name} {\n  puts \"hel", "lo $name\"\n}\ngre", "et you\n"},
       "hello you\n"},
      {{"puts \"a;b\" ; puts c\n# a comment \\\nputs skipped\nputs d\n"},
       "a;b\nc\nd\n"},
      // Commands run at global level.
      {{"set v 1\nputs \"[info level] [info exists ::v]\"\n"}, "0 1\n"},
      // What the interface sees is a shell reading its input, main window
      // shown.
      {{"puts \"$argc [list $argv] $tcl_interactive [winfo class .]\"\n"},
       "0 {} 0 Vistrel3d-wish\n"},
      {{"update\nputs [winfo ismapped .]\n"}, "1\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.chunks.front());
    PipedProcess shell = start();
    send_chunks(shell, row.chunks);
    ASSERT_TRUE(shell.send("flush stdout\n"));
    EXPECT_EQ(shell.read_output(row.out.size(), 10s), row.out);
    const Ending end = shell.finish();
    EXPECT_EQ(end.out, row.out);
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(end.status, 0);
  }
}

struct ErrorCase {
  std::string input;
  std::string out;
  std::string err;
};

TEST_F(ShellTest, ReportsAFailingCommandAndGoesOn) {
  const ErrorCase cases[] = {
      {"puts a\nerror boom\nputs b\n", "a\nb\n", "boom\n"},
      {"nosuch 1 2\nputs after\n", "after\n",
       "invalid command name \"nosuch\"\n"},
      {"proc p {} {\n  error inner\n}\np\nputs after\n", "after\n", "inner\n"},
      {"error \"two\nlines\"\nputs after\n", "after\n", "two\nlines\n"},
      {"break\ncontinue\nputs after\n", "after\n",
       "invoked \"break\" outside of a loop\n"
       "invoked \"continue\" outside of a loop\n"},
      {"return -code error via_return\nreturn fine\nputs after\n", "after\n",
       "via_return\n"},
      {"canvas .c\n.c create line 0 0 1 1 -fill nosuchcolour\nputs after\n",
       "after\n", "unknown color name \"nosuchcolour\"\n"},
      // A command still open at the end of input says what it lacks.
      {"puts a\nproc p {} {\n", "a\n", "missing close-brace\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.input);
    PipedProcess shell = start();
    ASSERT_TRUE(shell.send(row.input));
    const Ending end = shell.finish();
    EXPECT_EQ(end.out, row.out);
    EXPECT_EQ(end.err, row.err);
    EXPECT_EQ(end.status, 0);
  }
}

struct EndCase {
  std::string input;
  std::string out;
};

TEST_F(ShellTest, EndsByItselfWhenInputEndsOrTheMainWindowGoes) {
  const EndCase cases[] = {
      {"puts \"no flush\"\n", "no flush\n"},
      {"puts \"no newline\"", "no newline\n"},
      {"toplevel .other\nupdate\nputs open\n", "open\n"},
      // Nothing runs once the main window is destroyed, and nothing complains.
      {"canvas .canvas\nputs a\ndestroy .\nputs b\n.canvas delete all\n",
       "a\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.input);
    PipedProcess shell = start();
    ASSERT_TRUE(shell.send(row.input));
    const Ending end = shell.finish(5s);
    EXPECT_EQ(end.out, row.out);
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(end.status, 0);
  }
}

struct NestedCase {
  std::string enter;  // Tcl that runs the event loop from inside a command
};

// The command announces itself and waits until the test has put the next
// input on the pipe, then runs the event loop. That input (and the end of
// input, which follows at once) must wait until the command has finished.
TEST_F(ShellTest, NeverRunsACommandInsideAnother) {
  const NestedCase cases[] = {
      {"update"},
      {"after 50 {set ::go 1}; vwait ::go"},
      {"toplevel .w; after 50 {destroy .w}; tkwait window .w"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.enter);
    TempDir dir("shell");
    const fs::path sent = dir.path() / "sent";
    PipedProcess shell = start();
    ASSERT_TRUE(
        shell.send("set inside 0\n"
                   "proc enter {} {\n"
                   "    set ::inside 1\n"
                   "    puts start\n"
                   "    flush stdout\n"
                   "    while {![file exists {" +
                   sent.string() +
                   "}]} {after 10}\n"
                   "    " +
                   row.enter +
                   "\n"
                   "    set ::inside 0\n"
                   "}\n"
                   "enter\n"
                   "puts \"done $inside\"\n"));
    ASSERT_EQ(shell.read_output(6, 10s), "start\n");
    ASSERT_TRUE(shell.send("puts \"next $inside\"\n"));
    fs::create_directory(sent);
    const Ending end = shell.finish(5s);
    EXPECT_EQ(end.out, "start\ndone 0\nnext 0\n");
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(end.status, 0);
  }
}

struct RedrawCase {
  int items;      // line items per redraw
  int bad_every;  // every so many items carry an unknown colour; 0: none
  int redraws;
  int drawn;   // segments on the canvas at the end
  int errors;  // lines on standard error
};

// Redraws as the engine writes them: a clear, then one item per line.
std::string redraw(const RedrawCase& row) {
  std::string text = ".canvas delete all\n";
  for (int i = 1; i <= row.items; ++i) {
    const bool bad = row.bad_every > 0 && i % row.bad_every == 0;
    text += ".canvas create line " + std::to_string(i % 300) + ".000000 " +
            std::to_string(i / 300) + ".500000 " + std::to_string(i % 7) +
            ".250000 299.000000 -fill " + (bad ? "nosuchcolour" : "blue") +
            "\n";
  }
  return text;
}

TEST_F(ShellTest, DrawsEveryItemOfABigRedraw) {
  const RedrawCase cases[] = {
      {19800, 0, 1, 19800, 0},
      {19800, 0, 2, 19800, 0},
      {19800, 1000, 1, 19781, 19},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message()
                 << row.items << " items, bad every " << row.bad_every << ", "
                 << row.redraws << " redraws");
    PipedProcess shell = start();
    ASSERT_TRUE(
        shell.send("canvas .canvas -bg black -width 300 -height 300\n"
                   "pack .canvas -fill both -expand 1\n"));
    for (int i = 0; i < row.redraws; ++i) ASSERT_TRUE(shell.send(redraw(row)));
    ASSERT_TRUE(
        shell.send("update idletasks\n"
                   // Segments drawn, whether as line items or in the
                   // shell's own items of many segments.
                   "set n 0\n"
                   "foreach i [.canvas find all] {incr n [expr {[.canvas "
                   "type $i] eq {segments} ? [llength [.canvas coords $i]] "
                   "/ 4 : 1}]}\n"
                   "puts $n\n"
                   "flush stdout\n"));
    const std::string count = std::to_string(row.drawn) + "\n";
    EXPECT_EQ(shell.read_output(count.size(), 60s), count);
    const Ending end = shell.finish();
    EXPECT_EQ(end.out, count);
    std::string expected_errors;
    for (int i = 0; i < row.errors * row.redraws; ++i) {
      expected_errors += "unknown color name \"nosuchcolour\"\n";
    }
    EXPECT_EQ(end.err, expected_errors);
    EXPECT_EQ(end.status, 0);
  }
}

TEST_F(ShellTest, SourcesTheWishrcFirst) {
  struct RcCase {
    const char* rc;  // nullptr: no file
    std::string out;
    std::string err;
  };
  const RcCase cases[] = {
      {nullptr, "0\n", ""},
      {"set from_rc 1\n", "1\n", ""},
      // A failing rc file is reported; the shell still reads its input.
      {"set from_rc 1\nerror rcfail\nset from_rc 2\n", "1\n", "rcfail\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.rc != nullptr ? row.rc : "no rc file");
    TempDir home("shell-home");
    if (row.rc != nullptr) {
      std::ofstream(home.path() / ".wishrc") << row.rc;
    }
    PipedProcess shell = start({"HOME=" + home.path().string()});
    ASSERT_TRUE(
        shell.send("puts [expr {[info exists from_rc] ? $from_rc : 0}]\n"));
    const Ending end = shell.finish();
    EXPECT_EQ(end.out, row.out);
    EXPECT_EQ(end.err, row.err);
    EXPECT_EQ(end.status, 0);
  }
}

TEST_F(ShellTest, GoesOnWhenStandardErrorCannotBeWritten) {
  PipedProcess shell = start({}, false);
  ASSERT_TRUE(
      shell.send("error one\nputs a\nnosuch\nputs b\n"
                 "canvas .canvas\n.canvas create line 0.000000 "
                 "0.000000 1.000000 1.000000 -fill nosuchcolour\n"
                 "puts c\n"));
  const Ending end = shell.finish();
  EXPECT_EQ(end.out, "a\nb\nc\n");
  EXPECT_EQ(end.status, 0);
}

TEST_F(ShellTest, EndsWhenAnEventDestroysTheMainWindow) {
  PipedProcess shell = start();
  ASSERT_TRUE(shell.send("after 100 {destroy .}\nputs waiting\n"));
  // The input stays open; the shell goes by itself.
  const Ending end = shell.finish(5s, false);
  EXPECT_EQ(end.out, "waiting\n");
  EXPECT_EQ(end.status, 0);
}

// A surface mesh as the engine writes it: n rows of each grid, their
// segments interleaved, 2 n (n - 1) line items in one colour, moved by shift.
std::string mesh(int n, const std::string& colour, double shift = 0) {
  std::string text;
  char line[160];
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      for (const bool along_x : {true, false}) {
        const double a = 10 + 20 * j + shift, b = a + 20,
                     c = 15 + 20 * i + shift;
        std::snprintf(line, sizeof line,
                      ".canvas create line %lf %lf %lf %lf -fill %s\n",
                      along_x ? a : c, along_x ? c : a, along_x ? b : c,
                      along_x ? c : b, colour.c_str());
        text += line;
      }
    }
  }
  return text;
}

struct FastPathCase {
  const char* name;
  std::string input;  // sent in one piece after the canvas is made
  std::string out;
  int errors;  // lines on standard error
};

// What only the native shell does: a mesh becomes one item per row, and the
// items of a picture that a later clear removes are never made.
TEST_F(ShellTest, JoinsMeshRowsAndSkipsPicturesClearedUnseen) {
  const std::string count = "puts [llength [.canvas find all]]\n";
  const FastPathCase cases[] = {
      {"a mesh at resolution 10",
       ".canvas delete all\n" + mesh(10, "blue") + count +
           "puts [llength [.canvas coords 1]]\n",
       "20\n20\n", 0},
      {"two pictures: the first is never made",
       ".canvas delete all\n" + mesh(10, "blue") + count +
           ".canvas delete all\n" + mesh(10, "red") + count,
       "0\n20\n", 0},
      {"each segment of an unknown colour is reported",
       ".canvas delete all\n" + mesh(10, "nosuchcolour") + count, "0\n", 180},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    PipedProcess shell = start();
    ASSERT_TRUE(shell.send("canvas .canvas\nputs ready\nflush stdout\n"));
    ASSERT_EQ(shell.read_output(6, 10s), "ready\n");
    ASSERT_TRUE(shell.send(row.input));
    const Ending end = shell.finish();
    EXPECT_EQ(end.out, "ready\n" + row.out);
    EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), row.errors)
        << end.err.substr(0, 200);
    EXPECT_EQ(end.status, 0);
  }
}

// A whole picture as the engine draws it: the clear, the mesh, then a
// marker and an axis.
std::string picture(int n, const std::string& colour, double shift) {
  return ".canvas delete all\n" + mesh(n, colour, shift) +
         ".canvas create rectangle 1.000000 1.000000 5.000000 5.000000 "
         "-fill red\n"
         ".canvas create line 0.000000 0.000000 90.000000 9.000000 "
         "-fill grey\n";
}

// A picture of lines apart from one another, one a colour, top to bottom,
// as a mesh coloured by height gives the shell: a line of its own for each
// stretch of one colour.
std::string stripes(const std::vector<std::string>& colours, double shift) {
  std::string text = ".canvas delete all\n";
  char line[160];
  double y = 15 + shift;
  for (const std::string& colour : colours) {
    std::snprintf(line, sizeof line,
                  ".canvas create line %lf %lf %lf %lf -fill %s\n", 10 + shift,
                  y, 200 + shift, y + 3, colour.c_str());
    text += line;
    y += 10;
  }
  return text +
         ".canvas create rectangle 1.000000 1.000000 5.000000 5.000000 "
         "-fill red\n";
}

// Sent ahead of each piece: once the piece has been handled, and before
// anything else runs, prints the canvas's items in stacking order, each
// with every option it has, as one line.
const std::string list_items =
    "after 0 {puts [lmap i [.canvas find all] {list [.canvas type $i] "
    "[.canvas coords $i] [.canvas itemconfigure $i]}]; flush stdout}\n";

// Waits for the lines printed so far to number count; returns them all.
std::string read_lines(PipedProcess& shell, std::size_t count) {
  std::string out = shell.read_output(1, 20s);
  while (static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) <
         count) {
    const std::string& more = shell.read_output(out.size() + 1, 20s);
    if (more.size() == out.size()) break;
    out = more;
  }
  return out;
}

struct ReuseCase {
  const char* name;
  std::vector<std::string> pieces;  // each sent once the last is handled
};

// The native shell moves the mesh lines of the last picture instead of
// making new ones: after each piece of input, the canvas must hold what a
// canvas that never held a picture holds after the same piece.
// The shell's own item type: separate segments of one colour, with what
// Tk asks of every item (options, coordinates, boxes, finding, moving,
// deleting), and a clear message for bad coordinates.
TEST_F(ShellTest, ItsSegmentsItemBehavesAsACanvasItem) {
  const OutputCase cases[] = {
      {{"canvas .c\nset i [.c create segments 0 0 10 10 20 20 30 5 -fill red "
        "-tags {a b}]\nputs [.c type $i]/[.c coords $i]/[.c bbox $i]\n"
        "puts [.c itemcget $i -fill]/[.c itemcget $i -tags]/"
        "[.c itemcget $i -width]\n"},
       "segments/0.0 0.0 10.0 10.0 20.0 20.0 30.0 5.0/-2 -2 32 22\n"
       "red/a b/1.0\n"},
      {{"canvas .c\nset i [.c create segments 0 0 10 10 20 20 30 5]\n"
        "puts [.c find overlapping 4 4 6 6]|[.c find overlapping 12 2 14 4]|"
        "[.c find enclosed -5 -5 40 40]|[.c find closest 29 6]\n"},
       "1||1|1\n"},
      {{"canvas .c\nset i [.c create segments 0 0 10 10 20 20 30 5]\n"
        ".c move $i 5 5\nputs [.c coords $i]\n.c scale $i 0 0 2 2\n"
        "puts [.c coords $i]\n.c coords $i {1 2 3 4}\nputs [.c coords $i]\n"
        ".c itemconfigure $i -fill green -state hidden\n"
        "puts [.c itemcget $i -fill]/[.c itemcget $i -state]\n"
        ".c delete all\nputs [llength [.c find all]]\n"},
       "5.0 5.0 15.0 15.0 25.0 25.0 35.0 10.0\n"
       "10.0 10.0 30.0 30.0 50.0 50.0 70.0 20.0\n1.0 2.0 3.0 4.0\n"
       "green/hidden\n0\n"},
      // Runs of colours, in order; segments past the runs take -fill.
      {{"canvas .c\nset i [.c create segments 0 0 1 1 2 2 3 3 4 4 5 5 "
        "-fill red -colours {blue 1 green 1}]\n"
        "puts [.c itemcget $i -colours]/[.c itemcget $i -fill]\n"
        ".c itemconfigure $i -colours {white 3} -width 2\nupdate\n"
        "puts [.c itemcget $i -colours]/[.c itemcget $i -width]\n"
        "catch {.c itemconfigure $i -colours {white}} e\nputs $e\n"
        "catch {.c itemconfigure $i -colours {white -1}} e\nputs $e\n"
        "catch {.c itemconfigure $i -colours {nosuch 1}} e\nputs $e\n"
        "update\nputs [.c itemcget $i -colours]\n"},
       "blue 1 green 1/red\nwhite 3/2.0\n"
       "-colours needs a colour and a count for each run of segments\n"
       "a run's count must not be negative\n"
       "unknown color name \"nosuch\"\n\n"},
      {{"canvas .c\ncatch {.c create segments 0 0 1 1 2 2} e\nputs $e\n"
        "catch {.c create segments 0 0 1 1 -fill nosuch} e\nputs $e\n"
        "catch {.c create segments 0 0 1 1 -state odd} e\nputs $e\n"
        "puts [llength [.c find all]]\n"},
       "wrong # coordinates: expected a multiple of 4 (at least 4), got 6\n"
       "unknown color name \"nosuch\"\n"
       "bad state \"odd\": must be disabled, hidden, or normal\n0\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.chunks.front());
    PipedProcess shell = start();
    send_chunks(shell, row.chunks);
    const Ending end = shell.finish();
    EXPECT_EQ(end.out, row.out);
    EXPECT_EQ(end.err, "");
  }
}

TEST_F(ShellTest, DrawsOnKeptLinesWhatItDrawsAnew) {
  const std::string split = picture(6, "blue", 3);
  const std::size_t half = split.find(".canvas create line", split.size() / 2);
  const ReuseCase cases[] = {
      {"the same mesh moved, three times",
       {picture(6, "blue", 0), picture(6, "blue", 2.5), picture(6, "blue", 5)}},
      {"fewer lines, then more",
       {picture(8, "blue", 0), picture(4, "blue", 1), picture(8, "blue", 2)}},
      {"new colours", {picture(6, "blue", 0), picture(6, "red", 1)}},
      {"a clear with nothing after it",
       {picture(6, "blue", 0), ".canvas delete all\n", picture(6, "blue", 1)}},
      {"a picture without a mesh",
       {picture(6, "blue", 0), picture(0, "blue", 0), picture(6, "blue", 1)}},
      {"items made and deleted between pictures",
       {picture(6, "blue", 0),
        ".canvas create line 0 0 0 0 -state hidden -tags view_pending\n",
        picture(6, "blue", 1), ".canvas delete [lindex [.canvas find all] 2]\n",
        picture(6, "blue", 2)}},
      {"a picture in two pieces",
       {picture(6, "blue", 0), split.substr(0, half), split.substr(half),
        picture(6, "blue", 4)}},
      {"stretches of one colour left out, put in and moved",
       {stripes({"blue", "red", "green", "blue", "red", "green"}, 0),
        stripes({"blue", "green", "blue", "green"}, 1),
        stripes({"blue", "red", "red", "green", "green", "blue", "red"}, 2),
        stripes({"red", "blue", "yellow", "white", "white", "white", "white",
                 "white", "white", "white", "white", "white", "white", "blue"},
                3),
        stripes({"blue", "white", "blue"}, 4), stripes({"blue"}, 5)}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    PipedProcess shell = start();
    PipedProcess fresh = start();
    ASSERT_TRUE(shell.send("canvas .canvas\n"));
    std::size_t answers = 0;
    for (const std::string& piece : row.pieces) {
      ASSERT_TRUE(shell.send(list_items + piece));
      // A picture begun on a canvas of its own cannot meet kept lines.
      const bool begins = piece.starts_with(".canvas delete all\n");
      ASSERT_TRUE(fresh.send(
          (begins ? "catch {destroy .canvas}\ncanvas .canvas\n" : "") +
          list_items + piece));
      ++answers;
      read_lines(shell, answers);
      read_lines(fresh, answers);
    }
    const Ending end = shell.finish();
    const Ending expected = fresh.finish();
    EXPECT_EQ(std::count(end.out.begin(), end.out.end(), '\n'), answers);
    EXPECT_EQ(end.out, expected.out);
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(end.status, 0);
  }
}

// Item lines that the native shell must leave to Tcl, or that meet a
// ".canvas" that is not the canvas: both shells print the same.
TEST_F(ShellTest, PrintsWhatTheStockShellPrints) {
  const std::string item =
      ".canvas create line 1.000000 2.000000 3.000000 4.000000 -fill ";
  const std::string inputs[] = {
      item + "blue\n",
      "proc .canvas {args} {puts $args}\n" + item + "blue\n" + item +
          "\\{x\\}\n",
      "frame .canvas\n" + item + "blue\nputs [winfo class .canvas]\n",
      "canvas .canvas\n" + item + "nosuch\n" + item + "bl\\$ue\n" + item +
          "\\[red\\]\nputs [llength [.canvas find all]]\n",
      "canvas .canvas\n" + item +
          "blue; puts [.canvas coords 1]\n.canvas create line "
          "12345678901.500000 2.000000 3.000000 4.000000 -fill blue\n"
          "puts [.canvas coords 2]\n",
      "canvas .canvas\n.canvas create rectangle 1.000000 2.000000 3.000000 "
      "4.000000 -fill red\nputs [.canvas itemcget 1 -fill]\n"
      "destroy .canvas\n" +
          item + "blue\n",
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input);
    PipedProcess stock = start_stock();
    ASSERT_TRUE(stock.send(input + "exit\n"));
    const Ending expected = stock.finish();
    PipedProcess native = start();
    ASSERT_TRUE(native.send(input));
    const Ending end = native.finish();
    EXPECT_EQ(end.out, expected.out);
    EXPECT_EQ(end.err, expected.err);
    EXPECT_EQ(end.status, 0);
  }
}

TEST_F(ShellTest, SaysSoAndEndsWhenTkCannotStart) {
  const auto env = support::environment_with({"DISPLAY"});
  PipedProcess stock({"wish"}, env);
  ASSERT_TRUE(stock.send("puts hi\n"));
  const Ending expected = stock.finish();
  PipedProcess native({native_shell.string()}, env);
  ASSERT_TRUE(native.send("puts hi\n"));
  const Ending end = native.finish();
  EXPECT_EQ(end.out, "");
  EXPECT_NE(end.err, "");
  EXPECT_EQ(end.err, expected.err);
  EXPECT_EQ(end.status, 1);
}

}  // namespace
