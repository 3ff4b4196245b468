// The window stays in the user's hands while a very slow picture is drawn:
// seven tangled parametric surfaces with hidden lines take the engine minutes
// a pass, and an action taken meanwhile (opening another view, switching a
// setting, quitting) is answered without waiting for that pass. The engine
// runs with each shell that users get on a private X server.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <string>

#include "support/gui_session.h"
#include "support/temp_folder.h"
#include "support/waiting.h"

namespace {

using gui::GuiSession;
using namespace std::chrono_literals;

// Bounds, never waits: the engine answers in a second or two once the slow
// pass has given way, and would take minutes if it did not.
constexpr auto answer_bound = 30s;

// Of the slow view, the surfaces' resolution and their number.
constexpr int slow_resolution = 64;
constexpr int slow_surfaces = 7;

// A view's settings, all but the ones given.
std::string settings(const std::string& function, int resolution,
                     bool hidden_lines, const std::string& colour) {
  return "# Vistrel-3D view\n"
         "function " +
         function +
         "\n"
         "minx -3\nmaxx 3\nminy -3\nmaxy 3\n"
         "xrot 0.392\nyrot 0.196\nzrot 0.196\nzoom 30\n"
         "resolution " +
         std::to_string(resolution) +
         "\n"
         "exaggeration 1\n"
         "colour " +
         colour +
         "\n"
         "background black\npoint_colour red\nline_colour white\n"
         "surface " +
         (function.empty() ? "0" : "1") +
         "\n"
         "axes 1\npoints 0\n"
         "hidden_lines " +
         (hidden_lines ? "1" : "0") +
         "\n"
         "numbers 0\ncolour_by_height 0\npoint_file \n";
}

// Seven parametric surfaces whose ranges run over a million periods: every
// cell lies across the whole picture, and hidden lines take minutes a pass.
std::string slow_view() {
  std::string text = settings("", slow_resolution, true, "green");
  for (int k = 1; k <= slow_surfaces; ++k) {
    const std::string n = std::to_string(k);
    text +=
        "\nsurface parametric\n"
        "x 3 * sin(u * " +
        n + ") * cos(v)\ny 3 * cos(u) * sin(v * " + n +
        ")\nz 3 * sin(u + v * " + n +
        ")\n"
        "u 0 1000000\nv 0 1000000\ncolour yellow\nshown 1\n";
  }
  return text;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// Segments in a mesh of n lines each way.
constexpr int mesh_segments(int n) { return 2 * n * (n - 1); }

class SlowPassTest : public testing::TestWithParam<gui::Shell> {};

INSTANTIATE_TEST_SUITE_P(Shells, SlowPassTest,
                         testing::Values(gui::Shell::wish, gui::Shell::native),
                         [](const testing::TestParamInfo<gui::Shell>& info) {
                           return gui::shell_name(info.param);
                         });

// How many line segments of a colour the canvas holds.
std::string lines_of(GuiSession& session, const std::string& colour) {
  return session.eval(
      "set items [gui_hook_items]; if {[dict exists $items "
      "line/" +
      colour + "]} {dict get $items line/" + colour + "} else {expr 0}");
}

TEST_P(SlowPassTest, ActionDuringASlowPassIsAnsweredAndDrawsTheWholePicture) {
  support::TempDir dir("slow pass");
  const auto slow = dir.path() / "slow.view";
  const auto simple = dir.path() / "simple.view";
  constexpr int simple_resolution = 10;
  write_file(slow, slow_view());
  write_file(simple, settings("x*y", simple_resolution, false, "green"));

  struct Row {
    const char* name;
    std::string action;  // Tcl, run by the shell as the user's action
    bool shell_stays;    // false: the shell may end before it answers
    // Waits for the answer (bounded) and checks it.
    std::function<void(GuiSession&)> answered;
  };
  const auto settled_with = [](const std::string& colour, int segments) {
    return [colour, segments](GuiSession& session) {
      ASSERT_TRUE(session.settle(answer_bound))
          << "the engine did not answer while the slow pass ran";
      // The pass after the one that gave way draws the whole picture.
      EXPECT_EQ(lines_of(session, colour), std::to_string(segments));
    };
  };
  const Row rows[] = {
      {"opening a simpler view", "open_view {" + simple.string() + "}", true,
       settled_with("green", mesh_segments(simple_resolution))},
      {"switching hidden lines off", "set HIDDEN 0; view::want H", true,
       settled_with("yellow", slow_surfaces * mesh_segments(slow_resolution))},
      {"quitting", "quit", false,
       [](GuiSession& session) {
         const auto status = session.wait_engine_exit(answer_bound);
         ASSERT_TRUE(status)
             << "the engine did not end while the slow pass ran";
         EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
             << "wait status " << *status;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GuiSession session(GetParam());
    ASSERT_TRUE(session.settle());
    ASSERT_EQ(session.eval("set HIDDEN"), "0");
    session.eval("open_view {" + slow.string() + "}");
    // The slow view's settings reach the interface once its pass is under
    // way; the action comes while it runs.
    ASSERT_EQ(session.wait_for("set HIDDEN", "1", answer_bound), "1")
        << "the slow pass showed nothing while it ran";
    // The action has run, and sent its line, once the query returns.
    const bool answered = session.query(row.action).ok;
    if (row.shell_stays) {
      ASSERT_TRUE(answered);
    }
    row.answered(session);
  }
}

}  // namespace
