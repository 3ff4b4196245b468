// The live view through real input: drags, the wheel and keys, sent with
// xdotool to the engine and each shell that users get on a private X server,
// with the test hook's view into the shell; and the saved pictures, read back
// by programs that read those formats.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/protocol_table.h"
#include "support/environment.h"
#include "support/gui_session.h"
#include "support/pictures.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/waiting.h"

namespace {

using gui::GuiSession;
using Lines = std::vector<std::string>;
using support::Ending;
using support::Image;
using support::Rect;
using namespace std::chrono_literals;

// A pass at resolution 100 takes the stock wish seconds on a busy machine.
constexpr auto slow = 90s;

class LiveViewTest : public testing::TestWithParam<gui::Shell> {
 protected:
  void SetUp() override {
    session_ = std::make_unique<GuiSession>(GetParam());
    env_ = support::environment_with({"DISPLAY=" + session_->display()});
    ASSERT_TRUE(session_->settle());
  }

  GuiSession& session() { return *session_; }

  // Real input: xdotool with these arguments on the session's display.
  void act(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const Ending result = support::run(argv, env_, 60s);
    ASSERT_TRUE(result.status == 0) << result.err;
  }

  // Where a widget is on the screen.
  Rect where(const std::string& widget) {
    Rect box;
    const std::string text = session().eval(
        "list [winfo rootx " + widget + "] [winfo rooty " + widget +
        "] [winfo width " + widget + "] [winfo height " + widget + "]");
    EXPECT_EQ(std::sscanf(text.c_str(), "%d %d %d %d", &box.x, &box.y,
                          &box.width, &box.height),
              4)
        << widget << ": " << text;
    return box;
  }

  // Moves the pointer over a widget, so that its toplevel gets the keys,
  // once the widget is shown: mapped, which the packer does once it has
  // given the widget its place.
  void point_at(const std::string& widget) {
    ASSERT_EQ(session().wait_for("winfo viewable " + widget, "1"), "1")
        << widget;
    const Rect box = where(widget);
    act({"mousemove", std::to_string(box.center_x()),
         std::to_string(box.center_y())});
  }

  double number(const std::string& expression) {
    return std::stod(session().eval("expr {" + expression + "}"));
  }

  // The line that goes before every save: the canvas's text size, which
  // the pixel test of saved pictures against the screen holds to.
  std::string text_size_line() {
    return "T" + session().eval("view::text_size");
  }

  Lines sent_since(std::size_t before) {
    const Lines all = session().upstream();
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }

  // Every item's coordinates, in drawing order.
  // Every segment and marker on the canvas, however the shell grouped them.
  std::string picture() { return session().eval("gui_hook_segments"); }

  // Waits for the engine and the shell to finish; a failure when they don't.
  void settle(std::chrono::milliseconds timeout = slow) {
    ASSERT_TRUE(session().settle(timeout));
  }

  // Waits until the shell has taken the input sent, the mouse button's
  // release last, and sent every line that the drag left waiting, then for
  // the passes of them.
  void settle_drag() {
    ASSERT_TRUE(session().sync());
    ASSERT_EQ(session().eval("set view::drag"), "") << "the button is down";
    settle();
  }

  // What invoking a button sends, once its queue has let it all out.
  Lines sent_by_button(const std::string& button) {
    const std::size_t before = session().upstream().size();
    session().eval(button + " invoke");
    EXPECT_EQ(session().wait_for("gui_hook_idle", "1", slow), "1");
    return sent_since(before);
  }

  // Waits for the passes of what the input sent (settle runs the input
  // that has come first), which was something after first_line.
  void settle_sent(std::size_t first_line) {
    settle();
    EXPECT_GT(session().upstream().size(), first_line) << "nothing was sent";
  }

  std::unique_ptr<GuiSession> session_;
  std::vector<std::string> env_;
};

INSTANTIATE_TEST_SUITE_P(Shells, LiveViewTest,
                         testing::Values(gui::Shell::wish, gui::Shell::native),
                         [](const testing::TestParamInfo<gui::Shell>& info) {
                           return gui::shell_name(info.param);
                         });

// A zoom line as the interface prints it.
std::string zoom_line(const std::string& zoom) {
  return protocol::group('Z', {zoom}).front();
}

std::size_t clears(const Lines& downstream) {
  return static_cast<std::size_t>(std::count(
      downstream.begin(), downstream.end(), std::string(protocol::clear_line)));
}

TEST_P(LiveViewTest, DragTurnsThePictureWithTheHandWithoutBacklog) {
  struct Row {
    int dx, dy;         // the drag, in pixels
    char turned, kept;  // the angle it turns, the one it keeps
  };
  // A drag right lowers the y angle and a drag up raises the x angle, so the
  // front of the surface follows the pointer; across the canvas is pi.
  const Row rows[] = {{200, 0, 'y', 'x'}, {0, -120, 'x', 'y'}};
  session().eval("set RES 100; apply");
  settle();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("turning ") + row.turned);
    const Rect canvas = where(".canvas");
    const std::string before = picture();
    const std::string turned(1, row.turned), kept(1, row.kept);
    const double start = number("$" + turned + "rot");
    const std::string kept_text = session().eval("set " + kept + "rot");
    const std::size_t first_line = session().upstream().size();

