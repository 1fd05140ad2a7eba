#include "power/replicate_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "power/power_summary.h"
#include "power/replicate.h"

namespace tarvek {
namespace {

PowerDesign small_design() {
    PowerDesign d;
    d.data.populations = 4;
    d.data.factors = 2;
    d.effects = {{0, 0}, {1, 0}};
    d.replicates = 3;
    d.seed = 7;
    return d;
}

ReplicateResult result(const PowerDesign& d, int32_t e, int32_t r, double inclusion) {
    ReplicateResult x;
    x.effect = e;
    x.replicate = r;
    x.data_seed = replicate_data_seed(d.seed, e, r);
    x.run_seed = replicate_run_seed(d.seed, e, r);
    x.rows = 1000;
    x.min_ess = 123.5;
    x.true_model = e == 0 ? 1 : 2;
    x.best_model = inclusion >= 0.5 ? 2 : 1;
    x.true_model_probability = 0.25;
    const double bf = inclusion >= 1 ? std::numeric_limits<double>::infinity()
                                     : inclusion / (1 - inclusion) / 1.5;
    x.terms = {{e == 0 ? 0.0 : 1.0, inclusion, bf, 0.8, 0.1, 1.4},
               {0, 0.1, 0.07, 0.01, 0, 0},
               {0, 0.02, 0.08, 0, 0, 0}};
    x.f_rmse = 0.01;
    x.f_coverage = 0.75;
    x.models = {{1, 0.5}, {2, 0.25}, {4, 0.25}};
    return x;
}

// The rows of a table read back as they were written; a row cut by a kill is
// left out and the text up to it is what is kept; a table of another design
// or a row changed by hand is refused, naming the line.
TEST(ReplicateTable, RowsReadBackAndCutOrForeignTablesAreHandled) {
    const PowerDesign d = small_design();
    const std::string head = replicate_table_head(d);
    const std::string row1 = replicate_row(d, result(d, 1, 2, 1.0));
    const std::string row2 = replicate_row(d, result(d, 0, 0, 0.3));
    std::vector<ReplicateResult> rows;
    size_t whole = 0;
    std::string problem;

    ASSERT_TRUE(parse_replicate_table(head + row1 + row2, "t.tsv", d, rows, whole, problem))
        << problem;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(whole, head.size() + row1.size() + row2.size());
    EXPECT_EQ(rows[0].effect, 1);
    EXPECT_EQ(rows[0].replicate, 2);
    EXPECT_TRUE(std::isinf(rows[0].terms[0].bayes_factor));
    EXPECT_EQ(rows[1].models.size(), 3u);
    EXPECT_EQ(replicate_row(d, rows[0]), row1);
    EXPECT_EQ(replicate_row(d, rows[1]), row2);

    ASSERT_TRUE(
        parse_replicate_table(head + row1 + row2.substr(0, 40), "t.tsv", d, rows, whole, problem));
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(whole, head.size() + row1.size());

    ASSERT_TRUE(parse_replicate_table(head.substr(0, 60), "t.tsv", d, rows, whole, problem));
    EXPECT_EQ(whole, 0u);

    PowerDesign other = d;
    other.data.a0 = -2;
    EXPECT_FALSE(parse_replicate_table(head + row1, "t.tsv", other, rows, whole, problem));
    EXPECT_EQ(problem, "t.tsv, line 2: the table was made for another design");

    std::string edited = row1;
    edited.replace(edited.find('\t', edited.find('\t') + 1) + 1, 1, "9");  // another data seed
    EXPECT_FALSE(parse_replicate_table(head + edited, "t.tsv", d, rows, whole, problem));
    EXPECT_EQ(problem, "t.tsv, line 4: the row does not read back as a replicate of this study");
}

// Every replicate of a large study gets seeds of its own.
TEST(ReplicateTable, ReplicateSeedsDiffer) {
    std::set<uint32_t> seeds;
    for (int32_t e = 0; e < 20; ++e)
        for (int32_t r = 0; r < 1000; ++r) {
            seeds.insert(replicate_data_seed(1, e, r));
            seeds.insert(replicate_run_seed(1, e, r));
        }
    EXPECT_EQ(seeds.size(), 40000u);
}

// The shares of a power summary: detection at the threshold and the Bayes
// factor bounds, coverage, error and the true model, per effect.
TEST(PowerSummary, SharesPerEffect) {
    const PowerDesign d = small_design();
    const std::vector<ReplicateResult> rows = {
        result(d, 1, 0, 1.0), result(d, 1, 1, 0.9), result(d, 1, 2, 0.6), result(d, 0, 0, 0.2),
        result(d, 0, 1, 0.7), result(d, 0, 7, 0.9),  // beyond the replicates asked for: left out
    };
    const std::vector<EffectPower> p = summarize_power(d, rows);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].replicates, 3);
    ASSERT_EQ(p[1].terms.size(), 3u);
    EXPECT_EQ(p[1].terms[0].name, "factor 1");
    EXPECT_EQ(p[1].terms[2].name, "interaction");
    EXPECT_DOUBLE_EQ(p[1].terms[0].detected, 1.0);
    // BF of 0.6 inclusion at prior odds 1.5: 1; of 0.9: 6; of 1: infinite.
    EXPECT_DOUBLE_EQ(p[1].terms[0].bf3, 2.0 / 3);
    EXPECT_DOUBLE_EQ(p[1].terms[0].bf10, 1.0 / 3);
    EXPECT_DOUBLE_EQ(p[1].terms[0].coverage, 1.0);  // 1 in [0.1, 1.4]
    EXPECT_NEAR(p[1].terms[0].bias, -0.2, 1e-12);
    EXPECT_DOUBLE_EQ(p[1].true_model, 1.0);
    EXPECT_EQ(p[0].replicates, 2);
    EXPECT_DOUBLE_EQ(p[0].terms[0].detected, 0.5);
    EXPECT_DOUBLE_EQ(p[0].terms[0].coverage, 0.0);  // 0 outside [0.1, 1.4]
    EXPECT_DOUBLE_EQ(p[0].true_model, 0.5);
    EXPECT_DOUBLE_EQ(p[0].median_min_ess, 123.5);
}

// Ties at a point mass are spread evenly over their ranks.
TEST(Ranks, TiesAreSpreadUniformly) {
    MtGenerator g;
    seed(g, 3);
    const std::vector<double> draws = {-1, 0, 0, 0, 2};
    std::vector<int> seen(6, 0);
    for (int i = 0; i < 6000; ++i) ++seen[static_cast<size_t>(rank_among(0, draws, g))];
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[5], 0);
    for (int r = 1; r <= 4; ++r) EXPECT_NEAR(seen[static_cast<size_t>(r)], 1500, 150) << r;
    EXPECT_EQ(rank_among(5, draws, g), 5);
    EXPECT_EQ(rank_among(-3, draws, g), 0);
}

}  // namespace
}  // namespace tarvek
