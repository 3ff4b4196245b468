#include "surface/parametric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr double pi = std::numbers::pi;
constexpr SamplePoint sentinel{12345.0, -12345.0, 54321.0};

bool same(const SamplePoint& a, const SamplePoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The three texts of a surface, x(u, v), y(u, v) and z(u, v).
struct Texts {
  std::string x, y, z;
};

// The surface and both grids on the heap, as the engine keeps them, so that
// a write past their end shows up under the address sanitizer.
struct Sampled {
  Texts texts;
  ParametricSurface surface;
  SurfaceGrid u_lines, v_lines;
};

std::unique_ptr<Sampled> prepared(const Texts& texts, ParameterRange u,
                                  ParameterRange v) {
  auto s = std::make_unique<Sampled>();
  s->texts = texts;
  prepare_parametric(s->texts.x.c_str(), s->texts.y.c_str(), s->texts.z.c_str(),
                     s->surface);
  s->surface.u = u;
  s->surface.v = v;
  for (auto* grid : {&s->u_lines, &s->v_lines}) {
    for (auto& row : *grid) row.fill(sentinel);
  }
  return s;
}

std::unique_ptr<Sampled> sampled(const Texts& texts, ParameterRange u,
                                 ParameterRange v, int res, double exag) {
  auto s = prepared(texts, u, v);
  sample_parametric(s->u_lines, s->v_lines, exag, GridSize(res), s->surface);
  return s;
}

// Samples (i, j) of the two grids that are not each other's transposes.
int untransposed(const Sampled& s, int res) {
  int differing = 0;
  for (int i = 0; i < res; ++i) {
    for (int j = 0; j < res; ++j) {
      const SamplePoint& a = s.u_lines[i][j];
      const SamplePoint& b = s.v_lines[j][i];
      const bool both_nan =
          std::isnan(a.z) && std::isnan(b.z) && a.x == b.x && a.y == b.y;
      if (!same(a, b) && !both_nan) ++differing;
    }
  }
  return differing;
}

// The plane x = u, y = v, z = 2u - v + 1, both ways; u runs along the rows
// of the u-line grid, v along those of the v-line grid.
TEST(Parametric, PlaneAtKnownPoints) {
  const Texts texts[] = {
      {"u", "v", "2*u - v + 1"},
      {"U", "V", "2u*v-1+"},
      {"u + 0", "v", "2u*v-1+"},
  };
  const double us[] = {-1, -0.5, 0, 0.5, 1};
  const double vs[] = {0, 0.5, 1, 1.5, 2};
  const double exag = 3.0;
  for (const Texts& t : texts) {
    SCOPED_TRACE(t.z);
    const auto s = sampled(t, {-1, 1}, {0, 2}, 5, exag);
    for (const Formula* formula :
         {&s->surface.x, &s->surface.y, &s->surface.z}) {
      EXPECT_EQ(formula->error.problem, InfixProblem::none);
    }
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE(testing::Message() << "(" << i << ", " << j << ")");
        const SamplePoint& p = s->u_lines[i][j];
        EXPECT_EQ(p.x, us[j]);
        EXPECT_EQ(p.y, vs[i]);
        EXPECT_EQ(p.z, exag * (2 * us[j] - vs[i] + 1));
        const SamplePoint& q = s->v_lines[i][j];
        EXPECT_EQ(q.x, us[i]);
        EXPECT_EQ(q.y, vs[j]);
      }
    }
    EXPECT_EQ(untransposed(*s, 5), 0);
  }
}

// Every sample of a sphere of radius 2 lies at distance 2 from the origin,
// once z is taken back from its exaggeration.
TEST(Parametric, SphereOfRadiusTwo) {
  const Texts texts[] = {
      {"2 * cos(u) * cos(v)", "2 * sin(u) * cos(v)", "2 * sin(v)"},
      {"2ucvc**", "2usvc**", "2vs*"},
  };
  for (const Texts& t : texts) {
    for (const double exag : {1.0, 0.25, -3.0}) {
      SCOPED_TRACE(testing::Message() << t.z << " exag " << exag);
      const int res = 37;
      const auto s = sampled(t, {0, 2 * pi}, {-pi / 2, pi / 2}, res, exag);
      int off = 0;
      for (int i = 0; i < res; ++i) {
        for (int j = 0; j < res; ++j) {
          const SamplePoint& p = s->u_lines[i][j];
          if (std::abs(std::hypot(p.x, p.y, p.z / exag) - 2.0) > 1e-12) ++off;
        }
      }
      EXPECT_EQ(off, 0);
      // The poles are the ends of the v range.
      EXPECT_DOUBLE_EQ(s->u_lines[0][5].z, -2.0 * exag);
      EXPECT_DOUBLE_EQ(s->u_lines[res - 1][5].z, 2.0 * exag);
      EXPECT_EQ(untransposed(*s, res), 0);
    }
  }
}