    // The hand moves in many small steps; the button stays down meanwhile.
    const int x0 = canvas.x + 40;
    const int y0 = canvas.y + canvas.height - 40;
    std::vector<std::string> drag{"mousemove", std::to_string(x0),
                                  std::to_string(y0), "mousedown", "1"};
    const int steps = 40;
    for (int step = 1; step <= steps; ++step) {
      drag.insert(
          drag.end(),
          {"mousemove", std::to_string(x0 + row.dx * step / steps),
           std::to_string(y0 + row.dy * step / steps), "sleep", "0.02"});
    }
    act(drag);
    ASSERT_TRUE(session().sync());  // every step of the hand taken
    const std::size_t drawn_before_release = clears(session().downstream());
    const Lines while_down = sent_since(first_line);
    act({"mouseup", "1"});
    settle_drag();

    // The picture turned while the button was down, and after it came up the
    // engine had at most the line in flight and the last one left to draw,
    // however many steps the hand made.
    EXPECT_FALSE(while_down.empty());
    const Lines sent = sent_since(first_line);
    EXPECT_LE(static_cast<std::size_t>(gui::passes_for(session().upstream())),
              drawn_before_release + 2)
        << sent.size() << " lines for " << steps << " steps";
    for (const std::string& line : sent) {
      EXPECT_EQ(line.front(), row.turned) << line;
    }

    const double size = row.dx != 0 ? canvas.width : canvas.height;
    const double moved = row.dx != 0 ? row.dx : row.dy;
    const std::string angle = session().eval("set " + turned + "rot");
    EXPECT_NEAR(std::stod(angle), start - std::numbers::pi * moved / size,
                1e-6);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), turned + angle);
    EXPECT_EQ(session().eval("set " + kept + "rot"), kept_text);

    // The canvas holds the whole picture at the final angles: a full update
    // draws it again exactly so.
    const std::string full = "line/blue 19800 line/grey 7 rectangle/red 8";
    EXPECT_EQ(session().eval("gui_hook_items"), full);
    const std::string after = picture();
    EXPECT_NE(after, before);
    session().eval("apply");
    settle();
    EXPECT_EQ(picture(), after);
  }
  EXPECT_EQ(session().shell_errors(), Lines{});
}

TEST_P(LiveViewTest, WhileARedrawIsAwaitedTheHandSendsNoMoreLines) {
  // The engine stopped: no redraw begins, however long the hand moves.
  const pid_t engine = session().engine_pid();
  ASSERT_EQ(kill(engine, SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { kill(pid, SIGCONT); }
  } resume{engine};

  const Rect canvas = where(".canvas");
  const int x0 = canvas.x + 40, y0 = canvas.center_y();
  const std::size_t first_line = session().upstream().size();
  std::vector<std::string> drag{"mousemove", std::to_string(x0),
                                std::to_string(y0), "mousedown", "1"};
  for (int step = 1; step <= 30; ++step) {
    drag.insert(drag.end(), {"mousemove", std::to_string(x0 + 5 * step),
                             std::to_string(y0), "sleep", "0.02"});
  }
  act(drag);
  ASSERT_TRUE(session().sync());  // every step of the hand taken
  // The first step's line, and at most one more once the wait for its
  // redraw has run out.
  EXPECT_GE(sent_since(first_line).size(), 1u);
  EXPECT_LE(sent_since(first_line).size(), 2u);
  // A line that is never answered does not hold the queue for ever.
  EXPECT_TRUE(support::wait_until(
      [&] { return sent_since(first_line).size() >= 2; }, 20s));

  act({"mouseup", "1"});
  ASSERT_EQ(kill(engine, SIGCONT), 0);
  settle_drag();
  const Lines sent = sent_since(first_line);
  EXPECT_LE(sent.size(), 4u);
  const std::string yrot = session().eval("set yrot");
  EXPECT_NEAR(std::stod(yrot), 0.196 - std::numbers::pi * 150 / canvas.width,
              1e-6);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "y" + yrot);
  EXPECT_EQ(session().eval("llength [.canvas find withtag view_pending]"), "0");
  EXPECT_EQ(session().shell_errors(), Lines{});
}

TEST_P(LiveViewTest, ShiftDragMovesTheDomainUnderThePointer) {
  const Rect canvas = where(".canvas");
  const int x0 = canvas.center_x() - 40, y0 = canvas.center_y();
  const int dx = 60, dy = 30;
  const std::size_t first_line = session().upstream().size();
  std::vector<std::string> drag{"mousemove",
                                std::to_string(x0),
                                std::to_string(y0),
                                "keydown",
                                "shift",
                                "mousedown",
                                "1"};
  for (int step = 1; step <= 10; ++step) {
    drag.insert(drag.end(),
                {"mousemove", std::to_string(x0 + dx * step / 10),
                 std::to_string(y0 + dy * step / 10), "sleep", "0.02"});
  }
  drag.insert(drag.end(), {"mouseup", "1", "keyup", "shift"});
  act(drag);
  settle_drag();

  // Only "D" groups went out, the last with the domain as it now stands.
  const Lines sent = sent_since(first_line);
  ASSERT_GE(sent.size(), 4u);
  ASSERT_EQ(sent.size() % 4, 0u);
  for (std::size_t i = 0; i < sent.size(); i += 4) {
    EXPECT_EQ(protocol::group_length(sent[i].front()), 4u) << sent[i];
    EXPECT_EQ(sent[i].front(), 'D') << sent[i];
  }
  const Lines last(sent.end() - 4, sent.end());
  EXPECT_EQ(last,
            protocol::group(
                'D', {session().eval("set minx"), session().eval("set maxx"),
                      session().eval("set miny"), session().eval("set maxy")}));
  EXPECT_EQ(session().eval("list $xrot $yrot $zrot"), "0.392 0.196 0.196");

  // The domain kept its size and moved by the step whose projection, at the
  // start view and zoom 30, is the pointer's step on the screen.
  EXPECT_NEAR(number("$maxx - $minx"), 6.28, 1e-5);
  EXPECT_NEAR(number("$maxy - $miny"), 6.28, 1e-5);
  const double sx = number("$minx + 3.14"), sy = number("$miny + 3.14");
  const double a = 0.392, b = 0.196, g = 0.196;
  const double along = sx * std::cos(g) + sy * std::sin(g);
  const double u = std::cos(b) * along;
  const double v = std::sin(a) * std::sin(b) * along +
                   std::cos(a) * (sy * std::cos(g) - sx * std::sin(g));
  EXPECT_NEAR(30 * u, dx, 0.01);
  EXPECT_NEAR(-30 * v, dy, 0.01);
  EXPECT_EQ(session().shell_errors(), Lines{});
}

