#include "protocol/fixed6.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace {

// Bytes around the text that format_fixed6 must leave as they were.
constexpr char untouched = '\x7f';
constexpr std::size_t guard = 16;

// Text of format_fixed6 in a buffer with room to spare; empty and flagged
// when it wrote anything past the length it returned.
struct Written {
  std::array<char, max_fixed6_length + guard> buffer;
  std::size_t length = 0;
  bool stayed_inside = true;

  explicit Written(double x) {
    buffer.fill(untouched);
    length = format_fixed6(buffer.data(), x);
    stayed_inside =
        length <= max_fixed6_length &&
        std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(length),
                    buffer.end(), [](char c) { return c == untouched; });
  }
  std::string_view text() const { return {buffer.data(), length}; }
};

struct PrintfText {
  std::array<char, max_fixed6_length + guard> buffer;
  std::size_t length = 0;

  explicit PrintfText(double x) {
    length = static_cast<std::size_t>(
        std::snprintf(buffer.data(), buffer.size(), "%lf", x));
  }
  std::string_view text() const { return {buffer.data(), length}; }
};

// Puts many values through both formatters; reports the first few that
// differ, with their exact bits, and how many were compared.
class PrintfComparison {
 public:
  void check(double x) {
    if (!std::isfinite(x)) return;
    ++compared_;
    const Written ours(x);
    const PrintfText expected(x);
    if (ours.stayed_inside && ours.text() == expected.text()) return;
    if (++mismatches_ <= 10) {
      ADD_FAILURE() << std::hexfloat << x << ": printf \"" << expected.text()
                    << "\", format_fixed6 \"" << ours.text() << "\""
                    << (ours.stayed_inside ? "" : " and wrote past it");
    }
  }

  ~PrintfComparison() {
    EXPECT_EQ(mismatches_, 0u) << "of " << compared_ << " values";
    EXPECT_GT(compared_, 0u);
    testing::Test::RecordProperty("values_compared", std::to_string(compared_));
    std::cout << "compared " << compared_ << " values with printf\n";
  }

 private:
  std::size_t compared_ = 0;
  std::size_t mismatches_ = 0;
};

std::mt19937_64& random_source() {
  static std::mt19937_64 random(20261217);
  return random;
}

double random_sign(double x) { return (random_source()() & 1) != 0 ? -x : x; }

// The value and its neighbours up to `steps` ulps either way.
void check_around(PrintfComparison& comparison, double x, int steps) {
  double below = x;
  double above = x;
  comparison.check(x);
  for (int i = 0; i < steps; ++i) {
    below = std::nextafter(below, -HUGE_VAL);
    above = std::nextafter(above, HUGE_VAL);
    comparison.check(below);
    comparison.check(above);
  }
}

struct EdgeCase {
  double x;
  const char* text;
};

// The decimal literal is the nearest double, whose exact value decides.
const EdgeCase edge_cases[] = {
    {0.0, "0.000000"},
    {-0.0, "-0.000000"},
    {1.0, "1.000000"},
    {-12.5, "-12.500000"},
    {150.123456, "150.123456"},
    {600.0, "600.000000"},
    {-850.25, "-850.250000"},
    {7.0625, "7.062500"},
    {1234.5, "1234.500000"},
    {-10000.25, "-10000.250000"},
    {0.1, "0.100000"},
    {1e-6, "0.000001"},
    // Just below half a millionth, just above it, and their negatives.
    {0.0000005, "0.000000"},
    {0.0000004999999, "0.000000"},
    {0.00000050000001, "0.000001"},
    {-0.0000005000001, "-0.000001"},
    {0.0000015, "0.000002"},
    {0.000001499999999999999, "0.000001"},
    {2.5e-6, "0.000003"},
    // Exact halves of a millionth: odd multiples of 2^-7 go to even.
    {0.0078125, "0.007812"},
    {-0.0078125, "-0.007812"},
    {0.0234375, "0.023438"},
    {1.0078125, "1.007812"},
    {1.0234375, "1.023438"},
    {123.99609375, "123.996094"},
    // Rounding up carries into the whole part, sometimes a new digit.
    {0.9999995, "1.000000"},
    {-0.9999996, "-1.000000"},
    {9.9999995, "9.999999"},
    {9.99999950000001, "10.000000"},
    {99.9999996, "100.000000"},
    {999999.9999995, "999999.999999"},
    {9999.9999996, "10000.000000"},
    {999999.9999996, "1000000.000000"},
    // Tiny magnitudes keep their sign.
    {1e-7, "0.000000"},
    {-1e-7, "-0.000000"},
    {1e-12, "0.000000"},
    {DBL_MIN, "0.000000"},
    {5e-324, "0.000000"},
    {-5e-324, "-0.000000"},
    // Either side of the largest whole part the fast path takes.
    {4503599627370495.5, "4503599627370495.500000"},
    {123456789012.345678, "123456789012.345673"},
    {18446744073709549568.0, "18446744073709549568.000000"},
    {18446744073709551616.0, "18446744073709551616.000000"},
    {1e20, "100000000000000000000.000000"},
    {DBL_MAX,
     "179769313486231570814527423731704356798070567525844996598917476803157260"
     "780028538760589558632766878171540458953514382464234321326889464182768467"
     "546703537516986049910576551282076245490090389328944075868508455133942304"
     "583236903222948165808559332123348274797826204144723168738177180919299881"
     "250404026184124858368.000000"},
};

