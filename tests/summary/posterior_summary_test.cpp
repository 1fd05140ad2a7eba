/*
 * Checks how chains of sampler rows are reduced to model probabilities, Bayes factors, term
 * inclusion and a summary of each column. table_of derives its values from the model and row
 * numbers, so that expected figures can be worked out by hand; tests that need other draws
 * overwrite columns before calling summarize_posterior. quantity then picks a result by name. The
 * last test covers chains_problem, which tells whether tables can be summarised together.
 */
#include "summary/posterior_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tarvek {
namespace {

// A table of one population with two factors and the interaction, one row per
// model number; alpha_2 is 10 x the row number where factor 2 is in.
ResultsTable table_of(const std::vector<int32_t>& models, const std::string& path = "a.fst") {
    ResultsTable t;
    t.path = path;
    t.nb_pop = 1;
    t.factors = {2, true};
    // The column counts have to agree with nb_pop and factors: one F, and three coefficients for
    // two factors and the interaction.
    t.F.resize(1);
    t.coefficient.resize(3);
    for (size_t i = 0; i < models.size(); ++i) {
        const int32_t m = models[i];
        t.iteration.push_back(static_cast<int32_t>(10 * (i + 1)));
        t.model.push_back(m);
        // Cycles through 0.1, 0.2, 0.3 and 0.4.
        t.sigma2.push_back(0.1 * static_cast<double>(i % 4 + 1));
        t.log_lik.push_back(-100);
        t.F[0].push_back(0.25);
        t.a0.push_back(static_cast<double>(i));
        t.coefficient[0].push_back(m == 2 || m >= 4 ? 1.0 : 0.0);
        // Row 0 holds 0 even when factor 2 is in, so a zero does not mean that the term is left
        // out; the model number decides that.
        t.coefficient[1].push_back(m >= 4 ? 10.0 * static_cast<double>(i) : 0.0);
        t.coefficient[2].push_back(m == 5 ? -1.0 : 0.0);
    }
    return t;
}

// The reference points into s, which must outlive it. A missing name throws, so the test fails
// there and does not go on with a made-up summary.
const QuantitySummary& quantity(const PosteriorSummary& s, const std::string& name) {
    for (const QuantitySummary& q : s.quantities) {
        if (q.name == name) return q;
    }
    throw std::runtime_error("no quantity " + name);
}

TEST(PosteriorSummary, ModelsTermsAndConditionalCoefficients) {
    const PosteriorSummary s =
        summarize_posterior({table_of({2, 2, 2, 2, 4, 4, 5, 1, 2, 2})}, {"temp", "alt"});
    struct Expected {
        int32_t model;
        const char* label;
        double probability, bayes_factor;
    };
    // The Bayes factor is the number of visits relative to model 1: 6 rows against 1 give 6.
    // Models 1 and 5 tie at one row each, and the lower number comes first.
    const Expected models[] = {{2, "temp", 0.6, 6},
                               {4, "temp + alt", 0.2, 2},
                               {1, "no factors", 0.1, 1},
                               {5, "temp + alt + interaction", 0.1, 1}};
    ASSERT_EQ(s.models.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.models[i].model, models[i].model);
        EXPECT_EQ(s.models[i].label, models[i].label);
        EXPECT_DOUBLE_EQ(s.models[i].probability, models[i].probability);
        EXPECT_DOUBLE_EQ(s.models[i].bayes_factor, models[i].bayes_factor);
        EXPECT_FALSE(s.models[i].bayes_factor_bound);
    }
    ASSERT_EQ(s.terms.size(), 3u);
    // Factor 1 is in models 2, 4 and 5, so in 6 + 2 + 1 = 9 of the 10 rows; factor 2 is in models
    // 4 and 5, so in 3.
    EXPECT_DOUBLE_EQ(s.terms[0].inclusion, 0.9);
    EXPECT_DOUBLE_EQ(s.terms[1].inclusion, 0.3);
    EXPECT_DOUBLE_EQ(s.terms[2].inclusion, 0.1);
    EXPECT_EQ(s.terms[2].label, "interaction");