TEST_P(LiveViewTest, DragFromASettingThatIsNoFiniteNumberDoesNothing) {
  const char* settings[] = {"set xrot abc", "set ZOOM NaN", "set miny -inf"};
  const Rect canvas = where(".canvas");
  const std::string x0 = std::to_string(canvas.center_x());
  const std::string y0 = std::to_string(canvas.center_y());
  const std::string x1 = std::to_string(canvas.center_x() + 50);
  const std::string y1 = std::to_string(canvas.center_y() + 30);
  for (const char* setting : settings) {
    SCOPED_TRACE(setting);
    session().eval(setting);
    const std::string state =
        session().eval("list $xrot $yrot $ZOOM $minx $maxx $miny $maxy");
    const std::size_t first_line = session().upstream().size();
    for (const char* shift : {"ctrl", "shift"}) {
      act({"mousemove", x0, y0, "keydown", shift, "mousedown", "1", "mousemove",
           x1, y1, "mouseup", "1", "keyup", shift});
    }
    settle_drag();
    EXPECT_EQ(sent_since(first_line), Lines{});
    EXPECT_EQ(session().eval("list $xrot $yrot $ZOOM $minx $maxx $miny $maxy"),
              state);
    session().eval("set xrot 0.392; set ZOOM 30.0; set miny -3.14");
  }
  EXPECT_EQ(session().shell_errors(), Lines{});
}

TEST_P(LiveViewTest, WheelZoomsByTheStep) {
  auto width = [&] {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::sscanf(session().eval(".canvas bbox all").c_str(), "%d %d %d %d", &x1,
                &y1, &x2, &y2);
    return x2 - x1;
  };
  const int before = width();
  point_at(".canvas");
  const std::size_t first_line = session().upstream().size();
  act({"click", "--repeat", "3", "--delay", "30", "4", "click", "5"});
  settle_drag();
  EXPECT_EQ(session().eval("set ZOOM"), "34.0");
  // Zoom lines only, in the order of the clicks; a quick one may be merged
  // into the next, and the last one always goes.
  const Lines sent = sent_since(first_line);
  const Lines each_click = {zoom_line("32.0"), zoom_line("34.0"),
                            zoom_line("36.0"), zoom_line("34.0")};
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), zoom_line("34.0"));
  auto next = each_click.begin();
  for (const std::string& line : sent) {
    next = std::find(next, each_click.end(), line);
    ASSERT_NE(next, each_click.end()) << line << " out of order";
    ++next;
  }
  EXPECT_NEAR(static_cast<double>(width()) / before, 34.0 / 30.0, 0.05);

  // The wheel event of other platforms; X11 gives buttons 4 and 5.
  const std::size_t wheel_line = session().upstream().size();
  session().eval("event generate .canvas <MouseWheel> -delta -120");
  EXPECT_EQ(sent_since(wheel_line), protocol::group('Z', {"32.0"}));
  EXPECT_EQ(session().shell_errors(), Lines{});
}

