// The names a function text reads as its two variables, shared by the
// postfix and the infix readers.
#pragma once

// Two one-letter names in lower case (either case is read): x and y for a
// function of the plane, u and v for the coordinates of a parametric surface.
// No postfix operator is one of them, and in a text only the pair it is read
// with are names.
struct VariableNames {
  char first;
  char second;
};
inline constexpr VariableNames plane_names{'x', 'y'};
inline constexpr VariableNames parameter_names{'u', 'v'};
