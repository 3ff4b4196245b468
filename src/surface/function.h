// The postfix function evaluator.
#pragma once

#include <cstddef>

#include "variable_names.h"

// The value of the postfix text at (x, y), x the value of names' first letter
// and y of its second. Never fails: numeric trouble gives guard values, NaN or
// infinities; malformed text gives NaN.
double f(double x, double y, const char* text,
         VariableNames names = plane_names);

// The decimal value of the digit run at text[position]; leaves position on
// the run's last digit.
double number(const char* text, std::size_t& position);
