// The interface as a user meets it: the engine with each windowing shell that
// users get, on a private X server, driven through the test hook's queries.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "gui/widgets.h"
#include "protocol/protocol_table.h"
#include "support/gui_session.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/waiting.h"
#include "view_files/view_file.h"

namespace {

using gui::GuiSession;
using support::TempDir;
using Lines = std::vector<std::string>;

// What the interface prints for one command, made from the protocol table.
Lines sent(char letter, const std::vector<std::string>& values = {}) {
  return protocol::group(letter, values);
}

// The lines of several groups in a row.
Lines joined(std::initializer_list<Lines> groups) {
  Lines lines;
  for (const Lines& group : groups) {
    lines.insert(lines.end(), group.begin(), group.end());
  }
  return lines;
}

// A full update that draws a function: axes on or off, no point file, and
// the function's group without its last line, the window's geometry, which
// the tests add as the window has it.
Lines function_update(char axes, std::vector<std::string> values) {
  Lines function = sent('f', values);
  function.pop_back();
  return joined({sent(axes), sent('G'), function});
}
using namespace std::chrono_literals;

const std::string cube_file = std::string(DATA_DIR) + "/cube.data";

// The full update of the Cube example: axes off, the cube's points, no
// function.
Lines cube_update() {
  return joined(
      {sent('b'), sent('F', {cube_file, "red", "grey", "30"}), sent('g')});
}
// The picture of the default surface: the mesh, the axis markers and lines.
const std::string default_picture = "line/blue 180 line/grey 7 rectangle/red 8";

// The lines that command makes the shell print, once the queue that they
// go through has let them all out.
Lines sent_by(GuiSession& session, const std::string& command) {
  const std::size_t before = session.upstream().size();
  session.eval(command);
  EXPECT_EQ(session.wait_for("gui_hook_idle", "1"), "1");
  Lines after = session.upstream();
  return Lines(after.begin() + static_cast<std::ptrdiff_t>(before),
               after.end());
}

// Answers the about box as a user does at start-up.
void open_controls(GuiSession& session) {
  ASSERT_EQ(session.wait_for("winfo exists .about", "1"), "1");
  ASSERT_TRUE(session.settle());
  session.eval(".about.ok invoke");
  ASSERT_EQ(session.eval("winfo exists .controls"), "1");
}

// The full update of the initial settings, without its geometry line.
const Lines initial_update =
    function_update('a', {"xy+s", "-3.14", "3.14", "-3.14", "3.14", "blue",
                          "10", "3.0", "30.0", "0.392", "0.196", "0.196"});

// Every GUI test runs once with each shell.
class GuiTest : public testing::TestWithParam<gui::Shell> {};

INSTANTIATE_TEST_SUITE_P(Shells, GuiTest,
                         testing::Values(gui::Shell::wish, gui::Shell::native),
                         [](const testing::TestParamInfo<gui::Shell>& info) {
                           return gui::shell_name(info.param);
                         });

TEST_P(GuiTest, StartUpDrawsTheDefaultSurfaceAndOpensTheAboutBox) {
  GuiSession session(GetParam());
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.wait_for("gui_hook_items", default_picture),
            default_picture);
  // The first two passes draw everything on the centre; the third spreads it.
  const std::string box = session.eval(".canvas bbox all");
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(std::sscanf(box.c_str(), "%d %d %d %d", &x1, &y1, &x2, &y2), 4);
  EXPECT_GT(x2 - x1, 150);
  EXPECT_GT(y2 - y1, 150);

  Lines expected = initial_update;
  expected.push_back(session.eval("wm geometry ."));
  EXPECT_EQ(session.upstream(), expected);
  EXPECT_EQ(expected.back(), "302x302+0+0");

  EXPECT_EQ(session.eval("winfo exists .about"), "1");
  EXPECT_EQ(session.eval("winfo exists .controls"), "0");
  EXPECT_EQ(session.eval(".about.frame.title cget -text"),
            std::string("Vistrel-3D, Version ") + vistrel_version);
  EXPECT_EQ(session.eval(".about.ok cget -command"),
            "destroy .about; controls");
  // Centred on the 1024 by 768 screen.
  const int x = std::stoi(session.eval("winfo x .about"));
  const int y = std::stoi(session.eval("winfo y .about"));
  const int width = std::stoi(session.eval("winfo width .about"));
  const int height = std::stoi(session.eval("winfo height .about"));
  EXPECT_NEAR(x + width / 2, 512, 1);
  EXPECT_NEAR(y + height / 2, 384, 1);
  EXPECT_EQ(session.shell_errors(), Lines{});
}

TEST_P(GuiTest, AboutOkOpensTheControlPanel) {
  GuiSession session(GetParam());
  open_controls(session);
  EXPECT_EQ(session.eval("winfo exists .about"), "0");
  EXPECT_EQ(session.eval("wm maxsize .controls"), "1024 768");
  EXPECT_EQ(
      session.wait_for("winfo ismapped .controls.frame1.framet.topo", "1"),
      "1");
}

