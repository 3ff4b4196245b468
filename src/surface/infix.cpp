/*
 * Compiles infix arithmetic text into a flat stack program and runs that program for given x and
 * y. next_token and number_end split the text into tokens. Compiler reads them shunting-yard
 * style: values are emitted at once, and operators, signs, parentheses and calls wait on its own
 * stack until precedence or a closing token releases them. While emitting, it tracks the deepest
 * value stack the program will need. evaluate then runs the steps on a fixed array. A failed
 * compile leaves an empty program, which evaluate reads as NaN; is_strict_postfix and
 * describe_problem are separate helpers for choosing a reading and for wording an error.
 */
#include "surface/infix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#include "base/blanks.h"
#include "surface/operations.h"

namespace {

using One = double (*)(double);
using Two = double (*)(double, double);

// A built-in function: its name in lower case, how many arguments it takes
// and what it does with them.
struct Builtin {
  // Lower-case key for the binary search in find_builtin; the rows must stay in this order.
  std::string_view name;
  // Either 1 or 2: it picks call_one or call_two and which pointer is used, and close and comma
  // check the argument count against it.
  int arity;
  One one;
  Two two;
};

// Sorted by name, found by binary search: a new function is one row.
constexpr Builtin builtins[] = {
    {"abs", 1, [](double a) { return std::fabs(a); }, nullptr},
    {"acos", 1, [](double a) { return std::acos(a); }, nullptr},
    {"asin", 1, [](double a) { return std::asin(a); }, nullptr},
    {"atan", 1, [](double a) { return std::atan(a); }, nullptr},
    {"atan2", 2, nullptr, [](double a, double b) { return std::atan2(a, b); }},
    {"ceil", 1, [](double a) { return std::ceil(a); }, nullptr},
    {"cos", 1, [](double a) { return std::cos(a); }, nullptr},
    {"cosh", 1, [](double a) { return std::cosh(a); }, nullptr},
    {"exp", 1, [](double a) { return std::exp(a); }, nullptr},
    {"floor", 1, [](double a) { return std::floor(a); }, nullptr},
    {"hypot", 2, nullptr, [](double a, double b) { return std::hypot(a, b); }},
    {"ln", 1, guarded_log, nullptr},
    {"log", 1, guarded_log, nullptr},
    {"log10", 1, guarded_log10, nullptr},
    {"max", 2, nullptr, [](double a, double b) { return std::fmax(a, b); }},
    {"min", 2, nullptr, [](double a, double b) { return std::fmin(a, b); }},
    {"sin", 1, [](double a) { return std::sin(a); }, nullptr},
    {"sinh", 1, [](double a) { return std::sinh(a); }, nullptr},
    {"sqrt", 1, [](double a) { return std::sqrt(a); }, nullptr},
    {"tan", 1, [](double a) { return std::tan(a); }, nullptr},
    {"tanh", 1, [](double a) { return std::tanh(a); }, nullptr},
};
// find_builtin's lower_bound depends on this order, so a row added out of order stops the build
// instead of becoming unfindable.
static_assert(std::ranges::is_sorted(builtins, {}, &Builtin::name));

// The postfix reading's one-letter functions; no variable may be one.
constexpr char postfix_functions[] = "scelnaq";
constexpr bool is_postfix_function(char c) {
  return std::string_view(postfix_functions).find(c) != std::string_view::npos;
}
// Keeps each variable letter apart from the one-letter functions, so a letter in postfix text
// never has two readings.
static_assert(!is_postfix_function(plane_names.first) &&
              !is_postfix_function(plane_names.second) &&
              !is_postfix_function(parameter_names.first) &&
              !is_postfix_function(parameter_names.second));

// Longer names are never built in.
constexpr std::size_t longest_builtin_name = 8;

// ASCII only and independent of locale; every byte outside A to Z comes back unchanged, including
// UTF-8 bytes.
char fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
// True for bytes 0x80 to 0xBF, whose top two bits are 10.
bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) >> 6) == 2;
}

