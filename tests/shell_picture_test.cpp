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

#include "process_fixture.h"
#include "shell_process.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell_process::environment_with_display;
using shell_process::Shell;

const fs::path native_shell =
    fs::path(VISTREL_BINARY).parent_path() / "vistrel3d-wish";

// The pictures may differ only in a few pixels where the native shell has
// drawn a line's colour on the background: a chain of segments is drawn as
// one line, whose joins can cover the pixel at a joint that separate
// segments, each ending flat there, leave out. Measured: 1 to 12 such pixels
// on the 300 x 300 canvas; never a pixel missing or of another colour.
constexpr int max_joint_pixels = 45;  // 0.05 % of the canvas

// Polls done until it holds, for up to 10 s.
template <typename Done>
bool wait_until(Done done) {
  for (int poll = 0; poll < 500; ++poll) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

// What the engine writes for the command lines sent: everything after its
// GUI script, from the first canvas clear on.
std::string engine_passes(const std::string& send) {
  ScratchDir dir;
  const EngineResult result =
      run_engine({"WISH=" TESTS_DIR "/standin_shell.sh",
                  "STANDIN_DIR=" + dir.path, "STANDIN_SEND=" + send});
  EXPECT_TRUE(result.exited && result.status == 0) << result.standard_error;
  // The stand-in's copy of its input is whole once it has said so.
  EXPECT_TRUE(wait_until([&] { return fs::exists(dir.file("done")); }))
      << "the stand-in shell did not finish";
  const std::string received = read_file(dir.file("received"));
  const std::size_t first = received.find("\n.canvas delete all\n");
  EXPECT_NE(first, std::string::npos) << "no pass drawn";
  return first == std::string::npos ? "" : received.substr(first + 1);
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::set<std::string> errors;  // distinct lines on standard error
};

// Reads a binary PPM as import writes it.
bool read_ppm(const fs::path& file, Picture& picture) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> picture.width >> picture.height >> max;
  in.get();
  if (!in || magic != "P6" || max != 255) return false;
  picture.rgb.resize(static_cast<std::size_t>(picture.width) *
                     static_cast<std::size_t>(picture.height) * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()),
          static_cast<std::streamsize>(picture.rgb.size()));
  return static_cast<std::size_t>(in.gcount()) == picture.rgb.size();
}

// Runs the passes through the shell with a canvas as the GUI makes it, and
// takes a picture of the canvas window once everything is drawn.
Picture draw(const std::string& program, const std::string& passes,
             const x_display::XServer& x, const fs::path& folder) {
  Picture picture;
  const auto env = environment_with_display(x.display());
  Shell shell(program, env);
  EXPECT_TRUE(shell.send(
      "wm geometry . +0+0\n"
      "canvas .canvas -bg black -height 300 -width 300\n"
      "pack .canvas -fill both -expand 1\n" +
      passes +
      "update idletasks\nupdate\nputs [winfo id .canvas]\nflush stdout\n"));
  const std::string& out = shell.read_output(3, 60s);
  const std::string window = out.substr(0, out.find('\n'));
  EXPECT_FALSE(window.empty()) << program << " did not answer";
  const fs::path file =
      folder / (fs::path(program).filename().string() + ".ppm");
  x_display::Process import(
      {"import", "-window", window, "-depth", "8", "ppm:" + file.string()},
      env);
  const auto status = import.wait_exit(30s);
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << "import failed";
  EXPECT_TRUE(read_ppm(file, picture)) << "no picture from " << program;
  EXPECT_TRUE(shell.send("exit\n"));
  const auto end = shell.finish();
  std::istringstream errors(end.err);
  for (std::string line; std::getline(errors, line);) {
    picture.errors.insert(line);
  }
  return picture;
}

bool background(const Picture& picture, std::size_t i) {
  return picture.rgb[i] == 0 && picture.rgb[i + 1] == 0 &&
         picture.rgb[i + 2] == 0;
}

// Pixels that differ, counted apart: those that native drew on what is
// background in stock, and every other difference.
struct Differences {
  int on_background = 0;
  int other = 0;
};

Differences compare(const Picture& native, const Picture& stock) {
  Differences found;
  for (std::size_t i = 0; i + 2 < stock.rgb.size(); i += 3) {
    if (std::equal(stock.rgb.begin() + static_cast<std::ptrdiff_t>(i),
                   stock.rgb.begin() + static_cast<std::ptrdiff_t>(i + 3),
                   native.rgb.begin() + static_cast<std::ptrdiff_t>(i))) {
      continue;
    }
    ++(background(stock, i) ? found.on_background : found.other);
  }
  return found;
}

// Pixels other than the background: a picture that shows nothing proves
// nothing.
int drawn_pixels(const Picture& picture) {
  int count = 0;
  for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
    if (!background(picture, i)) ++count;
  }
  return count;
}

// The "f" group for xy+s over the default domain, with a colour line, a
// resolution and view angles.
std::string surface(const std::string& colour, int res,
                    const std::string& angles = "0.392\\n0.196\\n0.196") {
  return "fxy+s\\nl-3.14\\nm3.14\\nn-3.14\\no3.14\\nc" + colour + "\\n" +
         std::to_string(res) + "\\n3\\n30\\n" + angles + "\\n300x300+0+0\\n";
}

const std::string cube = "F" DATA_DIR "/cube.data\\n";

struct PictureCase {
  const char* name;
  std::string send;  // command lines for the engine (printf %b text)
  bool errors;       // whether the shells must report errors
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
      {"points with markers over a surface",
       "a\\n" + cube + "red\\ngrey\\n30\\n" + surface("#40a0ff", 30), false},
      {"points alone, own colours", "b\\n" + cube + "green\\nwhite\\n40\\ng\\n",
       false},
      {"colours that need escapes",
       "a\\n" + cube + "re\\\\$d\\n{grey}\\n30\\n" + surface("[blue];x", 10) +
           "cblue\\\\\\\\\\n",
       true},
  };
  x_display::XServer x;
  x_display::TempDir folder("picture");
  for (const PictureCase& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string passes = engine_passes(row.send + "q\\n");
    ASSERT_FALSE(passes.empty());
    const Picture stock = draw("wish", passes, x, folder.path());
    const Picture native =
        draw(native_shell.string(), passes, x, folder.path());
    ASSERT_EQ(native.width, stock.width);
    ASSERT_EQ(native.height, stock.height);
    EXPECT_GT(drawn_pixels(stock), 0);
    const Differences differences = compare(native, stock);
    EXPECT_EQ(differences.other, 0);
    EXPECT_LE(differences.on_background, max_joint_pixels);
    EXPECT_EQ(native.errors, stock.errors);
    EXPECT_EQ(!stock.errors.empty(), row.errors);
  }
}

}  // namespace
