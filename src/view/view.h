// The view of one pass: the rotation, the mapping onto the canvas and the
// samples per side of the grids, worked out once and lent to every
// projection and drawing call of the pass.
#pragma once

#include "surface/geometry.h"

// Rotation applied to every projected point.
struct ViewRotation {
  double r00, r10, r20;  // u = x*r00 + y*r10 + z*r20
  double r01, r11, r21;  // v = x*r01 + y*r11 + z*r21
  double r02, r12, r22;  // w = x*r02 + y*r12 + z*r22, toward the viewer
};

// R = Rz(zrot) * Ry(yrot) * Rx(xrot), by columns.
ViewRotation view_rotation(double xrot, double yrot, double zrot);

// The (u, v) of one point under the rotation.
PlanePoint project(const ViewRotation& rotation, const SamplePoint& point);

// The depth w of one point: the viewer looks along -w, so of two points on
// one spot of the canvas the one with the larger w is in front.
double depth(const ViewRotation& rotation, const SamplePoint& point);

// A projected point (u, v) lands on the canvas at
// (center_x + zoom * u, center_y - zoom * v).
struct CanvasMapping {
  double center_x = 0, center_y = 0, zoom = 0;
  double x(const PlanePoint& p) const { return center_x + zoom * p.u; }
  double y(const PlanePoint& p) const { return center_y - zoom * p.v; }
};

struct View {
  ViewRotation rotation;
  CanvasMapping canvas;
  GridSize grid;  // samples per side actually drawn
};

// res is the requested resolution, bounded by the grids.
View make_view(double xrot, double yrot, double zrot, double zoom,
               double center_x, double center_y, int res);