TEST_P(GuiTest, EachButtonSendsItsLine) {
  struct Row {
    const char* setup;
    const char* button;
    Lines sent;
    const char* state;     // a Tcl expression over the globals afterwards
    const char* expected;  // its value
  };
  // clang-format off
  const Row rows[] = {
      {"set xrot 0.392", ".controls.frame1.framex.x2", sent('x', {"0.196"}), "$xrot", "0.196"},
      {"set xrot 0.196", ".controls.frame1.framex.x1", sent('x', {"0.392"}), "$xrot", "0.392"},
      {"set yrot 0.196", ".controls.frame1.framey.y1", sent('y', {"0.392"}), "$yrot", "0.392"},
      {"set yrot 0.392", ".controls.frame1.framey.y2", sent('y', {"0.196"}), "$yrot", "0.196"},
      {"set zrot 0.196", ".controls.frame1.framez.z1", sent('z', {"0.392"}), "$zrot", "0.392"},
      {"set zrot 0.392", ".controls.frame1.framez.z2", sent('z', {"0.196"}), "$zrot", "0.196"},
      {"set xrot 1; set yrot 2; set zrot 3", ".controls.frame1.framet.topo",
       sent('t'), "$xrot $yrot $zrot", "0.0 0.0 0.0"},
      {"set ZOOM 30.0", ".controls.frame2.framezoom.zoom1", sent('Z', {"32.0"}), "$ZOOM", "32.0"},
      {"set ZOOM 30.0", ".controls.frame2.framezoom.zoom2", sent('Z', {"28.0"}), "$ZOOM", "28.0"},
      {"set RES 10", ".controls.frame2.frameres.res1", sent('R', {"11"}), "$RES", "11"},
      {"set RES 3", ".controls.frame2.frameres.res2", sent('R', {"2"}), "$RES", "2"},
      {"set RES 2", ".controls.frame2.frameres.res2", sent('R', {"2"}), "$RES", "2"},
      {"set EXAG 3.0", ".controls.frame2.frameexag.exag1", sent('E', {"4.0"}), "$EXAG", "4.0"},
      {"set EXAG 3.0", ".controls.frame2.frameexag.exag2", sent('E', {"2.0"}), "$EXAG", "2.0"},
      {"set EXAG 1.0", ".controls.frame2.frameexag.exag2", sent('E', {"0.0"}), "$EXAG", "0.0"},
      {"", ".controls.shift.shift1.7", sent('D', {"-3.04", "3.24", "-3.14", "3.14"}),
       "$minx $maxx $miny $maxy", "-3.04 3.24 -3.14 3.14"},
      {"", ".controls.shift.shift1.8", sent('D', {"-3.24", "3.04", "-3.14", "3.14"}),
       "$minx $maxx $miny $maxy", "-3.24 3.04 -3.14 3.14"},
      {"", ".controls.shift.shift1.9", sent('D', {"-3.14", "3.14", "-3.04", "3.24"}),
       "$minx $maxx $miny $maxy", "-3.14 3.14 -3.04 3.24"},
      {"", ".controls.shift.shift1.0", sent('D', {"-3.14", "3.14", "-3.24", "3.04"}),
       "$minx $maxx $miny $maxy", "-3.14 3.14 -3.24 3.04"},
      {"", ".controls.shift.shift2.a", sent('D', {"-3.04", "3.24", "-3.04", "3.24"}),
       "$minx $maxx $miny $maxy", "-3.04 3.24 -3.04 3.24"},
      {"", ".controls.shift.shift2.d", sent('D', {"-3.04", "3.24", "-3.24", "3.04"}),
       "$minx $maxx $miny $maxy", "-3.04 3.24 -3.24 3.04"},
      {"", ".controls.shift.shift2.e", sent('D', {"-3.24", "3.04", "-3.04", "3.24"}),
       "$minx $maxx $miny $maxy", "-3.24 3.04 -3.04 3.24"},
      {"", ".controls.shift.shift2.b", sent('D', {"-3.24", "3.04", "-3.24", "3.04"}),
       "$minx $maxx $miny $maxy", "-3.24 3.04 -3.24 3.04"},
      // Domain bounds go out as they are, blanks and all.
      {"set minx { -1}; set maxx 1", ".controls.shift.shift1.9",
       sent('D', {" -1", "1", "-3.04", "3.24"}), "$miny $maxy", "-3.04 3.24"},
  };
  // clang-format on
  GuiSession session(GetParam());
  open_controls(session);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.button) + " after `" + row.setup + "`");
    session.eval(
        "set minx [expr -3.14]; set maxx [expr 3.14]; set miny [expr -3.14]; "
        "set maxy [expr 3.14]");
    session.eval(row.setup);
    EXPECT_EQ(sent_by(session, row.button + std::string(" invoke")), row.sent);
    EXPECT_EQ(session.eval(std::string("subst {") + row.state + "}"),
              row.expected);
  }
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// A setting or step written with leading zeros, a plus sign or an exponent
// keeps its decimal meaning when a button steps it: Tcl alone would read
// 010 as octal eight and refuse 08.
TEST_P(GuiTest, StepsReadSettingsInDecimal) {
  struct Row {
    const char* setup;
    const char* button;
    Lines sent;
    const char* state;     // a Tcl expression over the globals afterwards
    const char* expected;  // its value
  };
  // clang-format off
  const Row rows[] = {
      {"set minx 010", ".controls.shift.shift1.7", sent('D', {"10.1", "3.24", "-3.14", "3.14"}), "$minx", "10.1"},
      {"set maxx 08", ".controls.shift.shift1.8", sent('D', {"-3.24", "7.9", "-3.14", "3.14"}), "$maxx", "7.9"},
      {"set miny +5; set maxy 1e1", ".controls.shift.shift1.9", sent('D', {"-3.14", "3.14", "5.1", "10.1"}), "$miny $maxy", "5.1 10.1"},
      {"set I 01; set minx 010; set maxx 020", ".controls.shift.shift1.7", sent('D', {"11", "21", "-3.14", "3.14"}), "$minx $maxx", "11 21"},
      {"set RES 08", ".controls.frame2.frameres.res1", sent('R', {"9"}), "$RES", "9"},
      {"set RES 010", ".controls.frame2.frameres.res2", sent('R', {"9"}), "$RES", "9"},
      {"set RES +5", ".controls.frame2.frameres.res1", sent('R', {"6"}), "$RES", "6"},
      {"set RES 1e1", ".controls.frame2.frameres.res1", sent('R', {"11"}), "$RES", "11"},
      {"set RES 02", ".controls.frame2.frameres.res2", sent('R', {"02"}), "$RES", "02"},
      {"set RES 10; set IRES 02", ".controls.frame2.frameres.res1", sent('R', {"12"}), "$RES", "12"},
      {"set ZOOM 010", ".controls.frame2.framezoom.zoom1", sent('Z', {"12.0"}), "$ZOOM", "12.0"},
      {"set ZOOM 08", ".controls.frame2.framezoom.zoom2", sent('Z', {"6.0"}), "$ZOOM", "6.0"},
      {"set ZOOM 1e1", ".controls.frame2.framezoom.zoom1", sent('Z', {"12.0"}), "$ZOOM", "12.0"},
      {"set ZOOM 30.0; set IZ 09", ".controls.frame2.framezoom.zoom2", sent('Z', {"21.0"}), "$ZOOM", "21.0"},
      {"set EXAG 08", ".controls.frame2.frameexag.exag1", sent('E', {"9.0"}), "$EXAG", "9.0"},
      {"set EXAG +5", ".controls.frame2.frameexag.exag2", sent('E', {"4.0"}), "$EXAG", "4.0"},
      {"set xrot 010", ".controls.frame1.framex.x1", sent('x', {"10.196"}), "$xrot", "10.196"},
      {"set zrot 08", ".controls.frame1.framez.z2", sent('z', {"7.804"}), "$zrot", "7.804"},
  };
  // clang-format on
  GuiSession session(GetParam());
  open_controls(session);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.button) + " after `" + row.setup + "`");
    session.eval(
        "set minx -3.14; set maxx 3.14; set miny -3.14; set maxy 3.14; "
        "set I 0.1; set RES 10; set IRES 1; set ZOOM 30.0; set IZ 2.0; "
        "set EXAG 3.0; set IE 1.0; set xrot 0.392; set zrot 0.196; "
        "set IR 0.196");
    session.eval(row.setup);
    EXPECT_EQ(sent_by(session, row.button + std::string(" invoke")), row.sent);
    EXPECT_EQ(session.eval(std::string("subst {") + row.state + "}"),
              row.expected);
  }
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// Each window says what it is in the desktop's task list and switcher.
TEST_P(GuiTest, EveryWindowHasItsTitle) {
  struct Row {
    const char* command;  // what opens the window
    const char* window;
    const char* title;
  };
  const Row rows[] = {
      {"", ".", "Vistrel-3D"},
      {"", ".about", "About Vistrel-3D"},
      {".about.ok invoke", ".controls", "Vistrel-3D controls"},
      {"function", ".param", "Create surface"},
      {"surf", ".surface", "Modify surface"},
      {"help", ".help", "Vistrel-3D help"},
  };
  GuiSession session(GetParam());
  ASSERT_EQ(session.wait_for("winfo exists .about", "1"), "1");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.window);
    session.eval(row.command);
    EXPECT_EQ(session.eval(std::string("wm title ") + row.window), row.title);
  }
  EXPECT_EQ(session.shell_errors(), Lines{});
}

