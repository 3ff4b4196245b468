#include "surface/formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "protocol/protocol_table.h"
#include "support/loop_run.h"
#include "surface/function.h"

namespace {

// The formula of a text, on the heap as the engine keeps it.
std::unique_ptr<Formula> formula_of(const char* text,
                                    VariableNames names = plane_names) {
  auto formula = std::make_unique<Formula>();
  prepare_formula(text, *formula, names);
  return formula;
}

std::string message_of(const char* text, VariableNames names = plane_names) {
  const auto formula = formula_of(text, names);
  const auto message = std::make_unique<FunctionMessage>();
  return std::string(function_error_message(*formula, *message));
}

TEST(Formula, ChoosesTheReading) {
  struct Row {
    const char* text;
    bool infix;
    bool readable;
    double value;  // at (3, 4)
  };
  const Row rows[] = {
      {"xy+s", false, true, std::sin(7.0)},
      {"x2^y2^+q", false, true, 5},
      {"12", false, true, 12},
      {"sqrt(x^2 + y^2)", true, true, 5},
      {"x * y", true, true, 12},
      {"e", true, true, std::numbers::e},
      // Neither way: sampled as postfix, where the top value wins.
      {"xy", false, false, 4},
      {"sin(x", false, false, 3},
      {"2x", false, false, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto formula = formula_of(row.text);
    EXPECT_EQ(formula->infix, row.infix);
    EXPECT_EQ(formula->error.problem == InfixProblem::none, row.readable);
    EXPECT_DOUBLE_EQ(evaluate(*formula, 3, 4), row.value);
  }
}

// A parametric surface's texts choose their reading the same way, with u and
// v as the names; x and y are unknown there, as u and v are in a function.
TEST(Formula, ParameterNamesChooseTheReading) {
  struct Row {
    const char* text;
    VariableNames names;
    bool infix;
    bool readable;
    double value;  // at (3, 4)
  };
  const Row rows[] = {
      {"uv+s", parameter_names, false, true, std::sin(7.0)},
      {"U2^V2^+q", parameter_names, false, true, 5},
      {"sqrt(u^2 + v^2)", parameter_names, true, true, 5},
      {"u * V", parameter_names, true, true, 12},
      {"pi", parameter_names, true, true, std::numbers::pi},
      // Neither way: the postfix reading skips the other pair's letters.
      {"xy+s", parameter_names, false, false, std::nan("")},
      {"x * u", parameter_names, false, false, 3},
      {"uv+s", plane_names, false, false, std::nan("")},
      {"u * x", plane_names, false, false, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto formula = formula_of(row.text, row.names);
    EXPECT_EQ(formula->infix, row.infix);
    EXPECT_EQ(formula->error.problem == InfixProblem::none, row.readable);
    const double value = evaluate(*formula, 3, 4);
    if (std::isnan(row.value)) {
      EXPECT_TRUE(std::isnan(value)) << value;
    } else {
      EXPECT_DOUBLE_EQ(value, row.value);
    }
  }
}

TEST(Formula, ErrorMessages) {
  const std::pair<const char*, const char*> rows[] = {
      {"sin(x", "Function \"sin(x\": \")\" expected at character 6."},
      {"2x", "Function \"2x\": operator expected at character 2."},
      {"foo(x)", "Function \"foo(x)\": unknown name \"foo\" at character 1."},
      {"x + $", "Function \"x + $\": unknown character \"$\" at character 5."},
      {"x+", "Function \"x+\": value expected at character 3."},
      {"xy+s", ""},
      {"sin(x + y)", ""},
  };
  for (const auto& [text, message] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(message_of(text), message);
  }
}

TEST(Formula, ErrorMessagesWithParameterNames) {
  const std::pair<const char*, const char*> rows[] = {
      {"x", "Function \"x\": unknown name \"x\" at character 1."},
      {"cos(u) * Y",
       "Function \"cos(u) * Y\": unknown name \"Y\" at character 10."},
      {"u + #", "Function \"u + #\": unknown character \"#\" at character 5."},
      {"sin(v", "Function \"sin(v\": \")\" expected at character 6."},
      {"uv+s", ""},
      {"cos(u) * v", ""},
  };
  for (const auto& [text, message] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(message_of(text, parameter_names), message);
  }
}

TEST(Formula, LongestMessageIsWhole) {
  const std::string name(longest_infix_text - 2, 'a');
  const std::string text = "x+" + name;
  EXPECT_EQ(message_of(text.c_str()), "Function \"" + text +
                                          "\": unknown name \"" + name +
                                          "\" at character 3.");
}

// The sum of 2,048 x's, the longest the engine holds (4,095 bytes), in
// either reading.
std::string long_postfix_sum() {
  std::string text = "x";
  for (int term = 2; term <= 2048; ++term) text += "x+";
  return text;
}

std::string long_infix_sum() {
  std::string text = "x";
  for (int term = 2; term <= 2048; ++term) text += "+x";
  return text;
}

bool same_value(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// Both readings of a function compile into the one kind of program, and the
// same function into the same steps, so that neither reading costs more a
// point than the other. A postfix text that reads neither way (blanks are no
// postfix tokens) keeps its error and is drawn from its postfix program.
TEST(Formula, PostfixAndItsInfixTwinCompileToTheSameSteps) {
  struct Row {
    std::string postfix;
    std::string infix;
    std::string message;  // the postfix text's, if it reads neither way
  };
  const Row rows[] = {
      {"xy+s", "sin(x+y)", ""},
      {"x2^y2^+q", "sqrt(x^2+y^2)", ""},
      {"xeye*s", "sin(exp(x)*exp(y))", ""},
      {"x2^y2^+l", "ln(x^2 + y^2)", ""},
      {"xy/", "x/y", ""},
      {"x2^nyca+", "-x^2 + abs(cos(y))", ""},
      {"x12y^-", "x - 12^y", ""},
      {long_postfix_sum(), long_infix_sum(), ""},
      {"x y +", "x + y",
       "Function \"x y +\": operator expected at character 3."},
      {"2.5+", "2 + 5", "Function \"2.5+\": value expected at character 5."},
  };
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double points[] = {0.0,  -0.0,  1.0,  -2.5,
                           3.14, 1e300, -inf, std::nan("")};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.infix.substr(0, 20));
    const auto postfix = formula_of(row.postfix.c_str());
    const auto infix = formula_of(row.infix.c_str());
    ASSERT_TRUE(postfix->compiled);
    ASSERT_TRUE(infix->compiled && infix->infix);
    EXPECT_FALSE(postfix->infix);
    EXPECT_EQ(message_of(row.postfix.c_str()), row.message);

    ASSERT_EQ(postfix->program.length, infix->program.length);
    for (std::size_t i = 0; i < infix->program.length; ++i) {
      const InfixStep& a = postfix->program.steps[i];
      const InfixStep& b = infix->program.steps[i];
      EXPECT_EQ(a.op, b.op) << "step " << i;
      if (a.op == InfixOp::push && b.op == InfixOp::push) {
        EXPECT_EQ(a.value, b.value) << "step " << i;
      }
    }
    int differing = 0;
    for (double x : points) {
      for (double y : points) {
        const double value = evaluate(*postfix, x, y);
        if (!same_value(value, evaluate(*infix, x, y))) ++differing;
        if (!same_value(value, f(x, y, row.postfix.c_str()))) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

// A text too large for a program is still read, by the postfix evaluator.
TEST(Formula, TextTooLargeForAProgramIsReadAsPostfix) {
  // An even number of negations, more than the program has steps.
  const std::string text = "x" + std::string(infix_program_capacity + 1, 'n');
  const auto formula = formula_of(text.c_str());
  EXPECT_FALSE(formula->compiled);
  EXPECT_FALSE(formula->infix);
  EXPECT_EQ(evaluate(*formula, 3, 4), 3);
  EXPECT_EQ(evaluate(*formula, -2.5, 4), -2.5);
}

// The "f" group of a text over the domain -2..2 at resolution 5, where the
// samples fall on whole numbers, zero included.
std::string function_group(const std::string& text) {
  return protocol::group_text(
      'f', {text, "-2", "2", "-2", "2", "blue", "5", "1", "30", "0.3", "0.2",
            "0.1", "300x300+0+0"});
}

std::vector<std::string> function_pass(const std::string& text) {
  LoopRun loop;
  loop.run(startup_update + function_group(text));
  return loop.passes().back();
}

TEST(FormulaPass, InfixDrawsExactlyAsItsPostfix) {
  const std::pair<std::string, std::string> pairs[] = {
      {"sin(x + y)", "xy+s"},
      {"sqrt(x^2 + y^2)", "x2^y2^+q"},
      {"ln(x**2 + y**2)", "x2^y2^+l"},
      {"sin(exp(x) * exp(y))", "xeye*s"},
      {"x / y", "xy/"},
      {"-x^2 + abs(cos(y))", "x2^nyca+"},
      {long_infix_sum(), long_postfix_sum()},
  };
  for (const auto& [infix, postfix] : pairs) {
    SCOPED_TRACE(infix.substr(0, 20));
    const auto expected = function_pass(postfix);
    ASSERT_EQ(expected.size(), 1u + 40u + 15u);
    EXPECT_EQ(function_pass(infix), expected);
  }
}

TEST(FormulaPass, TextThatReadsNeitherWayIsReportedOnItsPassAndDrawnAsPostfix) {
  // Postfix: "s" and "n" act on nothing, "i", "$", "(" and "\"" push
  // nothing; the x on top is the value.
  const std::string text = "sin$(\"x";
  LoopRun loop;
  loop.run(startup_update + function_group(" " + text + " \r") + "R5\nx1\n");
  const auto passes = loop.passes();
  ASSERT_EQ(passes.size(), 6u);
  const auto& reported = passes[3];
  ASSERT_GE(reported.size(), 2u);
  EXPECT_EQ(reported[1],
            "Error \"Function \\\"sin\\$(\\\"x\\\": unknown character "
            "\\\"\\$\\\" at character 4.\"");
  std::vector<std::string> drawn(reported.begin() + 2, reported.end());
  std::vector<std::string> expected = function_pass("x");
  expected.erase(expected.begin());
  EXPECT_EQ(drawn, expected);
  // Sampling again or turning the view says nothing more.
  for (std::size_t p = 4; p < passes.size(); ++p) {
    for (const std::string& line : passes[p]) {
      EXPECT_FALSE(line.starts_with("Error")) << p;
    }
  }
}

}  // namespace
