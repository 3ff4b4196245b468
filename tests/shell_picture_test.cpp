// The native shell draws what the stock wish draws: the same passes of the
// real engine, put through both shells on one X server, give the same
// picture on the canvas.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/protocol_table.h"
#include "support/display.h"
#include "support/environment.h"
#include "support/pictures.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/waiting.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using support::PipedProcess;

const fs::path native_shell =
    fs::path(VISTREL_BINARY).parent_path() / "vistrel3d-wish";

// The pictures may differ only in a few pixels where the native shell has
// drawn a line's colour on the background: a chain of segments is drawn as
// one line, whose joins can cover the pixel at a joint that separate
// segments, each ending flat there, leave out. Measured: 1 to 12 such pixels
// on the 300 x 300 canvas; never a pixel missing. With colours by height, a
// joint may also fall on a line of another colour (measured: 12 such pixels
// on the turned mesh, with chains of one colour at a time or of several).
constexpr int max_joint_pixels = 45;  // 0.05 % of the canvas

// What the engine writes for the command lines sent: everything after its
// GUI script, from the first canvas clear on.
std::string engine_passes(const std::string& send) {
  support::TempDir dir("passes");
  const support::Ending result = support::run_engine(
      {"WISH=" TESTS_DIR "/standin_shell.sh",
       "STANDIN_DIR=" + dir.path().string(), "STANDIN_SEND=" + send});
  EXPECT_TRUE(result.status == 0) << result.err;
  // The stand-in's copy of its input is whole once it has said so.
  EXPECT_TRUE(support::wait_until([&] { return fs::exists(dir.file("done")); },
                                  10s, 20ms))
      << "the stand-in shell did not finish";
  const std::string received = support::read_file(dir.file("received"));
  const std::size_t first = received.find("\n.canvas delete all\n");
  EXPECT_NE(first, std::string::npos) << "no pass drawn";
  return first == std::string::npos ? "" : received.substr(first + 1);
}

struct Picture {
  support::Image image;
  std::set<std::string> errors;  // distinct lines on standard error
};

// The passes one by one, each from its canvas clear on.
std::vector<std::string> each_pass(const std::string& passes) {
  std::vector<std::string> pieces;
  std::size_t begin = 0;
  while (begin < passes.size()) {
    const std::size_t next = passes.find("\n.canvas delete all\n", begin);
    const std::size_t end =
        next == std::string::npos ? passes.size() : next + 1;
    pieces.push_back(passes.substr(begin, end - begin));
    begin = end;
  }
  return pieces;
}

// Runs the passes through the shell with a canvas as the GUI makes it, and
// takes a picture of the canvas window once everything is drawn. Passes
// sent one by one, each once the last is drawn, are each drawn on what the
// last left; sent whole, only the last is seen.
Picture draw(const std::string& program, const std::vector<std::string>& passes,
             const support::XServer& x, const fs::path& folder) {
  Picture picture;
  const auto env = support::environment_with({"DISPLAY=" + x.display()});
  PipedProcess shell({program}, env);
  EXPECT_TRUE(
      shell.send("wm geometry . +0+0\n"
                 "canvas .canvas -bg black -height 300 -width 300\n"
                 "pack .canvas -fill both -expand 1\n"));
  std::size_t drawn = 0;
  for (const std::string& pass : passes) {
    EXPECT_TRUE(shell.send(pass + "update idletasks\nputs -nonewline .\n"
                                  "flush stdout\n"));
    EXPECT_EQ(shell.read_output(++drawn, 60s).size(), drawn);
  }
  EXPECT_TRUE(shell.send(
      "update idletasks\nupdate\nputs [winfo id .canvas]\nflush stdout\n"));
  const std::string& out = shell.read_output(drawn + 3, 60s);
  const std::string answer = out.size() > drawn ? out.substr(drawn) : "";
  const std::string window = answer.substr(0, answer.find('\n'));
  EXPECT_FALSE(window.empty()) << program << " did not answer";
  const fs::path file =
      folder / (fs::path(program).filename().string() + ".ppm");
  support::Process import(
      {"import", "-window", window, "-depth", "8", "ppm:" + file.string()},
      env);
  const auto status = import.wait_exit(30s);
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << "import failed";
  picture.image = support::read_ppm(file);
  EXPECT_FALSE(picture.image.empty()) << "no picture from " << program;
  EXPECT_TRUE(shell.send("exit\n"));
  const auto end = shell.finish();
  std::istringstream errors(end.err);
  for (std::string line; std::getline(errors, line);) {
    picture.errors.insert(line);
  }
  return picture;
}

bool background(const support::Image& picture, std::size_t i) {
  return picture.rgb[i] == 0 && picture.rgb[i + 1] == 0 &&
         picture.rgb[i + 2] == 0;
}

// Pixels that differ, counted apart: those that native drew on what is
// background in stock, those that both drew in different colours, and those
// that native left as background.
struct Differences {
  int on_background = 0;
  int over_line = 0;
  int missing = 0;
};

