// What each pass recomputes and draws, driven through the command loop.
#include "engine/redraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "draw/axis_numbers.h"
#include "protocol/item_line.h"
#include "protocol/protocol_table.h"
#include "support/loop_run.h"
#include "support/temp_folder.h"
#include "view/view.h"

namespace {

// How an item line reads back through the engine's one downstream reader; a
// line that does not read is a failure.
DownstreamLine read_back(const std::string& line) {
  const auto read = read_downstream_line(line);
  EXPECT_TRUE(read.has_value()) << line;
  return read.value_or(DownstreamLine{});
}

bool is_line(const std::string& item) {
  return read_back(item).kind == DownstreamKind::line_item;
}

bool is_rectangle(const std::string& item) {
  return read_back(item).kind == DownstreamKind::rectangle_item;
}

std::string colour_of(const std::string& item) {
  return unescape_tcl(read_back(item).word);
}

// The four coordinates of an item line.
std::vector<double> coordinates(const std::string& item) {
  const auto c = read_back(item).coords;
  return {c[0], c[1], c[2], c[3]};
}

// The start-up view, written out: where (x, y, z) lands on a 302x302 window.
std::pair<double, double> startup_canvas_point(double x, double y, double z) {
  const double a = 0.392, b = 0.196, g = 0.196;
  const double turned = x * std::cos(g) + y * std::sin(g);
  const double u = std::cos(b) * turned - z * std::sin(b);
  const double v = std::sin(a) * (std::sin(b) * turned + z * std::cos(b)) +
                   std::cos(a) * (y * std::cos(g) - x * std::sin(g));
  return {151.0 + 30.0 * u, 151.0 - 30.0 * v};
}

TEST(Redraw, StartupDrawsFromZerosThenTheSurface) {
  LoopRun loop;
  loop.run(startup_update);
  const auto passes = loop.passes();
  ASSERT_EQ(passes.size(), 3u);
  // "a" and "G" draw the zero-filled projections: everything at the centre.
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(passes[p].size(), 1u + 180u + 15u);
    for (std::size_t i = 1; i < passes[p].size(); ++i) {
      const auto c = coordinates(passes[p][i]);
      const double half = is_rectangle(passes[p][i]) ? 2.0 : 0.0;
      EXPECT_EQ(c, (std::vector<double>{150 - half, 150 - half, 150 + half,
                                        150 + half}));
    }
  }
  // The "f" group: 180 blue segments, then the axes on top.
  const auto& third = passes[2];
  ASSERT_EQ(third.size(), 1u + 180u + 15u);
  for (int i = 1; i <= 180; ++i) {
    EXPECT_TRUE(is_line(third[i]));
    EXPECT_EQ(colour_of(third[i]), "blue");
  }
  for (int k = 0; k < 15; ++k) {
    const std::string& item = third[181 + k];
    EXPECT_EQ(is_rectangle(item), k % 2 == 0);
    EXPECT_EQ(colour_of(item), k % 2 == 0 ? "red" : "grey");
  }
  // First x-line segment: (minx, miny) to (minx + dx, miny).
  const double dx = 6.28 / 9;
  const auto from = startup_canvas_point(-3.14, -3.14, 3 * std::sin(-6.28));
  const auto to =
      startup_canvas_point(-3.14 + dx, -3.14, 3 * std::sin(-6.28 + dx));
  const auto c = coordinates(third[1]);
  EXPECT_NEAR(c[0], from.first, 1e-5);
  EXPECT_NEAR(c[1], from.second, 1e-5);
  EXPECT_NEAR(c[2], to.first, 1e-5);
  EXPECT_NEAR(c[3], to.second, 1e-5);
  // The first axis marker sits on (minx, 0, 0).
  const auto axis = startup_canvas_point(-3.14, 0, 0);
  const auto marker = coordinates(third[181]);
  EXPECT_NEAR(marker[0], axis.first - 2, 1e-5);
  EXPECT_NEAR(marker[1], axis.second - 2, 1e-5);
}

// Marks a stored sample, so that a pass shows whether it sampled again.
constexpr double sentinel = 1e6;