TEST_P(GuiTest, ZoomMinusHasNoLowerBound) {
  GuiSession session(GetParam());
  open_controls(session);
  Lines sent;
  for (int press = 0; press < 16; ++press) {
    for (const auto& line :
         sent_by(session, ".controls.frame2.framezoom.zoom2 invoke")) {
      sent.push_back(line);
    }
  }
  ASSERT_EQ(sent.size(), 16u);
  EXPECT_EQ(sent[0], "Z28.0");
  EXPECT_EQ(sent[14], "Z0.0");
  EXPECT_EQ(sent[15], "Z-2.0");
}

// Buttons go through the one queue: clicks while a redraw is awaited wait,
// merged into one line with the latest value, so they never pile up passes.
TEST_P(GuiTest, QuickClicksWaitForTheRedrawInFlight) {
  GuiSession session(GetParam());
  open_controls(session);
  ASSERT_EQ(session.wait_for("gui_hook_idle", "1"), "1");
  session.eval("set ZOOM 30.0");
  const std::string zoom_plus = ".controls.frame2.framezoom.zoom1 invoke; ";
  // One script: no event, so no redraw, can come between the clicks.
  EXPECT_EQ(sent_by(session, zoom_plus + zoom_plus + zoom_plus),
            joined({sent('Z', {"32.0"}), sent('Z', {"36.0"})}));
  EXPECT_EQ(session.eval("set ZOOM"), "36.0");
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.shell_errors(), Lines{});
}

TEST_P(GuiTest, RefreshAndExamplesSendTheFullUpdate) {
  struct Row {
    const char* command;
    Lines sent;  // without the geometry line that ends an "f" group
    const char* picture;
  };
  // Every setting away from what the rows set, so each must set its own.
  const std::string elsewhere =
      "set AXIS 0; set data_file /no/such/file; set f xx+; set minx 1; "
      "set maxx 2; set miny 3; set maxy 4; set COLOR red; set RES 5; "
      "set EXAG 9; set ZOOM 7; set xrot 1; set yrot 2; set zrot 3";
  const Row rows[] = {
      {".controls.mbar.functions.menu invoke {sin(x+y) = xy+s}",
       function_update('a', {"xy+s", "-3.14", "3.14", "-3.14", "3.14", "blue",
                             "10", "3", "30", "0.392", "0.196", "0.196"}),
       "line/blue 180 line/grey 7 rectangle/red 8"},
      {".controls.mbar.functions.menu invoke {sqrt(x*x+y*y) = x2^y2^+q}",
       function_update(
           'a', {"x2^y2^+q", "-3.14", "3.14", "-3.14", "3.14", "blue", "10",
                 "2", "20", "-0.392", "0.196", "0.196"}),
       nullptr},
      {".controls.mbar.functions.menu invoke {ln(x*x+y*y) = x2^y2^+l}",
       function_update('a', {"x2^y2^+l", "-3", "3", "-3", "3", "blue", "10",
                             "3", "20", "0.392", "0.392", "0.392"}),
       nullptr},
      {".controls.mbar.functions.menu invoke {x*x-y*y = x2^y2^-}",
       function_update('a', {"x2^y2^-", "-2", "2", "-2", "2", "blue", "10", "1",
                             "30", "0.196", "0.196", "0.196"}),
       nullptr},
      {".controls.mbar.functions.menu invoke {sin(exp(x)*exp(y)) = xeye*s}",
       function_update('a', {"xeye*s", "-3", "3", "-3", "3", "blue", "10", "2",
                             "30", "0.196", "0.196", "0.196"}),
       nullptr},
      {".controls.mbar.functions.menu invoke {abs(cos(x)) = xca}",
       function_update('a', {"xca", "-3.14", "3.14", "-3.14", "3.14", "blue",
                             "10", "3", "30", "0.196", "0.196", "0.196"}),
       "line/blue 180 line/grey 7 rectangle/red 8"},
      // The cube's sixteen corners joined in order, with no surface or axes.
      {".controls.mbar.functions.menu invoke Cube", cube_update(),
       "line/grey 15 rectangle/red 16"},
  };
  GuiSession session(GetParam(), {"CUBE=" + cube_file});
  open_controls(session);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    session.eval(elsewhere);
    Lines expected = row.sent;
    const bool has_function = expected.back() != "g";
    if (has_function) expected.push_back(session.eval("wm geometry ."));
    EXPECT_EQ(sent_by(session, row.command), expected);
    ASSERT_TRUE(session.settle());
    if (row.picture != nullptr) {
      EXPECT_EQ(session.wait_for("gui_hook_items", row.picture), row.picture);
    }
  }
  // Cube keeps the domain, resolution and exaggeration that it found.
  EXPECT_EQ(session.eval("list $minx $maxx $miny $maxy $RES $EXAG"),
            "1 2 3 4 5 9");

  // refresh sends the settings as they stand, trimmed where apply trims.
  session.eval(
      "set AXIS 1; set data_file {  }; set f { xy+s }; set minx { -3.14}; "
      "set maxx {3.14 }; set miny -3.14; set maxy 3.14; set COLOR { blue }; "
      "set RES { 10 }; set EXAG { 3.0}; set ZOOM { 30.0 }; set xrot 0.392; "
      "set yrot 0.196; set zrot 0.196");
  Lines expected =
      function_update('a', {"xy+s", " -3.14", "3.14 ", "-3.14", "3.14", "blue",
                            "10", "3.0", "30.0", "0.392", "0.196", "0.196"});
  expected.push_back(session.eval("wm geometry ."));
  EXPECT_EQ(sent_by(session, ".controls.action.update invoke"), expected);
  EXPECT_EQ(session.eval("list $data_file $f $COLOR $RES $EXAG $ZOOM $minx"),
            "{} xy+s blue 10 3.0 30.0 { -3.14}");
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// A user's tree may sit deep, under folders with blanks: the shipped cube,
// a point file and a long function all keep working from there.
TEST_P(GuiTest, DeepPathsWithBlanksAndLongFunctionsWork) {
  TempDir tree("deep tree");
  const std::filesystem::path build = tree.path() /
                                      (std::string(60, 'p') + " my projects") /
                                      (std::string(50, 'v') + " build tree");
  std::filesystem::create_directories(build / "data");
  const auto engine = build / "vistrel3d";
  std::filesystem::copy_file(VISTREL_BINARY, engine);
  std::filesystem::copy_file(cube_file, build / "data" / "cube.data");
  ASSERT_GT(build.string().size(), 100u);

  GuiSession session(GetParam(), {"CUBE"}, engine.string());
  open_controls(session);
  session.eval(".controls.mbar.functions.menu invoke Cube");
  ASSERT_TRUE(session.settle());
  const std::string cube_picture = "line/grey 15 rectangle/red 16";
  EXPECT_EQ(session.wait_for("gui_hook_items", cube_picture), cube_picture);
  EXPECT_EQ(session.eval("winfo exists .error0"), "0");

  const auto folder = tree.path() / std::string(120, 'f') /
                      (std::string(100, 'g') + " with blanks [$x]");
  std::filesystem::create_directories(folder);
  const auto points = folder / "my points.txt";
  std::filesystem::copy_file(cube_file, points);
  ASSERT_GE(points.string().size(), 250u);
  session.eval("set data_file {" + points.string() + "}; apply");
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.wait_for("gui_hook_items", cube_picture), cube_picture);
  EXPECT_EQ(session.eval("winfo exists .error0"), "0");

  std::string function = "xy+s";
  while (function.size() < 150) function += "0+";
  session.eval("set data_file {}; set AXIS 1; set f " + function + "; apply");
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.wait_for("gui_hook_items", default_picture),
            default_picture);
  EXPECT_EQ(session.shell_errors(), Lines{});
}

