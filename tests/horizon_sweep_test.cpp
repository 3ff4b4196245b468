// The sweep's sights against the search: a segment it calls seen has no
// hidden stretch, one it calls hidden is hidden whole, on many views.
#include "hidden/horizon_sweep.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "engine/engine_state.h"
#include "engine/redraw.h"
#include "hidden/cell_geometry.h"
#include "hidden/hidden_lines.h"

namespace {

struct Surface {
  const char* function;
  double exag;
};

const Surface surfaces[] = {
    {"xy+s", 3.0},         // waves that fold over one another
    {"x2^y2^+q2*s", 1.0},  // ripples
    {"xx*yy*-", 0.3},      // a saddle
    {"x2^y2^+", 0.3},      // a bowl
};

std::unique_ptr<EngineState> sampled(const Surface& surface, double xrot,
                                     double yrot, double zrot, int res) {
  auto state = std::make_unique<EngineState>();
  std::strncpy(state->function_text.data(), surface.function,
               state->function_text.size() - 1);
  state->exag = surface.exag;
  state->xrot = xrot;
  state->yrot = yrot;
  state->zrot = zrot;
  state->res = res;
  std::FILE* out = std::fopen("/dev/null", "w");
  redraw(*state, PassFlags{.resample = true}, out);
  std::fclose(out);
  return state;
}

double hidden_length(const HiddenSpans& spans) {
  double length = 0;
  for (std::size_t k = 0; k < spans.count; ++k) {
    length += spans.spans[k].to - spans.spans[k].from;
  }
  return length;
}

struct Tally {
  int seen = 0, hidden = 0, unsure = 0;
};

// Checks every sight of one view against the search.
void check_view(const EngineState& s, const ViewRotation& r, Tally& tally) {
  const int n = s.res;
  auto index = std::make_unique<HiddenLineIndex>();
  build_hidden_line_index(*index, s.x_lines, s.x_projected, r, n);
  ASSERT_TRUE(index->one_sheet);
  auto sights = std::make_unique<MeshSights>();
  sweep_horizons(index->sweep, s.x_projected, n, r, index->level_turn,
                 index->ray_side_x, index->ray_side_y, *sights);
  HiddenSpans spans;
  auto check = [&](Sight sight, const SpacePoint& a, const SpacePoint& b,
                   const SegmentPlace& place, const char* along, int i, int j) {
    if (sight == Sight::unsure) {
      ++tally.unsure;
      return;
    }
    find_hidden_spans(*index, a, b, place, spans);
    const double hidden = hidden_length(spans);
    if (sight == Sight::seen) {
      ++tally.seen;
      EXPECT_LT(hidden, 1e-6) << along << " " << i << " " << j;
    } else {
      ++tally.hidden;
      EXPECT_GT(hidden, 1 - 1e-6) << along << " " << i << " " << j;
    }
  };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      const int before = i > 0, after = i + 1 < n;
      check(sights->along_x[i][j], index->points[i][j], index->points[i][j + 1],
            {SegmentPlace::along_x,
             {before ? surface_cell(i - 1, j) : no_cell,
              after ? surface_cell(i, j) : no_cell}},
            "x", i, j);
      check(sights->along_y[i][j], index->points[j][i], index->points[j + 1][i],
            {SegmentPlace::along_y,
             {before ? surface_cell(j, i - 1) : no_cell,
              after ? surface_cell(j, i) : no_cell}},
            "y", i, j);
    }
  }
}