// Both ends of each range are sampled, so the first and last mesh lines of a
// closed torus lie on each other, each way.
TEST(Parametric, TorusClosesOnItself) {
  const Texts t{"(2 + cos(v)) * cos(u)", "(2 + cos(v)) * sin(u)", "sin(v)"};
  const int res = 30;
  const auto s = sampled(t, {0, 2 * pi}, {0, 2 * pi}, res, 1.0);
  auto near = [](const SamplePoint& a, const SamplePoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z) < 1e-12;
  };
  int apart = 0;
  for (int k = 0; k < res; ++k) {
    if (!near(s->u_lines[0][k], s->u_lines[res - 1][k])) ++apart;
    if (!near(s->u_lines[k][0], s->u_lines[k][res - 1])) ++apart;
  }
  EXPECT_EQ(apart, 0);
  // u = v = 0 lies on the outer equator.
  EXPECT_DOUBLE_EQ(s->u_lines[0][0].x, 3.0);
  EXPECT_EQ(untransposed(*s, res), 0);
}

// The k-th of n values lies k/(n - 1) of the way along the range, both ends
// exactly, even where adding steps would fall short; a range may run down.
TEST(Parametric, ParameterValues) {
  const struct {
    int res;
    ParameterRange range;
    std::array<double, 4> first;  // the first values, as far as res goes
    double last;
  } cases[] = {
      {1, {2.0, 5.0}, {2.0}, 2.0},
      {2, {-1.0, 3.0}, {-1.0, 3.0}, 3.0},
      {3, {1.0, -1.0}, {1.0, 0.0, -1.0}, -1.0},
      {4, {2.0, 2.0}, {2.0, 2.0, 2.0, 2.0}, 2.0},
      {11, {0.0, 1.0}, {0.0, 0.1, 0.2, 0.3}, 1.0},
      {7, {-0.1, 0.2}, {-0.1, -0.05, 0.0, 0.05}, 0.2},
      {100,
       {0.0, 2 * pi},
       {0.0, 2 * pi / 99, 4 * pi / 99, 6 * pi / 99},
       2 * pi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.res);
    // v's range is u's shifted, so that the two cannot be confused.
    const ParameterRange v{c.range.low + 10, c.range.high + 10};
    const auto s = sampled({"u", "v", "0"}, c.range, v, c.res, 1.0);
    const int n = c.res;
    for (int k = 0; k < std::min(n, 4); ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(s->u_lines[0][k].x, c.first[k], 1e-15);
      EXPECT_NEAR(s->v_lines[0][k].y, c.first[k] + 10, 1e-14);
    }
    EXPECT_EQ(s->u_lines[0][0].x, c.range.low);
    EXPECT_EQ(s->u_lines[0][n - 1].x, c.last);
    EXPECT_EQ(s->u_lines[n - 1][0].y, n > 1 ? v.high : v.low);
    EXPECT_EQ(s->v_lines[0][0].y, v.low);
    EXPECT_EQ(s->v_lines[0][n - 1].y, n > 1 ? v.high : v.low);
  }
}

