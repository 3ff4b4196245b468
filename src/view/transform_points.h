// Projection of a point list onto the canvas plane.
#pragma once

#include <span>

#include "surface/geometry.h"
#include "view/view.h"

// Projects the first count points by the rotation; count is limited to both
// lists' sizes, and a count <= 0 writes nothing.
void transform_points(std::span<const SamplePoint> points,
                      std::span<PlanePoint> projected,
                      const ViewRotation& rotation, int count);