    // alpha_2 over rows 4, 5 and 6 only (models 4, 4 and 5): 40, 50, 60; too
    // few rows for an interval.
    const QuantitySummary& alpha_2 = quantity(s, "alpha_2");
    EXPECT_EQ(alpha_2.draws, 3);
    EXPECT_EQ(alpha_2.label, "alt");
    EXPECT_DOUBLE_EQ(alpha_2.mean, 50);
    // The divisor is n - 1: (100 + 0 + 100) / 2 = 100, whose root is 10. Dividing by n would give
    // about 8.2.
    EXPECT_DOUBLE_EQ(alpha_2.sd, 10);
    EXPECT_TRUE(std::isnan(alpha_2.hpd.low) && std::isnan(alpha_2.hpd.high));
    EXPECT_DOUBLE_EQ(quantity(s, "a_inter").mean, -1);
    EXPECT_EQ(quantity(s, "a_inter").draws, 1);
    EXPECT_DOUBLE_EQ(quantity(s, "a0").mean, 4.5);
    EXPECT_EQ(quantity(s, "F_1").draws, 10);
    EXPECT_TRUE(std::isnan(quantity(s, "a0").rhat));  // one chain
}

// A coefficient's interval needs 50 rows that include its term: factor 1 is in
// 50 rows and factor 2 in 49 (models 4 and 2), the interaction in none.
TEST(PosteriorSummary, ThinCoefficientsHaveNoInterval) {
    std::vector<int32_t> models(49, 4);
    models.push_back(2);
    // Model 1 includes no term, so these rows count for a0 (49 + 1 + 20 = 70) but for none of the
    // coefficients.
    models.insert(models.end(), 20, 1);
    const PosteriorSummary s = summarize_posterior({table_of(models)}, {});
    const struct {
        const char* name;
        int64_t draws;
        bool interval;
    } cases[] = {
        {"alpha_1", 50, true}, {"alpha_2", 49, false}, {"a_inter", 0, false}, {"a0", 70, true}};
    for (const auto& c : cases) {
        const QuantitySummary& q = quantity(s, c.name);
        EXPECT_EQ(q.draws, c.draws) << c.name;
        EXPECT_EQ(std::isfinite(q.hpd.low) && std::isfinite(q.hpd.high), c.interval) << c.name;
        EXPECT_EQ(q.note, c.interval ? "" : "fewer than 50 rows include it: no interval") << c.name;
    }
    // The mean still rests on the 49 rows: 10 x the row numbers 0 ... 48.
    EXPECT_DOUBLE_EQ(quantity(s, "alpha_2").mean, 240);
}

TEST(PosteriorSummary, ModelOneNeverVisited) {
    const PosteriorSummary s = summarize_posterior({table_of({2, 2, 2, 4})}, {});
    ASSERT_EQ(s.models.size(), 2u);
    // With no visit to model 1 there is nothing to divide by. One visit is taken in its place, so
    // the factors equal the counts 3 and 1, and the flag marks the figure as a bound.
    EXPECT_TRUE(s.models[0].bayes_factor_bound);
    EXPECT_DOUBLE_EQ(s.models[0].bayes_factor, 3);  // its count
    EXPECT_DOUBLE_EQ(s.models[1].bayes_factor, 1);
    EXPECT_EQ(s.models[1].label, "factor 1 + factor 2");
}

TEST(PosteriorSummary, DisagreeingChainsAreWarnedAbout) {
    std::mt19937_64 rng(3);
    std::normal_distribution<double> normal;
    std::vector<ResultsTable> chains;
    for (int c = 0; c < 2; ++c) {
        chains.push_back(table_of(std::vector<int32_t>(2000, 2), c ? "b.fst" : "a.fst"));
        // The chains centre on 1 and 2 with a spread of 0.1, so they do not overlap in practice,
        // while a0 below has the same law in both.
        for (double& v : chains.back().sigma2) v = 1 + c + 0.1 * normal(rng);
        for (double& v : chains.back().a0) v = normal(rng);
    }
    const PosteriorSummary s = summarize_posterior(chains, {});
    EXPECT_GT(quantity(s, "sigma2").rhat, 1.5);
    EXPECT_LT(quantity(s, "a0").rhat, rhat_limit);
    // Independent draws should count almost in full: 3000 is asked of the 2 x 2000.
    EXPECT_GT(quantity(s, "a0").ess, 3000);
    ASSERT_FALSE(s.warnings.empty());
    EXPECT_NE(s.warnings[0].find("sigma2"), std::string::npos) << s.warnings[0];
    EXPECT_EQ(s.warnings[0].find("a0"), std::string::npos) << s.warnings[0];
}

