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
