/*
 * Compiles each text with compile_infix into a heap program under one of two name sets, then
 * either evaluates it at sample points or turns its error into words with describe_problem. Value
 * tables pin precedence, signs, guards and every function. The comparison tests run the same
 * formula through the postfix reader f and demand identical bits, with NaN matching NaN. Error
 * tables pin the message and the position of each failure, and require that a failed compile
 * leaves the program empty. The last tests bound the longest and deepest texts and check
 * is_strict_postfix's answer on both name sets.
 */
#include "surface/infix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include "surface/function.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double pi = std::numbers::pi;

// The program on the heap, as the engine keeps it; its error, if any.
struct Compiled {
  // Declared before error, so the program already exists when error's initializer compiles into
  // it; with the two members swapped, compile_infix would write into a program not yet made.
  std::unique_ptr<InfixProgram> program = std::make_unique<InfixProgram>();
  InfixError error;
  // The constructor's only step is compile_infix. Its returned error is kept whether or not
  // compiling failed, so ok() reads success from error.problem alone.
  explicit Compiled(const std::string& text, VariableNames names = plane_names)
      : error(compile_infix(text.c_str(), *program, names)) {}
  bool ok() const { return error.problem == InfixProblem::none; }
  double at(double x, double y) const { return evaluate(*program, x, y); }
};

// Sizes a buffer to the longest message and lets describe_problem write into it. The string is
// then cut to the length describe_problem returns, so no trailing NUL padding is left in the
// result.
std::string words(const InfixError& error) {
  std::string out(longest_problem_words, '\0');
  out.resize(describe_problem(error, out.data()));
  return out;
}