TEST(Fixed6, WritesTheExpectedTextForEdgeCases) {
  for (const EdgeCase& row : edge_cases) {
    SCOPED_TRACE(row.text);
    const Written ours(row.x);
    EXPECT_TRUE(ours.stayed_inside);
    EXPECT_EQ(ours.text(), row.text);
    EXPECT_EQ(PrintfText(row.x).text(), row.text);
  }
}

TEST(Fixed6, LongestTextFillsTheStatedRoomExactly) {
  const Written ours(-DBL_MAX);
  EXPECT_TRUE(ours.stayed_inside);
  EXPECT_EQ(ours.length, max_fixed6_length);
  EXPECT_EQ(ours.text(), PrintfText(-DBL_MAX).text());
}

TEST(Fixed6, NonFiniteValuesWriteNothing) {
  for (double x :
       {HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(x);
    const Written ours(x);
    EXPECT_EQ(ours.length, 0u);
    EXPECT_TRUE(ours.stayed_inside);
  }
}

// Every exponent, most of them far outside the canvas: huge values go the
// slow way in both formatters, so there are fewer of them.
TEST(Fixed6, MatchesPrintfOnRandomBitPatterns) {
  PrintfComparison comparison;
  for (std::size_t i = 0; i < 600'000; ++i) {
    comparison.check(std::bit_cast<double>(random_source()()));
  }
}

// Random mantissa bits under every exponent from 2^-80 to 2^70, around
// where values stop printing as zero and where the whole part outgrows 64
// bits.
TEST(Fixed6, MatchesPrintfOnRandomBitsOfEveryWorkingExponent) {
  PrintfComparison comparison;
  std::uniform_int_distribution<std::uint64_t> biased_exponent(1023 - 80,
                                                               1023 + 70);
  for (std::size_t i = 0; i < 2'000'000; ++i) {
    const std::uint64_t sign_and_mantissa =
        random_source()() & 0x800f'ffff'ffff'ffff;
    comparison.check(std::bit_cast<double>(
        sign_and_mantissa | biased_exponent(random_source()) << 52));
  }
}

TEST(Fixed6, MatchesPrintfAcrossMagnitudes) {
  PrintfComparison comparison;
  std::uniform_real_distribution<double> power(-12.0, 20.0);
  for (std::size_t i = 0; i < 2'000'000; ++i) {
    comparison.check(random_sign(std::pow(10.0, power(random_source()))));
  }
}

TEST(Fixed6, MatchesPrintfOnCanvasCoordinates) {
  PrintfComparison comparison;
  std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
  std::uniform_int_distribution<std::int64_t> millionths(-1'000'000'000,
                                                         1'000'000'000);
  for (std::size_t i = 0; i < 1'000'000; ++i) {
    comparison.check(coordinate(random_source()));
    // Six-decimal values such as 150.123456, as near as a double gets.
    comparison.check(static_cast<double>(millionths(random_source())) / 1e6);
  }
}

// j * 2^-n for odd j: with n = 7 an exact half of a millionth, with larger
// n a remainder just beside a half, with smaller n no remainder at all.
TEST(Fixed6, MatchesPrintfOnExactBinaryFractions) {
  PrintfComparison comparison;
  std::uniform_int_distribution<int> bits(1, 53);
  std::uniform_int_distribution<int> fraction_bits(1, 80);
  for (std::size_t i = 0; i < 1'000'000; ++i) {
    const std::uint64_t j =
        (random_source()() >> (64 - bits(random_source()))) | 1;
    const int n = (i % 2 == 0) ? 7 : fraction_bits(random_source());
    comparison.check(random_sign(std::ldexp(static_cast<double>(j), -n)));
  }
}

// Values a few ulps either side of W + (k + 1/2) millionths, where the
// sixth decimal turns over; k = 999999 also carries into the whole part.
TEST(Fixed6, MatchesPrintfBesideRoundingBoundaries) {
  PrintfComparison comparison;
  std::uniform_int_distribution<int> whole_digits(0, 20);
  std::uniform_int_distribution<std::uint32_t> millionth(0, 999'999);
  for (std::size_t i = 0; i < 200'000; ++i) {
    const double whole = std::floor(
        std::pow(10.0, whole_digits(random_source())) *
        std::uniform_real_distribution<double>(0.0, 1.0)(random_source()));
    const std::uint32_t k = i % 4 == 0 ? 999'999 : millionth(random_source());
    const double boundary = whole + (k + 0.5) / 1e6;
    check_around(comparison, random_sign(boundary), 8);
  }
}

TEST(Fixed6, MatchesPrintfOnPowersAndExtremes) {
  PrintfComparison comparison;
  for (int e = -1074; e <= 1023; ++e) {
    check_around(comparison, std::ldexp(1.0, e), 2);
    check_around(comparison, -std::ldexp(1.0, e), 2);
  }
  for (int e = -330; e <= 308; ++e) {
    char literal[16];
    std::snprintf(literal, sizeof literal, "1e%d", e);
    const double power = std::strtod(literal, nullptr);
    check_around(comparison, power, 2);
    check_around(comparison, -power, 2);
    check_around(comparison, 5 * power, 2);
  }
  // Walks up from zero through the denormals, and down from the largest.
  check_around(comparison, 0.0, 20'000);
  check_around(comparison, -0.0, 20'000);
  check_around(comparison, DBL_MAX, 2'000);
  check_around(comparison, -DBL_MAX, 2'000);
  check_around(comparison, DBL_MIN, 2'000);
}

}  // namespace
