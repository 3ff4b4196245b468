#include "surface/function.h"

#include <cmath>
#include <limits>

#include "surface/operations.h"
#include "surface/stacks.h"

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Only '0' to '9'; plain char may be signed, so no <cctype> here.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Folds A to Z only; bytes above 127 stay unchanged and match no token.
char fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// What a character of a postfix text is, letters folded.
enum class Token { digits, first, second, binary, unary, unrecognised };

Token token_of(char token, VariableNames names) {
  if (is_digit(token)) return Token::digits;
  // The other pair's letters are unrecognised here.
  if (token == names.first) return Token::first;
  if (token == names.second) return Token::second;
  switch (token) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
      return Token::binary;
    case 's':
    case 'c':
    case 'e':
    case 'l':
    case 'n':
    case 'a':
    case 'q':
      return Token::unary;
    default:
      return Token::unrecognised;
  }
}

// b is the operand pushed last.
double binary(char token, double a, double b) {
  switch (token) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      return guarded_quotient(a, b);
    default:  // '^'
      return std::pow(a, b);
  }
}

double unary(char token, double a) {
  switch (token) {
    case 's':
      return std::sin(a);
    case 'c':
      return std::cos(a);
    case 'e':
      return std::exp(a);
    case 'l':
      return guarded_log(a);
    case 'n':
      return -a;
    case 'a':
      return std::fabs(a);
    default:  // 'q'
      return std::sqrt(a);
  }
}

// One call's evaluation stack. The value cells are the evaluator's, not the
// stack's: pop frees an operand's cell once it is read, and whatever is still
// held when the call ends is freed here, on every way out.
class EvalStack {
 public:
  EvalStack() = default;
  EvalStack(const EvalStack&) = delete;
  EvalStack& operator=(const EvalStack&) = delete;
  ~EvalStack() {
    while (top_ != nullptr) pop();
  }

  // False when no cell or node can be had; the stack is then unchanged.
  bool push(double value) {
    double* cell = store_.take_cell();
    if (cell == nullptr) return false;
    *cell = value;
    lnode* top = stack_push(store_, top_, cell);
    if (top == nullptr) {
      store_.give_cell(cell);
      return false;
    }
    top_ = top;
    return true;
  }

  // A missing operand reads as NaN, so a short stack poisons the result.
  double pop() {
    if (top_ == nullptr) return not_a_number;
    double* cell = top_->value;
    const double value = *cell;
    store_.give_cell(cell);
    top_ = stack_pop(store_, top_);
    return value;
  }

  double top() const { return top_ != nullptr ? *top_->value : not_a_number; }

 private:
  NodeStore store_;
  lnode* top_ = nullptr;
};

}  // namespace

double f(double x, double y, const char* text, VariableNames names) {
  if (text == nullptr) return not_a_number;
  EvalStack stack;
  for (std::size_t position = 0; text[position] != '\0'; ++position) {
    double value = not_a_number;  // set by every token that pushes
    const char token = fold(text[position]);
    switch (token_of(token, names)) {
      case Token::digits:
        value = number(text, position);
        break;
      case Token::first:
        value = x;
        break;
      case Token::second:
        value = y;
        break;
      case Token::binary: {
        const double b = stack.pop();
        const double a = stack.pop();
        value = binary(token, a, b);
        break;
      }
      case Token::unary:
        value = unary(token, stack.pop());
        break;
      case Token::unrecognised:
        continue;  // pushes nothing
    }
    if (!stack.push(value)) return not_a_number;
  }
  // Values below the top are dropped with the stack.
  return stack.top();
}

namespace {

// The functions a program calls where f applies an operator. Each is f's own
// operation, so that both give the same value bit for bit.
template <char token>
double unary_of(double a) {
  return unary(token, a);
}

// A two-operand token with one value on f's stack: that value is b, and the
// a that f pops from the empty stack is NaN.
template <char token>
double binary_without_a(double b) {
  return binary(token, not_a_number, b);
}

using One = double (*)(double);

One unary_function(char token) {
  switch (token) {
    case 's':
      return unary_of<'s'>;
    case 'c':
      return unary_of<'c'>;
    case 'e':
      return unary_of<'e'>;
    case 'l':
      return unary_of<'l'>;
    case 'a':
      return unary_of<'a'>;
    default:  // 'q'; 'n' is the program's own negation
      return unary_of<'q'>;
  }
}

One binary_without_a_function(char token) {
  switch (token) {
    case '+':
      return binary_without_a<'+'>;
    case '-':
      return binary_without_a<'-'>;
    case '*':
      return binary_without_a<'*'>;
    case '/':
      return binary_without_a<'/'>;
    default:  // '^'
      return binary_without_a<'^'>;
  }
}

InfixOp binary_op(char token) {
  switch (token) {
    case '+':
      return InfixOp::add;
    case '-':
      return InfixOp::subtract;
    case '*':
      return InfixOp::multiply;
    case '/':
      return InfixOp::divide;
    default:  // '^'
      return InfixOp::power;
  }
}

InfixStep op_step(InfixOp op) {
  InfixStep step;
  step.op = op;
  return step;
}

InfixStep call_step(One function) {
  InfixStep step = op_step(InfixOp::call_one);
  step.one = function;
  return step;
}

InfixStep constant_step(double value) {
  InfixStep step;
  step.value = value;
  return step;
}

// A two-operand token with `values` on f's stack. With none, both operands
// are NaN whatever the point, so the value is a constant.
InfixStep binary_step(char token, std::size_t values) {
  if (values >= 2) return op_step(binary_op(token));
  if (values == 1) return call_step(binary_without_a_function(token));
  return constant_step(binary(token, not_a_number, not_a_number));
}

InfixStep unary_step(char token, std::size_t values) {
  if (values == 0) return constant_step(unary(token, not_a_number));
  return token == 'n' ? op_step(InfixOp::negate)
                      : call_step(unary_function(token));
}

}  // namespace

// f's stack holds as many values at each token whatever the point, so the
// depth is known here and a missing operand becomes part of the step.
bool compile_postfix(const char* text, InfixProgram& program,
                     VariableNames names) {
  program.length = 0;
  if (text == nullptr) return true;  // f's NaN, as an empty program gives
  std::size_t values = 0;            // on f's stack after the tokens so far
  for (std::size_t position = 0; text[position] != '\0'; ++position) {
    const char token = fold(text[position]);
    InfixStep step;
    switch (token_of(token, names)) {
      case Token::digits:
        step = constant_step(number(text, position));
        ++values;
        break;
      case Token::first:
        step = op_step(InfixOp::push_x);
        ++values;
        break;
      case Token::second:
        step = op_step(InfixOp::push_y);
        ++values;
        break;
      case Token::binary:
        step = binary_step(token, values);
        values = values >= 2 ? values - 1 : 1;
        break;
      case Token::unary:
        step = unary_step(token, values);
        values = values >= 1 ? values : 1;
        break;
      case Token::unrecognised:
        continue;
    }
    if (program.length == program.steps.size() ||
        values > infix_stack_capacity) {
      program.length = 0;
      return false;
    }
    program.steps[program.length++] = step;
  }
  return true;
}

double number(const char* text, std::size_t& position) {
  std::size_t last = position;
  while (is_digit(text[last + 1])) ++last;
  // Summed from the last digit forward, each power of ten from pow.
  double value = 0.0;
  double power = 0.0;
  for (std::size_t i = last + 1; i-- > position; power += 1.0) {
    value += (text[i] - '0') * std::pow(10.0, power);
  }
  position = last;
  return value;
}