TEST_P(GuiTest, CubeWithoutItsFileSaysSoAndChangesNothing) {
  GuiSession session(GetParam());
  open_controls(session);
  session.eval("unset -nocomplain env(CUBE)");
  const std::string before =
      "list $f $data_file $AXIS $COLOR $ZOOM $xrot $yrot $zrot";
  const std::string settings = session.eval(before);
  EXPECT_EQ(sent_by(session, ".controls.mbar.functions.menu invoke Cube"),
            Lines{});
  EXPECT_EQ(session.eval("winfo exists .error0"), "1");
  EXPECT_NE(session.eval(".error0.message cget -text").find("CUBE"),
            std::string::npos);
  EXPECT_EQ(session.eval(before), settings);
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// The help's table of keys, read back from the help window: each key name
// (the names of a line are joined by " or ") with what the line says it
// does. The table's lines lie in section VI, indented by five blanks, the
// names and their words parted by at least two.
std::map<std::string, std::string> help_keys(GuiSession& session) {
  std::istringstream text(session.eval(".help.frame.text get 1.0 end"));
  std::map<std::string, std::string> keys;
  bool in_keys = false;
  for (std::string line; std::getline(text, line);) {
    if (line.starts_with("VI. ")) in_keys = true;
    if (line.starts_with("VII. ")) in_keys = false;
    if (!in_keys || !line.starts_with("     ") || line[5] == ' ') continue;
    const std::size_t gap = line.find("  ", 5);
    if (gap == std::string::npos) continue;
    const std::string names = line.substr(5, gap - 5);
    const std::string words = line.substr(line.find_first_not_of(' ', gap));
    for (std::size_t at = 0;;) {
      const std::size_t next = names.find(" or ", at);
      keys[names.substr(at, next - at)] = words;
      if (next == std::string::npos) break;
      at = next + 4;
    }
  }
  return keys;
}

// The help's table of keys is made from the keys that the interface binds:
// every key of the drawing window and of the control panel has its line,
// named as the keyboard shows it and saying what it does, and the table
// names no other key.
TEST_P(GuiTest, HelpNamesEveryBoundKey) {
  struct Row {
    // As Tk gives it back: a character key as the character, any other
    // key in angle brackets, here without Tk's "Key-".
    const char* binding;
    const char* name;
    const char* words;
  };
  const Row rows[] = {
      {"<Up>", "Up", "x+"},
      {"<Down>", "Down", "x-"},
      {"<Right>", "Right", "y+"},
      {"<Left>", "Left", "y-"},
      {"<Prior>", "Page Up", "z+"},
      {"<Next>", "Page Down", "z-"},
      {"<Home>", "Home", "topographical"},
      {"t", "t", "topographical"},
      {"+", "+", "zoom +"},
      {"=", "=", "zoom +"},
      {"<KP_Add>", "keypad +", "zoom +"},
      {"-", "-", "zoom -"},
      {"<KP_Subtract>", "keypad -", "zoom -"},
      {"]", "]", "res. +"},
      {"[", "[", "res. -"},
      {"<Shift-Up>", "Shift+Up", "exag. +"},
      {"<Shift-Down>", "Shift+Down", "exag. -"},
      {"<Control-Right>", "Ctrl+Right", "domain shift x+"},
      {"<Control-Left>", "Ctrl+Left", "domain shift x-"},
      {"<Control-Up>", "Ctrl+Up", "domain shift y+"},
      {"<Control-Down>", "Ctrl+Down", "domain shift y-"},
      {"r", "r", "refresh"},
      {"<F5>", "F5", "refresh"},
      {"h", "h", "hidden lines on, off"},
      {"n", "n", "numbers on axes on, off"},
      {"c", "c", "colour by height on, off"},
      {"f", "f", "fit the picture to the window"},
      {"<Control-s>", "Ctrl+S", "File, Save picture..."},
      {"<Control-q>", "Ctrl+Q", "File, Quit"},
      {"<F1>", "F1", "this help"},
  };
  GuiSession session(GetParam());
  open_controls(session);
  session.eval("help");
  const std::map<std::string, std::string> keys = help_keys(session);
  for (const std::string window : {".", ".controls"}) {
    std::size_t bound = 0;
    std::istringstream bindings(session.eval("join [bind " + window + "] \\n"));
    for (std::string binding; std::getline(bindings, binding);) {
      SCOPED_TRACE(window + " " + binding);
      const std::size_t key = binding.find("Key-");
      if (key != std::string::npos) {
        binding.erase(key, 4);
      } else if (binding.starts_with('<')) {
        continue;  // no key
      }
      ++bound;
      const Row* row =
          std::find_if(std::begin(rows), std::end(rows),
                       [&](const Row& r) { return binding == r.binding; });
      ASSERT_NE(row, std::end(rows)) << "a key the test does not know";
      ASSERT_TRUE(keys.contains(row->name)) << row->name;
      EXPECT_EQ(keys.at(row->name), row->words);
    }
    EXPECT_EQ(bound, keys.size());
  }
  EXPECT_EQ(session.shell_errors(), Lines{});
}

TEST_P(GuiTest, OpeningAWindowTwiceRaisesTheOneWindow) {
  struct Row {
    const char* open;
    const char* window;
  };
  const Row rows[] = {
      {".controls.mbar.surface.menu invoke Create", ".param"},
      {".controls.mbar.surface.menu invoke Modify", ".surface"},
      {".controls.mbar.file.menu invoke {About Vistrel-3D}", ".about"},
      {".controls.mbar.help invoke", ".help"},
  };
  GuiSession session(GetParam());
  open_controls(session);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.open);
    const std::string window = row.window;
    session.eval(row.open);
    ASSERT_EQ(session.eval("winfo exists " + window), "1");
    const std::string toplevels = session.eval("winfo children .");
    const std::string help_lines = session.eval(
        "if {[winfo exists .help]} {.help.frame.text count -lines 1.0 end}");
    session.eval("wm withdraw " + window + "; update idletasks");
    ASSERT_EQ(session.eval("winfo ismapped " + window), "0");
    EXPECT_EQ(sent_by(session, row.open), Lines{});
    EXPECT_EQ(session.wait_for("winfo ismapped " + window, "1"), "1");
    EXPECT_EQ(session.eval("winfo children ."), toplevels);
    EXPECT_EQ(session.eval("if {[winfo exists .help]} {.help.frame.text count "
                           "-lines 1.0 end}"),
              help_lines);
  }
  EXPECT_EQ(session.shell_errors(), Lines{});
}

