/*
 * Chooses how a function text is read, compiles it once, and words the error for a text that reads
 * neither way. prepare_formula tries strict postfix first, then infix, and otherwise falls back to
 * compiling it as postfix. evaluate runs the compiled program when there is one, or else the
 * per-point postfix evaluator on the text.
 */
#include "surface/formula.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "surface/function.h"

void prepare_formula(const char* text, Formula& formula, VariableNames names) {
  formula.text = text;
  formula.names = names;
  formula.error = {};
  formula.infix = false;
  // A strict postfix text never goes to the infix compiler, so its error stays none.
  if (!is_strict_postfix(text, names)) {
    formula.error = compile_infix(text, formula.program, names);
    formula.infix = formula.error.problem == InfixProblem::none;
  }
  // When infix fails, compile_postfix overwrites program; compiled is false only when the postfix
  // steps do not fit either.
  formula.compiled =
      formula.infix || compile_postfix(text, formula.program, names);
}

double evaluate(const Formula& formula, double x, double y) {
  return formula.compiled ? evaluate(formula.program, x, y)
                          : f(x, y, formula.text, formula.names);
}

std::string_view function_error_message(const Formula& formula,
                                        FunctionMessage& message) {
  if (formula.error.problem == InfixProblem::none) return {};
  // Only a text longer than any the engine holds is cut here.
  const std::string_view text(
      formula.text, std::min(std::strlen(formula.text), longest_infix_text));
  char* out = message.data();
  out = std::ranges::copy(std::string_view("Function \""), out).out;
  out = std::ranges::copy(text, out).out;
  out = std::ranges::copy(std::string_view("\": "), out).out;
  out += describe_problem(formula.error, out);
  out = std::ranges::copy(std::string_view(" at character "), out).out;
  // The end stops two bytes short of the buffer's end, which leaves room for the '.' and the
  // terminator.
  out = std::to_chars(out, message.data() + message.size() - 2,
                      formula.error.position)
            .ptr;
  *out++ = '.';
  *out = '\0';
  return {message.data(), static_cast<std::size_t>(out - message.data())};
}
