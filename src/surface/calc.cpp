#include "surface/calc.h"

#include "surface/function.h"

namespace {

// value(x, y) is the function in one reading, chosen once per grid pair.
template <typename Value>
void sample(SurfaceGrid& x_lines, SurfaceGrid& y_lines, double exag,
            GridSize grid, double minx, double maxx, double miny, double maxy,
            Value value) {
  const int n = grid.samples();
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
      x_lines[i][j] = {x, row_y, exag * value(x, row_y)};
    }
  }
  double row_x = minx;
  for (int i = 0; i < n; ++i, row_x += dx) {
    double y = miny;
    for (int j = 0; j < n; ++j, y += dy) {
      y_lines[i][j] = {row_x, y, exag * value(row_x, y)};
    }
  }
}

}  // namespace

void calculate(SurfaceGrid& x_lines, SurfaceGrid& y_lines, double exag,
               GridSize grid, double minx, double maxx, double miny,
               double maxy, const Formula& formula) {
  if (formula.compiled) {
    const InfixProgram& program = formula.program;
    sample(x_lines, y_lines, exag, grid, minx, maxx, miny, maxy,
           [&program](double x, double y) { return evaluate(program, x, y); });
  } else {
    const char* text = formula.text;
    const VariableNames names = formula.names;
    sample(x_lines, y_lines, exag, grid, minx, maxx, miny, maxy,
           [text, names](double x, double y) { return f(x, y, text, names); });
  }
}