TEST(HorizonSweep, AgreesWithTheSearchOnManyViews) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
  Tally tally;
  for (const Surface& surface : surfaces) {
    for (int k = 0; k < 12; ++k) {
      // Every fourth view turns about x alone, so that the rays run along
      // the lattice's y direction.
      const bool about_x = k % 4 == 0;
      const double xrot = angle(random);
      const double yrot = about_x ? 0 : angle(random);
      const double zrot = about_x ? 0 : angle(random);
      SCOPED_TRACE(testing::Message() << surface.function << " " << xrot << " "
                                      << yrot << " " << zrot);
      const auto state = sampled(surface, xrot, yrot, zrot, 40);
      check_view(*state, view_rotation(xrot, yrot, zrot), tally);
    }
  }
  // The sweep must decide most segments, or it saves nothing.
  EXPECT_GT(tally.seen + tally.hidden, 2 * tally.unsure);
  EXPECT_GT(tally.hidden, 0);
  std::printf("seen %d hidden %d unsure %d\n", tally.seen, tally.hidden,
              tally.unsure);
}

// Seen straight along z, no point lies over another and z has no picture
// to turn upright: the sweep tells nothing, and what it held is cleared.
TEST(HorizonSweep, LeavesEverythingUnsureSeenStraightDown) {
  const auto state = sampled(surfaces[0], 0, 0, 0.4, 20);
  const ViewRotation r = view_rotation(0, 0, 0.4);
  auto index = std::make_unique<HiddenLineIndex>();
  build_hidden_line_index(*index, state->x_lines, state->x_projected, r, 20);
  auto sights = std::make_unique<MeshSights>();
  sights->along_x[3][4] = Sight::seen;
  sweep_horizons(index->sweep, state->x_projected, 20, r, index->level_turn,
                 index->ray_side_x, index->ray_side_y, *sights);
  EXPECT_EQ(sights->along_x[3][4], Sight::unsure);
}

// The sweep tells by the kinds of the cells' triangles, and the search
// leaves cells out by kind: both must take every triangle alike, slivers
// included. Seen nearly edge-on, a bowl has a sliver whose twice area lies
// far under the sweep's height margins yet over the sliver share.
TEST(HorizonSweep, TakesEveryTriangleAsTheIndexDoes) {
  struct View {
    Surface surface;
    double xrot, yrot, zrot;
    int res;
  };
  const View views[] = {
      {surfaces[0], -1.1, 0.2, 0.6, 40},
      {{"x2^y2^+", 1.0},
       1.5707961542322639,
       -0.63465800299383579,
       -0.47311333827118762,
       40},
      {{"x2^y2^+", 1.0},
       1.5707963589841356,
       -8.5335649202230269e-08,
       -0.86493967637173386,
       80},
  };
  for (const View& v : views) {
    SCOPED_TRACE(testing::Message() << v.surface.function << " " << v.xrot
                                    << " " << v.yrot << " " << v.zrot);
    const auto state = sampled(v.surface, v.xrot, v.yrot, v.zrot, v.res);
    const ViewRotation r = view_rotation(v.xrot, v.yrot, v.zrot);
    auto index = std::make_unique<HiddenLineIndex>();
    build_hidden_line_index(*index, state->x_lines, state->x_projected, r,
                            v.res);
    ASSERT_TRUE(index->one_sheet);
    auto sights = std::make_unique<MeshSights>();
    sweep_horizons(index->sweep, state->x_projected, v.res, r,
                   index->level_turn, index->ray_side_x, index->ray_side_y,
                   *sights);
    int unlike = 0;
    for (int i = 0; i + 1 < v.res; ++i) {
      for (int j = 0; j + 1 < v.res; ++j) {
        const auto k = static_cast<std::size_t>(surface_cell(i, j));
        auto kind = [&](unsigned triangle) {
          if ((index->with_area[k] & triangle) == 0) return either_kind;
          return (index->level[k] & triangle) != 0 ? level_kind : folded_kind;
        };
        const unsigned expected = kind(first_triangle) | kind(second_triangle)
                                                             << 2;
        unlike += index->sweep.kinds[static_cast<std::size_t>(i)]
                                    [static_cast<std::size_t>(j)] != expected;
      }
    }
    EXPECT_EQ(unlike, 0);
  }
}

}  // namespace
