// The postfix function evaluator.
#pragma once

#include <cstddef>

#include "surface/infix.h"
#include "surface/variable_names.h"

// The value of the postfix text at (x, y), x the value of names' first letter
// and y of its second. Never fails: numeric trouble gives guard values, NaN or
// infinities; malformed text gives NaN.
double f(double x, double y, const char* text,
         VariableNames names = plane_names);

// Compiles text into program, the flat program the infix reader makes, so
// that evaluate(program, x, y) gives what f(x, y, text, names) gives: the same
// operations on the same values in the same order, an operand that f finds
// missing read as NaN, unrecognised characters skipped. False when the text
// needs more steps or stack than a program holds (program then holds
// nothing usable); f still reads such a text.
bool compile_postfix(const char* text, InfixProgram& program,
                     VariableNames names = plane_names);

// The decimal value of the digit run at text[position]; leaves position on
// the run's last digit.
double number(const char* text, std::size_t& position);
