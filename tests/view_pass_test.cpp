#include "engine/view_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "protocol/item_line.h"
#include "protocol/protocol_table.h"
#include "support/loop_run.h"
#include "support/temp_folder.h"

namespace {

using protocol::group_text;

// The items of a pass, without the calls that may come at its end, ahead
// of the next pass.
std::vector<std::string> drawn(std::vector<std::string> pass) {
  std::erase_if(pass, [](const std::string& line) {
    return line.starts_with(protocol::error_call_prefix) ||
           line.starts_with(protocol::view_call_prefix);
  });
  return pass;
}

// A function drawn with every switch on, its background given.
const std::string coloured_view =
    group_text('f', {"sin(x) * cos(y)", "0.5", "4.25", "-1e-3", "2",
                     "LightBlue", "17", "0.25", "25.5", "0.39269908169872414",
                     "-1.2345678901234567", "3", "402x302+0+0"}) +
    group_text('H', {"1"}) + group_text('N', {"1"}) + group_text('C', {"1"}) +
    group_text('B', {"dark slate gray"});

// Every setting elsewhere.
const std::string elsewhere =
    group_text('f', {"x", "0", "1", "0", "1", "green", "5", "1", "10", "1", "2",
                     "3", "402x302+0+0"}) +
    group_text('H', {"0"}) + group_text('N', {"0"}) + group_text('C', {"0"}) +
    group_text('b', {}) + group_text('B', {"white"});

TEST(ViewPassTest, ASavedViewOpensToTheVeryPass) {
  support::TempDir dir("view passes");
  const std::string file = dir.file("a [view] $x; |y.view");
  LoopRun loop;
  loop.run(coloured_view + group_text('W', {file}) + elsewhere +
           group_text('O', {file}));
  const auto passes = loop.passes();
  ASSERT_GE(passes.size(), 2u);
  // The save's own pass is the picture it saved; nothing but the pass.
  const std::size_t saved = 5;
  EXPECT_TRUE(drawn(passes[saved]) == drawn(passes[saved - 1]));
  EXPECT_TRUE(drawn(passes.back()) == drawn(passes[saved]));
  EXPECT_FALSE(drawn(passes.back()) == drawn(passes[passes.size() - 2]));
  // The opened view's settings went to the GUI ahead of its pass.
  const std::vector<std::string> lines = loop.lines();
  const auto call = std::find_if(lines.begin(), lines.end(), [](auto& line) {
    return line.starts_with(protocol::view_call_prefix);
  });
  ASSERT_NE(call, lines.end());
  const auto read = read_downstream_line(*call);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->kind, DownstreamKind::view_call);
  EXPECT_NE(call->find(" function \"sin(x) * cos(y)\" minx \"0.5\""),
            std::string::npos);
  EXPECT_NE(call->find(" background \"dark slate gray\""), std::string::npos);
  EXPECT_EQ(std::string(loop.state->background.data()), "dark slate gray");
  EXPECT_EQ(loop.state->show_axes, 1);
  for (const std::string& line : lines) {
    EXPECT_TRUE(read_downstream_line(line).has_value()) << line;
  }
}

TEST(ViewPassTest, FailuresOpenTheErrorWindowAndChangeNothing) {
  support::TempDir dir("failed views");
  const std::string missing = dir.file("no such.view");
  const std::string folder = dir.path().string();
  const struct {
    std::string lines;
    std::string said;
  } rows[] = {
      {group_text('O', {missing}),
       "Cannot open the view \"" + missing + "\": no such file."},
      {group_text('O', {""}), "Cannot open the view \"\": no such file."},
      {group_text('W', {folder}),
       "Cannot save the view as \"" + folder + "\": that is a folder."},
      {group_text('W', {dir.file("none/v.view")}),
       "Cannot save the view as \"" + dir.file("none/v.view") +
           "\": no such file or directory"},
      {group_text('O', {std::string(5000, 'a')}),
       "Cannot open the view: its name is too long."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.said);
    LoopRun loop;
    loop.run(coloured_view + row.lines);
    const auto passes = loop.passes();
    ASSERT_GE(passes.size(), 2u);
    // The error comes ahead of the pass, which redraws the same picture.
    EXPECT_TRUE(drawn(passes.back()) == drawn(passes[passes.size() - 2]));
    const std::vector<std::string> lines = loop.lines();
    std::string error = std::string(protocol::error_call_prefix);
    for (const std::string& line : lines) {
      if (line.starts_with(protocol::error_call_prefix)) error = line;
    }
    const auto read = read_downstream_line(error);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(unescape_tcl(read->word), row.said);
  }
}

// A view keeps its share of the canvas: the zoom scales with the smaller
// side of the canvas it opens in against the one it was saved in.
TEST(ViewPassTest, OpeningInAnotherCanvasScalesTheZoom) {
  const struct {
    const char* saved;  // "": no canvas line
    int width, height;  // the canvas it opens in
    const char* zoom;
  } rows[] = {
      {"300x300", 600, 600, "60"}, {"300x300", 600, 900, "60"},
      {"800x600", 400, 300, "15"}, {"600x400", 200, 1000, "15"},
      {"302x302", 302, 302, "30"}, {"", 600, 600, "30"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.saved);
    const auto start = std::make_unique<EngineState>();
    auto state_storage = std::make_unique<EngineState>();
    EngineState& state = *state_storage;
    state.canvas_width = row.width;
    state.canvas_height = row.height;
    ViewSettings view = view_of_state(*start);
    if (*row.saved == '\0') {
      view.given[static_cast<std::size_t>(ViewName::canvas)] = false;
    } else {
      view.set(ViewName::canvas, row.saved);
    }
    PassFlags flags;
    take_view(view, state, flags);
    EXPECT_EQ(view[ViewName::zoom], row.zoom);
    EXPECT_DOUBLE_EQ(state.zoom, view_number(row.zoom));
    EXPECT_TRUE(flags.resample);
  }
}

TEST(ViewPassTest, DrawingsThatAreOffSaveNoFunctionOrPointFile) {
  const auto storage = std::make_unique<EngineState>();
  EngineState& state = *storage;
  EXPECT_EQ(view_of_state(state)[ViewName::function], "xy+s");
  EXPECT_EQ(view_of_state(state)[ViewName::canvas], "300x300");
  EXPECT_EQ(view_of_state(state)[ViewName::background], "black");
  state.show_surface = 0;
  state.show_points = 1;  // with no file named
  const ViewSettings view = view_of_state(state);
  EXPECT_EQ(view[ViewName::function], "");
  EXPECT_EQ(view[ViewName::surface], "0");
  EXPECT_EQ(view[ViewName::points], "0");
  EXPECT_EQ(view[ViewName::point_file], "");
  // The view reads back as a whole view.
  ViewSettings again;
  ViewFault fault;
  EXPECT_TRUE(parse_view(format_view(view), again, fault)) << fault.why;
}

}  // namespace