TEST_P(GuiTest, DialogsSendTheFullUpdateOnlyFromUpdate) {
  GuiSession session(GetParam());
  open_controls(session);
  session.eval(".controls.mbar.surface.menu invoke Create");
  // Typing into an entry changes the global at once; nothing is sent.
  session.eval(
      ".param.frame4.row.x delete 0 end; .param.frame4.row.x insert 0 1.0");
  EXPECT_EQ(session.eval("set xrot"), "1.0");
  EXPECT_EQ(sent_by(session, ".controls.frame1.framex.x1 invoke"),
            sent('x', {"1.196"}));
  EXPECT_EQ(session.eval(".param.frame4.row.x get"), "1.196");

  session.eval(".param.axis.off invoke");
  Lines sent = sent_by(session, ".param.frame2.update invoke");
  ASSERT_EQ(sent.size(), 15u);
  EXPECT_EQ(sent[0], "b");
  EXPECT_EQ(sent[11], "1.196");
  EXPECT_EQ(sent_by(session, ".param.frame2.close invoke"), Lines{});
  EXPECT_EQ(session.eval("winfo exists .param"), "0");

  session.eval(".controls.mbar.surface.menu invoke Modify");
  session.eval(
      ".surface.color.bg.entry delete 0 end; .surface.color.bg.entry insert 0 "
      "{ navy }");
  // A new background goes to the engine first, trimmed as the canvas takes
  // it.
  sent = sent_by(session, ".surface.action.update invoke");
  ASSERT_EQ(sent.size(), 16u);
  EXPECT_EQ(sent[0], "Bnavy");
  EXPECT_EQ(sent[1], "b");
  EXPECT_EQ(session.eval(".canvas cget -bg"), "navy");
  EXPECT_EQ(sent_by(session, ".surface.action.close invoke"), Lines{});
  EXPECT_EQ(session.eval("winfo exists .surface"), "0");
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.shell_errors(), Lines{});
}

TEST_P(GuiTest, ErrorWindowsTakeTheLowestFreeNumber) {
  GuiSession session(GetParam());
  ASSERT_TRUE(session.settle());
  struct Row {
    const char* file;
    const char* window;  // where its error shows
  };
  const Row rows[] = {
      {"/no/such/one.data", ".error0"},
      {"/no/such/two.data", ".error1"},
      {nullptr, ".error0"},  // closes .error0 first
      {"/no/such/three.data", ".error0"},
      {"/no/such/four.data", ".error2"},
  };
  for (const Row& row : rows) {
    const std::string window = row.window;
    if (row.file == nullptr) {
      session.eval(window + ".ok invoke");
      EXPECT_EQ(session.eval("winfo exists " + window), "0");
      continue;
    }
    SCOPED_TRACE(row.file);
    session.eval(std::string("set data_file ") + row.file + "; apply");
    ASSERT_TRUE(session.settle());
    ASSERT_EQ(session.wait_for("winfo exists " + window, "1"), "1");
    EXPECT_EQ(session.eval(window + ".message cget -text"),
              std::string("Error opening \"") + row.file + "\"");
    EXPECT_EQ(session.eval("wm title " + window), "Error");
    EXPECT_EQ(session.eval(window + ".ok cget -command"), "destroy " + window);
    EXPECT_EQ(session.eval("grab current"), window);
  }
  EXPECT_EQ(
      session.eval("lsort [lsearch -all -inline [winfo children .] .error*]"),
      ".error0 .error1 .error2");
  EXPECT_EQ(session.shell_errors(), Lines{});
}

TEST_P(GuiTest, ErrorWindowShowsTheFileNameAsItIs) {
  const std::string files[] = {
      R"(/no/such/a"b[c]$d\e{f}.data)",
      // A long name without blanks wraps inside the screen.
      "/no/such/" + std::string(60, 'x') + "/y.data",
  };
  GuiSession session(GetParam());
  ASSERT_TRUE(session.settle());
  int number = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string window = ".error" + std::to_string(number++);
    session.eval("set data_file {" + file + "}; apply");
    ASSERT_TRUE(session.settle());
    ASSERT_EQ(session.wait_for("winfo exists " + window, "1"), "1");
    EXPECT_EQ(session.eval(window + ".message cget -text"),
              "Error opening \"" + file + "\"");
    EXPECT_LE(std::stoi(session.eval("winfo reqwidth " + window)), 1024);
    EXPECT_GE(std::stoi(session.eval("winfo x " + window)), 0);
  }
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// The lines of the last pass the engine wrote, from its clear on.
Lines last_pass(const Lines& downstream) {
  const auto clear = std::find(downstream.rbegin(), downstream.rend(),
                               std::string(protocol::clear_line));
  return Lines(clear.base() - 1, downstream.end());
}

