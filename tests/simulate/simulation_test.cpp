#include "simulate/simulation.h"

#include <gtest/gtest.h>

#include <iostream>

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

}  // namespace
}  // namespace tarvek