// Bytes of the character at text[at]: a UTF-8 lead byte with the
// continuation bytes that follow it; any other byte stands alone.
std::size_t character_length(std::string_view text, std::size_t at) {
  // The lead byte gives the intended length. A stray continuation byte (below 0xC0) or a byte from
  // 0xF8 up counts as one. For example, 0xC3 expects 2.
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t expected = lead < 0xC0   ? 1
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                                             : 1;
  std::size_t length = 1;
  // Stops early at the end of the text or at a byte that is not a continuation, so a cut-off
  // sequence is shorter and the loop never reads past the text.
  while (length < expected && at + length < text.size() &&
         is_continuation(text[at + length])) {
    ++length;
  }
  return length;
}

// The 1-based character position of byte offset `at`.
std::size_t character_position(std::string_view text, std::size_t at) {
  std::size_t characters = 0;
  // Steps whole characters from the start: for "é+" and at = 2, the first step covers both bytes
  // of é, so one character is counted and the result is 2.
  for (std::size_t i = 0; i < at; i += character_length(text, i)) {
    ++characters;
  }
  return characters + 1;
}

// power stands for both "^" and "**"; unknown is a character that starts no token.
enum class Kind : std::uint8_t {
  end,
  number,
  name,
  plus,
  minus,
  times,
  slash,
  power,
  open,
  close,
  comma,
  unknown,
};

struct Token {
  Kind kind = Kind::end;
  // A half-open byte range; the end token is empty and sits at the first blank-free position after
  // the last token.
  std::size_t begin = 0, end = 0;  // bytes of the text
};

// Digits with an optional fraction, then an exponent only when digits follow
// its "e" (and sign): "2e" is the number 2 and the name e.
std::size_t number_end(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  // Accepts "1." and ".5"; next_token calls this only when a digit starts the token, or a point
  // with a digit after it.
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && is_digit(text[at])) ++at;
  }
  // "1.5e-3" ends after the 3, but "2e" and "2e+" end after the 2, leaving e to be read as a name.
  if (at < text.size() && fold(text[at]) == 'e') {
    std::size_t digits = at + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) {
      ++digits;
    }
    if (digits < text.size() && is_digit(text[digits])) {
      at = digits;
      while (at < text.size() && is_digit(text[at])) ++at;
    }
  }
  return at;
}

// The token that starts at or after text[at], blanks skipped.
Token next_token(std::string_view text, std::size_t at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  Token token{Kind::end, at, at};
  if (at == text.size()) return token;
  const char c = text[at];
  token.end = at + 1;
  // A lone "." is not a number and falls through to unknown.
  if (is_digit(c) ||
      (c == '.' && at + 1 < text.size() && is_digit(text[at + 1]))) {
    token.kind = Kind::number;
    token.end = number_end(text, at);
  } else if (is_letter(c)) {
    token.kind = Kind::name;
    // After the first letter, digits join the name too, so "log10" and "atan2" are single tokens.
    while (token.end < text.size() &&
           (is_letter(text[token.end]) || is_digit(text[token.end]))) {
      ++token.end;
    }
  } else if (c == '*' && at + 1 < text.size() && text[at + 1] == '*') {
    token.kind = Kind::power;
    token.end = at + 2;
  } else {
    switch (c) {
      case '+':
        token.kind = Kind::plus;
        break;
      case '-':
        token.kind = Kind::minus;
        break;
      case '*':
        token.kind = Kind::times;
        break;
      case '/':
        token.kind = Kind::slash;
        break;
      case '^':
        token.kind = Kind::power;
        break;
      case '(':
        token.kind = Kind::open;
        break;
      case ')':
        token.kind = Kind::close;
        break;
      case ',':
        token.kind = Kind::comma;
        break;
      default:
        token.kind = Kind::unknown;
        // Spans the whole UTF-8 character, so the error item shows the complete character rather
        // than a single byte.
        token.end = at + character_length(text, at);
    }
  }
  return token;
}

// The value of a number token, correctly rounded; beyond the range of a
// double it is infinite or zero, as strtod has it.
double number_value(const char* text, const Token& token) {
  double value = 0.0;
  const auto [end, problem] =
      std::from_chars(text + token.begin, text + token.end, value);
  // from_chars leaves value untouched when out of range, so strtod supplies the infinity or zero.
  // Tokens carry no sign and no hexadecimal prefix, so both functions read the same text.
  if (problem == std::errc::result_out_of_range) {
    // The token is a plain decimal, so strtod ends where it ends.
    value = std::strtod(text + token.begin, nullptr);
  }
  return value;
}

