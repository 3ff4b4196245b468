#include "view/view.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// a * b, each element summed in column order so that every caller gets the
// same bits.
Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix product{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      product[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    }
  }
  return product;
}

}  // namespace

ViewRotation view_rotation(double xrot, double yrot, double zrot) {
  const double ca = std::cos(xrot), sa = std::sin(xrot);
  const double cb = std::cos(yrot), sb = std::sin(yrot);
  const double cg = std::cos(zrot), sg = std::sin(zrot);
  const Matrix rx{{{1, 0, 0}, {0, ca, -sa}, {0, sa, ca}}};
  const Matrix ry{{{cb, 0, sb}, {0, 1, 0}, {-sb, 0, cb}}};
  const Matrix rz{{{cg, -sg, 0}, {sg, cg, 0}, {0, 0, 1}}};
  const Matrix r = multiply(rz, multiply(ry, rx));
  return {r[0][0], r[1][0], r[2][0], r[0][1], r[1][1],
          r[2][1], r[0][2], r[1][2], r[2][2]};
}

PlanePoint project(const ViewRotation& rotation, const SamplePoint& point) {
  // Summed from zero so that a point of negative zeros lands on +0, as it
  // does wherever this rotation is applied.
  double u = 0;
  u += point.x * rotation.r00;
  u += point.y * rotation.r10;
  u += point.z * rotation.r20;
  double v = 0;
  v += point.x * rotation.r01;
  v += point.y * rotation.r11;
  v += point.z * rotation.r21;
  return {u, v};
}

double depth(const ViewRotation& rotation, const SamplePoint& point) {
  double w = 0;
  w += point.x * rotation.r02;
  w += point.y * rotation.r12;
  w += point.z * rotation.r22;
  return w;
}

View make_view(double xrot, double yrot, double zrot, double zoom,
               double center_x, double center_y, int res) {
  return {view_rotation(xrot, yrot, zrot),
          {center_x, center_y, zoom},
          GridSize(res)};
}
