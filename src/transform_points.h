// Projection of a point list onto the canvas plane.
#pragma once

#include <span>

#include "geometry.h"

// Rotation applied to every projected point; built once per call.
struct ViewRotation {
  double r00, r10, r20;  // u = x*r00 + y*r10 + z*r20
  double r01, r11, r21;  // v = x*r01 + y*r11 + z*r21
};

// R = Rz(zrot) * Ry(yrot) * Rx(xrot), keeping the two columns that are used.
ViewRotation view_rotation(double xrot, double yrot, double zrot);

// The (u, v) of one point under the rotation.
PlanePoint project(const ViewRotation& rotation, const SamplePoint& point);

// Projects the first count points; count is limited to both lists' sizes.
void transform_points(std::span<const SamplePoint> points,
                      std::span<PlanePoint> projected, double xrot,
                      double yrot, double zrot, int count);