// Typed the usual way, a function draws what its postfix twin draws; a
// mistake opens the error window at the character, over the postfix reading.
TEST_P(GuiTest, InfixFunctionsDrawAndMistakesNameTheCharacter) {
  GuiSession session(GetParam());
  open_controls(session);
  ASSERT_TRUE(session.settle());
  const Lines postfix_pass = last_pass(session.downstream());

  session.eval(".controls.mbar.surface.menu invoke Create");
  session.eval("set f { sin(x + y) }");
  const Lines sent = sent_by(session, ".param.frame2.update invoke");
  ASSERT_EQ(sent.size(), 15u);
  EXPECT_EQ(sent[2], "fsin(x + y)");
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(last_pass(session.downstream()), postfix_pass);
  EXPECT_EQ(session.eval("winfo exists .error0"), "0");

  session.eval("set f {sin(x}");
  session.eval(".param.frame2.update invoke");
  ASSERT_TRUE(session.settle());
  ASSERT_EQ(session.wait_for("winfo exists .error0", "1"), "1");
  EXPECT_EQ(session.eval(".error0.message cget -text"),
            "Function \"sin(x\": \")\" expected at character 6.");
  EXPECT_EQ(session.eval("gui_hook_items"), default_picture);
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// Every setting away from a saved view's, sent as the controls send them.
const std::string elsewhere_view =
    "set f x; set minx 0; set maxx 1; set miny 0; set maxy 1; set xrot 1; "
    "set yrot 2; set zrot 3; set ZOOM 10; set RES 5; set EXAG 1; "
    "set COLOR green; set BACKGROUND white; set POINT_COLOR blue; "
    "set LINE_COLOR red; set AXIS 0; set data_file {}; set HIDDEN 0; "
    "set NUMBERS 0; set BY_HEIGHT 0; apply; view::want H; view::want N; "
    "view::want C";

// What the engine drew last, the canvas's background, and every setting,
// numbers by their values (an opened view's are in canonical form) and
// other values without blanks at their ends (as the engine takes them).
std::string shown(GuiSession& session) {
  std::string text;
  for (const std::string& line : last_pass(session.downstream())) {
    text += line + "\n";
  }
  return text + session.eval(".canvas cget -bg") + "\n" +
         session.eval(
             "dict map {name value} [view::current_view] {"
             "  if {$name in {minx maxx miny maxy xrot yrot zrot zoom"
             "                exaggeration resolution}} {"
             "    expr {double($value)}"
             "  } else {string trim $value}}");
}

// Saves the view through the engine, after every line before it.
void save_view(GuiSession& session, const std::string& file) {
  session.eval("save_view {" + file + "}");
  ASSERT_EQ(session.wait_for("view::idle", "1"), "1");
  ASSERT_TRUE(session.settle());
}

// A view saved and opened again after every setting has changed brings back
// the settings and the engine's very pass, with and without a function.
TEST_P(GuiTest, SavedViewOpensToTheSamePicture) {
  struct Row {
    const char* name;
    std::string setup;  // settings, then what the controls send for them
  };
  const Row rows[] = {
      {"a function with blanks, every switch on",
       "set f {sin(x) * cos(y)}; set minx { 0.5}; set maxx 4.25; "
       "set miny -1e-3; set maxy 2; set xrot 0.39269908169872414; "
       "set yrot -1.2345678901234567; set zrot 3.0000000000000004; "
       "set ZOOM 25.5; set RES 17; set EXAG 0.25; set COLOR LightBlue; "
       "set BACKGROUND {dark slate gray}; set AXIS 1; set HIDDEN 1; set "
       "NUMBERS 1; "
       "set BY_HEIGHT 1; apply; view::want H; view::want N; view::want C"},
      // The angles reach the engine with the function first; the point file
      // then draws alone, with the axes numbered.
      {"points alone",
       "set f xy+s; set xrot 0.7; set yrot -0.3; set zrot 0.1; set ZOOM 40; "
       "set minx -1; set maxx 2; set miny -2; set maxy 1; set EXAG 2; "
       "set RES 12; set AXIS 1; set NUMBERS 1; set POINT_COLOR yellow; "
       "set LINE_COLOR cyan; apply; view::want N; set f {}; "
       "set data_file {" +
           cube_file + "}; apply"},
  };
  TempDir dir("saved views");
  GuiSession session(GetParam());
  open_controls(session);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    session.eval(row.setup);
    ASSERT_EQ(session.wait_for("gui_hook_idle", "1"), "1");
    ASSERT_TRUE(session.settle());
    const std::string saved = shown(session);
    const std::string file = (dir.path() / "my view.view").string();
    save_view(session, file);
    ASSERT_EQ(session.eval("winfo exists .error0"), "0");

    session.eval(elsewhere_view);
    ASSERT_EQ(session.wait_for("gui_hook_idle", "1"), "1");
    ASSERT_TRUE(session.settle());
    ASSERT_NE(shown(session), saved);

    session.eval("open_view {" + file + "}");
    ASSERT_EQ(session.wait_for("gui_hook_idle", "1"), "1");
    ASSERT_TRUE(session.settle());
    EXPECT_EQ(shown(session), saved);
  }
  EXPECT_EQ(session.eval("winfo exists .error0"), "0");
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// A file that is no whole view opens the error window, naming the file and
// its first bad line, and changes nothing: no setting, no line for the
// engine, the same picture.
TEST_P(GuiTest, BadViewFilesNameTheirFirstBadLineAndChangeNothing) {
  struct Row {
    const char* name;     // the setting whose line changes ("": none)
    std::string becomes;  // what it becomes ("": the line goes)
    const char* added;    // a line added at the end ("": none)
    const char* why;      // what the error window says about the bad line
  };
  // clang-format off
  const Row rows[] = {
      {"zoom", "zom 30.0", "", "unknown name \"zom\"."},
      {"xrot", "xrot 0.3x", "", "the xrot must be a number."},
      {"zoom", "zoom", "", "the zoom must be a number."},
      {"maxy", "maxy 1e999", "", "the maxy must be a number."},
      {"resolution", "resolution 10.5", "", "the resolution must be a whole number."},
      {"numbers", "numbers 2", "", "the numbers must be 0 or 1."},
      {"colour", "colour bleu", "", "the colour must be a colour that Tk knows."},
      // Decimal numbers only, whatever their zeros, and no hex.
      {"minx", "minx 0x10", "", "the minx must be a number."},
      {"resolution", "resolution 0x10", "", "the resolution must be a whole number."},
      {"function", "function " + std::string(4096, 'x'), "", "the function is longer than 4095 bytes."},
      {"line_colour", "line_colour light blue", "", "the line_colour must be one word."},
      {"surface", "surface 0", "", "the surface is shown exactly when there is a function."},
      {"points", "points 1", "", "the points are shown exactly when there is a point file."},
      {"axes", " axes 1", "", "the line must begin with a setting's name."},
      {"", "", "zoom 3", "\"zoom\" is given twice."},
      // The first bad line counts, whatever its fault.
      {"surface", "surface 0", "bogus 1", "the surface is shown exactly when there is a function."},
      {"axes", "", "", "it has no \"axes\" line."},
  };
  // clang-format on
  TempDir dir("bad views");
  GuiSession session(GetParam());
  open_controls(session);
  const std::string good = (dir.path() / "good.view").string();
  save_view(session, good);
  const std::string text = support::read_file(good);
  ASSERT_FALSE(text.empty());
  ASSERT_TRUE(session.settle());
  const std::string before = shown(session);

  auto opens_with = [&](const std::string& file, const std::string& said) {
    EXPECT_EQ(sent_by(session, "open_view {" + file + "}"), sent('O', {file}));
    ASSERT_TRUE(session.settle());
    ASSERT_EQ(session.eval("winfo exists .error0"), "1");
    EXPECT_EQ(session.eval(".error0.message cget -text"),
              "Cannot open the view \"" + file + "\": " + said);
    session.eval(".error0.ok invoke");
    ASSERT_TRUE(session.settle());
    EXPECT_EQ(shown(session), before);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.becomes.substr(0, 40) + row.added);
    std::string changed = text;
    std::string said = row.why;
    const std::string becomes = row.becomes;
    if (*row.name != '\0') {
      const std::size_t at = changed.find("\n" + std::string(row.name) + " ");
      ASSERT_NE(at, std::string::npos);
      const std::size_t end = changed.find('\n', at + 1);
      changed.replace(at + 1, end - at - (becomes.empty() ? 0 : 1), becomes);
      if (!becomes.empty()) {
        const auto number =
            std::count(changed.begin(), changed.begin() + at + 1, '\n') + 1;
        // A long line is quoted by its first 80 characters.
        const std::string quoted =
            becomes.size() > 80 ? becomes.substr(0, 80) + "..." : becomes;
        said =
            "line " + std::to_string(number) + ", \"" + quoted + "\": " + said;
      }
    }
    if (*row.added != '\0') {
      changed += row.added + std::string("\n");
      if (*row.name == '\0') {
        const auto number = std::count(changed.begin(), changed.end(), '\n');
        said = "line " + std::to_string(number) + ", \"" + row.added +
               "\": " + said;
      }
    }
    const auto file = dir.path() / "bad view.view";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << changed;
    opens_with(file.string(), said);
  }
  opens_with((dir.path() / "no such.view").string(), "no such file.");
  opens_with(dir.path().string(), "it is not a file.");
  const auto large = dir.path() / "large.view";
  std::ofstream(large) << text << std::string(largest_view_file, '#');
  opens_with(large.string(), "it is larger than 1 MiB.");
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// The engine learns the canvas's background, as the update gives it, just
// before the full update when it has changed: not at start, where both
// begin alike, and never a colour that the canvas refuses.
TEST_P(GuiTest, TheEngineLearnsTheBackgroundWhenItChanges) {
  GuiSession session(GetParam());
  open_controls(session);
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.eval("set BACKGROUND"),
            std::make_unique<EngineState>()->background.data());
  const Lines update = sent_by(session, "apply");
  ASSERT_FALSE(update.empty());
  EXPECT_EQ(update.front(), sent('a')[0]);

  struct Row {
    const char* background;  // as typed
    Lines before;            // what goes before the full update
    const char* shown;       // the canvas's background after
  };
  const Row rows[] = {
      {"white", sent('B', {"white"}), "white"},
      {" white ", {}, "white"},
      {"dark slate gray", sent('B', {"dark slate gray"}), "dark slate gray"},
      {"#123", sent('B', {"#123"}), "#123"},
      {"black", sent('B', {"black"}), "black"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.background);
    EXPECT_EQ(sent_by(session, "set BACKGROUND {" +
                                   std::string(row.background) + "}; apply"),
              joined({row.before, update}));
    EXPECT_EQ(session.eval(".canvas cget -bg"), row.shown);
  }
  EXPECT_EQ(session.shell_errors(), Lines{});

  // The canvas refuses a colour that Tk does not know, after the update.
  const std::size_t before = session.upstream().size();
  EXPECT_FALSE(session.query("set BACKGROUND bleu; apply").ok);
  ASSERT_TRUE(session.settle());
  const Lines after = session.upstream();
  EXPECT_EQ(
      Lines(after.begin() + static_cast<std::ptrdiff_t>(before), after.end()),
      update);
  EXPECT_EQ(session.eval(".canvas cget -bg"), "black");
  EXPECT_EQ(sent_by(session, "set BACKGROUND white; apply"),
            joined({sent('B', {"white"}), update}));
}