Differences compare(const support::Image& native, const support::Image& stock) {
  Differences found;
  for (std::size_t i = 0; i + 2 < stock.rgb.size(); i += 3) {
    if (std::equal(stock.rgb.begin() + static_cast<std::ptrdiff_t>(i),
                   stock.rgb.begin() + static_cast<std::ptrdiff_t>(i + 3),
                   native.rgb.begin() + static_cast<std::ptrdiff_t>(i))) {
      continue;
    }
    if (background(stock, i)) {
      ++found.on_background;
    } else {
      ++(background(native, i) ? found.missing : found.over_line);
    }
  }
  return found;
}

// Pixels other than the background: a picture that shows nothing proves
// nothing.
int drawn_pixels(const support::Image& picture) {
  int count = 0;
  for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
    if (!background(picture, i)) ++count;
  }
  return count;
}

// The groups are printf %b text too, where a newline stands for itself.

// The "f" group for xy+s over the default domain, with a colour and a
// resolution.
std::string surface(const std::string& colour, int res) {
  return protocol::group_text('f', {"xy+s", "-3.14", "3.14", "-3.14", "3.14",
                                    colour, std::to_string(res), "3", "30",
                                    "0.392", "0.196", "0.196", "300x300+0+0"});
}

// The "F" group of the shipped cube with its colours and zoom.
std::string cube(const std::string& points, const std::string& lines,
                 const std::string& zoom) {
  return protocol::group_text('F',
                              {DATA_DIR "/cube.data", points, lines, zoom});
}

struct PictureCase {
  const char* name;
  std::string send;  // command lines for the engine (printf %b text)
  bool errors;       // whether the shells must report errors
  // Lines of many colours meet at the mesh's corners, so a joint's pixel
  // may fall on a line of another colour as well as on background.
  bool joints_over_lines = false;
  // Whether the default shell gets the passes one by one, drawing each on
  // the lines of the last.
  bool one_by_one = false;
};

TEST(ShellPictureTest, NativeShellDrawsWhatTheStockShellDraws) {
  // A shell that ends early must fail the test, not kill it.
  signal(SIGPIPE, SIG_IGN);
  ASSERT_TRUE(fs::exists(native_shell));
  const PictureCase cases[] = {
      {"resolution 10 with axes", "a\\nG\\n" + surface("blue", 10), false},
      {"resolution 100 with axes", "a\\nG\\n" + surface("blue", 100), false},
      {"resolution 100 turned, twice",
       "a\\nG\\n" + surface("yellow", 100) + "x0.8\\nz-1.1\\n", false},
      {"resolution 100 coloured by height, turned",
       "a\\nG\\n" + surface("blue", 100) + "C1\\nx0.8\\nz-1.1\\n", false, true},
      {"coloured by height, finer and coarser, drawn pass by pass",
       "a\\nG\\n" + surface("blue", 40) + "C1\\nx0.8\\n" + surface("blue", 20) +
           "z-1.1\\n" + surface("blue", 60),
       false, true, true},
      {"numbers on the axes, anchored off them, turned",
       "a\\nG\\nN1\\n" + surface("blue", 10) + "x0.8\\nz-1.1\\n", false},
      {"points with markers over a surface",
       "a\\n" + cube("red", "grey", "30") + surface("#40a0ff", 30), false},
      {"points alone, own colours",
       "b\\n" + cube("green", "white", "40") + "g\\n", false},
      {"colours that need escapes",
       "a\\n" + cube("re\\\\$d", "{grey}", "30") + surface("[blue];x", 10) +
           "cblue\\\\\\\\\\n",
       true},
  };
  support::XServer x;
  support::TempDir folder("picture");
  for (const PictureCase& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string passes = engine_passes(row.send + "q\\n");
    ASSERT_FALSE(passes.empty());
    // With numbers on, anchored text items are among the passes.
    if (row.send.find("N1") != std::string::npos) {
      EXPECT_NE(passes.find(" -anchor "), std::string::npos);
    }
    const Picture stock = draw("wish", {passes}, x, folder.path());
    const Picture native =
        draw(native_shell.string(),
             row.one_by_one ? each_pass(passes) : std::vector{passes}, x,
             folder.path());
    ASSERT_EQ(native.image.width, stock.image.width);
    ASSERT_EQ(native.image.height, stock.image.height);
    EXPECT_GT(drawn_pixels(stock.image), 0);
    const Differences differences = compare(native.image, stock.image);
    EXPECT_EQ(differences.missing, 0);
    if (row.joints_over_lines) {
      EXPECT_LE(differences.on_background + differences.over_line,
                max_joint_pixels);
    } else {
      EXPECT_EQ(differences.over_line, 0);
      EXPECT_LE(differences.on_background, max_joint_pixels);
    }
    EXPECT_EQ(native.errors, stock.errors);
    EXPECT_EQ(!stock.errors.empty(), row.errors);
  }
}

}  // namespace
