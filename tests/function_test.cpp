#include "surface/function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Heap allocations that the nothrow operator new still grants; negative means
// no limit. Lets a test run the evaluator into exhausted memory.
long nothrow_allowance = -1;

struct Case {
  std::string text;
  double x, y;
  double expected;
};

void expect_value(double actual, double expected) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else {
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(std::signbit(actual), std::signbit(expected));
  }
}

// Deep enough that the stack outgrows the evaluator's fixed storage.
std::string deep_sum(std::size_t terms) {
  return std::string(terms, 'x') + std::string(terms - 1, '+');
}

TEST(Function, TokensAndGuards) {
  const Case cases[] = {
      {"xy+s", 1, 2, std::sin(3.0)},
      {"XY+S", 1, 2, std::sin(3.0)},
      {"xy-", 5, 2, 3},
      {"xy*", 3, 4, 12},
      {"xy/", 1, 4, 0.25},
      {"xy^", 2, 3, 8},
      {"2x^", 3, 0, 8},
      {"x2^y2^+q", 3, 4, 5},
      {"xc", 2, 0, std::cos(2.0)},
      {"xe", 2, 0, std::exp(2.0)},
      {"0C", 0, 0, 1},
      {"1E", 0, 0, std::exp(1.0)},
      {"2L", 0, 0, std::log(2.0)},
      {"3NA", 0, 0, 3},
      {"4Q", 0, 0, 2},
      {"12", 0, 0, 12},
      {"007", 0, 0, 7},
      {"123456789", 0, 0, 123456789},
      {"x0/", 2, 0, 2e13},
      {"x0n/", 2, 0, 2e13},
      // Only an exact zero is guarded.
      {"1x/", 1e-300, 0, 1.0 / 1e-300},
      {"0l", 0, 0, 0},
      {"1nl", 0, 0, 0},
      {"xl", 1, 0, 0},
      {"1nq", 0, 0, nan},
      {"1nql", 0, 0, nan},
      {"2n", 0, 0, -2},
      {"xa", -3, 0, 3},
      {"xn", 0, 0, -0.0},
      {"xy", 1, 2, 2},
      {"xyx", 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_value(f(c.x, c.y, c.text.c_str()), c.expected);
  }
}

TEST(Function, MalformedText) {
  const Case cases[] = {
      {"", 1, 2, nan},
      {"+", 1, 2, nan},
      {"x+", 1, 2, nan},
      {"q", 1, 2, nan},
      {".", 1, 2, nan},
      // Unrecognised characters push nothing, and split digit runs.
      {"x.5", 3, 0, 5},
      {"2.5+", 0, 0, 7},
      {"x (y)+", 1, 2, 3},
      {"xzy-", 5, 2, 3},
      // Bytes above 127 are no tokens, not even those whose low seven bits
      // spell one ('\xF8' would be "x", '\xB9' would be "9").
      {"\xF8", 1, 2, nan},
      {"1\xB9", 0, 0, 1},
      {"x\xC3\xA9y+", 1, 2, 3},
      // u and v are no tokens in a function text.
      {"xuy-", 5, 2, 3},
      {"uv+", 1, 2, nan},
      {deep_sum(500), 1, 0, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size() > 20 ? c.text.substr(0, 20) + "..." : c.text);
    expect_value(f(c.x, c.y, c.text.c_str()), c.expected);
  }
}

// A parametric surface's texts: u and v take the places of x and y, which
// then push nothing, as any unrecognised character.
TEST(Function, ParameterNames) {
  const Case cases[] = {
      {"uv+s", 1, 2, std::sin(3.0)},
      {"UV*", 3, 4, 12},
      {"uv-", 5, 2, 3},
      {"u2^v2^+q", 3, 4, 5},
      {"vcua*", -2, 0, 2},
      {"uxv-", 5, 2, 3},
      {"xy+", 1, 2, nan},
      {"7", 1, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_value(f(c.x, c.y, c.text.c_str(), parameter_names), c.expected);
  }
}

// Tools that bring their own allocator (valgrind) bypass the replacement
// below; memory cannot be made to run out then.
bool can_exhaust_memory() {
  nothrow_allowance = 0;
  void* probe = ::operator new(1, std::nothrow);
  nothrow_allowance = -1;
  ::operator delete(probe);
  return probe == nullptr;
}

TEST(Function, ExhaustedMemoryGivesNan) {
  if (!can_exhaust_memory()) GTEST_SKIP() << "allocator replaced by a tool";
  // Each row fails at a different reservation once the fixed storage is used
  // up: the first cell, the first node, the second cell, later on. Whatever
  // was reserved must still be released (the sanitizer build checks that).
  const long allowances[] = {0, 1, 2, 3, 50};
  const std::string text = deep_sum(100);
  ASSERT_EQ(f(1, 0, text.c_str()), 100);
  for (long allowance : allowances) {
    SCOPED_TRACE(allowance);
    nothrow_allowance = allowance;
    const double value = f(1, 0, text.c_str());
    nothrow_allowance = -1;
    EXPECT_TRUE(std::isnan(value)) << value;
  }
}

// Bit for bit, and the same sign; any NaN matches any NaN.
bool same_value(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// Texts of every kind f reads: well formed, short of operands, with values
// left over, with characters it skips (blanks among them), guarded and
// unguarded trouble, digit runs too long for a double to hold exactly, and
// the longest and deepest texts the engine holds.
std::vector<std::string> postfix_texts() {
  std::vector<std::string> texts = {
      "xy+s",     "XY+S",        "xy-",
      "xy*",      "xy/",         "xy^",
      "x2^y2^+q", "xcyea*",      "xl",
      "xyln",     "xq",          "x0/",
      "x0n/",     "xn",          "1nql",
      "xyx",      "007",         "123456789012345678901234567890",
      "",         "+",           "x+",
      "y+",       "xy++",        "-",
      "x-",       "*",           "x*",
      "/",        "x/",          "^",
      "x^",       "s",           "c",
      "e",        "l",           "n",
      "a",        "q",           "qx",
      "x+q*",     "2.5+",        "x (y)+",
      " x x + ",  "x\xC3\xA9y+", "xuy-",
      "uv+",      deep_sum(500), "x" + std::string(4094, 'n')};
  std::string long_sum = "x";
  std::string long_sum_with_blanks = "x";
  for (int term = 2; term <= 2048; ++term) {
    long_sum += "x+";
    long_sum_with_blanks += " x +";
  }
  texts.push_back(long_sum);
  texts.push_back(long_sum_with_blanks);
  return texts;
}

TEST(Function, CompiledTextGivesWhatTheEvaluatorGives) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double points[] = {0.0,    -0.0,  1.0, -2.5, 3.14,
                           1e-300, 1e300, inf, -inf, nan};
  const auto program = std::make_unique<InfixProgram>();
  for (const std::string& text : postfix_texts()) {
    SCOPED_TRACE(text.size() > 20 ? text.substr(0, 20) + "..." : text);
    for (const VariableNames names : {plane_names, parameter_names}) {
      ASSERT_TRUE(compile_postfix(text.c_str(), *program, names));
      int differing = 0;
      for (double x : points) {
        for (double y : points) {
          const double expected = f(x, y, text.c_str(), names);
          if (!same_value(evaluate(*program, x, y), expected)) ++differing;
        }
      }
      EXPECT_EQ(differing, 0) << "names " << names.first << names.second;
    }
  }
}

// Texts that need more than a program holds: f alone reads them.
TEST(Function, TextTooLargeForAProgramIsRefused) {
  const std::string texts[] = {
      // More values at once than the program's stack holds.
      std::string(infix_stack_capacity + 1, 'x'),
      deep_sum(infix_stack_capacity + 1),
      // More steps than the program holds, though one value deep.
      "x" + std::string(infix_program_capacity, 'n'),
  };
  const auto program = std::make_unique<InfixProgram>();
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20) + "...");
    EXPECT_FALSE(compile_postfix(text.c_str(), *program));
  }
  // The deepest the program holds is no refusal.
  EXPECT_TRUE(
      compile_postfix(deep_sum(infix_stack_capacity).c_str(), *program));
  EXPECT_EQ(evaluate(*program, 1, 0), infix_stack_capacity);
}

TEST(Function, Number) {
  const struct {
    const char* text;
    std::size_t start;
    double expected;
    std::size_t last;
  } cases[] = {
      {"7", 0, 7, 0},   {"25x", 0, 25, 1}, {"x305+", 1, 305, 3},
      {"2.5", 2, 5, 2}, {"0009", 0, 9, 3}, {"41\xB9", 0, 41, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t position = c.start;
    EXPECT_EQ(number(c.text, position), c.expected);
    EXPECT_EQ(position, c.last);
  }
}

}  // namespace

// Replaces the nothrow form only; the memory comes from, and goes back to,
// the ordinary operator new and delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (nothrow_allowance == 0) return nullptr;
  if (nothrow_allowance > 0) --nothrow_allowance;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
