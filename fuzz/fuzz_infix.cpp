// Reads arbitrary text as a function, both ways. Besides the sanitizers
// (no read past the text, no overflow of the program, its stack or the
// message), these hold on every input: an error points inside the text or
// just past its end and names a part of it; the message is whole; letters
// mean the same in either case; a compiled program has one value to give;
// read with u and v as the names, a text without either pair's letters reads
// as it does with x and y.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "surface/formula.h"

namespace {

// Bit for bit, except that any NaN matches any NaN.
bool same_value(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Made once: the formulas are large, and their storage is not the point.
  static Formula& formula = *new Formula;
  static Formula& folded = *new Formula;
  static FunctionMessage& message = *new FunctionMessage;

  // Exactly the text and its terminator, so that any read past it is seen.
  const std::unique_ptr<char[]> text(new char[size + 1]);
  std::memcpy(text.get(), data, size);
  text[size] = '\0';
  const std::unique_ptr<char[]> upper(new char[size + 1]);
  for (std::size_t i = 0; i <= size; ++i) {
    const char c = text[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }

  prepare_formula(text.get(), formula);
  prepare_formula(upper.get(), folded);
  check(formula.infix == folded.infix, "the case changed the reading");
  check(formula.error.problem == folded.error.problem &&
            formula.error.position == folded.error.position,
        "the case changed the error");

  const std::string_view whole(text.get(), std::strlen(text.get()));
  const std::string_view shown = function_error_message(formula, message);
  if (formula.error.problem != InfixProblem::none) {
    check(formula.error.position >= 1 &&
              formula.error.position <= whole.size() + 1,
          "the error points outside the text");
    const std::string_view item = formula.error.item;
    check(item.empty() || (item.data() >= whole.data() &&
                           item.data() + item.size() <= whole.end()),
          "the error names what is not in the text");
    check(!shown.empty() && shown.size() < message.size() &&
              shown.back() == '.' && shown.data()[shown.size()] == '\0',
          "the message is not whole");
  } else {
    check(shown.empty(), "a message for a readable text");
  }

  for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{1.0, 2.0},
                             std::pair{-3.14, std::nan("")}}) {
    const double value = evaluate(formula, x, y);
    check(same_value(value, evaluate(formula, x, y)), "evaluated twice");
    check(same_value(value, evaluate(folded, x, y)), "upper case");
  }

  // Read with u and v as the names, the text obeys the same rules, and one
  // with neither pair's letters reads exactly as before.
  static Formula& uv = *new Formula;
  prepare_formula(text.get(), uv, parameter_names);
  check(uv.error.problem == InfixProblem::none ||
            (uv.error.position >= 1 && uv.error.position <= whole.size() + 1),
        "a parametric text's error points outside the text");
  if (std::strpbrk(text.get(), "xyuvXYUV") == nullptr) {
    check(uv.infix == formula.infix &&
              uv.error.problem == formula.error.problem &&
              same_value(evaluate(uv, 1.0, 2.0), evaluate(formula, 1.0, 2.0)),
          "the names changed a text without them");
  }
  return 0;
}
