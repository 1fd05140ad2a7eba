/*
 * Checks how a model number is turned into the set of terms it includes, and how models and
 * coefficients are named.
 */
#include "summary/model_terms.h"

#include <gtest/gtest.h>

namespace tarvek {
namespace {

TEST(ModelTerms, TermsAndLabelOfEachModelNumber) {
    const std::vector<std::string> names{"temperature", "altitude", "rain"};
    struct Case {
        int32_t model;
        FactorColumns columns;
        std::string label;
    };
    // Model number minus 1 is a bit mask of the factors: 6 - 1 = 5 = binary 101 has factors 1 and
    // 3. With two factors and the interaction, 5 is instead model 4 plus the interaction.
    const Case cases[] = {
        {1, {0, false}, "no factors"},
        {1, {2, true}, "no factors"},
        {2, {2, true}, "temperature"},
        {3, {2, true}, "altitude"},
        {4, {2, true}, "temperature + altitude"},
        {5, {2, true}, "temperature + altitude + interaction"},
        {5, {3, false}, "rain"},  // without the interaction 5 is 1 + 2^2
        {8, {3, false}, "temperature + altitude + rain"},
        {6, {3, false}, "temperature + rain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model_label(c.model, c.columns, names), c.label) << c.model;
    }
    EXPECT_TRUE(term_in_model(5, 2, {2, true}));  // the interaction term
    EXPECT_FALSE(term_in_model(4, 2, {2, true}));
    EXPECT_EQ(model_label(4, {2, false}, {}), "factor 1 + factor 2");  // no names known
}

TEST(ModelTerms, CoefficientNames) {
    // Terms are indexed from 0 but named from 1, and the interaction follows the last factor.
    EXPECT_EQ(coefficient_name(0, {2, true}), "alpha_1");
    EXPECT_EQ(coefficient_name(2, {2, true}), "a_inter");
    EXPECT_EQ(term_count({2, true}), 3);
    EXPECT_EQ(term_count({3, false}), 3);
}

}  // namespace
}  // namespace tarvek
