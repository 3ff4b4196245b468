// The reading chosen for a function text, postfix or infix, compiled once
// into the one kind of flat program that is then evaluated at every point.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "surface/infix.h"

// "Function "TEXT": WHAT at character N." for the longest text and the
// longest WHAT, whole, with its terminator.
inline constexpr std::size_t function_message_capacity =
    sizeof "Function \"\": " - 1 + longest_infix_text + longest_problem_words +
    sizeof " at character " - 1 + 20 + sizeof ".";
using FunctionMessage = std::array<char, function_message_capacity>;

// About 64 KB: it lives in the engine state.
struct Formula {
  // The function text, terminated; the postfix reading reads it.
  const char* text = "";
  // The letters read as the two variables in either reading.
  VariableNames names = plane_names;
  // True when the text is read as infix.
  bool infix = false;
  // True when program holds the chosen reading; otherwise the text is read
  // by the postfix evaluator at every point (a text too large for a program).
  bool compiled = false;
  // A text that reads neither way keeps the postfix reading and this error
  // from the infix reader; otherwise its problem is none.
  InfixError error;
  InfixProgram program;
};

// Chooses the reading of text, which must outlive the formula's use: strict
// postfix as postfix, otherwise infix when it compiles, otherwise postfix
// with the error kept. names are its variables both ways: x and y for a
// function, u and v for a parametric surface's coordinates.
void prepare_formula(const char* text, Formula& formula,
                     VariableNames names = plane_names);

// The function's value with x as its first variable and y as its second, in
// the chosen reading.
double evaluate(const Formula& formula, double x, double y);

// "Function "TEXT": WHAT at character N." for a text that reads neither way,
// written into message; empty when the text reads one way.
std::string_view function_error_message(const Formula& formula,
                                        FunctionMessage& message);
