// Adding, changing, removing and moving further surfaces through the command
// loop: what the GUI is told, and what each pass draws.
#include "engine/surface_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/item_line.h"
#include "protocol/protocol_table.h"
#include "support/loop_run.h"
#include "support/temp_folder.h"

namespace {

// An "S" group's values: slot, kind, text, y, z, u and v ranges, file,
// colour, shown.
std::string surface_group(const std::string& slot, const std::string& kind,
                          const std::string& text, const std::string& colour,
                          const std::string& file = "",
                          const std::string& shown = "1") {
  return protocol::group_text(
      'S', {slot, kind, text, "", "", "0", "1", "0", "1", file, colour, shown});
}

std::string torus_group(const std::string& slot) {
  return protocol::group_text(
      'S',
      {slot, "parametric", "(2+cos(v))*cos(u)", "(2+cos(v))*sin(u)", "sin(v)",
       "0", "6.283185307179586", "0", "6.283185307179586", "", "orange", "1"});
}

// The colours of the line items of a pass, with how many items have each.
std::vector<std::pair<std::string, int>> line_colours(
    const std::vector<std::string>& pass) {
  std::vector<std::pair<std::string, int>> colours;
  for (const std::string& line : pass) {
    const auto read = read_downstream_line(line);
    if (!read || read->kind != DownstreamKind::line_item) continue;
    const std::string colour = unescape_tcl(read->word);
    auto found = std::find_if(colours.begin(), colours.end(),
                              [&](const auto& c) { return c.first == colour; });
    if (found == colours.end()) {
      colours.emplace_back(colour, 1);
    } else {
      ++found->second;
    }
  }
  return colours;
}

// The lines that are not part of a pass's drawing: the calls to the GUI.
std::vector<std::string> calls(const LoopRun& loop, std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string& line : loop.lines()) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

TEST(SurfacePass, FurtherSurfacesAreDrawnAfterTheFirstInTheirColours) {
  LoopRun loop;
  loop.run(startup_update + surface_group("1", "function", "x", "red") +
           torus_group("2"));
  const auto passes = loop.passes();
  ASSERT_EQ(passes.size(), 5u);
  using Colours = std::vector<std::pair<std::string, int>>;
  // Ten lines of nine segments each way, per surface; the axes after them.
  EXPECT_EQ(line_colours(passes[3]),
            (Colours{{"blue", 180}, {"red", 180}, {"grey", 7}}));
  EXPECT_EQ(
      line_colours(passes[4]),
      (Colours{{"blue", 180}, {"red", 180}, {"orange", 180}, {"grey", 7}}));
  EXPECT_EQ(
      calls(loop, protocol::surfaces_call_prefix),
      (std::vector<std::string>{
          R"x(view::surfaces "function" "x" "" "" "" "" "" "" "" "red" "1")x",
          R"x(view::surfaces "function" "x" "" "" "" "" "" "" "" "red" "1" )x"
          R"x("parametric" "(2+cos(v))*cos(u)" "(2+cos(v))*sin(u)" "sin(v)" )x"
          R"x("0" "6.283185307179586" "0" "6.283185307179586" "" "orange" "1")x"}));
}

TEST(SurfacePass, RemoveMoveAndHideChangeTheList) {
  LoopRun loop;
  loop.run(startup_update + surface_group("1", "function", "x", "red") +
           surface_group("2", "function", "y", "green") +
           protocol::group_text('M', {"1"}) + protocol::group_text('X', {"2"}) +
           surface_group("1", "function", "y", "green", "", "0"));
  const auto passes = loop.passes();
  ASSERT_EQ(passes.size(), 8u);
  using Colours = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(
      line_colours(passes[5]),
      (Colours{{"blue", 180}, {"green", 180}, {"red", 180}, {"grey", 7}}));
  EXPECT_EQ(line_colours(passes[6]),
            (Colours{{"blue", 180}, {"green", 180}, {"grey", 7}}));
  EXPECT_EQ(line_colours(passes[7]), (Colours{{"blue", 180}, {"grey", 7}}));
  EXPECT_EQ(
      calls(loop, protocol::surfaces_call_prefix).back(),
      R"x(view::surfaces "function" "y" "" "" "" "" "" "" "" "green" "0")x");
}

// A request that cannot be carried out opens the error window, changes
// nothing, and the GUI is told the list as it stands.
TEST(SurfacePass, BadRequestsChangeNothing) {
  support::TempDir folder("surface_pass");
  const std::string ragged = folder.file("ragged.grid");
  std::ofstream(ragged) << "1 2 3\n4 5\n";
  struct Row {
    std::string group;
    std::string message_part;
  };
  const std::vector<Row> rows{
      {surface_group("3", "function", "x", "red"), "there are only 1"},
      {surface_group("1", "cone", "x", "red"), "\\\"cone\\\" is no kind"},
      {surface_group("1", "function", "", "red"), "it has no function"},
      {surface_group("1", "function", "x+*", "red"), "Function"},
      {surface_group("1", "function", "x", "nocolour"), "unknown color name"},
      {surface_group("1", "data", "", "red", ragged), "line 2"},
      {surface_group("1", "data", "", "red", folder.file("none")), "none"},
      {protocol::group_text('X', {"2"}), "no surface 2"},
      {protocol::group_text('M', {"1"}), "no surface 1 with one after it"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.group);
    LoopRun loop;
    loop.run(startup_update + surface_group("1", "function", "x", "red") +
             row.group);
    const auto errors = calls(loop, protocol::error_call_prefix);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(row.message_part), std::string::npos) << errors[0];
    EXPECT_EQ(
        calls(loop, protocol::surfaces_call_prefix).back(),
        R"x(view::surfaces "function" "x" "" "" "" "" "" "" "" "red" "1")x");
    EXPECT_EQ(line_colours(loop.passes().back()),
              (std::vector<std::pair<std::string, int>>{
                  {"blue", 180}, {"red", 180}, {"grey", 7}}));
  }
}

