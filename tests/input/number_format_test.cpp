/*
 * Checks that format_general writes numbers in the general notation of printf, with its own
 * spellings for infinity and NaN, and that read_general takes them back. Fixed cases pin the
 * notation, a comparison with snprintf covers the range of doubles, and the last test changes the
 * process locale, which it must put back because snprintf follows it.
 */
#include "input/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace tarvek {
namespace {

struct Case {
    long double value;
    int precision;
    bool keep_zeros;
    const char* text;
};

TEST(NumberFormat, GeneralNotation) {
    // The exponent is judged after rounding: at precision 6, 999999.4 stays fixed but 999999.6
    // becomes 1e+06. Below 0.0001 the notation also turns scientific. With keep_zeros the text is
    // padded to the full precision, so 0.5 gives 0.500 and 123 keeps a bare point. The 1e+310 case
    // needs a long double wider than a double.
    const Case cases[] = {
        {0.21934512L, 8, false, "0.21934512"},
        {-3562.4129L, 8, false, "-3562.4129"},
        {1.0L / (1.0L + 1e6L), 8, false, "9.99999e-07"},
        {0.1L, 8, false, "0.1"},
        {0.0L, 8, false, "0"},
        {0.6123456L, 6, false, "0.612346"},
        {0.0000123456L, 6, false, "1.23456e-05"},
        {0.0001L, 6, false, "0.0001"},
        {1.0L, 6, false, "1"},
        {12.5L, 6, false, "12.5"},
        {1234567.0L, 6, false, "1.23457e+06"},
        {999999.4L, 6, false, "999999"},
        {999999.6L, 6, false, "1e+06"},
        {-1.3235L, 6, false, "-1.3235"},
        {1e-5L, 6, false, "1e-05"},
        {1e300L * 1e10L, 8, false, "1e+310"},
        {0.0L, 3, true, "0.00"},
        {1.0L, 3, true, "1.00"},
        {0.5L, 3, true, "0.500"},
        {0.04512L, 3, true, "0.0451"},
        {0.00001234L, 3, true, "1.23e-05"},
        {1.25L, 3, true, "1.25"},
        {-0.153L, 3, true, "-0.153"},
        {0.72L, 3, true, "0.720"},
        {123.0L, 3, true, "123."},
        {1234.0L, 3, true, "1.23e+03"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_general(c.value, c.precision, c.keep_zeros), c.text)
            << "value " << static_cast<double>(c.value) << " precision " << c.precision;
    }
}

// A value a double holds is written as the C library writes the long double
// (%.*Lg), whichever way it is formatted: every precision, over the whole
// range of doubles, halfway cases of the rounding included.
TEST(NumberFormat, DoublesAsTheLibraryWritesTheLongDouble) {
    const unsigned seed = 29;
    std::mt19937_64 rng(seed);
    // Exponents near -320 reach the subnormal doubles, which lie below about 2.2e-308.
    std::uniform_real_distribution<double> exponent(-320, 308);
    std::vector<double> values = {0.125, 2.5, 1e22, 5e-324, -0.0, 0.30000000000000004, 1e15 + 0.5};
    for (int k = 0; k < 3000; ++k) {
        const double v = std::pow(10.0, exponent(rng)) * ((rng() & 1) != 0 ? 1 : -1);
        if (std::isfinite(v)) values.push_back(v);
    }
    // Multiples of 1/1024 are held exactly and end in a 5 unless whole, so they give true ties:
    // 1/1024 = 0.0009765625 has seven significant digits and is a tie at precision 6.
    for (int k = 0; k < 300; ++k) values.push_back(static_cast<double>(rng() % 100000) / 1024);
    for (const double v : values) {
        for (int precision = 1; precision <= 17; ++precision) {
            char expected[128];
            std::snprintf(expected, sizeof expected, "%.*Lg", precision,
                          static_cast<long double>(v));
            ASSERT_EQ(format_general(v, precision), expected)
                << "seed " << seed << " value " << v << " precision " << precision;
        }
    }
}

TEST(NumberFormat, SpecialValues) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_EQ(format_general(inf, 8), "+INF");
    EXPECT_EQ(format_general(-inf, 8), "-INF");
    EXPECT_EQ(format_general(nan, 3, true), "+NAN");
    EXPECT_EQ(format_general(-nan, 3, true), "-NAN");
}

TEST(NumberFormat, ReadsBackWhatItWrites) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 17 significant digits are enough to tell any two doubles apart, so the value must come back
    // exactly.
    for (const double v : {0.21934512, -3562.4129, 1e308, -1e-300, inf, -inf, nan, -nan}) {
        const std::string text = format_general(v, 17);
        double back = 0;
        ASSERT_TRUE(read_general(text, back)) << text;
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
        // A NaN is not equal even to itself, so it needs its own check; its sign is compared
        // through the sign bit above.
        if (std::isnan(v)) {
            EXPECT_TRUE(std::isnan(back)) << text;
        } else {
            EXPECT_EQ(back, v) << text;
        }
    }
    // The spellings strtod also takes, and what is none of them.
    for (const char* text : {"inf", "-Inf", "+infinity", "INFINITY", "nan", "-NaN", "nan()",
                             "nan(0x1_f)", "+2.5", ".5", "5."}) {
        double value = 0;
        EXPECT_TRUE(read_general(text, value)) << text;
    }
    // The whole text must be a number: strtod would stop after "inf" in "infin", skip the space in
    // " 1" and take "0x10" as hexadecimal. "1e999" is refused because it overflows a double.
    for (const char* text : {"", "+", "-", "in", "infin", "infinityx", "INF5", "+-INF", "nan(",
                             "nan(1 2)", "nanx", "1e999", "1.5x", " 1", "\v1", "0x10", "1,5"}) {
        double value = 0;
        EXPECT_FALSE(read_general(text, value)) << text;
    }
}

TEST(NumberFormat, PointWhateverTheLocale) {
    // Qt sets the user's locale at start-up; the notation must not follow it.
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // setlocale returns null and changes nothing when a locale is not installed, so another one
    // with a decimal comma is tried.
    if (set == nullptr) set = std::setlocale(LC_ALL, "fr_FR.UTF-8");
    EXPECT_EQ(format_general(1234.5L, 8), "1234.5");
    EXPECT_EQ(format_general(0.5L, 3, true), "0.500");
    // The locale belongs to the whole process; left in place, it would put a comma in the snprintf
    // texts of any test run later.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace tarvek
