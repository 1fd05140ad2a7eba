// Data sets drawn from the model itself: factor values, theta from the
// regression, allele frequencies and Dirichlet-multinomial counts. Used to
// study the power of a design, and for the example data, tests and benchmarks.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sampler/mt_generator.h"

namespace tarvek {

struct SimulationSettings {
    int32_t populations = 10;  // number of populations
    int32_t loci = 50;         // number of loci
    int32_t min_alleles = 2;   // alleles per locus, drawn uniformly in [min, max]
    int32_t max_alleles = 10;
    int32_t sample_size = 50;   // gene copies counted per population and locus
    int32_t factors = 2;        // number of environmental factors
    double a0 = -2.5;           // intercept of the log-odds of F
    std::vector<double> alpha;  // effect of each factor (missing ones are 0)
    double a_inter = 0;         // effect of the interaction of factors 1 and 2
    double sigma2 = 0.1;        // variance of ln theta around the regression
    // Shape of the symmetric Dirichlet of each locus's ancestral allele
    // frequencies: 2 (density proportional to their product) makes common
    // alleles; below 1 most loci have a rare allele.
    double frequency_shape = 2.0;
    double missing = 0;              // probability that a genotype (two gene copies) is missing
    double missing_populations = 0;  // probability that a population has no call at a locus
    // The factors' values [pop][factor] (populations x factors), as a user's
    // table gives them; empty: each drawn from the standard normal law.
    std::vector<std::vector<double>> factor_values;
};

struct SimulatedData {
    std::vector<std::vector<double>> factor;                // [pop][factor], as written to the file
    std::vector<std::vector<double>> factor_norm;           // [pop][factor], normalised
    std::vector<double> mu;                                 // regression mean of ln theta
    std::vector<double> theta;                              // drawn theta of each population
    std::vector<std::vector<double>> freq;                  // [locus][allele]
    std::vector<std::vector<std::vector<int32_t>>> counts;  // [pop][locus][allele], of the calls
    // With missing genotypes, the gene copies drawn of each population at each
    // locus as its individuals carry them (copies 2i and 2i + 1 are individual
    // i's genotype), -1 for the copies of a missing genotype: [pop][locus][copy].
    // Empty without missing genotypes, when the writers of individuals shuffle
    // the counts themselves.
    std::vector<std::vector<std::vector<int32_t>>> calls;
};

// An empty string when the settings can be simulated, else what is wrong.
std::string simulation_problem(const SimulationSettings& s);

// Draws a data set (settings checked by simulation_problem first). With
// missing genotypes or populations the counts are those of the genotypes
// called, and a population may have none at a locus.
SimulatedData simulate(const SimulationSettings& s, MtGenerator& g);

// The gene copies of `counts` (copies of allele 0, then of allele 1, ...),
// shuffled with `g`: the individuals of a population at a locus.
void shuffle_copies(const std::vector<int32_t>& counts, MtGenerator& g,
                    std::vector<int32_t>& copies);

// The genotype file, the factor file and the true values (JSON).
void write_simulated_genotypes(std::ostream& out, const SimulatedData& d);
void write_simulated_factors(std::ostream& out, const SimulatedData& d);
void write_simulated_truth(std::ostream& out, const SimulationSettings& s, const SimulatedData& d,
                           uint32_t seed_value);

}  // namespace tarvek