TEST(Redraw, WhichCommandsSampleAgain) {
  struct Row {
    std::string command;
    bool samples;
  };
  const Row rows[] = {
      {"x0.5\n", false},
      {"t\n", false},
      {"Z40\n", true},
      {"R10\n", true},
      {"E3\n", true},
      {protocol::group_text('D', {"-3.14", "3.14", "-3.14", "3.14"}), true},
      {"a\n", false},
      {"q\n", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    LoopRun loop;
    loop.run(startup_update);
    loop.state->x_lines[0][0].z = sentinel;
    loop.run(row.command);
    EXPECT_EQ(loop.state->x_lines[0][0].z != sentinel, row.samples);
  }
}

// The resolution's bounds are the grid size's own; here only that a pass,
// with hidden lines or without, draws the mesh the view's grid size holds.
TEST(Redraw, MeshFollowsTheViewsGridSize) {
  struct Row {
    std::string commands;
    std::size_t mesh_items;
  };
  const Row rows[] = {{"R101\n", 19800u}, {"R1\n", 0u}, {"H1\nR1\n", 0u}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.commands);
    LoopRun loop;
    loop.run(startup_update + row.commands);
    const auto pass = loop.passes().back();
    ASSERT_EQ(pass.size(), 1u + row.mesh_items + 15u);
    for (std::size_t i = 1; i <= row.mesh_items; ++i) {
      ASSERT_EQ(colour_of(pass[i]), "blue") << pass[i];
    }
  }
}

TEST(Redraw, RotationProjectsTheStoredSamples) {
  LoopRun loop;
  loop.run(startup_update);
  const PlanePoint before = loop.state->x_projected[0][0];
  loop.state->x_lines[0][0].z = sentinel;
  loop.run("t\n");
  // Seen from straight above, u = x and v = y of the stored (changed) sample.
  EXPECT_EQ(loop.state->x_projected[0][0].u, -3.14);
  EXPECT_EQ(loop.state->x_projected[0][0].v, -3.14);
  EXPECT_NE(loop.state->x_projected[0][0].u, before.u);
}

TEST(Redraw, AxesSwitchedOffKeepTheirOldProjection) {
  LoopRun loop;
  loop.run(startup_update);
  const auto axes_before = loop.passes()[2];
  loop.run("b\nx1\ny1\na\n");
  const auto passes = loop.passes();
  ASSERT_EQ(passes.size(), 4u);
  const auto& last = passes[3];
  // The axes come back as they were last projected, not in the new view.
  ASSERT_EQ(last.size(), axes_before.size());
  for (std::size_t k = 181; k < last.size(); ++k) {
    EXPECT_EQ(last[k], axes_before[k]);
  }
  EXPECT_NE(last[1], axes_before[1]);  // the surface did turn
}

TEST(Redraw, DomainShiftMovesTheAxes) {
  LoopRun loop;
  loop.run(startup_update + protocol::group_text('D', {"0", "1", "-2", "4"}));
  const AxisPoints& axes = loop.state->axis_points;
  EXPECT_EQ(axes[0].x, 0.0);
  EXPECT_EQ(axes[1].x, 1.0);
  EXPECT_EQ(axes[3].y, 4.0);
  EXPECT_EQ(axes[4].y, -2.0);
  EXPECT_EQ(axes[6].z, 5.0);
  EXPECT_EQ(axes[7].z, -5.0);
  // Rotations alone never change the axis chain.
  loop.run("x1\nt\n");
  EXPECT_EQ(loop.state->axis_points[1].x, 1.0);
}

TEST(Redraw, MissingPointFileShowsAnErrorBeforeTheRedraw) {
  LoopRun loop;
  loop.run(startup_update +
           protocol::group_text(
               'F', {"/nonexistent/p\"[1].data", "red", "grey", "30"}));
  const auto passes = loop.passes();
  ASSERT_EQ(passes.size(), 4u);
  const auto& pass = passes[3];
  ASSERT_GE(pass.size(), 2u);
  EXPECT_EQ(pass[1],
            "Error \"Error opening \\\"/nonexistent/p\\\"\\[1\\].data\\\"\"");
  // No points were ever read: surface and axes only, and points stay on.
  EXPECT_EQ(pass.size(), 2u + 180u + 15u);
  EXPECT_EQ(loop.state->show_points, 1);
}

// The summed length of the line items of a pass, in canvas units.
double drawn_length(const std::vector<std::string>& pass) {
  double length = 0;
  for (const std::string& item : pass) {
    if (!is_line(item)) continue;
    const auto c = coordinates(item);
    length += std::hypot(c[2] - c[0], c[3] - c[1]);
  }
  return length;
}

// The last pass of the commands after start-up, and the last pass of the
// same commands without the lines of the switch's letter; the commands must
// each begin one pass.
struct SwitchedPasses {
  std::vector<std::string> drawn, plain;
};
SwitchedPasses run_with_and_without(const std::vector<std::string>& commands,
                                    char letter) {
  std::string with, without;
  for (const std::string& line : commands) {
    with += line + "\n";
    if (line[0] != letter) without += line + "\n";
  }
  LoopRun switched, plain;
  switched.run(startup_update + with);
  plain.run(startup_update + without);
  const auto passes = switched.passes();
  EXPECT_EQ(passes.size(), 3 + commands.size());
  return {passes.back(), plain.passes().back()};
}