// A surface let go of is filled in again by the next request: whatever it
// held before (a data grid, a function, a request that failed), it draws,
// hidden lines and all, as a surface made new.
TEST(SurfacePass, ASurfaceFilledInAgainDrawsAsANewOne) {
  support::TempDir folder("surface_pass");
  const std::string grid = folder.file("small.grid");
  std::ofstream(grid) << "1 2 3\n4 5 6\n7 8 9\n";
  const std::string hidden = protocol::group_text('H', {"1"});
  LoopRun used;
  // One function is drawn and a second refused; then the torus fills in the
  // surface that held the data grid.
  used.run(startup_update + hidden +
           surface_group("1", "function", "x*y", "red") +
           surface_group("2", "function", "x+*", "red") +
           protocol::group_text('X', {"1"}) +
           surface_group("1", "data", "", "brown", grid) +
           protocol::group_text('X', {"1"}) + torus_group("1"));
  LoopRun fresh;
  fresh.run(startup_update + hidden + torus_group("1"));
  EXPECT_EQ(calls(used, protocol::error_call_prefix).size(), 1u);
  EXPECT_EQ(used.passes().back(), fresh.passes().back());
  EXPECT_EQ(calls(used, protocol::surfaces_call_prefix).back(),
            calls(fresh, protocol::surfaces_call_prefix).back());
}

TEST(SurfacePass, TheListHoldsSevenFurtherSurfaces) {
  LoopRun loop;
  std::string input = startup_update;
  for (int k = 1; k <= 8; ++k) {
    input += surface_group(std::to_string(k), "function", "x", "red");
  }
  loop.run(input);
  EXPECT_EQ(loop.state->further.count, 7);
  const auto errors = calls(loop, protocol::error_call_prefix);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("at most 8 surfaces"), std::string::npos);
}

// A data grid smaller than the resolution is drawn with its own lines: four
// columns and two rows give 2 * 3 + 4 * 1 segments.
TEST(SurfacePass, SmallDataGridDrawsItsOwnLines) {
  support::TempDir folder("surface_pass");
  const std::string grid = folder.file("small.grid");
  std::ofstream(grid) << "# heights\n1, 2, 3, 4\n\n5 6 7 8\n";
  LoopRun loop;
  loop.run(startup_update + protocol::group_text('g', {}) +
           surface_group("1", "data", "", "brown", grid));
  using Colours = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(line_colours(loop.passes().back()),
            (Colours{{"brown", 10}, {"grey", 7}}));
}

}  // namespace

namespace {

// The drawn items of a pass, without the clear line.
std::vector<std::string> items(const std::vector<std::string>& pass) {
  return {pass.begin() + 1, pass.end()};
}

// A view saved with further surfaces opens, in a fresh engine, to the same
// picture and the same list; a view whose data file has gone opens nothing.
TEST(SurfacePass, ViewsKeepTheFurtherSurfaces) {
  support::TempDir folder("surface_pass");
  const std::string grid = folder.file("hills.grid");
  std::ofstream(grid) << "0 1 0\n1 2 1\n0 1 0\n";
  const std::string view = folder.file("torus.view");
  LoopRun saved;
  saved.run(startup_update + protocol::group_text('H', {"1"}) +
            torus_group("1") + surface_group("2", "data", "", "#8b4513", grid) +
            protocol::group_text('W', {view}));
  ASSERT_TRUE(calls(saved, protocol::error_call_prefix).empty());
  LoopRun opened;
  opened.run(startup_update + protocol::group_text('O', {view}));
  ASSERT_TRUE(calls(opened, protocol::error_call_prefix).empty());
  EXPECT_EQ(items(opened.passes().back()), items(saved.passes().back()));
  EXPECT_EQ(calls(opened, protocol::surfaces_call_prefix).back(),
            calls(saved, protocol::surfaces_call_prefix).back());

  std::filesystem::remove(grid);
  LoopRun refused;
  refused.run(startup_update + surface_group("1", "function", "x", "red") +
              protocol::group_text('O', {view}));
  const auto errors = calls(refused, protocol::error_call_prefix);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Cannot open the view"), std::string::npos);
  EXPECT_NE(errors[0].find("hills.grid"), std::string::npos);
  EXPECT_EQ(refused.state->further.count, 1);
  EXPECT_EQ(refused.state->hidden_lines, 0);
}

}  // namespace
