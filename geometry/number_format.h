// Locale-free printf-style number texts for the unit dumps and script lines.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace zarvento {

// As printf "%g" in the "C" locale.
std::string FormatG(double v);
// As printf "%1.<precision>f" in the "C" locale.
std::string FormatFixed(double v, int precision);
// A figure of a message to the micrometre, as "%.3f" prints it, without the
// minus of one that rounds to zero.
inline std::string MessageFigure(double v) { return FormatFixed(std::fabs(v) < 5e-4 ? 0.0 : v, 3); }

// What FormatFixed prints for a value below 1e9 with at most nine decimals,
// as whole numbers: its digits without the point (the point stands
// `precision` places from the right) and whether it prints a minus (a
// negative zero does). False for any other value or precision.
struct FixedDigits {
    std::uint64_t digits = 0;
    bool negative = false;
};
// 10^k for the nine decimals FixedDigits may hold.
inline constexpr std::uint64_t kPowersOf10[10] = {1,      10,      100,      1000,      10000,
                                                  100000, 1000000, 10000000, 100000000, 1000000000};

// Here, not out of line: every number of every NC word comes through it.
// The value is m / 2^shift exactly, so m * 10^precision / 2^shift rounded to
// the nearest whole number, ties to even, gives the digits that printf and
// to_chars print (both round the exact value so).
inline bool ToFixedDigits(double v, int precision, FixedDigits& out) {
    // Wide enough for a 53-bit mantissa times 10^9 (GCC's and Clang's type).
    __extension__ typedef unsigned __int128 Wide;
    if (!(std::fabs(v) < 1e9) || precision < 0 || precision > 9) return false;
    // |v| = mantissa / 2^shift, read from the bits: a subnormal has no
    // hidden bit and the exponent of the smallest normal.
    const auto bits = std::bit_cast<std::uint64_t>(std::fabs(v));
    const auto biased = static_cast<int>(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) mantissa |= std::uint64_t{1} << 52;
    const int shift = biased != 0 ? 1075 - biased : 1074;                      // at least 23 below 1e9
    const Wide scaled = static_cast<Wide>(mantissa) * kPowersOf10[precision];  // below 2^83
    std::uint64_t digits = 0;
    if (shift < 128) {
        const Wide whole = scaled >> shift;
        const Wide rest = scaled - (whole << shift);
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        digits = static_cast<std::uint64_t>(whole);
        if (rest > half || (rest == half && (digits & 1) != 0)) ++digits;
    }  // else below half of the last place: 0
    out.digits = digits;
    out.negative = std::signbit(v);
    return true;
}

}  // namespace zarvento
