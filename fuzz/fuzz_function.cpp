// Evaluates arbitrary text at arbitrary points. Besides the sanitizers, two
// properties of the evaluator are checked on every input: the same text at
// the same point gives the same value, and letters mean the same token in
// either case.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/function.h"

namespace {

// Bit for bit, except that any NaN matches any NaN.
bool same_value(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string upper_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void expect_same(const char* what, double first, double second) {
  if (same_value(first, second)) return;
  std::fprintf(stderr, "%s: %.17g then %.17g\n", what, first, second);
  std::abort();
}

}  // namespace

// Input: x and y as two raw doubles when there are 16 bytes or more, then the
// text; a shorter input is all text, evaluated at (1, 2).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  double x = 1.0;
  double y = 2.0;
  if (size >= 2 * sizeof(double)) {
    std::memcpy(&x, data, sizeof x);
    std::memcpy(&y, data + sizeof x, sizeof y);
    data += 2 * sizeof(double);
    size -= 2 * sizeof(double);
  }
  // The evaluator reads up to the terminator, which the fuzzer's bytes lack.
  const std::string text(reinterpret_cast<const char*>(data), size);

  const double value = f(x, y, text.c_str());
  expect_same("evaluated twice", value, f(x, y, text.c_str()));
  expect_same("upper case", value, f(x, y, upper_case(text).c_str()));
  return 0;
}