TEST(PosteriorSummary, ColumnsOfDrawsNearTheLargestDoubleHaveFiniteSummaries) {
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<ResultsTable> chains;
    for (int c = 0; c < 2; ++c) {
        // Model 4 in all 400 rows includes both factors, so alpha_1 and alpha_2 have the 50 rows
        // an interval needs.
        chains.push_back(table_of(std::vector<int32_t>(400, 4), c ? "b.fst" : "a.fst"));
        ResultsTable& t = chains.back();
        for (size_t i = 0; i < t.model.size(); ++i) {
            t.a0[i] = i % 2 ? 1e308 : -1e308;           // +-1e308 in turn
            // Two such draws already add up to more than the largest double, about 1.8e308, so a
            // plain sum would give an infinite mean.
            t.sigma2[i] = 1e308;                        // all equal
            t.coefficient[0][i] = 1.5e308 * unit(rng);  // spread over both signs
            t.coefficient[1][i] = 1e308 + 1e307 * unit(rng);
        }
    }
    const PosteriorSummary s = summarize_posterior(chains, {});
    for (const char* name : {"a0", "sigma2", "alpha_1", "alpha_2"}) {
        const QuantitySummary& q = quantity(s, name);
        EXPECT_TRUE(std::isfinite(q.mean)) << name << " " << q.mean;
        EXPECT_TRUE(std::isfinite(q.sd)) << name << " " << q.sd;
        EXPECT_TRUE(std::isfinite(q.hpd.low) && std::isfinite(q.hpd.high)) << name;
        if (std::string(name) != "sigma2") {  // draws that do not vary have neither
            EXPECT_TRUE(std::isfinite(q.ess)) << name << " " << q.ess;
            EXPECT_TRUE(std::isfinite(q.rhat)) << name << " " << q.rhat;
        }
    }
    EXPECT_DOUBLE_EQ(quantity(s, "a0").mean, 0);
    // With 800 draws at distance 1e308 from the mean the ratio is sqrt(800 / 799), about 1.0006,
    // hence the tolerance.
    EXPECT_NEAR(quantity(s, "a0").sd / 1e308, 1, 1e-3);
    EXPECT_NEAR(quantity(s, "sigma2").mean / 1e308, 1, 1e-12);
}

TEST(PosteriorSummary, InfiniteAndNanDraws) {
    ResultsTable t = table_of({2, 4, 2, 4, 2, 4, 2, 4, 2, 4});
    t.a0[3] = std::numeric_limits<double>::infinity();
    t.sigma2[5] = std::numeric_limits<double>::quiet_NaN();
    const PosteriorSummary s = summarize_posterior({t}, {});
    const QuantitySummary& a0 = quantity(s, "a0");
    EXPECT_EQ(a0.mean, std::numeric_limits<double>::infinity());
    // The deviation of the infinite draw from the infinite mean is inf - inf, which is NaN.
    EXPECT_TRUE(std::isnan(a0.sd));
    // Ten rows are enough for an interval here: the minimum of 50 is for coefficients, not for a0.
    EXPECT_EQ(a0.hpd.high, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(std::isnan(a0.ess));
    const QuantitySummary& sigma2 = quantity(s, "sigma2");
    // A single NaN makes each of these figures NaN, so it cannot pass unnoticed as a plausible
    // number.
    for (const double v : {sigma2.mean, sigma2.sd, sigma2.hpd.low, sigma2.hpd.high, sigma2.ess}) {
        EXPECT_TRUE(std::isnan(v));
    }
    EXPECT_DOUBLE_EQ(quantity(s, "alpha_1").mean, 1);  // the other columns as ever
}

TEST(PosteriorSummary, ChainsMustShareTheirLayout) {
    ResultsTable other = table_of({2, 2}, "b.fst");
    // Chains may differ in length and in the models they visited; an empty string means no
    // problem.
    EXPECT_EQ(chains_problem({table_of({2}), table_of({1}, "c.fst")}), "");
    other.nb_pop = 3;
    // The message has to name both files, so that the user can tell which two disagree.
    const std::string problem = chains_problem({table_of({2}), other});
    EXPECT_NE(problem.find("b.fst"), std::string::npos) << problem;
    EXPECT_NE(problem.find("a.fst"), std::string::npos) << problem;
    EXPECT_NE(chains_problem({table_of({})}).find("no rows"), std::string::npos);
}

}  // namespace
}  // namespace tarvek
