#include "simulate/simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numeric>
#include <sstream>

#include "input/genotype_file.h"
#include "input/message_sink.h"
#include "input/model_state.h"

namespace tarvek {
namespace {

// A population of F near 1 (theta of about 1e-5, far below what a gamma draw
// of its Dirichlet shapes can hold) has drifted to fixation: at every locus
// all its gene copies carry one allele. Frequencies left at the shared ones
// instead would give it the spread of a population without drift.
TEST(Simulation, PopulationsOfFNearOneAreFixedAtEveryLocus) {
    SimulationSettings s;
    s.populations = 4;
    s.loci = 200;
    s.min_alleles = 2;
    s.max_alleles = 6;
    s.sample_size = 40;
    s.factors = 0;
    s.a0 = 11.5;  // theta = exp(-11.5), F = 0.99999
    s.sigma2 = 0.01;
    const uint32_t seed_value = 20261218;
    std::cout << "seed " << seed_value << '\n';
    MtGenerator g;
    seed(g, seed_value);
    const SimulatedData d = simulate(s, g);
    for (size_t j = 0; j < d.counts.size(); ++j) {
        ASSERT_LT(d.theta[j], 1e-4);
        int fixed = 0;
        for (const std::vector<int32_t>& locus : d.counts[j]) {
            int carried = 0;
            for (int32_t c : locus) carried += c > 0 ? 1 : 0;
            fixed += carried == 1 ? 1 : 0;
        }
        EXPECT_EQ(fixed, s.loci) << "population " << j + 1;
    }
}

// Given factor values are used as they are (to 6 digits), normalised, and
// checked.
TEST(Simulation, GivenFactorValuesAreKeptAndChecked) {
    SimulationSettings s;
    s.populations = 3;
    s.factors = 1;
    s.factor_values = {{1.5}, {2.5}, {3.5}};
    MtGenerator g;
    seed(g, 1);
    const SimulatedData d = simulate(s, g);
    EXPECT_EQ(d.factor[2][0], 3.5);
    EXPECT_NEAR(d.factor_norm[0][0], -1.224744871, 1e-9);

    const struct {
        std::vector<std::vector<double>> values;
        const char* problem;
    } refused[] = {
        {{{1}, {2}}, "The factor values are for 2 populations, not 3."},
        {{{1}, {1}, {1}}, "Factor 1 has the same value in every population."},
        {{{1}, {2, 3}, {4}}, "Population 2 has 2 factor values, not 1."},
    };
    for (const auto& r : refused) {
        s.factor_values = r.values;
        EXPECT_EQ(simulation_problem(s), r.problem);
    }
}

struct KeptMessages : MessageSink {
    std::string texts;
    void show_message(const std::string& text) override { texts += text + '\n'; }
};

int32_t sum_of(const std::vector<int32_t>& v) {
    return std::accumulate(v.begin(), v.end(), 0);
}

// Missing genotypes and populations without calls take copies away from the
// counts the model drew, never add any: the draws before them are those of a
// simulation without them, each genotype is lost whole, an uncalled pair has
// no copy left, and the rates are those asked for (within 5 standard errors).
TEST(Simulation, MissingCallsRemoveWholeGenotypesFromTheDrawnCounts) {
    struct Case {
        const char* name;
        int32_t sample_size;
        double missing, missing_populations;
    };
    const Case cases[] = {
        {"genotypes missing", 40, 0.3, 0},
        {"odd sample size: the last individual is haploid", 11, 0.3, 0},
        {"populations without calls", 20, 0, 0.25},
        {"both", 21, 0.2, 0.2},
        {"every genotype missing", 10, 1, 0},
        {"no population called", 10, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationSettings s;
        s.populations = 10;
        s.loci = 200;
        s.min_alleles = 2;
        s.max_alleles = 12;
        s.sample_size = c.sample_size;
        const uint32_t seed_value = 23;
        MtGenerator g;
        seed(g, seed_value);
        const SimulatedData all = simulate(s, g);
        s.missing = c.missing;
        s.missing_populations = c.missing_populations;
        seed(g, seed_value);
        const SimulatedData d = simulate(s, g);
        ASSERT_EQ(d.theta, all.theta);
        ASSERT_EQ(d.freq, all.freq);
        ASSERT_EQ(d.calls.size(), static_cast<size_t>(s.populations));

        int64_t genotypes = 0, lost = 0, uncalled = 0;
        for (int32_t j = 0; j < s.populations; ++j) {
            for (int32_t l = 0; l < s.loci; ++l) {
                const std::vector<int32_t>& copies = d.calls[j][l];
                const std::vector<int32_t>& counts = d.counts[j][l];
                ASSERT_EQ(copies.size(), static_cast<size_t>(c.sample_size));
                std::vector<int32_t> tally(counts.size(), 0);
                for (int32_t allele : copies)
                    if (allele >= 0) ++tally[static_cast<size_t>(allele)];
                ASSERT_EQ(tally, counts) << "population " << j + 1 << ", locus " << l + 1;
                for (size_t a = 0; a < counts.size(); ++a)
                    ASSERT_LE(counts[a], all.counts[j][l][a]);
                const int32_t called = sum_of(counts);
                if (called == 0) {
                    ++uncalled;
                    continue;
                }
                for (size_t i = 0; i < copies.size(); i += 2) {
                    const bool whole =
                        i + 1 == copies.size() || (copies[i] < 0) == (copies[i + 1] < 0);
                    ASSERT_TRUE(whole) << "half a genotype lost";
                    ++genotypes;
                    lost += copies[i] < 0;
                }
            }
        }
        const double pairs = static_cast<double>(s.populations) * s.loci;
        const double q = c.missing_populations;
        // A pair can also lose every genotype by chance: 0.2^11 at most here.
        const double p_empty = q + (1 - q) * std::pow(c.missing, (c.sample_size + 1) / 2);
        EXPECT_NEAR(static_cast<double>(uncalled) / pairs, p_empty,
                    5 * std::sqrt(p_empty * (1 - p_empty) / pairs) + 1e-12);
        if (genotypes > 0) {
            const auto n = static_cast<double>(genotypes);
            EXPECT_NEAR(static_cast<double>(lost) / n, c.missing,
                        5 * std::sqrt(c.missing * (1 - c.missing) / n) + 1e-12);
        }
    }
}

TEST(Simulation, WithoutMissingCallsNoIndividualsAreKept) {
    SimulationSettings s;
    MtGenerator g;
    seed(g, 3);
    const SimulatedData d = simulate(s, g);
    EXPECT_TRUE(d.calls.empty());
    for (const auto& pop : d.counts)
        for (const std::vector<int32_t>& counts : pop) EXPECT_EQ(sum_of(counts), s.sample_size);
}

// The genotype file counts the copies called, 0 for a population without
// calls, and reads back as the counts simulated.
TEST(Simulation, GenotypeFileOfMissingCallsReadsBack) {
    SimulationSettings s;
    s.populations = 6;
    s.loci = 30;
    s.min_alleles = 10;
    s.max_alleles = 18;
    s.missing = 0.2;
    s.missing_populations = 0.3;
    MtGenerator g;
    seed(g, 8);
    const SimulatedData d = simulate(s, g);
    std::stringstream text;
    write_simulated_genotypes(text, d);
    ModelState state;
    KeptMessages messages;
    MemoryBudget budget{uint64_t{1} << 30, messages};
    ASSERT_TRUE(read_genotype_file(state, text, "sim_genotypes.txt", nullptr, budget))
        << messages.texts;
    int32_t empty = 0;
    for (int32_t j = 0; j < s.populations; ++j) {
        for (int32_t l = 0; l < s.loci; ++l) {
            const int32_t total = state.pop_data[j].allele_total[l];
            const std::vector<int32_t>& counts = d.counts[j][l];
            EXPECT_EQ(total, sum_of(counts));
            ASSERT_EQ(state.allele_freq[l].nb_alleles, static_cast<int32_t>(counts.size()));
            for (size_t a = 0; a < counts.size(); ++a)
                EXPECT_EQ(counts_at(state, j, l)[a], counts[a]);
            empty += total == 0;
        }
    }
    EXPECT_GT(empty, 20);
}

TEST(Simulation, MissingRatesOutsideZeroToOneAreRefused) {
    for (const double rate : {-0.1, 1.5, std::nan("")}) {
        SimulationSettings s;
        s.missing = rate;
        EXPECT_NE(simulation_problem(s), "") << rate;
        s = SimulationSettings{};
        s.missing_populations = rate;
        EXPECT_NE(simulation_problem(s), "") << rate;
    }
    SimulationSettings s;
    s.missing = 1;
    s.missing_populations = 1;
    EXPECT_EQ(simulation_problem(s), "");
}

}  // namespace
}  // namespace tarvek
