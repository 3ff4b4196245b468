#include "function.h"

#include <cmath>
#include <limits>

#include "operations.h"
#include "stacks.h"

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Only '0' to '9'; plain char may be signed, so no <cctype> here.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Folds A to Z only; bytes above 127 stay unchanged and match no token.
char fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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
    double value;
    const char token = fold(text[position]);
    if (is_digit(token)) {
      value = number(text, position);
    } else if (token == names.first) {
      value = x;
    } else if (token == names.second) {
      value = y;
    } else {
      // The other pair's letters are unrecognised here.
      switch (token) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '^': {
          const double b = stack.pop();
          const double a = stack.pop();
          value = binary(token, a, b);
          break;
        }
        case 's':
        case 'c':
        case 'e':
        case 'l':
        case 'n':
        case 'a':
        case 'q':
          value = unary(token, stack.pop());
          break;
        default:
          continue;  // an unrecognised character pushes nothing
      }
    }
    if (!stack.push(value)) return not_a_number;
  }
  // Values below the top are dropped with the stack.
  return stack.top();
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