// Each row runs after start-up against the same commands without their "H"
// lines: hidden lines off, or with the surface off, change no byte; on, a
// turned surface hides part of itself and of the axes.
TEST(Redraw, HiddenLinesLeaveOutOnlyWhatTheSurfaceHides) {
  struct Row {
    std::vector<std::string> commands;
    bool plain;
  };
  const Row rows[] = {
      {{"H0", "x-1.1"}, true},
      {{"H1", "H0", "x-1.1"}, true},
      {{"H1", "g", "x-1.1"}, true},
      {{"H1", "x-1.1"}, false},
      {{"H7", "Hx", "x-1.1"}, false},
      {{"H1", "R40", "x-1.1"}, false},
      // Seen from straight above, a surface hides nothing of itself.
      {{"H1", "b", "x-1.1", "t"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.commands));
    const auto [drawn, all] = run_with_and_without(row.commands, 'H');
    if (row.plain) {
      EXPECT_EQ(drawn, all);
      continue;
    }
    EXPECT_LT(drawn_length(drawn), 0.95 * drawn_length(all));
    EXPECT_GT(drawn_length(drawn), 0.3 * drawn_length(all));
  }
}

// Each row runs after start-up against the same commands without their "N"
// lines: numbers off, or with the axes off, change no byte; on, marks and
// texts in the axes' colour follow the pass as it was.
TEST(Redraw, AxisNumbersComeOnlyWithTheAxes) {
  struct Row {
    std::vector<std::string> commands;
    bool numbers;
  };
  const Row rows[] = {
      {{"N0", "x-1.1"}, false},      {{"N1", "N0", "x-1.1"}, false},
      {{"N1", "b", "x-1.1"}, false}, {{"N1", "x-1.1"}, true},
      {{"N1", "H1", "x-1.1"}, true}, {{"N1", "E0", "g"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.commands));
    const auto [drawn, all] = run_with_and_without(row.commands, 'N');
    if (!row.numbers) {
      EXPECT_EQ(drawn, all);
      continue;
    }
    ASSERT_GT(drawn.size(), all.size());
    EXPECT_TRUE(std::equal(all.begin(), all.end(), drawn.begin()));
    std::size_t texts = 0;
    for (std::size_t i = all.size(); i < drawn.size(); ++i) {
      EXPECT_EQ(colour_of(drawn[i]), "grey");
      if (read_back(drawn[i]).kind == DownstreamKind::text_item) ++texts;
    }
    EXPECT_GE(texts, 3u);  // the names at least
  }
}

