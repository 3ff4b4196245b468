#include "surface/parametric.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// The n values of a parameter over its range. lerp gives both ends exactly,
// so a closed shape's first and last mesh lines meet where its texts do.
std::array<double, grid_side> parameter_values(const ParameterRange& range,
                                               int n) {
  std::array<double, grid_side> values{};
  const double span = n > 1 ? static_cast<double>(n - 1) : 1.0;
  for (int k = 0; k < n; ++k) {
    values[k] = std::lerp(range.low, range.high, k / span);
  }
  return values;
}

}  // namespace

void prepare_parametric(const char* x_text, const char* y_text,
                        const char* z_text, ParametricSurface& surface) {
  prepare_formula(x_text, surface.x, parameter_names);
  prepare_formula(y_text, surface.y, parameter_names);
  prepare_formula(z_text, surface.z, parameter_names);
}

void sample_parametric(SurfaceGrid& u_lines, SurfaceGrid& v_lines, double exag,
                       GridSize grid, const ParametricSurface& surface) {
  const int n = grid.samples();
  if (n <= 0) return;
  const auto us = parameter_values(surface.u, n);
  const auto vs = parameter_values(surface.v, n);
  // Each sample is evaluated once and written to both grids, which so agree
  // exactly where they are transposed.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      SamplePoint p{evaluate(surface.x, us[j], vs[i]),
                    evaluate(surface.y, us[j], vs[i]),
                    exag * evaluate(surface.z, us[j], vs[i])};
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        p.z = std::numeric_limits<double>::quiet_NaN();
      }
      u_lines[i][j] = p;
      v_lines[j][i] = p;
    }
  }
}