// A name in lower case, or "" when it is too long to be built in.
std::string_view folded_name(std::string_view name,
                             std::array<char, longest_builtin_name>& buffer) {
  // The buffer holds 8 bytes, so a longer name is not copied; it then matches no variable,
  // constant or built-in and is reported as an unknown name.
  if (name.size() > buffer.size()) return {};
  std::ranges::transform(name, buffer.begin(), fold);
  return {buffer.data(), name.size()};
}

const Builtin* find_builtin(std::string_view name) {
  // lower_bound gives the first row not less than name, so the name must still be compared for an
  // exact match.
  const auto row = std::ranges::lower_bound(builtins, name, {}, &Builtin::name);
  return row != std::end(builtins) && row->name == name ? row : nullptr;
}

InfixStep step(InfixOp op) {
  InfixStep step;
  step.op = op;
  return step;
}

InfixStep constant(double value) {
  InfixStep step;
  step.value = value;
  return step;
}

// Waiting on the operator stack: a "(" (alone or opening a function's
// arguments) or an operator whose right operand is still being read.
// Left without default values, so that the compiler's stack of them costs
// nothing until used; every push sets every field.
struct Pending {
  // paren and call block close_operators and binary from popping past them; binary and negate are
  // released as steps.
  enum class Kind : std::uint8_t { paren, call, binary, negate } kind;
  InfixOp op;              // binary
  // Index into builtins; the table's 21 rows fit in a byte.
  std::uint8_t function;   // call: row of builtins
  // Starts at 1 at the "(" and grows at each comma; close and comma compare it with the arity.
  std::uint8_t arguments;  // call: arguments begun so far
  // Only binary and negate entries are compared by precedence; paren and call entries hold 0.
  std::uint8_t precedence;
};

// Lowest first; powers bind tighter than a leading minus: -x^2 is -(x^2).
constexpr std::uint8_t sum_precedence = 1, product_precedence = 2,
                       negate_precedence = 3, power_precedence = 4;

// Shunting-yard over an explicit stack: nesting costs storage, never depth
// of recursion.
class Compiler {
 public:
  // view_ measures the NUL-terminated text once, and every token position is an offset into it.
  Compiler(const char* text, InfixProgram& program, VariableNames names)
      : text_(text), view_(text), program_(program), names_(names) {}

  InfixError run() {
    // Clearing before and after reading means a failure never leaves a partial program; evaluate
    // reads an empty program as NaN.
    program_.length = 0;
    const InfixError error = read();
    if (error.problem != InfixProblem::none) program_.length = 0;
    return error;
  }

 private:
  InfixError read() {
    // Checked before any token is read. Each stack_ entry comes from its own token of at least one
    // byte, so this bound keeps push within stack_.
    if (view_.size() > longest_infix_text) {
      return fail(InfixProblem::too_long, longest_infix_text);
    }
    // True where an operand is due, false where an operator, ")", "," or the end is due.
    bool want_value = true;
    std::size_t at = 0;
    for (;;) {
      const Token token = next_token(view_, at);
      // Advanced before the handler runs, because name may move it further past a function's "(".
      at = token.end;
      if (token.kind == Kind::unknown) {
        return fail(InfixProblem::unknown_character, token.begin, token);
      }
      InfixError error = want_value ? value(token, at, want_value)
                                    : after_value(token, want_value);
      // evaluate's stack holds infix_stack_capacity values, so a program deeper than that is
      // refused once the end is reached.
      if (error.problem == InfixProblem::none && token.kind == Kind::end &&
          deepest_ > infix_stack_capacity) {
        // Operands stand apart, so a text that fits cannot get here.
        error = fail(InfixProblem::too_long, token.begin);
      }
      if (error.problem != InfixProblem::none || token.kind == Kind::end) {
        return error;
      }
    }
  }

  // The position is in characters, counted from 1. The default item is empty, so only unknown
  // names and characters carry text.
  InfixError fail(InfixProblem problem, std::size_t at, Token item = {}) {
    return {problem, character_position(view_, at),
            view_.substr(item.begin, item.end - item.begin)};
  }