// Over a level surface at z = 1.5 seen from above, a tick or a name shows
// exactly when the ray from it toward the viewer misses the surface.
TEST(Redraw, AxisNumbersBehindTheSurfaceAreLeftOut) {
  LoopRun loop;
  loop.run(startup_update + "N1\nH1\n" +
           protocol::group_text(
               'f', {"0.5", "-3.14", "3.14", "-3.14", "3.14", "blue", "10",
                     "3.0", "30.0", "0.392", "0.196", "0.196", "302x302+0+0"}));
  const EngineState& s = *loop.state;
  const View view =
      make_view(s.xrot, s.yrot, s.zrot, s.zoom, s.center_x, s.center_y, s.res);
  const ViewRotation& r = view.rotation;
  const double level = 1.5, edge = 3.14;
  // Hidden, shown, or too near the surface or its edge to tell.
  enum class Seen { hidden, shown, unclear };
  const auto seen = [&](const SamplePoint& p) {
    if (std::fabs(p.z - level) < 0.05) return Seen::unclear;
    if (p.z > level) return Seen::shown;
    const double reach = (level - p.z) / r.r22;
    const double x = std::fabs(p.x + reach * r.r02);
    const double y = std::fabs(p.y + reach * r.r12);
    if (std::fabs(x - edge) < 0.05 || std::fabs(y - edge) < 0.05) {
      return Seen::unclear;
    }
    return x < edge && y < edge ? Seen::hidden : Seen::shown;
  };
  std::vector<DownstreamLine> texts, lines;
  const auto pass = loop.passes().back();
  for (const std::string& line : pass) {
    const DownstreamLine read = read_back(line);
    if (read.kind == DownstreamKind::text_item) texts.push_back(read);
    if (read.kind == DownstreamKind::line_item) lines.push_back(read);
  }
  const auto canvas = [&](const SamplePoint& p) {
    const PlanePoint at = project(r, p);
    return std::array<double, 2>{view.canvas.x(at), view.canvas.y(at)};
  };
  // Whether a text item reads text within reach of the point.
  const auto text_near = [&](const SamplePoint& p, std::string_view text,
                             double reach) {
    const auto at = canvas(p);
    for (const DownstreamLine& item : texts) {
      if (item.text == text &&
          std::hypot(item.coords[0] - at[0], item.coords[1] - at[1]) <= reach) {
        return true;
      }
    }
    return false;
  };
  // Whether a tick mark, a short line, is centred on the point.
  const auto mark_at = [&](const SamplePoint& p) {
    const auto at = canvas(p);
    for (const DownstreamLine& item : lines) {
      const auto& c = item.coords;
      if (std::hypot(c[2] - c[0], c[3] - c[1]) < 7 &&
          std::hypot((c[0] + c[2]) / 2 - at[0], (c[1] + c[3]) / 2 - at[1]) <
              1e-3) {
        return true;
      }
    }
    return false;
  };
  std::array<int, 3> counts{};
  // The names: shown exactly when their point is.
  const std::pair<SamplePoint, const char*> names[] = {
      {{edge, 0, 0}, "x"}, {{0, edge, 0}, "y"}, {{0, 0, 5}, "z"}};
  for (const auto& [point, name] : names) {
    SCOPED_TRACE(name);
    const Seen expected = seen(point);
    ++counts[static_cast<std::size_t>(expected)];
    if (expected != Seen::unclear) {
      EXPECT_EQ(text_near(point, name, 20), expected == Seen::shown);
    }
  }
  // Every tick the axis's length gives: its mark shows exactly when its
  // point does, and its number never when its point is hidden (a shown one
  // may give way to another text).
  struct Axis {
    SamplePoint unit;  // the point of value 1
    double from, to;   // the values at the ends
  };
  const Axis axes[] = {{{1, 0, 0}, -edge, edge},
                       {{0, 1, 0}, -edge, edge},
                       {{0, 0, 3}, -5.0 / 3, 5.0 / 3}};
  const auto scaled = [](const SamplePoint& unit, double value) {
    return SamplePoint{value * unit.x, value * unit.y, value * unit.z};
  };
  for (const Axis& axis : axes) {
    const auto from = canvas(scaled(axis.unit, axis.from));
    const auto to = canvas(scaled(axis.unit, axis.to));
    const AxisTicks ticks = canvas_ticks(
        axis.from, axis.to, std::hypot(to[0] - from[0], to[1] - from[1]));
    ASSERT_GE(ticks.count, 3);
    for (int i = 0; i < ticks.count; ++i) {
      const double value = ticks.values[static_cast<std::size_t>(i)];
      if (value == 0) continue;
      SCOPED_TRACE(value);
      const SamplePoint point = scaled(axis.unit, value);
      const Seen expected = seen(point);
      ++counts[static_cast<std::size_t>(expected)];
      if (expected == Seen::unclear) continue;
      EXPECT_EQ(mark_at(point), expected == Seen::shown);
      if (expected == Seen::hidden) {
        EXPECT_FALSE(text_near(point, tick_text(value, ticks).view(), 25));
      }
    }
  }
  EXPECT_GE(counts[0], 5);  // hidden
  EXPECT_GE(counts[1], 3);  // shown
}

TEST(Redraw, PointFileIsDrawnBetweenSurfaceAndAxes) {
  support::TempDir dir("redraw");
  const std::string path = dir.file("three.data");
  std::ofstream(path) << "0 0 0\n1 0 0\n1 1 0\n";
  LoopRun loop;
  loop.run(startup_update);
  loop.state->x_lines[0][0].z = sentinel;
  loop.run(protocol::group_text('F', {path, "red", "green", "30"}));
  const auto pass = loop.passes().back();
  ASSERT_EQ(pass.size(), 1u + 180u + 5u + 15u);
  EXPECT_NE(loop.state->x_lines[0][0].z, sentinel);  // sampled again
  EXPECT_TRUE(is_rectangle(pass[181]));
  EXPECT_EQ(colour_of(pass[182]), "green");
  // The first point is the origin, drawn at the centre.
  EXPECT_EQ(pass[181],
            ".canvas create rectangle 149.000000 149.000000 153.000000 "
            "153.000000 -fill red");
  // Switched off, the chain disappears.
  loop.run("G\n");
  EXPECT_EQ(loop.passes().back().size(), 1u + 180u + 15u);
}

}  // namespace