TEST_P(LiveViewTest, KeysActAsTheirButtons) {
  struct Row {
    const char* key;     // as xdotool names it
    const char* window;  // where the pointer is: the canvas or the panel
    const char* button;  // the control that sends the same
  };
  const char* main = ".canvas";
  const char* panel = ".controls.axislabel";
  const Row rows[] = {
      {"Up", main, ".controls.frame1.framex.x1"},
      {"Left", panel, ".controls.frame1.framey.y2"},
      {"Next", main, ".controls.frame1.framez.z2"},
      {"plus", panel, ".controls.frame2.framezoom.zoom1"},
      {"KP_Subtract", main, ".controls.frame2.framezoom.zoom2"},
      {"bracketright", main, ".controls.frame2.frameres.res1"},
      {"bracketleft", panel, ".controls.frame2.frameres.res2"},
      {"shift+Down", main, ".controls.frame2.frameexag.exag2"},
      {"ctrl+Right", panel, ".controls.shift.shift1.7"},
      {"ctrl+Down", main, ".controls.shift.shift1.0"},
      {"Home", panel, ".controls.frame1.framet.topo"},
      {"t", main, ".controls.frame1.framet.topo"},
      {"r", main, ".controls.action.update"},
      {"F5", panel, ".controls.action.update"},
  };
  const std::string state =
      "set xrot 0.392; set yrot 0.196; set zrot 0.196; set ZOOM 30.0; "
      "set RES 3; set EXAG 3.0; set minx -3.14; set maxx 3.14; "
      "set miny -3.14; set maxy 3.14";
  session().eval(".about.ok invoke");
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.key) + " over " + row.window);
    session().eval(state);
    point_at(row.window);
    const std::size_t first_line = session().upstream().size();
    act({"key", row.key});
    settle_sent(first_line);
    const Lines by_key = sent_since(first_line);
    const std::string after_key = session().eval(
        "list $xrot $yrot $zrot "
        "$ZOOM $RES $EXAG $minx $maxx "
        "$miny $maxy");
    session().eval(state);
    EXPECT_FALSE(by_key.empty());
    EXPECT_EQ(by_key, sent_by_button(row.button));
    EXPECT_EQ(session().eval("list $xrot $yrot $zrot $ZOOM $RES $EXAG $minx "
                             "$maxx $miny $maxy"),
              after_key);
    settle();
  }

  // Typed into an entry of a dialog, the same keys are text.
  session().eval("function");
  ASSERT_EQ(session().wait_for("winfo ismapped .param", "1"), "1");
  point_at(".param.frame1.function.entry");
  act({"click", "1"});
  ASSERT_EQ(session().wait_for("focus", ".param.frame1.function.entry"),
            ".param.frame1.function.entry")
      << session().eval(
             "list [winfo pointerxy .] [winfo containing "
             "{*}[winfo pointerxy .]] [wm geometry .param]");
  act({"key", "End"});
  const std::size_t typing = session().upstream().size();
  act({"type", "rth"});
  act({"key", "Up", "key", "bracketright"});
  EXPECT_EQ(session().wait_for(".param.frame1.function.entry get", "xy+srth]"),
            "xy+srth]");
  EXPECT_EQ(sent_since(typing), Lines{});
  // Return in the function entry does what "update" does.
  session().eval("set f {sin(x) * cos(y)}");
  const std::size_t returned = session().upstream().size();
  act({"key", "Return"});
  settle_sent(returned);
  const Lines by_return = sent_since(returned);
  ASSERT_EQ(by_return.size(), 15u);
  EXPECT_EQ(by_return[2], "fsin(x) * cos(y)");
  EXPECT_EQ(sent_by_button(".param.frame2.update"), by_return);
  session().eval("destroy .param; set f xy+s");

  // F1 opens the help, Control+S the save dialog, whose name is saved.
  point_at(main);
  act({"key", "F1"});
  EXPECT_EQ(session().wait_for("winfo ismapped .help", "1"), "1");
  session().eval("destroy .help");
  point_at(main);
  act({"key", "ctrl+s"});
  ASSERT_EQ(session().wait_for("winfo ismapped .__tk_filedialog", "1"), "1");
  const support::TempDir folder("key-save");
  const auto saved = folder.path() / "picture.svg";
  point_at(".__tk_filedialog");
  act({"type", saved.string()});
  act({"key", "Return"});
  EXPECT_EQ(session().wait_for("winfo ismapped .__tk_filedialog", "0"), "0");
  EXPECT_TRUE(
      support::wait_until([&] { return std::filesystem::exists(saved); }, 10s));

  // Control+Q quits as File, Quit does.
  point_at(main);
  act({"key", "ctrl+q"});
  const auto status = session().wait_engine_exit(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(session().upstream().back(), protocol::group('q', {}).front());
  EXPECT_EQ(session().shell_errors(), Lines{});
}

// Each switch's key and check button flip one setting and send it through
// the queue, as every key does: "h" hidden lines, "n" numbers on the axes,
// "c" colour by height.
TEST_P(LiveViewTest, SwitchKeysAndCheckButtonsSendTheirLines) {
  session().eval(".about.ok invoke");
  struct Row {
    const char* key;     // as xdotool names it
    char letter;         // the line it sends
    const char* window;  // where the pointer is when the key is pressed
    const char* button;  // the check button instead of the key, if any
    const char* on;      // the switch's value afterwards
  };
  const char* main = ".canvas";
  const char* panel = ".controls.axislabel";
  const Row rows[] = {
      {"h", 'H', main, nullptr, "1"},
      {"h", 'H', panel, nullptr, "0"},
      {"h", 'H', nullptr, ".controls.hidden", "1"},
      {"h", 'H', nullptr, ".controls.hidden", "0"},
      {"n", 'N', main, nullptr, "1"},
      {"n", 'N', panel, nullptr, "0"},
      {"n", 'N', nullptr, ".controls.switches.numbers", "1"},
      {"n", 'N', nullptr, ".controls.switches.numbers", "0"},
      {"c", 'C', panel, nullptr, "1"},
      {"c", 'C', main, nullptr, "0"},
      {"c", 'C', nullptr, ".controls.switches.by_height", "1"},
      {"c", 'C', nullptr, ".controls.switches.by_height", "0"},
  };
  const std::map<char, std::string> settings{
      {'H', "HIDDEN"}, {'N', "NUMBERS"}, {'C', "BY_HEIGHT"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.on) + " by " +
                 (row.button ? row.button : row.key));
    const std::size_t first_line = session().upstream().size();
    if (row.button != nullptr) {
      session().eval(std::string(row.button) + " invoke");
    } else {
      point_at(row.window);
      act({"key", row.key});
    }
    settle_sent(first_line);
    EXPECT_EQ(sent_since(first_line), protocol::group(row.letter, {row.on}));
    EXPECT_EQ(session().eval("set " + settings.at(row.letter)), row.on);
    if (row.button != nullptr) {
      EXPECT_EQ(session().eval(std::string(row.button) + " cget -variable"),
                settings.at(row.letter));
    }
  }
  // The three switches are the panel's last controls, in one column, each
  // starting where the others do.
  EXPECT_EQ(session().eval("lindex [pack slaves .controls] end"),
            ".controls.switches");
  EXPECT_EQ(session().eval("pack slaves .controls.switches"),
            ".controls.hidden .controls.switches.numbers "
            ".controls.switches.by_height");
  const std::string hidden_x = session().eval("winfo rootx .controls.hidden");
  EXPECT_EQ(session().eval("winfo rootx .controls.switches.numbers"), hidden_x);
  EXPECT_EQ(session().eval("winfo rootx .controls.switches.by_height"),
            hidden_x);
  // Narrower than the panel's framed rows, so they leave its width alone.
  EXPECT_LT(std::stoi(session().eval("winfo reqwidth .controls.switches")),
            std::stoi(session().eval("winfo width .controls.frame1")));
  EXPECT_EQ(session().shell_errors(), Lines{});
}

