// Projection of a point list onto the canvas plane.
#pragma once

#include <span>

#include "geometry.h"
#include "view.h"

// Projects the first count points; count is limited to both lists' sizes.
void transform_points(std::span<const SamplePoint> points,
                      std::span<PlanePoint> projected, double xrot, double yrot,
                      double zrot, int count);

// The same under a rotation worked out once for the pass.
void transform_points(std::span<const SamplePoint> points,
                      std::span<PlanePoint> projected,
                      const ViewRotation& rotation, int count);
