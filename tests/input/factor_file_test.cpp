/*
 * Checks the path of factor values from a keyed text file into the populations of a model state,
 * then their normalisation and the arrays of the regression. The reading tests first size a state,
 * because the reader takes the numbers of factors and populations from it, and then compare the
 * stored values as one line of text. The normalisation tests work on plain arrays. The last test
 * shares one memory budget between creating the arrays and normalising, to check what stays
 * counted.
 */
#include "input/factor_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "input/input_fixture.h"
#include "input/number_format.h"

namespace tarvek {
namespace {

using testing::RecordedMessages;

// A state with `nb_pop` populations ready to take `nb_factors` factors.
ModelState state_for(int32_t nb_pop, int32_t nb_factors) {
    ModelState s;
    s.nb_pop = nb_pop;
    s.nb_factors = nb_factors;
    s.pop_data.resize(nb_pop);
    // The filler -999 is in none of the expected texts, so a value that the reader fails to set
    // shows up in the comparison.
    for (PopData& pop : s.pop_data) pop.factor.assign(nb_factors, -999);
    return s;
}

// The factor values as "a b c|d e f", factor by factor.
std::string factors_of(const ModelState& s) {
    std::string out;
    for (int32_t k = 0; k < s.nb_factors; ++k) {
        if (k > 0) out += "|";
        // Values are stored by population, so the populations are the inner loop here to give one
        // group for each factor.
        for (int32_t j = 0; j < s.nb_pop; ++j) {
            if (j > 0) out += " ";
            out += format_general(s.pop_data[j].factor[k], 6);
        }
    }
    return out;
}

TEST(FactorFile, ReadsTheFirstFactorKeys) {
    struct Case {
        const char* what;
        const char* text;
        const char* values;
    };
    // Each case fills two factors of three populations. Reading stops at the third value, so the
    // "x" after "4 5 6" is never judged, and the key [t3] comes after the last factor wanted. A
    // key must end with "]" right before the "=" and have more than three characters: "[t1]"
    // counts, "[T]" does not. In "6x" the number is taken up to the letter.
    const Case cases[] = {
        {"worked example", "[temperature]= 12.5 14.0 9.8\n[altitude]= 200 1500 850\n",
         "12.5 14 9.8|200 1500 850"},
        {"extra factor lines and values are ignored", "[t1]= 1 2 3 4\n[t2]= 4 5 6 x\n[t3]= 7 8 9\n",
         "1 2 3|4 5 6"},
        {"a key without ] is skipped", "[t1]= 1 2 3\nnote= 7 8 9\n[t2]= 4 5 6", "1 2 3|4 5 6"},
        {"a blank before = makes no key; the next key text runs on",
         "[temperature] = 7 8 9\n[t1]= 1 2 3\n[t2]= 4 5 6\n", "1 2 3|4 5 6"},
        {"a three-character key is no factor key", "[T]= 7 8 9\n[t1]= 1 2 3\n[t2]= 4 5 6\n",
         "1 2 3|4 5 6"},
        {"number forms and CR LF", "[t1]= +1.5e1 .5 -2.\r\n[t2]=\t4E-2\t5e+1 6x\r\n",
         "15 0.5 -2|0.04 50 6"},
    };
    for (const Case& c : cases) {
        RecordedMessages recorded;
        ModelState s = state_for(3, 2);
        std::istringstream in(c.text);
        std::vector<int32_t> key_lines;
        EXPECT_TRUE(read_factor_file(s, in, "factors.txt", key_lines, recorded)) << c.what;
        // Skipped keys and ignored values must not give any message either.
        EXPECT_TRUE(recorded.texts.empty()) << c.what;
        EXPECT_EQ(factors_of(s), c.values) << c.what;
    }
}

TEST(FactorFile, KeyLinesAndAnUntouchedStreamWithoutFactors) {
    RecordedMessages recorded;
    ModelState s = state_for(3, 2);
    std::istringstream in("title\n\n[t1]= 1 2 3\nx=\n[t2]= 4 5 6\n");
    std::vector<int32_t> key_lines;
    ASSERT_TRUE(read_factor_file(s, in, "factors.txt", key_lines, recorded));
    EXPECT_EQ(key_lines, (std::vector<int32_t>{3, 5}));

    ModelState none = state_for(3, 0);
    std::istringstream untouched("[t1]= 1 2 3\n");
    EXPECT_TRUE(read_factor_file(none, untouched, "factors.txt", key_lines, recorded));
    // Without factors the reader succeeds before it takes a single character.
    EXPECT_EQ(untouched.tellg(), 0);
}

// The mean is 6 / 3 = 2 and the variance (1 + 0 + 1) / 3, not / 2, so 1 becomes -1 / sqrt(2/3) =
// -sqrt(1.5).
TEST(FactorFile, NormalisationDividesByTheNumberOfPopulations) {
    double x[] = {1, 2, 3};
    EXPECT_EQ(column_mean(x, 3), 2.0);
    EXPECT_DOUBLE_EQ(column_variance(x, 2.0, 3), 2.0 / 3.0);
    ASSERT_EQ(normalise_factor(x, 3), Normalised::done);
    EXPECT_DOUBLE_EQ(x[0], -std::sqrt(1.5));
    EXPECT_EQ(x[1], 0.0);
    EXPECT_DOUBLE_EQ(x[2], std::sqrt(1.5));
}

TEST(FactorFile, FactorsThatCannotBeNormalised) {
    struct Case {
        std::vector<double> x;
        Normalised outcome;
    };
    // The values near 1e-200 do differ, so they are not constant, but the squares of their
    // deviations, about 1e-401, are too small for a double and become 0. With 1e308 the squares
    // overflow to infinity.
    const Case cases[] = {
        {{}, Normalised::no_values},
        {{5}, Normalised::constant},
        {{0.1, 0.1, 0.1}, Normalised::constant},  // the mean's rounding leaves a residue
        {{1e-200, 2e-200}, Normalised::not_finite},
        {{1e308, -1e308, 1e308}, Normalised::not_finite},
    };
    for (const Case& c : cases) {
        // Normalisation works in place, so it gets a copy and the original stays for the
        // comparison.
        std::vector<double> x = c.x;
        EXPECT_EQ(normalise_factor(x.data(), static_cast<int32_t>(x.size())), c.outcome);
        EXPECT_EQ(x, c.x) << "left unchanged";
    }
}

TEST(FactorFile, RegressionArraysWithoutFactors) {
    ModelState s = state_for(2, 0);
    RecordedMessages recorded;
    MemoryBudget budget{1 << 20, recorded};
    ASSERT_TRUE(create_regression_arrays(s, budget));
    EXPECT_EQ(s.alpha.size(), 1u);
    EXPECT_EQ(s.alpha_included.size(), 1u);
    EXPECT_EQ(s.mean_alpha.size(), 1u);
    EXPECT_EQ(s.var_alpha.size(), 1u);
    EXPECT_TRUE(s.acc_alpha.empty());
    EXPECT_TRUE(normalise_factors(s, "factors.txt", {}, budget));
    // Three doubles and one int32_t match the four arrays of one element; memory still held by the
    // normalisation would make the sum larger.
    EXPECT_EQ(budget.used, 3 * sizeof(double) + sizeof(int32_t)) << "fact_norm is given back";
}

}  // namespace
}  // namespace tarvek