TEST(Parametric, WritesOnlyTheSampledBlock) {
  for (const int side : {-3, 0, 1, 2, 50, grid_side, grid_side + 1}) {
    SCOPED_TRACE(side);
    const auto s = sampled({"u", "v", "u*v"}, {0, 1}, {0, 1}, side, 1.0);
    const int n = GridSize(side).samples();
    int wrong = 0;
    for (const SurfaceGrid* grid : {&s->u_lines, &s->v_lines}) {
      for (int i = 0; i < grid_side; ++i) {
        for (int j = 0; j < grid_side; ++j) {
          const bool inside = i < n && j < n;
          if (same((*grid)[i][j], sentinel) == inside) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Exaggeration scales z alone; a sample with a coordinate that is not finite
// has z NaN, and is left out as a function's non-finite value is.
TEST(Parametric, HeightsAndValuesNotFinite) {
  const double nan = std::nan("");
  const struct {
    Texts texts;
    double exag;
    SamplePoint expected;  // at u = 4, v = -1
  } cases[] = {
      {{"u", "v", "u*v"}, 0.5, {4, -1, -2}},
      {{"u", "v", "u*v"}, 0.0, {4, -1, 0}},
      {{"u", "v", "u*v"}, -2.0, {4, -1, 8}},
      {{"u", "v", "sqrt(v)"}, 1.0, {4, -1, nan}},
      {{"u", "v", "exp(1000 * u)"}, 1.0, {4, -1, HUGE_VAL}},
      {{"u", "v", "exp(1000 * u)"}, 0.0, {4, -1, nan}},
      {{"sqrt(v)", "v", "u"}, 1.0, {nan, -1, nan}},
      {{"u", "exp(1000 * u)", "u"}, 1.0, {4, HUGE_VAL, nan}},
      {{"u", "v", "v0/"}, 1.0, {4, -1, -1e13}},
      {{"u", "v", ""}, 1.0, {4, -1, nan}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.x + " | " + c.texts.y + " | " + c.texts.z);
    const auto s = sampled(c.texts, {4, 4}, {-1, -1}, 2, c.exag);
    for (const SamplePoint& p : {s->u_lines[0][0], s->v_lines[1][1]}) {
      for (const auto& [value, expected] :
           {std::pair{p.x, c.expected.x}, std::pair{p.y, c.expected.y},
            std::pair{p.z, c.expected.z}}) {
        if (std::isnan(expected)) {
          EXPECT_TRUE(std::isnan(value)) << value;
        } else {
          EXPECT_EQ(value, expected);
        }
      }
    }
  }
}

// The texts are read as function texts are, with u and v as the names: x
// and y are unknown there, and the error names the character or name.
TEST(Parametric, TextsThatDoNotRead) {
  const struct {
    Texts texts;
    int coordinate;  // 0, 1, 2 for x, y, z
    InfixProblem problem;
    std::size_t position;
    const char* item;
  } rows[] = {
      {{"x", "v", "0"}, 0, InfixProblem::unknown_name, 1, "x"},
      {{"u", "cos(u) * Y", "0"}, 1, InfixProblem::unknown_name, 10, "Y"},
      {{"u", "v", "sin(x + y)"}, 2, InfixProblem::unknown_name, 5, "x"},
      {{"u", "v", "xy+s"}, 2, InfixProblem::unknown_name, 1, "xy"},
      {{"u $", "v", "0"}, 0, InfixProblem::unknown_character, 3, "$"},
      {{"u", "v ° 2", "0"}, 1, InfixProblem::unknown_character, 3, "°"},
      {{"u", "v", "sin(u"}, 2, InfixProblem::close_expected, 6, ""},
      {{"u", "2v", "0"}, 1, InfixProblem::operator_expected, 2, ""},
      {{"u+", "v", "0"}, 0, InfixProblem::value_expected, 3, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.texts.x + " | " + row.texts.y + " | " + row.texts.z);
    const auto s = prepared(row.texts, {0, 1}, {0, 1});
    const Formula* formulas[] = {&s->surface.x, &s->surface.y, &s->surface.z};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const InfixError& error = formulas[k]->error;
      if (k == row.coordinate) {
        EXPECT_EQ(error.problem, row.problem);
        EXPECT_EQ(error.position, row.position);
        EXPECT_EQ(error.item, row.item);
      } else {
        EXPECT_EQ(error.problem, InfixProblem::none);
      }
    }
  }
}

// The same texts read as functions of the plane: u and v are unknown names
// there, as they were before parametric surfaces.
TEST(Parametric, FunctionTextsStillRefuseUAndV) {
  const struct {
    const char* text;
    std::size_t position;
    const char* item;
  } rows[] = {
      {"u", 1, "u"},
      {"cos(u) * v", 5, "u"},
      {"x + V", 5, "V"},
      {"uv+s", 1, "uv"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const auto formula = std::make_unique<Formula>();
    prepare_formula(row.text, *formula);
    EXPECT_EQ(formula->error.problem, InfixProblem::unknown_name);
    EXPECT_EQ(formula->error.position, row.position);
    EXPECT_EQ(formula->error.item, row.item);
  }
}

}  // namespace
