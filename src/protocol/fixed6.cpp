// Six-decimal fixed notation from the exact binary value of a double.
#include "protocol/fixed6.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr std::uint32_t micro = 1000000;
constexpr int mantissa_bits = 52;
constexpr std::uint64_t hidden_bit = std::uint64_t{1} << mantissa_bits;
constexpr int exponent_bias = 1023 + mantissa_bits;
constexpr int infinite_exponent = 0x7ff;

// With a larger exponent |x| reaches 2^64 and its whole part no longer fits
// 64 bits.
constexpr int largest_fast_exponent = 63 - mantissa_bits;
// A 53-bit mantissa shifted right further than this is below 2^-21, less
// than half a millionth, and prints as zero.
constexpr int largest_nonzero_shift = 73;

// "00" to "99", so that digits go out two at a time.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void write_pair(char* at, std::uint32_t value) {
  std::memcpy(at, &digit_pairs[2 * value], 2);
}

int decimal_length(std::uint64_t value) {
  int length = 1;
  for (; value >= 100; value /= 100) length += 2;
  return value >= 10 ? length + 1 : length;
}

// Writes value's digits so that the last one lands just before end.
void write_digits_before(char* end, std::uint64_t value) {
  for (; value >= 100; value /= 100) {
    end -= 2;
    write_pair(end, static_cast<std::uint32_t>(value % 100));
  }
  if (value >= 10) {
    write_pair(end - 2, static_cast<std::uint32_t>(value));
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

// Writes the whole part at `at` and returns the end of its digits. Below
// 10000, nearly every canvas coordinate, four bytes go out whatever the
// length, so that it takes no branch; the point and the decimals written
// next cover the bytes past the digits.
char* write_whole(char* at, std::uint64_t whole) {
  if (whole >= 10000 || std::endian::native != std::endian::little) {
    char* end = at + decimal_length(whole);
    write_digits_before(end, whole);
    return end;
  }
  const auto small = static_cast<std::uint32_t>(whole);
  std::uint16_t high = 0;
  std::uint16_t low = 0;
  std::memcpy(&high, &digit_pairs[2 * (small / 100)], 2);
  std::memcpy(&low, &digit_pairs[2 * (small % 100)], 2);
  const int length =
      1 + int{small >= 10} + int{small >= 100} + int{small >= 1000};
  // On a little-endian machine the first digit in memory is the lowest
  // byte, so dropping the leading zeros is a shift.
  const std::uint32_t four =
      (high | std::uint32_t{low} << 16) >> (8 * (4 - length));
  std::memcpy(at, &four, 4);
  return at + length;
}

struct Fixed6 {
  std::uint64_t whole = 0;
  std::uint32_t millionths = 0;
};

// mantissa * 2^-shift, rounded to millionths as printf rounds: the exact
// binary value to nearest, an exact half to even.
Fixed6 split_fraction(std::uint64_t mantissa, int shift) {
  Fixed6 parts;
  if (shift > largest_nonzero_shift) return parts;
  std::uint64_t fraction = mantissa;
  if (shift < 64) {
    parts.whole = mantissa >> shift;
    fraction = mantissa & ((std::uint64_t{1} << shift) - 1);
  }
  // fraction < 2^53, so the product stays below 2^73.
  const uint128 scaled = static_cast<uint128>(fraction) * micro;
  parts.millionths = static_cast<std::uint32_t>(scaled >> shift);
  const uint128 rest = scaled & ((uint128{1} << shift) - 1);
  const uint128 half = uint128{1} << (shift - 1);
  // Rounding up or down is a coin toss on real data: no branch for it.
  parts.millionths += static_cast<std::uint32_t>(
      (rest > half) | ((rest == half) & ((parts.millionths & 1) != 0)));
  if (parts.millionths == micro) {
    parts.millionths = 0;
    ++parts.whole;
  }
  return parts;
}

}  // namespace

std::size_t format_fixed6(char* out, double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased_exponent =
      static_cast<int>(bits >> mantissa_bits) & infinite_exponent;
  if (biased_exponent == infinite_exponent) return 0;

  // |x| = mantissa * 2^exponent exactly; denormals have no hidden bit.
  std::uint64_t mantissa = bits & (hidden_bit - 1);
  int exponent = 1 - exponent_bias;
  if (biased_exponent != 0) {
    mantissa |= hidden_bit;
    exponent = biased_exponent - exponent_bias;
  }
  if (exponent > largest_fast_exponent) {
    // Rare on a canvas; the library's exact conversion is good enough here.
    const auto result = std::to_chars(out, out + max_fixed6_length, x,
                                      std::chars_format::fixed, 6);
    return static_cast<std::size_t>(result.ptr - out);
  }

  const Fixed6 parts = exponent >= 0 ? Fixed6{mantissa << exponent, 0}
                                     : split_fraction(mantissa, -exponent);
  // The sign byte is written always and kept only for a negative x.
  *out = '-';
  char* at = write_whole(out + (bits >> 63), parts.whole);
  *at = '.';
  write_pair(at + 1, parts.millionths / 10000);
  write_pair(at + 3, parts.millionths / 100 % 100);
  write_pair(at + 5, parts.millionths % 100);
  return static_cast<std::size_t>(at + 7 - out);
}