// File, "Save view..." and "Open view..." write and read the file that the
// dialog names, blanks and all.
TEST_P(LiveViewTest, ViewDialogsSaveAndOpenTheNamedFile) {
  session().eval(".about.ok invoke");
  const support::TempDir folder("view dialogs");
  const auto file = folder.path() / "my view.view";
  auto through_dialog = [&](const std::string& entry) {
    ASSERT_TRUE(session().open_modal(
        ".controls.mbar.file.menu invoke {" + entry + "}", ".__tk_filedialog"));
    point_at(".__tk_filedialog");
    act({"type", file.string()});
    act({"key", "Return"});
    EXPECT_EQ(session().wait_for("winfo ismapped .__tk_filedialog", "0"), "0");
  };
  // The engine saves the view it drew: the angle goes to it first.
  session().eval("set xrot 0.123456789; view::want x");
  through_dialog("Save view...");
  ASSERT_TRUE(
      support::wait_until([&] { return std::filesystem::exists(file); }, 10s));
  EXPECT_NE(support::read_file(file).find("\nxrot 0.123456789\n"),
            std::string::npos);

  session().eval("set xrot 1");
  const std::size_t first_line = session().upstream().size();
  through_dialog("Open view...");
  settle_sent(first_line);
  EXPECT_EQ(session().eval("set xrot"), "0.123456789");
  EXPECT_EQ(session().eval("winfo exists .error0"), "0");
  EXPECT_EQ(session().shell_errors(), Lines{});
}

TEST_P(LiveViewTest, ResizeSendsTheFullUpdateOnceTheSizeSettles) {
  const Ending found =
      support::run({"xdotool", "search", "--name", "^Vistrel-3D$"}, env_);
  const std::string window = found.out.substr(0, found.out.find('\n'));
  ASSERT_FALSE(window.empty()) << "no main window";
  const std::size_t first_line = session().upstream().size();
  // Two sizes in a row, as a hand dragging the border gives them. The shell
  // is stopped meanwhile, so that it takes both at once however busy the
  // machine is, as it would a quick hand.
  const pid_t shell = session().shell_pid();
  ASSERT_EQ(kill(shell, SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { kill(pid, SIGCONT); }
  } resume{shell};
  act({"windowsize", window, "450", "350", "windowsize", window, "500", "400"});
  ASSERT_EQ(kill(shell, SIGCONT), 0);
  settle();  // the re-centre once the size has settled, and its pass
  EXPECT_EQ(session().eval("winfo width .canvas"), "500");
  const Lines sent = sent_since(first_line);
  EXPECT_EQ(sent.size(), 15u) << "one full update";
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "450x350+0+0"), 0);

  // The default surface is symmetric about the origin, which the engine puts
  // at the canvas centre: the mesh is centred in the new canvas.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const std::string mesh = session().eval(
      "set blue {}; foreach item [.canvas find all] {if {[.canvas itemcget "
      "$item -fill] eq {blue}} {lappend blue $item}}; .canvas bbox {*}$blue");
  ASSERT_EQ(std::sscanf(mesh.c_str(), "%d %d %d %d", &x1, &y1, &x2, &y2), 4);
  EXPECT_NEAR((x1 + x2) / 2.0, 250, 3) << mesh;
  EXPECT_NEAR((y1 + y2) / 2.0, 200, 3) << mesh;
  EXPECT_EQ(session().shell_errors(), Lines{});
}

// The extent of the points of the canvas's visible items (of one colour,
// if given): unlike Tk's boxes, which reach past a line's ends by its width,
// it grows exactly with the zoom.
struct Extent {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double width() const { return x2 - x1; }
  double height() const { return y2 - y1; }
};

Extent drawn_extent(GuiSession& session, const std::string& fill = "") {
  const std::string text = session.eval(
      "set e {1e9 1e9 -1e9 -1e9}; foreach item [.canvas find all] {if "
      "{[.canvas itemcget $item -state] ne {hidden} && ({" +
      fill + "} eq {} || [.canvas itemcget $item -fill] eq {" + fill +
      "})} {foreach {x y} [.canvas coords $item] {lassign $e x1 y1 x2 y2; "
      "set e [list [expr {min($x1, $x)}] [expr {min($y1, $y)}] "
      "[expr {max($x2, $x)}] [expr {max($y2, $y)}]]}}}; set e");
  Extent extent;
  EXPECT_EQ(std::sscanf(text.c_str(), "%lf %lf %lf %lf", &extent.x1, &extent.y1,
                        &extent.x2, &extent.y2),
            4)
      << text;
  return extent;
}

// The full update of the start-up settings, but for the zoom and the size.
Lines start_update(const std::string& zoom, const std::string& geometry) {
  Lines lines = protocol::group('a', {});
  for (const Lines& group :
       {protocol::group('G', {}),
        protocol::group(
            'f', {"xy+s", "-3.14", "3.14", "-3.14", "3.14", "blue", "10", "3.0",
                  zoom, "0.392", "0.196", "0.196", geometry})}) {
    lines.insert(lines.end(), group.begin(), group.end());
  }
  return lines;
}