  // Keeps count of the values the program will hold at once.
  void emit(InfixStep step) {
    // Pushes raise the count; negate and call_one leave it; each two-operand step drops it by one.
    // For x+y*2 the count runs 1, 2, 3, 2, 1, so deepest_ is 3.
    program_.steps[program_.length++] = step;
    switch (step.op) {
      case InfixOp::push:
      case InfixOp::push_x:
      case InfixOp::push_y:
        deepest_ = std::max(deepest_, ++values_);
        break;
      case InfixOp::negate:
      case InfixOp::call_one:
        break;
      default:
        --values_;
    }
  }

  // A paren emits nothing; a call becomes call_one or call_two, carrying the row's function
  // pointer.
  void emit_pending(const Pending& pending) {
    switch (pending.kind) {
      case Pending::Kind::binary:
        emit(step(pending.op));
        break;
      case Pending::Kind::negate:
        emit(step(InfixOp::negate));
        break;
      case Pending::Kind::call: {
        const Builtin& row = builtins[pending.function];
        InfixStep call =
            step(row.arity == 1 ? InfixOp::call_one : InfixOp::call_two);
        if (row.arity == 1) {
          call.one = row.one;
        } else {
          call.two = row.two;
        }
        emit(call);
        break;
      }
      case Pending::Kind::paren:
        break;
    }
  }

  // No bounds check here; the length check in read keeps depth_ below stack_.size().
  void push(Pending pending) { stack_[depth_++] = pending; }

  // Emits the operators above the innermost "(", which stays; false when
  // there is none.
  bool close_operators() {
    // Emits the waiting operators innermost first. The paren or call it stops at stays for close,
    // comma or end to inspect.
    while (depth_ > 0) {
      const Pending& top = stack_[depth_ - 1];
      if (top.kind == Pending::Kind::paren || top.kind == Pending::Kind::call) {
        return true;
      }
      emit_pending(top);
      --depth_;
    }
    return false;
  }

  // A token where a value is due: a number, a name, "(", a sign.
  InfixError value(const Token& token, std::size_t& at, bool& want_value) {
    // Only a number, a name, "(" or a sign may stand where a value is due; after a sign or "(" a
    // value is still due.
    switch (token.kind) {
      case Kind::number:
        emit(constant(number_value(text_, token)));
        want_value = false;
        return {};
      case Kind::name:
        return name(token, at, want_value);
      case Kind::minus:
        // Negate ranks between products and powers: in -x^2 the power does not release it, so the
        // power is emitted first, and x*-y still reads as x*(-y).
        push({Pending::Kind::negate, InfixOp::negate, 0, 0, negate_precedence});
        return {};
      case Kind::plus:
        // A leading plus changes nothing, so it emits nothing.
        return {};
      case Kind::open:
        push({Pending::Kind::paren, InfixOp::push, 0, 0, 0});
        return {};
      default:
        return fail(InfixProblem::value_expected, token.begin);
    }
  }

  // A variable, a constant, or a function with its "(".
  InfixError name(const Token& token, std::size_t& at, bool& want_value) {
    const std::string_view spelt =
        view_.substr(token.begin, token.end - token.begin);
    std::array<char, longest_builtin_name> buffer;
    const std::string_view name = folded_name(spelt, buffer);
    want_value = false;
    // The comparison uses the folded spelling, so "X" matches a variable letter x.
    if (name == std::string_view(&names_.first, 1)) {
      emit(step(InfixOp::push_x));
    } else if (name == std::string_view(&names_.second, 1)) {
      emit(step(InfixOp::push_y));
    } else if (name == "pi") {
      emit(constant(std::numbers::pi));
    } else if (name == "e") {
      emit(constant(std::numbers::e));
    } else if (const Builtin* row = find_builtin(name)) {
      // Blanks may come between the name and its "(", but anything else fails: "sin x" gives "("
      // expected.
      const Token open = next_token(view_, at);
      if (open.kind == Kind::unknown) {
        return fail(InfixProblem::unknown_character, open.begin, open);
      }
      if (open.kind != Kind::open) {
        return fail(InfixProblem::open_expected, open.begin);
      }
      at = open.end;
      // arguments starts at 1 because the first argument begins at this "(".
      push({Pending::Kind::call, InfixOp::push,
            static_cast<std::uint8_t>(row - builtins), 1, 0});
      // A value must follow, so "sin()" fails with value expected at the ")".
      want_value = true;
    } else {
      return fail(InfixProblem::unknown_name, token.begin, token);
    }
    return {};
  }