TEST(Infix, Values) {
  struct Row {
    std::string text;
    double x, y;
    double expected;
  };
  // The expected values include the guards. At x = 2, both x / 0 and x / -0 give 2e13 rather than
  // an infinity. A log of zero or of a negative gives 0, while sqrt(-1) and a NaN argument give
  // NaN.
  const Row rows[] = {
      // Numbers and constants.
      {"2", 0, 0, 2},
      {"0.5", 0, 0, 0.5},
      {".5", 0, 0, 0.5},
      {"2.", 0, 0, 2},
      {"2.5e-3", 0, 0, 2.5e-3},
      {"1E+2", 0, 0, 100},
      {"1e999", 0, 0, HUGE_VAL},
      {"pi", 0, 0, pi},
      {"PI + E", 0, 0, pi + std::numbers::e},
      {"x", 3, 4, 3},
      {"Y", 3, 4, 4},
      // Precedence and grouping.
      {"1 + 2 * 3", 0, 0, 7},
      {"(1 + 2) * 3", 0, 0, 9},
      {"8 - 3 - 2", 0, 0, 3},
      {"8 / 4 / 2", 0, 0, 1},
      {"2 ^ 3 ^ 2", 0, 0, 512},
      {"2 ** 3 ** 2", 0, 0, 512},
      {"(2 ^ 3) ^ 2", 0, 0, 64},
      {"2 * 3 ^ 2", 0, 0, 18},
      {"x - y * 2", 5, 1, 3},
      // Signs: a power binds tighter than a leading minus.
      {"-x^2", 3, 0, -9},
      {"(-x)^2", 3, 0, 9},
      {"2^-1", 0, 0, 0.5},
      {"2^-x^2", 1, 0, 0.5},
      {"--x", 3, 0, 3},
      {"+x", 3, 0, 3},
      {"x*-y", 2, 3, -6},
      {"-x*y", 2, 3, -6},
      {"x - -y", 2, 3, 5},
      {"-x", 0, 0, -0.0},
      // Guards shared with the postfix reading.
      {"x / 0", 2, 0, 2e13},
      {"x / -0", 2, 0, 2e13},
      {"x / y", 1, 4, 0.25},
      {"log(0)", 0, 0, 0},
      {"ln(-x)", 1, 0, 0},
      {"log10(-1)", 0, 0, 0},
      {"log(x)", nan, 0, nan},
      {"sqrt(-1)", 0, 0, nan},
      // Every function, names in either case, blanks anywhere.
      {"sin(x)", 1, 0, std::sin(1.0)},
      {"COS(x)", 1, 0, std::cos(1.0)},
      {"tan(x)", 1, 0, std::tan(1.0)},
      {"asin(x)", 0.5, 0, std::asin(0.5)},
      {"acos(x)", 0.5, 0, std::acos(0.5)},
      {"atan(x)", 0.5, 0, std::atan(0.5)},
      {"sinh(x)", 0.5, 0, std::sinh(0.5)},
      {"cosh(x)", 0.5, 0, std::cosh(0.5)},
      {"tanh(x)", 0.5, 0, std::tanh(0.5)},
      {"exp(x)", 0.5, 0, std::exp(0.5)},
      {"log(x)", 0.5, 0, std::log(0.5)},
      {"Ln(x)", 0.5, 0, std::log(0.5)},
      {"log10(x)", 1000, 0, 3},
      {"sqrt(x)", 16, 0, 4},
      {"abs(x)", -3, 0, 3},
      {"floor(x)", -2.5, 0, -3},
      {"ceil(x)", -2.5, 0, -2},
      {"min(x, y)", 1, 2, 1},
      {"max(x,y)", 1, 2, 2},
      {"atan2(y, x)", -1, 1, std::atan2(1.0, -1.0)},
      {"hypot(x, y)", 3, 4, 5},
      {" \tsqrt ( x ^ 2 + y ** 2 )\t ", 3, 4, 5},
      {"max(min(x, y), -hypot(x, y) + 10)", 3, 4, 5},
      {"sin(cos(tan(x)))", 0.3, 0, std::sin(std::cos(std::tan(0.3)))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Compiled compiled(row.text);
    ASSERT_TRUE(compiled.ok()) << words(compiled.error);
    const double value = compiled.at(row.x, row.y);
    // NaN never equals itself, so these rows ask only for a NaN of any kind.
    if (std::isnan(row.expected)) {
      EXPECT_TRUE(std::isnan(value)) << value;
    } else {
      EXPECT_DOUBLE_EQ(value, row.expected);
      // EXPECT_DOUBLE_EQ counts 0.0 and -0.0 as equal, so this check is what makes the "-x" row at
      // x = 0 demand -0.0.
      EXPECT_EQ(std::signbit(value), std::signbit(row.expected));
    }
  }
}

// Where infix and postfix share an operation, the values agree bit for bit.
TEST(Infix, SameValuesAsPostfix) {
  // Each infix text is paired with a postfix text for the same formula, so both readers are
  // compared on one grid.
  const std::pair<const char*, const char*> pairs[] = {
      {"sin(x+y)", "xy+s"},
      {"sqrt(x^2+y^2)", "x2^y2^+q"},
      {"ln(x**2 + y**2)", "x2^y2^+l"},
      {"sin(exp(x)*exp(y))", "xeye*s"},
      {"abs(cos(x))", "xca"},
      {"x/y", "xy/"},
      {"-x^2", "x2^n"},
      {"x - y", "xy-"},
      {"log(x*y)", "xy*l"},
      {"sqrt(x - y)", "xy-q"},
  };
  // The grid takes in both signed zeros and NaN, so guards such as x/y at y = -0.0 and logs of
  // zero are compared too.
  const double points[] = {-3.14, -1.0, -0.0, 0.0, 0.3, 1.0, 2.5, nan};
  for (const auto& [infix, postfix] : pairs) {
    SCOPED_TRACE(infix);
    const Compiled compiled(infix);
    ASSERT_TRUE(compiled.ok());
    for (double x : points) {
      for (double y : points) {
        const double a = compiled.at(x, y);
        const double b = f(x, y, postfix);
        // Bit for bit means equal values with equal signs, which catches a 0.0 against a -0.0 that
        // == alone would pass; a NaN needs only a NaN on the other side.
        EXPECT_TRUE(std::isnan(a)
                        ? std::isnan(b)
                        : a == b && std::signbit(a) == std::signbit(b))
            << x << ", " << y << ": " << a << " vs " << b;
      }
    }
  }
}

// With u and v as the names, both readings still agree bit for bit.
TEST(Infix, SameValuesAsPostfixWithParameterNames) {
  const std::pair<const char*, const char*> pairs[] = {
      {"sin(u+v)", "uv+s"},
      {"sqrt(u^2+v^2)", "u2^v2^+q"},
      {"(2 + cos(v)) * sin(u)", "2vc+us*"},
      {"u/v", "uv/"},
      {"-u^2", "u2^n"},
  };
  const double points[] = {-3.14, -0.0, 0.0, 0.3, 2.5, nan};
  for (const auto& [infix, postfix] : pairs) {
    SCOPED_TRACE(infix);
    // parameter_names goes to both readers. Under plane_names these u and v texts would not
    // compile, as TheOtherNamesAreUnknown shows.
    const Compiled compiled(infix, parameter_names);
    ASSERT_TRUE(compiled.ok());
    for (double u : points) {
      for (double v : points) {
        const double a = compiled.at(u, v);
        const double b = f(u, v, postfix, parameter_names);
        EXPECT_TRUE(std::isnan(a)
                        ? std::isnan(b)
                        : a == b && std::signbit(a) == std::signbit(b))
            << u << ", " << v << ": " << a << " vs " << b;
      }
    }
  }
}

// A parametric surface's texts: u and v are the variables, in place of x and
// y, with the same steps and values.
TEST(Infix, ParameterNames) {
  struct Row {
    std::string text;
    double u, v;
    double expected;
  };
  const Row rows[] = {
      {"u", 3, 4, 3},
      {"V", 3, 4, 4},
      {"u - v * 2", 5, 1, 3},
      {"-u^2", 3, 0, -9},
      {"sqrt(U^2 + v**2)", 3, 4, 5},
      {"(2 + cos(v)) * cos(u)", 0, pi, 1},
      {"atan2(v, u)", -1, 1, std::atan2(1.0, -1.0)},
      {"max(u, v) + e", 1, 2, 2 + std::numbers::e},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Compiled compiled(row.text, parameter_names);
    ASSERT_TRUE(compiled.ok()) << words(compiled.error);
    EXPECT_DOUBLE_EQ(compiled.at(row.u, row.v), row.expected);
  }
}

// Each pair of names is known only where it is chosen: x and y in a
// parametric text, u and v in a function text, are unknown names.
TEST(Infix, TheOtherNamesAreUnknown) {
  struct Row {
    std::string text;
    VariableNames names;
    std::string words;
    std::size_t position;
  };
  // Names are whole runs of letters, so "uv" is one unknown name rather than u times v. Positions
  // are 1-based and point at the name's first character: "cos(u) * x" fails at 10.
  const Row rows[] = {
      {"u", plane_names, "unknown name \"u\"", 1},
      {"x + V", plane_names, "unknown name \"V\"", 5},
      {"sin(u*v)", plane_names, "unknown name \"u\"", 5},
      {"x", parameter_names, "unknown name \"x\"", 1},
      {"u + Y", parameter_names, "unknown name \"Y\"", 5},
      {"cos(u) * x", parameter_names, "unknown name \"x\"", 10},
      {"uv", parameter_names, "unknown name \"uv\"", 1},
      {"u $", parameter_names, "unknown character \"$\"", 3},
      {"2u", parameter_names, "operator expected", 2},
      {"sin(v", parameter_names, "\")\" expected", 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Compiled compiled(row.text, row.names);
    EXPECT_EQ(words(compiled.error), row.words);
    EXPECT_EQ(compiled.error.position, row.position);
    // A failed compile must leave a program of length zero, so nothing of the half-read text is
    // kept.
    EXPECT_EQ(compiled.program->length, 0u);
  }
}

TEST(Infix, Errors) {
  struct Row {
    std::string text;
    std::string words;
    std::size_t position;
  };
  // Where the text ends too soon, the position points one past its last character: "x+" fails at
  // 3, "" at 1 and three blanks at 4. Four thousand open parentheses still reach the end and fail
  // at 4002.
  const Row rows[] = {
      {"sin(x", "\")\" expected", 6},
      {"(x + (y)", "\")\" expected", 9},
      {"sin(x, y)", "\")\" expected", 6},
      {"(x, y)", "\")\" expected", 3},
      {"min(x, y, 1)", "\")\" expected", 9},
      {"2x", "operator expected", 2},
      {"2 x", "operator expected", 3},
      {"x(y)", "operator expected", 2},
      {"2e", "operator expected", 2},
      {"pi pi", "operator expected", 4},
      {"x+", "value expected", 3},
      {"", "value expected", 1},
      {"   ", "value expected", 4},
      {"*x", "value expected", 1},
      {"x ** * y", "value expected", 6},
      {"()", "value expected", 2},
      {"min(x,)", "value expected", 7},
      {"foo(x)", "unknown name \"foo\"", 1},
      {"xy", "unknown name \"xy\"", 1},
      {"x + Sin_2", "unknown name \"Sin_2\"", 5},
      {"x + abcdefghijk", "unknown name \"abcdefghijk\"", 5},
      {"sin x", "\"(\" expected", 5},
      {"sqrt", "\"(\" expected", 5},
      {"min(x)", "\",\" expected", 6},
      {"atan2(x", "\",\" expected", 8},
      {"x)", "\")\" without \"(\"", 2},
      {"x, y", "\",\" outside a function's parentheses", 2},
      {"x$", "unknown character \"$\"", 2},
      {"x + .y", "unknown character \".\"", 5},
      {"2.y", "operator expected", 3},
      {"sin$(x)", "unknown character \"$\"", 4},
      {"é", "unknown character \"é\"", 1},
      {"x * 😀", "unknown character \"😀\"", 5},
      {"x+\x80", "unknown character \"\x80\"", 3},
      {"x+\xC3", "unknown character \"\xC3\"", 3},
      {std::string(4000, '(') + "x", "\")\" expected", 4002},
      {std::string(longest_infix_text + 1, 'x'), "text too long", 4096},
  };
  // Multi-byte characters such as "é" and "😀" are reported whole, while a lone lead or
  // continuation byte is reported as that single byte.
  for (const Row& row : rows) {
    // Only the first 20 characters go into the trace, since two rows run to thousands.
    SCOPED_TRACE(row.text.substr(0, 20));
    const Compiled compiled(row.text);
    EXPECT_EQ(words(compiled.error), row.words);
    EXPECT_EQ(compiled.error.position, row.position);
    EXPECT_EQ(compiled.program->length, 0u);
  }
}

// Nesting costs storage, not recursion: the longest texts compile and run.
TEST(Infix, DeepestTextsFit) {
  // Each row is at most longest_infix_text long and is evaluated at x = 2. Parenthesised x gives
  // 2, the even run of leading minuses cancels back to x, a sum of n terms gives 2n, and a tower
  // of ones gives 1.
  const std::size_t half = longest_infix_text / 2;
  const std::string nested =
      std::string(half, '(') + "x" + std::string(half, ')');
  std::string sum = "x";
  while (sum.size() + 2 <= longest_infix_text) sum += "+x";
  std::string powers = "1";
  while (powers.size() + 2 <= longest_infix_text) powers += "^1";
  // The last row wraps the first longest_infix_text - 2 characters of sum in parentheses; its
  // expected 2 * 2047 counts the terms the same way as the sum row.
  const std::pair<std::string, double> rows[] = {
      {nested, 2.0},
      {std::string(longest_infix_text - 1, '-') + "x", 2.0},
      {sum, 2.0 * static_cast<double>((sum.size() + 1) / 2)},
      {powers, 1.0},
      {"(" + sum.substr(0, longest_infix_text - 2) + ")", 2.0 * 2047},
  };
  for (const auto& [text, expected] : rows) {
    SCOPED_TRACE(text.substr(0, 20));
    ASSERT_LE(text.size(), longest_infix_text);
    const Compiled compiled(text);
    ASSERT_TRUE(compiled.ok()) << words(compiled.error);
    // EXPECT_EQ rather than DOUBLE_EQ, because sums of 2.0 and powers of 1 are exact, so any
    // difference is a wrong result.
    EXPECT_EQ(compiled.at(2.0, 0.0), expected);
  }
}

// The following cases all make the answer false: blanks, infix forms such as "x*y" or "sin(x+y)",
// decimals, "pi", a lone operator, and an operator short of operands. Names and operators written
// in either case still pass.
TEST(Infix, StrictPostfix) {
  struct Row {
    const char* text;
    bool strict;
  };
  const Row rows[] = {
      {"xy+s", true},      {"x2^y2^+q", true}, {"x2^y2^+l", true},
      {"x2^y2^-", true},   {"xeye*s", true},   {"xca", true},
      {"XY+S", true},      {"12", true},       {"x", true},
      {"2n", true},        {"x0/", true},      {"xy", false},
      {"", false},         {"x+", false},      {"+", false},
      {"s", false},        {"e", false},       {"xy +", false},
      {"sin(x+y)", false}, {"x*y", false},     {"2.5", false},
      {"x y+", false},     {"pi", false},      {"-x", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(is_strict_postfix(row.text), row.strict);
  }
}

TEST(Infix, StrictPostfixWithParameterNames) {
  struct Row {
    const char* text;
    VariableNames names;
    bool strict;
  };
  // The chosen names decide which letters count. u and v pass only under parameter_names. Mixing
  // in x or y, or using u and v under plane_names, makes the text not strict.
  const Row rows[] = {
      {"uv+s", parameter_names, true},     {"UV*", parameter_names, true},
      {"u2^v2^+q", parameter_names, true}, {"vcua*", parameter_names, true},
      {"2", parameter_names, true},        {"xy+s", parameter_names, false},
      {"uy+", parameter_names, false},     {"uv", parameter_names, false},
      {"u+", parameter_names, false},      {"uv+s", plane_names, false},
      {"xv+", plane_names, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(is_strict_postfix(row.text, row.names), row.strict);
  }
}

}  // namespace