// Resized, the picture keeps its share of the window: the zoom follows the
// canvas's smaller side and reaches the engine with the re-centre.
TEST_P(LiveViewTest, ResizeScalesTheZoomWithTheSmallerSide) {
  struct Row {
    int width, height;  // the main window's new size, which the canvas fills
    const char* zoom;   // the zoom then
  };
  // From the start: a 302 by 302 canvas at zoom 30.0.
  const Row rows[] = {
      {604, 700, "60.0"}, {906, 302, "30.0"}, {453, 453, "45.0"}};
  const Extent start = drawn_extent(session(), "blue");
  for (const Row& row : rows) {
    const std::string size =
        std::to_string(row.width) + "x" + std::to_string(row.height);
    SCOPED_TRACE(size);
    const std::size_t first_line = session().upstream().size();
    session().eval("wm geometry . " + size);
    const std::string geometry = size + "+0+0";
    ASSERT_TRUE(support::wait_until(
        [&] {
          const Lines sent = sent_since(first_line);
          return !sent.empty() && sent.back() == geometry;
        },
        10s));
    settle();
    EXPECT_EQ(sent_since(first_line), start_update(row.zoom, geometry));
    EXPECT_EQ(session().eval("set ZOOM"), row.zoom);
    // The engine drew the mesh at that zoom, centred in the canvas.
    const Extent mesh = drawn_extent(session(), "blue");
    const double scale = std::stod(row.zoom) / 30.0;
    EXPECT_NEAR(mesh.width() / start.width(), scale, 0.01);
    EXPECT_NEAR(mesh.height() / start.height(), scale, 0.01);
    EXPECT_NEAR((mesh.x1 + mesh.x2) / 2, row.width / 2.0, 1);
    EXPECT_NEAR((mesh.y1 + mesh.y2) / 2, row.height / 2.0, 1);
  }
  EXPECT_EQ(session().shell_errors(), Lines{});
}

// The key "f" sets the zoom at which the picture fills about four fifths of
// the canvas's smaller side, from a picture too small or too large.
TEST_P(LiveViewTest, FitKeyFillsFourFifthsOfTheSmallerSide) {
  struct Row {
    int width, height;  // the main window's size, which the canvas fills
    const char* zoom;   // the zoom before "f"
  };
  const Row rows[] = {{302, 302, "5.0"}, {302, 302, "200"}, {600, 400, "3"}};
  for (const Row& row : rows) {
    const std::string size =
        std::to_string(row.width) + "x" + std::to_string(row.height);
    SCOPED_TRACE(size + " at zoom " + row.zoom);
    if (session().eval("wm geometry .") != size + "+0+0") {
      // Past the re-centre that the resize brings.
      const std::size_t resized = session().upstream().size();
      session().eval("wm geometry . " + size);
      ASSERT_TRUE(support::wait_until(
          [&] {
            const Lines sent = sent_since(resized);
            return !sent.empty() && sent.back() == size + "+0+0";
          },
          10s));
      settle();
    }
    session().eval(std::string("set ZOOM ") + row.zoom + "; apply");
    settle();
    const Extent before = drawn_extent(session());
    point_at(".canvas");
    const std::size_t first_line = session().upstream().size();
    act({"key", "f"});
    settle_sent(first_line);
    const std::string zoom = session().eval("set ZOOM");
    EXPECT_EQ(sent_since(first_line), Lines{zoom_line(zoom)});

    const double side = std::min(row.width, row.height);
    const Extent after = drawn_extent(session());
    const double filled = std::max(after.width(), after.height()) / side;
    EXPECT_NEAR(filled, 0.8, 0.08)
        << "from " << std::max(before.width(), before.height()) / side;
  }
  EXPECT_EQ(session().shell_errors(), Lines{});
}

// domainshift sends the domain as it stands, for a user's script too; the
// shift buttons, their keys and a drag with Shift held all call it, so that
// a user's own version of it is the one that they use.
TEST_P(LiveViewTest, DomainshiftSendsTheDomainAndEveryShiftCallsIt) {
  session().eval(".about.ok invoke");
  const std::string before = picture();
  const std::size_t drawn = clears(session().downstream());
  std::size_t first_line = session().upstream().size();
  EXPECT_EQ(session().eval("set minx -1; set maxx 2; set miny -0.5; "
                           "set maxy 1.5; domainshift"),
            "");
  settle_sent(first_line);
  EXPECT_EQ(sent_since(first_line),
            protocol::group('D', {"-1", "2", "-0.5", "1.5"}));
  EXPECT_GT(clears(session().downstream()), drawn);
  EXPECT_NE(picture(), before);

  session().eval(
      "rename domainshift real_domainshift; set calls 0; "
      "proc domainshift {} {incr ::calls; real_domainshift}");
  first_line = session().upstream().size();
  session().eval(".controls.shift.shift2.a invoke");
  settle_sent(first_line);
  EXPECT_EQ(session().eval("set calls"), "1");

  point_at(".canvas");
  first_line = session().upstream().size();
  act({"key", "ctrl+Left"});
  settle_sent(first_line);
  EXPECT_EQ(session().eval("set calls"), "2");

  // The drag reads the bounds in decimal: 010 is ten.
  session().eval("set minx 010; set maxx 20");
  const Rect canvas = where(".canvas");
  const std::string x0 = std::to_string(canvas.center_x());
  const std::string y0 = std::to_string(canvas.center_y());
  first_line = session().upstream().size();
  act({"mousemove", x0, y0, "keydown", "shift", "mousedown", "1", "mousemove",
       std::to_string(canvas.center_x() + 30), y0, "mouseup", "1", "keyup",
       "shift"});
  settle_drag();
  EXPECT_GE(std::stoi(session().eval("set calls")), 3);
  EXPECT_NEAR(number("$maxx - $minx"), 10, 1e-5);
  const Lines sent = sent_since(first_line);
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(Lines(sent.end() - 4, sent.end()),
            protocol::group(
                'D', {session().eval("set minx"), session().eval("set maxx"),
                      session().eval("set miny"), session().eval("set maxy")}));
  EXPECT_EQ(session().shell_errors(), Lines{});
}