  // A token after a value: an operator, ")", "," or the end.
  InfixError after_value(const Token& token, bool& want_value) {
    switch (token.kind) {
      case Kind::plus:
        return binary(InfixOp::add, sum_precedence, want_value);
      case Kind::minus:
        return binary(InfixOp::subtract, sum_precedence, want_value);
      case Kind::times:
        return binary(InfixOp::multiply, product_precedence, want_value);
      case Kind::slash:
        return binary(InfixOp::divide, product_precedence, want_value);
      case Kind::power:
        return binary(InfixOp::power, power_precedence, want_value);
      case Kind::close:
        return close(token);
      case Kind::comma:
        return comma(token, want_value);
      case Kind::end:
        return end(token);
      default:
        return fail(InfixProblem::operator_expected, token.begin);
    }
  }

  // Powers group to the right, everything else to the left.
  InfixError binary(InfixOp op, std::uint8_t precedence, bool& want_value) {
    // At equal precedence a power does not release the waiting power, so 2^3^2 is 2^(3^2). Other
    // operators do, so 8-3-2 is (8-3)-2.
    const bool right = op == InfixOp::power;
    while (depth_ > 0) {
      const Pending& top = stack_[depth_ - 1];
      const bool waiting = top.kind == Pending::Kind::binary ||
                           top.kind == Pending::Kind::negate;
      // For x*y+1, the "+" finds the multiply waiting at precedence 2 ≥ 1 and emits it first.
      if (!waiting || top.precedence < precedence ||
          (top.precedence == precedence && right)) {
        break;
      }
      emit_pending(top);
      --depth_;
    }
    push({Pending::Kind::binary, op, 0, 0, precedence});
    want_value = true;
    return {};
  }

  InfixError close(const Token& token) {
    if (!close_operators()) {
      return fail(InfixProblem::unmatched_close, token.begin);
    }
    // close_operators returned true, so the top entry is a paren or a call.
    const Pending& open = stack_[depth_ - 1];
    // "atan2(1)" stops here with "," expected, because only one of its two arguments was begun.
    if (open.kind == Pending::Kind::call &&
        open.arguments < builtins[open.function].arity) {
      return fail(InfixProblem::comma_expected, token.begin);
    }
    emit_pending(open);
    --depth_;
    return {};
  }

  InfixError comma(const Token& token, bool& want_value) {
    if (!close_operators()) {
      return fail(InfixProblem::comma_outside, token.begin);
    }
    Pending& open = stack_[depth_ - 1];
    // A comma inside plain parentheses, as in "(1,2)", or beyond the arity, as in "sin(1,2)",
    // fails with ")" expected.
    if (open.kind != Pending::Kind::call ||
        open.arguments == builtins[open.function].arity) {
      return fail(InfixProblem::close_expected, token.begin);
    }
    ++open.arguments;
    want_value = true;
    return {};
  }

  InfixError end(const Token& token) {
    // Any paren or call still waiting at the end is unclosed; a call that is short of arguments
    // asks for a comma instead.
    if (close_operators()) {
      const Pending& open = stack_[depth_ - 1];
      const bool short_of_arguments =
          open.kind == Pending::Kind::call &&
          open.arguments < builtins[open.function].arity;
      return fail(short_of_arguments ? InfixProblem::comma_expected
                                     : InfixProblem::close_expected,
                  token.begin);
    }
    return {};
  }

  const char* text_;
  std::string_view view_;
  InfixProgram& program_;
  VariableNames names_;
  // Each entry comes from its own token, so the text's length bounds it.
  std::array<Pending, longest_infix_text> stack_;
  std::size_t depth_ = 0;
  // values_ is the current count of values the program will hold, deepest_ its peak, checked at
  // the end against infix_stack_capacity.
  std::size_t values_ = 0, deepest_ = 0;
};

}  // namespace

InfixError compile_infix(const char* text, InfixProgram& program,
                         VariableNames names) {
  // A fresh Compiler for each text, so no stack or count carries over between calls.
  return Compiler(text, program, names).run();
}

