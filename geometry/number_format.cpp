// printf-compatible number texts through std::to_chars, which never reads the locale.
#include "geometry/number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace zarvento {

namespace {
std::string NonFinite(double v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    return v < 0 ? "-inf" : "inf";
}

// Wide enough for a 53-bit mantissa times 10^9 (GCC's and Clang's type).
__extension__ typedef unsigned __int128 Wide;

// The fixed text of a value below 1e9 with at most nine decimals, written
// from its whole-number digits. Every NC word goes through here; the general
// conversion costs several times more.
bool FormatFixedWord(double v, int precision, std::string& out) {
    FixedDigits fixed;
    if (!ToFixedDigits(v, precision, fixed)) return false;
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, fixed.digits);
    if (ec != std::errc()) return false;
    const auto count = static_cast<std::size_t>(end - buf);
    const auto decimals = static_cast<std::size_t>(precision);
    out.clear();
    out.reserve(count + decimals + 3);
    if (fixed.negative) out += '-';
    if (decimals == 0) {
        out.append(buf, count);
        return true;
    }
    if (count <= decimals) {
        out += "0.";
        out.append(decimals - count, '0');
        out.append(buf, count);
        return true;
    }
    out.append(buf, count - decimals);
    out += '.';
    out.append(buf + count - decimals, decimals);
    return true;
}
}  // namespace

// The value is m / 2^shift exactly, so m * 10^precision / 2^shift rounded to
// the nearest whole number, ties to even, gives the digits that printf and
// to_chars print (both round the exact value so).
bool ToFixedDigits(double v, int precision, FixedDigits& out) {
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

std::string FormatG(double v) {
    if (!std::isfinite(v)) return NonFinite(v);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, res.ptr);
}

std::string FormatFixed(double v, int precision) {
    if (!std::isfinite(v)) return NonFinite(v);
    if (std::string word; FormatFixedWord(v, precision, word)) return word;
    // Fixed notation of a huge value can run to hundreds of digits.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    if (res.ec != std::errc()) return FormatG(v);
    return std::string(buf, res.ptr);
}

}  // namespace zarvento