TEST_P(LiveViewTest, ControlPanelOpensBesideTheMainWindow) {
  struct Row {
    const char* main_at;
    bool right;  // right of the main window, else left of it
  };
  const Row rows[] = {{"+0+0", true}, {"+700+0", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.main_at);
    session().eval(
        std::string("catch {destroy .about .controls}; wm geometry ") + ". " +
        row.main_at + "; update");
    session().eval("controls; update");
    ASSERT_EQ(session().wait_for("winfo ismapped .controls", "1"), "1");
    const Rect main = where(".");
    const Rect panel = where(".controls");
    if (row.right) {
      EXPECT_GE(panel.x, main.x + main.width);
    } else {
      EXPECT_LE(panel.x + panel.width, main.x);
    }
    EXPECT_LE(panel.x + panel.width, 1024);
    EXPECT_GE(panel.x, 0);
    EXPECT_EQ(panel.y, main.y);
  }
  EXPECT_EQ(session().shell_errors(), Lines{});
}

// The box of the blue mesh's pixels, pure or smoothed against the black
// background; none when there are none.
std::optional<Rect> bluish_bounds(const Image& image) {
  std::optional<Rect> box;
  int right = 0, bottom = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const support::Rgb pixel = image.at(x, y);
      if (pixel[2] < 64 || pixel[0] >= 32 || pixel[1] >= 32) continue;
      if (!box) box = Rect{x, y, 0, 0};
      box->x = std::min(box->x, x);
      box->y = std::min(box->y, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  if (box) {
    box->width = right - box->x + 1;
    box->height = bottom - box->y + 1;
  }
  return box;
}

// Waits until the engine has written the file that a save asked for.
bool saved(const std::filesystem::path& file) {
  return support::wait_until([&] { return std::filesystem::exists(file); },
                             slow);
}

// The engine's numbers on the axes reach the canvas as text items in either
// shell, and a saved PDF holds each of them as text.
TEST_P(LiveViewTest, NumbersOnTheAxesAreDrawnAndSaved) {
  session().eval(".about.ok invoke");
  const std::size_t first_line = session().upstream().size();
  session().eval(".controls.switches.numbers invoke");
  settle_sent(first_line);
  // The start view's domain runs from -3.14 to 3.14 and the z axis stands
  // for -5/3 to 5/3; drawn 100 to 200 pixels long, the axes take steps of 2,
  // 2 and 1 for 40 pixels between numbers, with 0 left out.
  const std::string texts =
      "lsort [lmap item [.canvas find all] {if {[.canvas type $item] ne "
      "{text}} continue; .canvas itemcget $item -text}]";
  const std::string expected = "-1 -2 -2 1 2 2 x y z";
  EXPECT_EQ(session().eval(texts), expected);
  // The numbers are anchored away from their axes, the names centred.
  const std::string anchors =
      "lsort -unique [lmap item [.canvas find all] {if {[.canvas type $item] "
      "ne {text}} continue; list [string is alpha [.canvas itemcget $item "
      "-text]] [.canvas itemcget $item -anchor]}]";
  const std::string found = session().eval(anchors);
  EXPECT_NE(found.find("1 center"), std::string::npos) << found;
  EXPECT_EQ(found.find("0 center"), std::string::npos) << found;

  const support::TempDir dir("numbers");
  const auto pdf = dir.path() / "numbers.pdf";
  session().eval("save_picture " + pdf.string());
  ASSERT_TRUE(saved(pdf));
  // Ghostscript reads the words back out of the PDF.
  const Ending text =
      support::run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                    "-sDEVICE=txtwrite", "-o", "-", pdf.string()},
                   env_, 60s);
  ASSERT_TRUE(text.status == 0) << text.err;
  std::istringstream words_in(text.out);
  std::vector<std::string> words{std::istream_iterator<std::string>(words_in),
                                 std::istream_iterator<std::string>()};
  std::sort(words.begin(), words.end());
  std::string joined;
  for (const std::string& word : words) {
    joined += (joined.empty() ? "" : " ") + word;
  }
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(session().shell_errors(), Lines{});
}

