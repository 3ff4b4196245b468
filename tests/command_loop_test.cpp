#include "engine/command_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/protocol_table.h"
#include "render/picture_file.h"
#include "support/loop_run.h"
#include "support/temp_folder.h"

namespace {

TEST(CommandLoop, StartupUpdateRunsThreePasses) {
  LoopRun loop;
  loop.run(startup_update);
  EXPECT_EQ(loop.status, 0);
  ASSERT_EQ(loop.passes().size(), 3u);
  const EngineState& s = *loop.state;
  EXPECT_EQ(s.show_axes, 1);
  EXPECT_EQ(s.show_points, 0);
  EXPECT_EQ(s.show_surface, 1);
  EXPECT_STREQ(s.function_text.data(), "xy+s");
  EXPECT_EQ(s.res, 10);
  EXPECT_EQ(s.center_x, 151.0);
  EXPECT_EQ(s.center_y, 151.0);
}

// One command line, then the state field it sets.
struct SingleLine {
  const char* input;
  double EngineState::*field;
  double expected;
};

TEST(CommandLoop, SingleLineCommandsSetTheirField) {
  const SingleLine rows[] = {
      {"x1e-1\n", &EngineState::xrot, 0.1},
      {"x.5\n", &EngineState::xrot, 0.5},
      {"x\n", &EngineState::xrot, 0.392},
      {"xabc\n", &EngineState::xrot, 0.392},
      {"x-\n", &EngineState::xrot, 0.392},
      {"y-1\n", &EngineState::yrot, -1.0},
      {"z2.5\n", &EngineState::zrot, 2.5},
      {"Z40\n", &EngineState::zoom, 40.0},
      {"E0\n", &EngineState::exag, 0.0},
      {"t\n", &EngineState::xrot, 0.0},
      {"t\n", &EngineState::zrot, 0.0},
      {"X5\n", &EngineState::xrot, 0.392},
  };
  for (const SingleLine& row : rows) {
    SCOPED_TRACE(row.input);
    LoopRun loop;
    loop.run(row.input);
    EXPECT_EQ(loop.passes().size(), 1u);
    EXPECT_DOUBLE_EQ((*loop.state).*row.field, row.expected);
  }
}

TEST(CommandLoop, ResolutionReadsHexAndOctal) {
  const std::pair<const char*, int> rows[] = {{"R010\n", 8},
                                              {"R0x1A\n", 26},
                                              {"R0x10\n", 16},
                                              {"R12abc\n", 12},
                                              {"R\n", 10}};
  for (const auto& [input, expected] : rows) {
    SCOPED_TRACE(input);
    LoopRun loop;
    loop.run(input);
    EXPECT_EQ(loop.state->res, expected);
  }
}

TEST(CommandLoop, SwitchCommandsTurnDrawingOnAndOff) {
  LoopRun loop;
  loop.run("b\ng\n");
  EXPECT_EQ(loop.state->show_axes, 0);
  EXPECT_EQ(loop.state->show_surface, 0);
  // The first pass still draws the surface; after "g" nothing is on.
  ASSERT_EQ(loop.passes().size(), 2u);
  EXPECT_EQ(loop.passes()[0].size(), 1u + 180u);
  EXPECT_EQ(loop.passes()[1].size(), 1u);
  loop.run("a\n");
  EXPECT_EQ(loop.state->show_axes, 1);
}

TEST(CommandLoop, GroupLinesAreValuesEvenWhenTheyLookLikeCommands) {
  LoopRun loop;
  loop.run(protocol::group_text('D', {"1", "q", "2", "x3"}) + "x0.5\n");
  ASSERT_EQ(loop.passes().size(), 2u);
  const EngineState& s = *loop.state;
  EXPECT_EQ(s.minx, 1.0);
  EXPECT_EQ(s.maxx, 3.14);  // "q" is no number: kept
  EXPECT_EQ(s.miny, 2.0);
  EXPECT_EQ(s.maxy, 3.14);  // "x3" is read from its first character: kept
  EXPECT_EQ(s.xrot, 0.5);
}

TEST(CommandLoop, ColourLineOfBlanksKeepsTheColour) {
  LoopRun loop;
  loop.run(protocol::group_text('F', {"points.data", "   ", "green", "25"}));
  EXPECT_STREQ(loop.state->point_color.data(), "red");
  EXPECT_STREQ(loop.state->line_color.data(), "green");
  EXPECT_STREQ(loop.state->data_file.data(), "points.data");
  EXPECT_EQ(loop.state->zoom, 25.0);
  EXPECT_EQ(loop.state->show_points, 1);
}

TEST(CommandLoop, ColourIsCutAtTheFirstBlankFunctionIsNot) {
  LoopRun loop;
  loop.run(protocol::group_text(
      'f', {" x + y ", "0", "1", "0", "1", "dark blue", "5", "1", "30", "0",
            "0", "0", "301x201+0+0"}));
  EXPECT_STREQ(loop.state->function_text.data(), "x + y");
  EXPECT_STREQ(loop.state->color.data(), "dark");
  EXPECT_EQ(loop.state->center_x, 150.0);
  EXPECT_EQ(loop.state->center_y, 100.0);
}

TEST(CommandLoop, GeometryLackingAHalfKeepsThatHalf) {
  LoopRun loop;
  const auto group = [](const std::string& geometry) {
    return protocol::group_text('f', {"x", "0", "1", "0", "1", "blue", "5", "1",
                                      "30", "0", "0", "0", geometry});
  };
  loop.run(group("640x480-10-20") + group("garbage") + group("100x"));
  EXPECT_EQ(loop.passes().size(), 3u);
  EXPECT_EQ(loop.state->center_x, 50.0);
  EXPECT_EQ(loop.state->center_y, 240.0);
}

TEST(CommandLoop, QuitEndsAfterItsOwnPass) {
  LoopRun loop;
  loop.run("q\nx1\n");
  EXPECT_EQ(loop.status, 0);
  ASSERT_EQ(loop.passes().size(), 1u);
  EXPECT_EQ(loop.state->xrot, 0.392);
  // The last pass still redraws what is switched on: the axes.
  EXPECT_EQ(loop.passes()[0].size(), 1u + 15u + 180u);
}

TEST(CommandLoop, CapitalQIsNotQuit) {
  LoopRun loop;
  loop.run("Q\nx1\n");
  EXPECT_EQ(loop.passes().size(), 2u);
  EXPECT_EQ(loop.state->xrot, 1.0);
}

TEST(CommandLoop, EndOfInputInsideAGroupRunsNoFurtherPass) {
  LoopRun loop;
  loop.run("x1\n" + group_start('f', {"xy", "0", "1"}, 3));
  EXPECT_EQ(loop.status, 0);
  EXPECT_EQ(loop.passes().size(), 1u);
  EXPECT_EQ(loop.lines().size(), loop.passes()[0].size());
}

TEST(CommandLoop, EmptyAndBlankLinesEachRunAPass) {
  LoopRun loop;
  loop.run("\n 1\n7\n");
  EXPECT_EQ(loop.passes().size(), 3u);
  EXPECT_EQ(loop.state->xrot, 0.392);
}

TEST(CommandLoop, LongLineIsOneProtocolLine) {
  LoopRun loop;
  // However long, a line begins one pass; its tail is no command of its own.
  loop.run("x" + std::string(5000, ' ') + "2" + std::string(100, 'a') + "x3\n");
  EXPECT_EQ(loop.passes().size(), 1u);
  EXPECT_EQ(loop.state->xrot, 2.0);
}

}  // namespace

