// Odd and hostile input through the command loop: what the shell receives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "protocol/item_line.h"
#include "protocol/protocol_table.h"
#include "support/loop_run.h"
#include "support/temp_folder.h"

namespace {

// The lines of a function group over [-1, 1] x [-1, 1], unturned.
std::vector<std::string> function_lines(
    const std::string& text, const std::string& colour = "blue",
    const std::string& geometry = "300x300+0+0") {
  return protocol::group('f', {text, "-1", "1", "-1", "1", colour, "10", "1",
                               "30", "0", "0", "0", geometry});
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string function_group(const std::string& text,
                           const std::string& colour = "blue",
                           const std::string& geometry = "300x300+0+0") {
  return joined(function_lines(text, colour, geometry));
}

std::size_t count_items(const std::vector<std::string>& pass,
                        DownstreamKind kind) {
  return static_cast<std::size_t>(
      std::count_if(pass.begin(), pass.end(), [&](const std::string& line) {
        const auto read = read_downstream_line(line);
        return read && read->kind == kind;
      }));
}

// Every line reads back through the engine's one downstream reader: the
// clear, items of four plain numbers (no nan, inf or exponent) and an
// escaped colour word, error calls with an escaped message.
void expect_well_formed(const std::vector<std::string>& pass) {
  for (const std::string& line : pass) {
    EXPECT_TRUE(read_downstream_line(line).has_value()) << line;
  }
}

// The resolution's bounds are the grid size's own; the most negative one the
// line can hold still draws the axes alone, well formed.
TEST(BadInput, MostNegativeResolutionDrawsNoMesh) {
  LoopRun loop;
  loop.run(startup_update + "R-0x80000000\n");
  EXPECT_EQ(loop.state->res, -2147483647 - 1);
  const auto pass = loop.passes().back();
  EXPECT_EQ(count_items(pass, DownstreamKind::line_item), 7u);
  EXPECT_EQ(count_items(pass, DownstreamKind::rectangle_item), 8u);
  expect_well_formed(pass);
}

TEST(BadInput, NonFiniteValuesLeaveOutOnlyWhatCannotBeDrawn) {
  struct Row {
    std::string lines;
    std::size_t min_items, max_items;
  };
  const Row rows[] = {
      // The whole domain undefined: no mesh; the axes lose what touches it.
      {protocol::group_text('D', {"nan", "nan", "nan", "nan"}), 0, 15},
      {protocol::group_text('D', {"inf", "-inf", "0", "1"}), 0, 15},
      // A domain of zero width still draws every segment (all of length 0).
      {protocol::group_text('D', {"1", "1", "-3", "3"}), 195, 195},
      {"Z1e308\n", 0, 195},
      {"E1e308\n", 0, 195},
      {function_group("xl"), 195, 195},
      {function_group("1nq"), 15, 15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lines);
    LoopRun loop;
    loop.run(startup_update + row.lines);
    EXPECT_EQ(loop.status, 0);
    const auto pass = loop.passes().back();
    EXPECT_GE(pass.size() - 1, row.min_items);
    EXPECT_LE(pass.size() - 1, row.max_items);
    expect_well_formed(pass);
  }
}

TEST(BadInput, FunctionOfOperatorsOnly) {
  LoopRun loop;
  const std::string ops =
      "+-*/^scelnaq+-*/^scelnaq+-*/^scelnaq+-*/^scelnaq"
      "+-*/^scelnaq+-*/^scelnaq+-*/^";
  ASSERT_EQ(ops.size(), 77u);
  loop.run(startup_update + function_group(ops));
  EXPECT_STREQ(loop.state->function_text.data(), ops.c_str());
  EXPECT_TRUE(std::isnan(loop.state->x_lines[3][4].z));
  // The error window, no mesh, the axes.
  const auto pass = loop.passes().back();
  ASSERT_EQ(pass.size(), 1u + 1u + 15u);
  EXPECT_EQ(pass[1], "Error \"Function \\\"" + ops +
                         "\\\": value expected at character 3.\"");
}

TEST(BadInput, ColourWithEveryTclSpecialIsOneLiteralWord) {
  LoopRun loop;
  loop.run(startup_update + function_group("xy+s", "\\\"$[]{};#x"));
  const auto pass = loop.passes().back();
  EXPECT_TRUE(pass[1].ends_with(" -fill \\\\\\\"\\$\\[\\]\\{\\}\\;#x"))
      << pass[1];
}

TEST(BadInput, GarbageGeometryBeforeAnyKeepsTheStartCentre) {
  LoopRun loop;
  loop.run(function_group("xy+s", "blue", "#$%garbage"));
  EXPECT_EQ(loop.state->center_x, 150.0);
  EXPECT_EQ(loop.state->center_y, 150.0);
}

TEST(BadInput, NulBytesAndOverlongLines) {
  LoopRun loop;
  std::string input = startup_update;
  input += std::string(
      "x\0"
      "5\n",
      4);
  input += std::string(500, 'R') + "\n";
  input += std::string("\0\0\0\n", 4);
  // A marked line of a group is read from its second byte, whatever the
  // first one is.
  std::vector<std::string> group = function_lines("xy+s");
  group[1] = std::string(
      "\0"
      "0.5",
      4);
  group[9] = group[10] = group[11] = "none";
  input += joined(group);
  loop.run(input);
  EXPECT_EQ(loop.status, 0);
  EXPECT_EQ(loop.state->xrot, 0.392);
  EXPECT_EQ(loop.state->res, 10);
  EXPECT_EQ(loop.state->minx, 0.5);
  // 3 start-up passes, "x", the long line, the NUL line, the "f" group.
  EXPECT_EQ(loop.passes().size(), 3u + 1u + 1u + 1u + 1u);
}

class PointFiles : public ::testing::Test {
 protected:
  support::TempDir dir{"bad-input"};
  LoopRun loop;

  // Loads path and returns the error line of the pass, or "" when none.
  std::string load(const std::string& path) {
    loop.run(protocol::group_text('F', {path, "red", "grey", "30"}));
    const auto pass = loop.passes().back();
    return pass.size() > 1 && pass[1].starts_with("Error ") ? pass[1] : "";
  }
  std::string write(const std::string& name, const std::string& content) {
    std::ofstream(dir.file(name), std::ios::binary) << content;
    return dir.file(name);
  }
  static std::string lines(int n, const std::string& line) {
    std::string text;
    for (int i = 0; i < n; ++i) text += line;
    return text;
  }
};

TEST_F(PointFiles, RefusedFilesSayWhy) {
  struct Row {
    std::string name, content, message_tail;
  };
  const Row rows[] = {
      {"binary",
       std::string("\x7f"
                   "ELF\0\1\2\n",
                   8),
       " line 1.\""},
      {"long", std::string(10000, '1'),
       " line 1: more than " + std::to_string(longest_point_line) +
           " bytes.\""},
      {"many", lines(1001, "1 2 3\n"), ": more than 1000 points.\""},
      {"huge", lines(100000, "1 2 3\n"), ": more than 1000 points.\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = write(row.name, row.content);
    const std::string error = load(path);
    EXPECT_EQ(error,
              "Error \"Error reading \\\"" + path + "\\\"" + row.message_tail);
  }
  const std::string folder = dir.path().string();
  EXPECT_EQ(load(folder), "Error \"Error opening \\\"" + folder + "\\\"\"");
  EXPECT_EQ(loop.state->point_count, 0);
}

TEST_F(PointFiles, ExactlyAThousandPointsLoad) {
  EXPECT_EQ(load(write("full", lines(1000, "1 2 3\n"))), "");
  EXPECT_EQ(loop.state->point_count, 1000);
  EXPECT_EQ(count_items(loop.passes().back(), DownstreamKind::rectangle_item),
            1000u + 8u);
}

TEST_F(PointFiles, FileDeletedBetweenLoadsKeepsTheLastPoints) {
  const std::string path = write("chain", "0 0 0\n1 0 0\n1 1 0\n");
  EXPECT_EQ(load(path), "");
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(load(path), "Error \"Error opening \\\"" + path + "\\\"\"");
  EXPECT_EQ(loop.state->point_count, 3);
  EXPECT_EQ(count_items(loop.passes().back(), DownstreamKind::rectangle_item),
            3u + 8u);
}

}  // namespace
