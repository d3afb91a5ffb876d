// Locale-free printf-style number texts for the unit dumps and script lines.
#pragma once

#include <cstdint>
#include <string>

namespace zarvento {

// As printf "%g" in the "C" locale.
std::string FormatG(double v);
// As printf "%1.<precision>f" in the "C" locale.
std::string FormatFixed(double v, int precision);

// What FormatFixed prints for a value below 1e9 with at most nine decimals,
// as whole numbers: its digits without the point (the point stands
// `precision` places from the right) and whether it prints a minus (a
// negative zero does). False for any other value or precision.
struct FixedDigits {
    std::uint64_t digits = 0;
    bool negative = false;
};
bool ToFixedDigits(double v, int precision, FixedDigits& out);
// 10^k for the nine decimals FixedDigits may hold.
inline constexpr std::uint64_t kPowersOf10[10] = {1,      10,      100,      1000,      10000,
                                                  100000, 1000000, 10000000, 100000000, 1000000000};

}  // namespace zarvento