namespace {

// A save draws nothing and writes the last drawing pass's lines, at the
// canvas's size, into the named file; a failed save opens the error window
// and keeps the picture.
TEST(CommandLoop, SaveWritesTheLastPictureAndDrawsNothing) {
  const support::TempDir dir("loop-save");
  const std::string png = dir.file("picture.png");
  const std::string missing = dir.file("no/such.svg");
  LoopRun loop;
  loop.run(startup_update + "x0.5\n" + "P" + png + "\nP" + missing + "\n");
  const auto passes = loop.passes();
  ASSERT_EQ(passes.size(), 4u);
  // The last drawing pass is the picture kept, line for line.
  std::string last;
  for (const std::string& line : passes.back()) last += line + "\n";
  const std::string error_line = "Error \"Cannot save the picture as \\\"" +
                                 missing + "\\\": No such file or directory.\"";
  ASSERT_EQ(passes.back().back(), error_line);
  last.erase(last.size() - error_line.size() - 1);
  EXPECT_EQ(loop.state->picture, last);
  EXPECT_EQ(loop.state->canvas_width, 302);
  EXPECT_EQ(loop.state->canvas_height, 302);

  cairo_surface_t* saved = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(saved), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(saved), 302);
  EXPECT_EQ(cairo_image_surface_get_height(saved), 302);
  cairo_surface_destroy(saved);
  // The same picture saved again by hand gives the same bytes.
  const std::string again = dir.file("again.png");
  std::array<char, message_capacity> message{};
  ASSERT_TRUE(save_picture({last, 302, 302, "black"}, again.c_str(), message));
  EXPECT_EQ(support::read_file(again), support::read_file(png));
}

// "T" sets the size of the saved pictures' text and runs no pass; a size no
// font can have, or no number, keeps the last.
TEST(CommandLoop, TextSizeSetsTheSavedTextAndDrawsNothing) {
  const support::TempDir dir("loop-text");
  const std::string png = dir.file("large.png");
  LoopRun loop;
  loop.run(startup_update + "N1\nT26.5\nT0\nT-3\nTx\nT1e9\nTnan\nP" + png +
           "\n");
  LoopRun without;
  without.run(startup_update + "N1\n");
  EXPECT_EQ(loop.lines(), without.lines());
  EXPECT_EQ(loop.state->text_size, 26.5);

  // The loop's save is the picture with its text at that size, not at the
  // default one.
  std::array<char, message_capacity> message{};
  const std::string large = dir.file("by-hand-large.png");
  const std::string usual = dir.file("by-hand-usual.png");
  const Picture picture{loop.state->picture, 302, 302, "black"};
  Picture larger = picture;
  larger.text_size = 26.5;
  ASSERT_TRUE(save_picture(larger, large.c_str(), message));
  ASSERT_TRUE(save_picture(picture, usual.c_str(), message));
  EXPECT_EQ(support::read_file(png), support::read_file(large));
  EXPECT_NE(support::read_file(png), support::read_file(usual));
}

// A name too long to hold is refused with the save's own message.
TEST(CommandLoop, SaveWithTooLongANameSaysSo) {
  LoopRun loop;
  loop.run(startup_update + "P/" + std::string(5000, 'a') + ".png\n");
  const auto lines = loop.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().substr(0, 34), "Error \"Cannot save the picture as ");
  EXPECT_NE(lines.back().find("...\\\": the name is too long.\""),
            std::string::npos);
}

}  // namespace
