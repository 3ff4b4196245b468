// The operations whose guards both readings of a function text share, so
// that the same operation gives the same value bit for bit in either.
#pragma once

#include <cmath>

// Added to a zero divisor (either sign) so that a division gives a large
// finite value.
inline constexpr double divisor_guard = 1e-13;

// a / b; a zero divisor, either sign, becomes 1e-13. NaN is not zero.
inline double guarded_quotient(double a, double b) {
  return a / (b == 0.0 ? b + divisor_guard : b);
}

// Natural logarithm; a number not above zero gives log(1) = 0. NaN fails the
// test and stays NaN.
inline double guarded_log(double a) { return std::log(a <= 0.0 ? 1.0 : a); }

// Base-10 logarithm with the same guard.
inline double guarded_log10(double a) { return std::log10(a <= 0.0 ? 1.0 : a); }
