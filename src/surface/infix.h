// The infix reader: a function text as people write it, such as
// "sqrt(x^2 + y^2)", compiled once into a flat program that is then
// evaluated at every point without reading the text again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "surface/variable_names.h"

// The longest text the reader takes, in bytes.
inline constexpr std::size_t longest_infix_text = 4095;
// Every token gives at most one step.
inline constexpr std::size_t infix_program_capacity = longest_infix_text;
// Values held at once: at most one per operand, and two operands stand at
// least one character apart.
inline constexpr std::size_t infix_stack_capacity =
    (longest_infix_text + 1) / 2;

enum class InfixOp : std::uint8_t {
  push,      // the step's value
  push_x,    // the first variable (x, or u)
  push_y,    // the second variable (y, or v)
  add,       // a + b, b popped first
  subtract,  // a - b
  multiply,  // a * b
  divide,    // a / b, a zero divisor guarded
  power,     // a raised to b
  negate,    // -a
  call_one,  // one(a)
  call_two,  // two(a, b)
};

struct InfixStep {
  InfixOp op = InfixOp::push;
  union {
    double value = 0.0;
    double (*one)(double);
    double (*two)(double, double);
  };
};

// Steps run in order on a stack of values; the one value left is the result.
struct InfixProgram {
  std::array<InfixStep, infix_program_capacity> steps;
  std::size_t length = 0;
};

enum class InfixProblem : std::uint8_t {
  none,
  value_expected,     // a number, name or "(" was due
  operator_expected,  // an operator, ")" or the end was due
  close_expected,     // a "(" is still open
  open_expected,      // a function name without its "("
  comma_expected,     // a two-argument function with one argument
  unmatched_close,    // a ")" with no "(" before it
  comma_outside,      // a "," outside the parentheses of a function
  unknown_name,
  unknown_character,
  too_long,  // longer than longest_infix_text
};

// Why a text is no infix function, and where.
struct InfixError {
  InfixProblem problem = InfixProblem::none;
  // 1-based, in characters (a UTF-8 sequence is one); the text's length + 1
  // when the text ends too soon.
  std::size_t position = 0;
  // The unknown name or character, a part of the text.
  std::string_view item;
};

// Room for the longest words describe_problem writes.
inline constexpr std::size_t longest_problem_words =
    sizeof "unknown name \"\"" - 1 + longest_infix_text;

// Compiles text (terminated) into program, with names as its variables. On
// failure the error says what and where, and program holds nothing usable;
// the other pair's letters are unknown names there.
InfixError compile_infix(const char* text, InfixProgram& program,
                         VariableNames names = plane_names);

// The compiled function's value with x as its first variable and y as its
// second; no allocation.
double evaluate(const InfixProgram& program, double x, double y);

// Whether text is read by the postfix evaluator as it always was: only
// postfix tokens (names' letters the variables), no operator short of
// operands, exactly one value left.
bool is_strict_postfix(const char* text, VariableNames names = plane_names);

// The problem in plain words, such as `")" expected` or `unknown name
// "foo"`, into out (room for longest_problem_words); returns the length.
std::size_t describe_problem(const InfixError& error, char* out);