// Each format that the engine writes is read back by a program that reads
// it, at the canvas's size, with the picture that the canvas shows; a save
// sends its line and nothing else, and draws nothing.
TEST_P(LiveViewTest, SavedPicturesAreReadBackAsTheyAreShown) {
  session().eval(".about.ok invoke");
  settle();
  const support::TempDir dir("save");
  const Rect canvas = where(".canvas");
  const std::string before = picture();
  const std::size_t first_line = session().upstream().size();
  const std::size_t drawn = clears(session().downstream());
  auto query = [&](const std::vector<std::string>& argv) {
    const Ending result = support::run(argv, env_, 60s);
    EXPECT_TRUE(result.status == 0) << argv.front() << ": " << result.err;
    return result.out;
  };
  const std::vector<std::string> names = {
      "picture.svg", "picture.png", "picture.pdf", "picture.eps", "picture.ps"};
  Lines expected_lines;
  for (const std::string& name : names) {
    const auto file = dir.path() / name;
    session().eval("save_picture " + file.string());
    expected_lines.push_back(text_size_line());
    expected_lines.push_back("P" + file.string());
    ASSERT_TRUE(saved(file)) << name;
  }

  // SVG: an XML document of the canvas's size in pixels, with one stroke
  // for the line items of each colour in turn.
  const auto svg = dir.path() / "picture.svg";
  auto xpath = [&](const std::string& expression) {
    std::string value = query({"xmllint", "--xpath", expression, svg.string()});
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  };
  EXPECT_EQ(xpath("string(/*[local-name()='svg']/@width)"),
            std::to_string(canvas.width) + "px");
  EXPECT_EQ(xpath("string(/*[local-name()='svg']/@height)"),
            std::to_string(canvas.height) + "px");
  // The blue mesh, the grey axes and their red markers.
  const std::string strokes = "//*[local-name()='path'][contains(@style,";
  EXPECT_NE(xpath("count(" + strokes + "'stroke:rgb(0%,0%,100%)')])"), "0");
  EXPECT_NE(xpath("count(//*[local-name()='path'][contains(@style,"
                  "'fill:rgb(100%,0%,0%)')])"),
            "0");

  // PNG, PDF and PostScript, encapsulated or not: read at the canvas's size
  // with the blue mesh where the screen shows it.
  const Image screen = support::screenshot(env_).crop(canvas);
  const std::optional<Rect> screen_mesh = bluish_bounds(screen);
  ASSERT_TRUE(screen_mesh);
  for (const char* name :
       {"picture.png", "picture.pdf", "picture.eps", "picture.ps"}) {
    SCOPED_TRACE(name);
    const auto file = dir.path() / name;
    auto read = file;
    if (file.extension() != ".png") {
      read = dir.path() / (std::string(name) + ".back.png");
      query({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
             "-r72", "-dEPSCrop", "-o", read.string(), file.string()});
    }
    const Image back = support::read_picture(read, env_);
    EXPECT_EQ(back.width, canvas.width);
    EXPECT_EQ(back.height, canvas.height);
    const std::optional<Rect> mesh = bluish_bounds(back);
    ASSERT_TRUE(mesh);
    EXPECT_NEAR(mesh->x, screen_mesh->x, 2);
    EXPECT_NEAR(mesh->y, screen_mesh->y, 2);
    EXPECT_NEAR(mesh->width, screen_mesh->width, 3);
    EXPECT_NEAR(mesh->height, screen_mesh->height, 3);
  }

  // Saving again replaces the file whole.
  session().eval("save_picture " + svg.string());
  expected_lines.push_back(text_size_line());
  expected_lines.push_back("P" + svg.string());
  settle();
  EXPECT_EQ(support::read_file(svg).substr(0, 5), "<?xml");

  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().string().find(".back.") == std::string::npos) {
      files.insert(entry.path().filename().string());
    }
  }
  EXPECT_EQ(files, std::set<std::string>(names.begin(), names.end()));
  EXPECT_EQ(sent_since(first_line), expected_lines);
  EXPECT_EQ(clears(session().downstream()), drawn);
  EXPECT_EQ(picture(), before);
  EXPECT_EQ(session().shell_errors(), Lines{});
}

TEST_P(LiveViewTest, BadPictureNameOpensTheErrorWindowAndWritesNothing) {
  session().eval(".about.ok invoke");
  const support::TempDir dir("bad-save");
  std::filesystem::create_directory(dir.path() / "folder.svg");
  struct Row {
    std::string path;
    const char* why;  // what the message says
    bool sent;        // whether the line goes to the engine
  };
  const std::string ends = ".png, .svg, .pdf, .eps or .ps";
  const Row rows[] = {
      {(dir.path() / "picture.bmp").string(), ends.c_str(), true},
      {(dir.path() / "picture").string(), ends.c_str(), true},
      {(dir.path() / "no" / "such" / "folder" / "picture.svg").string(),
       "No such file or directory", true},
      {(dir.path() / "no" / "such" / "folder" / "picture.png").string(),
       "No such file or directory", true},
      {(dir.path() / "folder.svg").string(), "Is a directory", true},
      {(dir.path() / "two\nlines.png").string(), "line break", false},
  };
  const std::string before = picture();
  const std::size_t first_line = session().upstream().size();
  Lines expected_lines;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    // A query is one line: the line break goes in as Tcl's escape.
    std::string word = row.path;
    const std::size_t at = word.find('\n');
    if (at != std::string::npos) word.replace(at, 1, "<LF>");
    session().eval("save_picture [string map [list <LF> \\n] {" + word + "}]");
    if (row.sent) {
      expected_lines.push_back(text_size_line());
      expected_lines.push_back("P" + row.path);
    }
    ASSERT_EQ(session().wait_for("winfo exists .error0", "1", slow), "1");
    const std::string message = session().eval(".error0.message cget -text");
    EXPECT_NE(message.find("Cannot save the picture as \"" + row.path + "\""),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(row.why), std::string::npos) << message;
    session().eval(".error0.ok invoke");
  }
  // Nothing else: no file, no other line for the engine, the same picture.
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(dir.path())) {
    files.push_back(entry.path());
  }
  EXPECT_EQ(files,
            std::vector<std::filesystem::path>{dir.path() / "folder.svg"});
  EXPECT_EQ(sent_since(first_line), expected_lines);
  EXPECT_EQ(picture(), before);
  EXPECT_EQ(session().shell_errors(), Lines{});
}

}  // namespace
