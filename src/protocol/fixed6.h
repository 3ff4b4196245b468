// Six-decimal fixed notation: the bytes printf's "%lf" writes, made faster.
#pragma once

#include <cstddef>

// Longest text of a finite double: sign, 309 integer digits, point, six
// decimals.
inline constexpr std::size_t max_fixed6_length = 1 + 309 + 1 + 6;

// Writes x as printf("%lf") does in the C locale and the default rounding
// mode into out, which has room for max_fixed6_length chars; no terminating
// NUL. Returns the length. A non-finite x writes nothing and returns 0.
std::size_t format_fixed6(char* out, double x);