double evaluate(const InfixProgram& program, double x, double y) {
  // Left unset; a compiled program pushes before it reads and never exceeds infix_stack_capacity
  // values.
  std::array<double, infix_stack_capacity> stack;
  std::size_t n = 0;  // values on the stack
  for (std::size_t i = 0; i < program.length; ++i) {
    const InfixStep& step = program.steps[i];
    switch (step.op) {
      case InfixOp::push:
        stack[n++] = step.value;
        break;
      case InfixOp::push_x:
        stack[n++] = x;
        break;
      case InfixOp::push_y:
        stack[n++] = y;
        break;
      case InfixOp::add:
        --n;
        stack[n - 1] = stack[n - 1] + stack[n];
        break;
      case InfixOp::subtract:
        --n;
        stack[n - 1] = stack[n - 1] - stack[n];
        break;
      case InfixOp::multiply:
        --n;
        stack[n - 1] = stack[n - 1] * stack[n];
        break;
      case InfixOp::divide:
        --n;
        // Division alone goes through guarded_quotient; the other operators keep plain IEEE
        // results.
        stack[n - 1] = guarded_quotient(stack[n - 1], stack[n]);
        break;
      case InfixOp::power:
        --n;
        stack[n - 1] = std::pow(stack[n - 1], stack[n]);
        break;
      case InfixOp::negate:
        stack[n - 1] = -stack[n - 1];
        break;
      case InfixOp::call_one:
        stack[n - 1] = step.one(stack[n - 1]);
        break;
      case InfixOp::call_two:
        --n;
        stack[n - 1] = step.two(stack[n - 1], stack[n]);
        break;
    }
  }
  // An empty program, such as the one a failed compile leaves, gives NaN.
  return n > 0 ? stack[n - 1] : std::numeric_limits<double>::quiet_NaN();
}

// Checks that text is a complete postfix expression, tracking how many values it would leave. A
// digit run or a variable adds one, an operator needs two and leaves one, and a function letter
// needs one. Any other character, blanks and points included, rejects the text. For example,
// "xy+s" runs 1, 2, 1, 1 and passes, while "x+" fails.
bool is_strict_postfix(const char* text, VariableNames names) {
  std::size_t values = 0;
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    const char c = fold(text[i]);
    if (is_digit(c)) {
      while (is_digit(text[i + 1])) ++i;
      ++values;
    } else if (c == names.first || c == names.second) {
      ++values;
    } else if (std::strchr("+-*/^", c) != nullptr) {
      if (values < 2) return false;
      --values;
    } else if (std::strchr(postfix_functions, c) != nullptr) {
      if (values < 1) return false;
    } else {
      return false;
    }
  }
  // Exactly one value must be left: "xy" leaves two and fails.
  return values == 1;
}

// Writes the message without a NUL and returns its length. For an unknown name foo it writes
// "unknown name" followed by "foo" in quotes and returns 18.
std::size_t describe_problem(const InfixError& error, char* out) {
  std::string_view words;
  switch (error.problem) {
    case InfixProblem::none:
      words = "no problem";
      break;
    case InfixProblem::value_expected:
      words = "value expected";
      break;
    case InfixProblem::operator_expected:
      words = "operator expected";
      break;
    case InfixProblem::close_expected:
      words = "\")\" expected";
      break;
    case InfixProblem::open_expected:
      words = "\"(\" expected";
      break;
    case InfixProblem::comma_expected:
      words = "\",\" expected";
      break;
    case InfixProblem::unmatched_close:
      words = "\")\" without \"(\"";
      break;
    case InfixProblem::comma_outside:
      words = "\",\" outside a function's parentheses";
      break;
    case InfixProblem::unknown_name:
      words = "unknown name \"";
      break;
    case InfixProblem::unknown_character:
      words = "unknown character \"";
      break;
    case InfixProblem::too_long:
      words = "text too long";
      break;
  }
  char* end = std::ranges::copy(words, out).out;
  // Only these two problems name the item, so only they add the item and the closing quote that
  // their words open.
  if (error.problem == InfixProblem::unknown_name ||
      error.problem == InfixProblem::unknown_character) {
    end = std::ranges::copy(error.item, end).out;
    *end++ = '"';
  }
  return static_cast<std::size_t>(end - out);
}