// A view's path is only ever a name: the engine opens it, so a name that
// begins with "|" or holds brackets, "$" or ";" runs nothing and is saved
// and opened as it stands; a relative one lies in the shell's folder. A
// name with a line break cannot go to the engine in one line: the error
// window says so and nothing is sent.
TEST_P(GuiTest, ViewPathsAreOnlyNames) {
  TempDir dir("view names");
  GuiSession session(GetParam());
  open_controls(session);
  session.eval("cd {" + dir.path().string() + "}");
  const std::string names[] = {
      "|touch ran",
      "| touch ran.view",
      "a [touch ran] b.view",
      "$HOME [exit].view",
      "x; touch ran.view",
      "  blanks  .view",
      dir.file("[absolute].view"),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    save_view(session, name);
    ASSERT_EQ(session.eval("winfo exists .error0"), "0");
    const std::string file = name.front() == '/' ? name : dir.file(name);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(sent_by(session, "open_view {" + name + "}"), sent('O', {file}));
    ASSERT_TRUE(session.settle());
    EXPECT_EQ(session.eval("winfo exists .error0"), "0");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ran"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "touch"));

  for (const std::string command : {"save_view", "open_view"}) {
    SCOPED_TRACE(command);
    const std::string name = "line\nbreak.view";
    // The query is one line: Tcl makes the line break of "\\n".
    EXPECT_EQ(sent_by(session, command + " \"line\\nbreak.view\""), Lines{});
    ASSERT_EQ(session.eval("winfo exists .error0"), "1");
    EXPECT_EQ(session.eval(".error0.message cget -text"),
              std::string(command == "save_view" ? "Cannot save the view as "
                                                 : "Cannot open the view ") +
                  "\"" + dir.file(name) + "\": its name holds a line break.");
    session.eval(".error0.ok invoke");
  }
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// Every file name the interface hands the engine follows one rule: a name
// that does not begin with "/" lies in the shell's folder and is otherwise
// sent as it was given, so a leading "~" is no home folder and doubled
// slashes stay; the file is written there.
TEST_P(GuiTest, RelativeNamesLieInTheShellsFolder) {
  TempDir dir("relative names");
  std::filesystem::create_directory(dir.path() / "sub");
  GuiSession session(GetParam());
  open_controls(session);
  session.eval("cd {" + dir.path().string() + "}");
  struct Row {
    const char* command;
    const char* name;
    char letter;  // the line that carries the path
  };
  const Row rows[] = {
      {"save_picture", "~picture.png", 'P'},
      {"save_picture", "sub//picture.svg", 'P'},
      {"save_picture", "./sub/../dotted.png", 'P'},
      {"save_view", "~saved.view", 'W'},
      {"save_view", "sub//saved.view", 'W'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.path().string() + "/" + row.name;
    const Lines lines =
        sent_by(session, std::string(row.command) + " {" + row.name + "}");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::string(1, row.letter) + path);
    ASSERT_TRUE(session.settle());
    EXPECT_EQ(session.eval("winfo exists .error0"), "0");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
  }
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// Numbers in a view file are decimal whatever their zeros or sign, and the
// GUI gets them in one canonical form, so its own arithmetic on them (a
// shift of the domain, "res. +") goes on from the same values.
TEST_P(GuiTest, ViewNumbersOpenAsDecimals) {
  TempDir dir("odd numbers");
  GuiSession session(GetParam());
  open_controls(session);
  const std::string good = dir.file("good.view");
  save_view(session, good);
  std::string text = support::read_file(good);
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"minx", "010"},
        {"maxx", "1e1"},
        {"maxy", "+5"},
        {"resolution", "08"},
        {"zoom", "030.0"}}) {
    const std::size_t at = text.find("\n" + name + " ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 1, text.find('\n', at + 1) - at - 1, name + " " + value);
  }
  const std::string odd = dir.file("odd.view");
  std::ofstream(odd) << text;
  session.eval("open_view {" + odd + "}");
  ASSERT_EQ(session.wait_for("view::idle", "1"), "1");
  ASSERT_TRUE(session.settle());
  ASSERT_EQ(session.eval("winfo exists .error0"), "0");
  EXPECT_EQ(session.eval("list $minx $maxx $maxy $RES $ZOOM"), "10 10 5 8 30");
  session.eval("view::act {*}[view::action_of .controls.shift.shift1.7]");
  session.eval("view::act {*}[view::action_of .controls.frame2.frameres.res1]");
  ASSERT_EQ(session.wait_for("view::idle", "1"), "1");
  EXPECT_EQ(session.eval("list $minx $maxx $RES"), "10.1 10.1 9");
  EXPECT_EQ(session.shell_errors(), Lines{});
}

// `vistrel3d FILE.view` opens the view after the start-up picture, as
// "Open view..." would; a file that cannot be read opens the error window
// naming it, over the start-up view.
TEST_P(GuiTest, AViewOnTheCommandLineOpensAtStart) {
  TempDir dir("command line views");
  const std::string file = dir.file("wave [1].view");
  std::ofstream(file)
      << "# Vistrel-3D view\nfunction sin(x)*cos(y)\nminx -3\nmaxx 3\n"
         "miny -3\nmaxy 3\nxrot 0.4\nyrot 0.2\nzrot 0.2\nzoom 40\n"
         "canvas 302x302\nresolution 12\nexaggeration 2\ncolour green\n"
         "background white\npoint_colour red\nline_colour grey\nsurface 1\n"
         "axes 1\npoints 0\nhidden_lines 1\nnumbers 0\ncolour_by_height 0\n"
         "point_file \n";
  const std::string missing = dir.file("no such.view");
  const struct {
    std::string file;
    std::string settings;  // f, ZOOM, RES, BACKGROUND, HIDDEN after start
    std::string error;     // "": no error window
  } rows[] = {
      {file, "sin(x)*cos(y) 40 12 white 1", ""},
      {missing, "xy+s 30.0 10 black 0",
       "Cannot open the view \"" + missing + "\": no such file."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    GuiSession session(GetParam(), {}, VISTREL_BINARY, {row.file});
    ASSERT_TRUE(session.settle());
    ASSERT_EQ(session.wait_for("view::idle", "1"), "1");
    ASSERT_TRUE(session.settle());
    const Lines upstream = session.upstream();
    EXPECT_NE(
        std::find(upstream.begin(), upstream.end(), sent('O', {row.file})[0]),
        upstream.end());
    EXPECT_EQ(session.eval("list $f $ZOOM $RES $BACKGROUND $HIDDEN"),
              row.settings);
    EXPECT_EQ(session.eval("winfo exists .error0"),
              row.error.empty() ? "0" : "1");
    if (!row.error.empty()) {
      EXPECT_EQ(session.eval(".error0.message cget -text"), row.error);
    } else {
      EXPECT_EQ(session.eval(".canvas cget -bg"), "white");
    }
    EXPECT_EQ(session.shell_errors(), Lines{});
  }
}

TEST_P(GuiTest, EmptyFunctionKeepsTheCentre) {
  GuiSession session(GetParam());
  ASSERT_TRUE(session.settle());
  const Lines axes_only{sent('a')[0], sent('G')[0], sent('g')[0]};

  // Only the axes are drawn; their two origin markers stay at (151, 151),
  // also after a resize, whose re-centre sends the zoom scaled with the
  // canvas's smaller side and the same update: without a function it
  // carries no geometry line.
  EXPECT_EQ(sent_by(session, "set f {}; apply"), axes_only);
  const std::size_t before_resize = session.upstream().size();
  session.eval("wm geometry . 402x402; update");
  // The re-centre comes once the size has settled, and settle waits for it.
  ASSERT_TRUE(session.settle());
  ASSERT_EQ(session.eval("wm geometry ."), "402x402+0+0");
  const Lines upstream = session.upstream();
  const Lines after_resize(
      upstream.begin() + static_cast<std::ptrdiff_t>(before_resize),
      upstream.end());
  ASSERT_EQ(after_resize.size(), 1 + axes_only.size());
  ASSERT_EQ(after_resize.front().front(), 'Z');
  EXPECT_NEAR(std::stod(after_resize.front().substr(1)), 30.0 * 402 / 302,
              1e-5);
  EXPECT_EQ(Lines(after_resize.begin() + 1, after_resize.end()), axes_only);
  EXPECT_EQ(session.eval("gui_hook_items"), "line/grey 7 rectangle/red 8");
  EXPECT_EQ(session.eval("gui_hook_enclosed 148 148 154 154"),
            "rectangle rectangle");
  EXPECT_EQ(session.eval("gui_hook_enclosed 198 198 204 204"), "");

  // A function brings the geometry line, and the centre moves to (201, 201).
  const Lines sent = sent_by(session, "set f xy+s; apply");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "402x402+0+0");
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.eval("gui_hook_items"), default_picture);
  const std::string at_new_centre =
      session.eval("gui_hook_enclosed 198 198 204 204");
  EXPECT_NE(at_new_centre.find("rectangle rectangle"), std::string::npos);
  EXPECT_EQ(session.eval("gui_hook_enclosed 148 148 154 154").find("rectangle"),
            std::string::npos);
}

