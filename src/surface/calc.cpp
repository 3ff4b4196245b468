#include "calc.h"

#include "function.h"

void calculate(SurfaceGrid& x_lines, SurfaceGrid& y_lines, double exag, int res,
               double minx, double maxx, double miny, double maxy,
               const char* function_text) {
  const int n = grid_resolution(res);
  if (n <= 0) return;
  // A single sample needs no step.
  const double span = n > 1 ? static_cast<double>(n - 1) : 1.0;
  const double dx = (maxx - minx) / span;
  const double dy = (maxy - miny) / span;

  // Coordinates come from repeated addition, the same sequence in both
  // sweeps, so the two grids agree exactly where they are transposed.
  double row_y = miny;
  for (int i = 0; i < n; ++i, row_y += dy) {
    double x = minx;
    for (int j = 0; j < n; ++j, x += dx) {
      x_lines[i][j] = {x, row_y, exag * f(x, row_y, function_text)};
    }
  }
  double row_x = minx;
  for (int i = 0; i < n; ++i, row_x += dx) {
    double y = miny;
    for (int j = 0; j < n; ++j, y += dy) {
      y_lines[i][j] = {row_x, y, exag * f(row_x, y, function_text)};
    }
  }
}
