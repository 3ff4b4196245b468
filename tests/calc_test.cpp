/*
 * Checks calculate, which samples a formula over a rectangular domain into two grids of
 * SamplePoints. In x_lines each row holds one y and steps through x; y_lines is its transpose.
 * Each test fills both grids with a sentinel point, then runs calculate with a formula built by
 * prepare_formula. It then reads back the coordinates, the heights scaled by the exaggeration, or
 * which cells were left untouched.
 */
#include "surface/calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "surface/formula.h"

namespace {

// A text's formula, on the heap as the engine keeps it.
std::unique_ptr<Formula> formula_of(const char* text) {
  auto formula = std::make_unique<Formula>();
  prepare_formula(text, *formula);
  return formula;
}

// The domains used in these tests never reach these values, so a cell still equal to this point
// was never written.
constexpr SamplePoint sentinel{12345.0, -12345.0, 54321.0};

// Compares all three fields exactly. A NaN height never compares equal, so grids holding NaN would
// count as differing.
bool same(const SamplePoint& a, const SamplePoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Both grids on the heap, as the engine keeps them, so that a write past
// their end shows up under the address sanitizer.
struct Grids {
  SurfaceGrid x_lines, y_lines;
};

// Every cell of both grids starts as the sentinel, not just the block that gets sampled.
std::unique_ptr<Grids> sentinel_grids() {
  auto grids = std::make_unique<Grids>();
  for (auto* grid : {&grids->x_lines, &grids->y_lines}) {
    for (auto& row : *grid) row.fill(sentinel);
  }
  return grids;
}

// Grid sizes as they come; their bounds are the grid size's own.
TEST(Calculate, WritesOnlyTheSampledBlock) {
  // Side 0 must leave every cell untouched, and grid_side must fill the whole grid. A cell counts
  // as wrong if it is still the sentinel inside the side-by-side block, or has been written
  // outside it.
  for (const int side : {0, 1, 5, grid_side}) {
    SCOPED_TRACE(side);
    auto g = sentinel_grids();
    calculate(g->x_lines, g->y_lines, 1.0, GridSize(side), -1.0, 2.0, -3.0, 4.0,
              *formula_of("xy+"));
    int wrong = 0;
    for (const SurfaceGrid* grid : {&g->x_lines, &g->y_lines}) {
      for (int i = 0; i < grid_side; ++i) {
        for (int j = 0; j < grid_side; ++j) {
          const bool inside = i < side && j < side;
          if (same((*grid)[i][j], sentinel) == inside) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Calculate, StartValues) {
  auto g = sentinel_grids();
  const double exag = 3.0;
  calculate(g->x_lines, g->y_lines, exag, GridSize(10), -3.14, 3.14, -3.14,
            3.14, *formula_of("xy+s"));
  // Ten points span 6.28 in nine steps, so they lie 6.28 / 9 ≈ 0.697778 apart, the gap checked on
  // the next line.
  const double step = 6.28 / 9;
  EXPECT_NEAR(g->x_lines[0][1].x - g->x_lines[0][0].x, 0.697778, 1e-6);
  for (int j = 0; j < 10; ++j) {
    SCOPED_TRACE(j);
    const SamplePoint& first = g->x_lines[0][j];
    const SamplePoint& last = g->x_lines[9][j];
    EXPECT_NEAR(first.x, -3.14 + j * step, 1e-12);
    EXPECT_EQ(first.y, -3.14);
    // For "xy+s" the expected height is exag times sin(x + y), compared exactly against what
    // calculate stored.
    EXPECT_EQ(first.z, exag * std::sin(first.x + first.y));
    EXPECT_EQ(last.x, first.x);
    EXPECT_NEAR(last.y, 3.14, 1e-12);
    EXPECT_EQ(last.z, exag * std::sin(last.x + last.y));
  }
  // The first column starts exactly at minx, but the last only comes within 1e-12 of maxx, because
  // it is reached by stepping.
  EXPECT_EQ(g->x_lines[0][0].x, -3.14);
  EXPECT_NEAR(g->x_lines[0][9].x, 3.14, 1e-12);
}

// Coordinates along a row, which for a square domain are also the rows' own
// coordinates.
TEST(Calculate, LatticeCoordinates) {
  const struct {
    int res;
    double min, max;
    std::vector<double> expected;
  } cases[] = {
      {1, 2.0, 5.0, {2.0}},
      {2, -1.0, 3.0, {-1.0, 3.0}},
      {5, 0.0, 1.0, {0.0, 0.25, 0.5, 0.75, 1.0}},
      {3, 1.0, -1.0, {1.0, 0.0, -1.0}},
      {4, 2.0, 2.0, {2.0, 2.0, 2.0, 2.0}},
      // Repeated addition of 0.1, not k * 0.1: the last point falls short.
      {11,
       0.0,
       1.0,
       {0.0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6, 0.7,
        0.7999999999999999, 0.8999999999999999, 0.9999999999999999}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.res);
    auto g = sentinel_grids();
    // The same range on both axes makes x_lines rows and y_lines columns share one list of
    // coordinates. With "xy-" each height is x minus y: for res 5 on [0, 1], cell (i, j) = (1, 2)
    // has x 0.5, y 0.25 and height 0.25.
    calculate(g->x_lines, g->y_lines, 1.0, GridSize(c.res), c.min, c.max, c.min,
              c.max, *formula_of("xy-"));
    const auto n = c.expected.size();
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        SCOPED_TRACE(testing::Message() << "(" << i << ", " << j << ")");
        const SamplePoint& along_x = g->x_lines[i][j];
        const SamplePoint& along_y = g->y_lines[i][j];
        EXPECT_EQ(along_x.x, c.expected[j]);
        EXPECT_EQ(along_x.y, c.expected[i]);
        EXPECT_EQ(along_y.x, c.expected[i]);
        EXPECT_EQ(along_y.y, c.expected[j]);
        EXPECT_EQ(along_x.z, c.expected[j] - c.expected[i]);
      }
    }
  }
}

TEST(Calculate, YLinesAreXLinesTransposed) {
  const struct {
    int res;
    double minx, maxx, miny, maxy;
  } cases[] = {{7, -1.3, 2.9, 0.1, 5.7}, {100, 3.3, -0.7, -2.2, 9.1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.res);
    auto g = sentinel_grids();
    calculate(g->x_lines, g->y_lines, 2.5, GridSize(c.res), c.minx, c.maxx,
              c.miny, c.maxy, *formula_of("xy-ye*"));
    int differing = 0;
    // Cell (i, j) of y_lines must equal cell (j, i) of x_lines exactly, including when the x and y
    // ranges differ and one runs downward.
    for (int i = 0; i < c.res; ++i) {
      for (int j = 0; j < c.res; ++j) {
        if (!same(g->y_lines[i][j], g->x_lines[j][i])) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(Calculate, HeightIsExaggeratedValue) {
  const struct {
    const char* text;
    double exag;
    double expected;
  } cases[] = {
      {"xy*", 0.5, 3.0},
      {"xy*", -2.0, -12.0},
      {"xy*", 0.0, 0.0},
      {"1nq", 0.0, NAN},
      {"x0/", 0.0, 0.0},
      {"", 1.0, NAN},
      // The infix reading, and a text that reads neither way (postfix "xy").
      {"x * y", 0.5, 3.0},
      {"sqrt(-x)", 0.0, NAN},
      {"x+", 1.0, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto g = sentinel_grids();
    // With GridSize(1) only the corner (minx, miny) = (2, 3) is sampled. "xy*" gives 6 there, and
    // exag 0.5 turns it into 3. The "1nq" row expects a NaN to stay NaN even with exag 0.
    calculate(g->x_lines, g->y_lines, c.exag, GridSize(1), 2.0, 7.0, 3.0, 8.0,
              *formula_of(c.text));
    for (const SamplePoint& p : {g->x_lines[0][0], g->y_lines[0][0]}) {
      EXPECT_EQ(p.x, 2.0);
      EXPECT_EQ(p.y, 3.0);
      // NaN never equals itself, so those rows are checked with isnan rather than EXPECT_EQ.
      if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(p.z)) << p.z;
      } else {
        EXPECT_EQ(p.z, c.expected);
      }
    }
  }
}

}  // namespace