TEST_P(GuiTest, RunsTheShellItIsGiven) {
  GuiSession session(GetParam());
  // The shell's name, which is also its windows' class.
  EXPECT_EQ(session.eval("tk appname"),
            GetParam() == gui::Shell::wish ? "wish" : "vistrel3d-wish");
}

TEST_P(GuiTest, QuitEndsTheShellAndTheEngine) {
  GuiSession session(GetParam());
  open_controls(session);
  // The shell may go before it answers.
  session.query(".controls.mbar.file.menu invoke Quit");
  const auto status = session.wait_engine_exit(10s);
  ASSERT_TRUE(status.has_value()) << "the engine did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(session.upstream().back(), sent('q')[0]);
  EXPECT_TRUE(support::wait_until(
      [&] { return support::process_ended(session.shell_pid()); }, 10s));
}

TEST(GuiHarnessTest, CountsOnePassPerCommandGroup) {
  struct Row {
    Lines upstream;
    int passes;
  };
  auto cut = [](Lines lines, std::size_t keep) {
    lines.resize(keep);
    return lines;
  };
  const std::string long_name(5000, 'a');
  const Row rows[] = {
      {joined({sent('a'), sent('G')}), 2},
      {joined({sent('D', {"1", "2", "3", "4"}), sent('x', {"1"})}), 2},
      // The group is still arriving.
      {cut(sent('D', {"1", "2", "3", "4"}), 3), 0},
      {joined({sent('F', {"/f", "red", "grey", "30"}), sent('g')}), 2},
      {sent('f', {"xy+s", "1", "2", "3", "4", "blue", "10", "3", "30", "1", "2",
                  "3", "300x300+0+0"}),
       1},
      {sent('x', {std::string(4999, 'x')}), 1},
      {cut(sent('F', {long_name, "red", "grey", "30"}), 3), 0},
      {sent('F', {long_name, "red", "grey", "30"}), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.upstream.front());
    EXPECT_EQ(gui::passes_for(row.upstream), row.passes);
  }
}

}  // namespace
