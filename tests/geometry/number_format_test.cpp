// Fixed texts of numbers: the whole-number path for NC words must print what
// to_chars (and printf) print, ties to even included.
#include "geometry/number_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace zarvento {
namespace {

std::string Reference(double v, int precision) {
    char buf[512];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    return std::string(buf, result.ptr);
}

TEST(FormatFixed, TiesSignsAndEnds) {
    struct Case {
        double value;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {0.0625, 3, "0.062"},
        {0.1875, 3, "0.188"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-0.0, 3, "-0.000"},
        {-0.0001, 3, "-0.000"},
        {0.0005, 3, "0.001"},
        {1.0005, 3, "1.000"},
        {58.0, 3, "58.000"},
        {-100.8, 3, "-100.800"},
        {5e-324, 9, "0.000000000"},
        {999999999.9999999, 9, "999999999.999999881"},  // the largest word, nine decimals
        {123456789.5, 0, "123456790"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.precision), c.text) << c.value << " " << c.precision;
        EXPECT_EQ(FormatFixed(c.value, c.precision), Reference(c.value, c.precision)) << c.value;
    }
}

TEST(FormatFixed, AgreesWithToCharsOverCoordinatesAndBinaryFractions) {
    // Coordinates as a CAD system writes them, and halves of the last place.
    for (std::int64_t k = -20000; k <= 20000; k += 7) {
        const double values[] = {static_cast<double>(k) / 1000.0, static_cast<double>(k) / 1000.0 + 0.0005,
                                 std::ldexp(static_cast<double>(k), -9), static_cast<double>(k) * 12345.678901};
        for (const double v : values)
            for (int precision = 0; precision <= 9; ++precision)
                ASSERT_EQ(FormatFixed(v, precision), Reference(v, precision)) << v << " " << precision;
    }
}

}  // namespace
}  // namespace zarvento
