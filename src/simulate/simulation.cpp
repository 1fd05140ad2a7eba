/*
 * Draws a data set from the model and writes it as genotype counts, factor values and true
 * parameters. simulation_problem has to accept the settings first, since simulate uses them
 * without checking. simulate then goes from factors to each population's theta, to the allele
 * frequencies of each locus, to counts, and last to missing genotypes, which reduce the counts to
 * the called copies. One generator serves these steps in turn, so their order, and whether a step
 * draws at all, fixes what a seed produces.
 */
#include "simulate/simulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "input/factor_file.h"
#include "input/number_format.h"
#include "sampler/model_jump.h"

namespace tarvek {

namespace {

double coefficient(const SimulationSettings& s, int32_t k) {
    return k < static_cast<int32_t>(s.alpha.size()) ? s.alpha[k] : 0.0;
}

// The test for 2 factors also guards the reads of factor_norm[j][0] and [1] in simulate.
bool with_interaction(const SimulationSettings& s) {
    return s.factors == 2 && s.a_inter != 0;
}

// Factor values as they will read back from the file (6 significant digits),
// so that the normalised values match what a run sees: the given ones, or
// draws.
void draw_factors(const SimulationSettings& s, MtGenerator& g, SimulatedData& d) {
    d.factor.assign(s.populations, std::vector<double>(s.factors));
    d.factor_norm = d.factor;
    std::vector<double> column(s.populations);
    const bool given = !s.factor_values.empty();
    for (int32_t k = 0; k < s.factors; ++k) {
        for (int32_t j = 0; j < s.populations; ++j) {
            const double value = given ? s.factor_values[j][k] : rand_normal(g, 0.0, 1.0);
            column[j] = std::stod(format_general(value, 6));
            d.factor[j][k] = column[j];
        }
        normalise_factor(column.data(), s.populations);
        for (int32_t j = 0; j < s.populations; ++j) d.factor_norm[j][k] = column[j];
    }
}

// A Dirichlet draw with the shapes `a` into `q`. With very small shapes (a
// population of F near 1, or a locus of a rare-heavy spectrum) every gamma
// draw can underflow to 0; the draw is then taken again in logarithms,
// ln y = ln Gamma(a + 1) + ln(u) / a, and normalised from the largest, so
// that the allele that wins is drawn with its right probability rather than
// the frequencies being left as they were.
void draw_dirichlet(MtGenerator& g, const std::vector<double>& a, std::vector<double>& q) {
    const int32_t K = static_cast<int32_t>(a.size());
    rand_dirichlet(g, a.data(), K, q.data());
    bool finite = true;
    for (double v : q) finite = finite && std::isfinite(v);
    if (finite) return;
    std::vector<double> ln_y(a.size());
    double top = -std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < a.size(); ++k) {
        // For a shape of 0.001 and u = 0.1 the second term is about -2302.6, far below what exp
        // can represent, though still comparable as a logarithm.
        ln_y[k] = std::log(rand_gamma(g, a[k] + 1.0)) + std::log(uniform_open(g)) / a[k];
        top = std::max(top, ln_y[k]);
    }
    double total = 0;
    // The largest becomes exp(0) = 1, so the total is at least 1 and the division below cannot be
    // by 0; shares far smaller become 0.
    for (size_t k = 0; k < a.size(); ++k) total += q[k] = std::exp(ln_y[k] - top);
    for (double& v : q) v /= total;
}

// The population's Dirichlet-multinomial counts at one locus.
std::vector<int32_t> draw_counts(MtGenerator& g, const std::vector<double>& p, double theta,
                                 int32_t n) {
    const int32_t K = static_cast<int32_t>(p.size());
    std::vector<double> shape(K), q(K);
    // The frequencies p sum to 1, so the shapes sum to theta: the larger theta is, the closer q
    // tends to stay to p.
    for (int32_t k = 0; k < K; ++k) shape[k] = theta * p[k];
    draw_dirichlet(g, shape, q);

    std::vector<int32_t> counts(K, 0);
    for (int32_t copy = 0; copy < n; ++copy) {
        double u = uniform_open(g);
        // Walks the cumulative frequencies by subtraction: with q = 0.2, 0.5, 0.3 and u = 0.6, the
        // first step leaves 0.4, which is under 0.5, so allele 1 is counted. Stopping at K - 1
        // gives the last allele whatever rounding leaves over.
        int32_t k = 0;
        while (k < K - 1 && u >= q[k]) u -= q[k++];
        ++counts[k];
    }
    return counts;
}

// Which genotypes are called: population by population at each locus in
// turn, whether the population has any call there (with missing
// populations), then its gene copies shuffled and paired into individuals,
// each genotype missing with probability s.missing. The counts become those
// of the genotypes called.
void draw_calls(const SimulationSettings& s, MtGenerator& g, SimulatedData& d) {
    const size_t nb_pop = d.counts.size(), nb_loci = d.freq.size();
    // A non-empty calls is how the writers of individuals know to use these genotypes instead of
    // shuffling the counts.
    d.calls.assign(nb_pop, std::vector<std::vector<int32_t>>(nb_loci));
    for (size_t l = 0; l < nb_loci; ++l) {
        for (size_t j = 0; j < nb_pop; ++j) {
            std::vector<int32_t>& copies = d.calls[j][l];
            std::vector<int32_t>& counts = d.counts[j][l];
            // The generator is asked only when the probability is above 0, so a kind of
            // missingness that is switched off does not shift the later draws.
            const bool uncalled =
                s.missing_populations > 0 && uniform_half_open(g) < s.missing_populations;
            if (uncalled) {
                // Still sample_size entries, so that the number of individuals is the same at each
                // locus.
                copies.assign(static_cast<size_t>(s.sample_size), -1);
            } else {
                shuffle_copies(counts, g, copies);
                for (size_t i = 0; i < copies.size(); i += 2) {
                    if (s.missing > 0 && uniform_half_open(g) < s.missing) {
                        copies[i] = -1;
                        if (i + 1 < copies.size()) copies[i + 1] = -1;
                    }
                }
            }
            // Cleared only now, because the shuffle above reads the old counts. Counts 3, 1
            // shuffled to 0 1 0 0 with the first genotype missing become 2, 0; the vector keeps
            // its length, so an allele no longer seen stays as a zero.
            std::fill(counts.begin(), counts.end(), 0);
            for (int32_t allele : copies)
                if (allele >= 0) ++counts[static_cast<size_t>(allele)];
        }
    }
}

}  // namespace

void shuffle_copies(const std::vector<int32_t>& counts, MtGenerator& g,
                    std::vector<int32_t>& copies) {
    // Counts of 2, 1 first give 0 0 1, and their sum fixes the length. Counts must not be
    // negative, as they are cast to an unsigned size.
    copies.clear();
    for (size_t a = 0; a < counts.size(); ++a) {
        copies.insert(copies.end(), static_cast<size_t>(counts[a]), static_cast<int32_t>(a));
    }
    // Fisher-Yates from the end: r can be i - 1 itself, which leaves a copy in place and is needed
    // for every order to be equally likely.
    for (size_t i = copies.size(); i > 1; --i) {
        const auto r = static_cast<size_t>(rand_int(g, static_cast<uint32_t>(i - 1)));
        std::swap(copies[i - 1], copies[r]);
    }
}

std::string simulation_problem(const SimulationSettings& s) {
    if (s.populations < 2) return "At least 2 populations are needed.";
    if (s.loci < 1) return "At least 1 locus is needed.";
    if (s.min_alleles < 2 || s.max_alleles < s.min_alleles)
        return "Alleles per locus must be a range MIN-MAX with 2 <= MIN <= MAX.";
    if (s.sample_size < 1) return "The sample size must be at least 1.";
    if (s.factors < 0 || s.factors > max_factors)
        return "The number of factors must be from 0 to " + std::to_string(max_factors) + ".";
    if (static_cast<int32_t>(s.alpha.size()) > s.factors)
        return "More effects (--alpha) than factors.";
    if (s.a_inter != 0 && s.factors != 2) return "An interaction needs exactly 2 factors.";
    // Written as a negation so that NaN, which fails the comparison, is refused too; the ranges
    // below use the same form.
    if (!(s.sigma2 > 0)) return "sigma2 must be positive.";
    if (!(s.frequency_shape >= 0.01) || !std::isfinite(s.frequency_shape))
        return "The frequency shape must be at least 0.01.";
    if (!(s.missing >= 0 && s.missing <= 1))
        return "The probability of a missing genotype must be from 0 to 1.";
    if (!(s.missing_populations >= 0 && s.missing_populations <= 1))
        return "The probability of a population without calls must be from 0 to 1.";
    if (!s.factor_values.empty()) {
        if (static_cast<int32_t>(s.factor_values.size()) != s.populations)
            return "The factor values are for " + std::to_string(s.factor_values.size()) +
                   " populations, not " + std::to_string(s.populations) + ".";
        for (size_t k = 0; k < static_cast<size_t>(s.factors); ++k) {
            double low = 0, high = 0;
            for (size_t j = 0; j < s.factor_values.size(); ++j) {
                if (s.factor_values[j].size() != static_cast<size_t>(s.factors))
                    return "Population " + std::to_string(j + 1) + " has " +
                           std::to_string(s.factor_values[j].size()) + " factor values, not " +
                           std::to_string(s.factors) + ".";
                // Compared after the rounding that draw_factors applies: 1.0000001 and 1.0000002
                // both become 1, so a factor with just these values is refused as constant.
                const double v = std::stod(format_general(s.factor_values[j][k], 6));
                if (!std::isfinite(v)) return "A factor value is not a finite number.";
                low = j == 0 ? v : std::min(low, v);
                high = j == 0 ? v : std::max(high, v);
            }
            if (low == high)
                return "Factor " + std::to_string(k + 1) +
                       " has the same value in every population.";
        }
    }
    return {};
}

SimulatedData simulate(const SimulationSettings& s, MtGenerator& g) {
    SimulatedData d;
    draw_factors(s, g, d);
    d.mu.resize(s.populations);
    d.theta.resize(s.populations);
    for (int32_t j = 0; j < s.populations; ++j) {
        // The regression is for the log-odds of F = 1 / (1 + theta), which equal -ln theta, hence
        // the minus signs. With a0 = -2.5 and no effects mu is 2.5, which puts theta near 12.2 and
        // F near 0.076.
        double mu = -s.a0;
        if (with_interaction(s)) mu += -s.a_inter * d.factor_norm[j][0] * d.factor_norm[j][1];
        for (int32_t k = 0; k < s.factors; ++k) mu += -coefficient(s, k) * d.factor_norm[j][k];
        d.mu[j] = mu;
        d.theta[j] = std::exp(rand_normal(g, mu, std::sqrt(s.sigma2)));
    }
    d.freq.resize(s.loci);
    for (int32_t i = 0; i < s.loci; ++i) {
        // The bound of rand_int is included: a range of 2 to 10 alleles gives 2 plus a draw from 0
        // to 8.
        const int32_t K =
            s.min_alleles + static_cast<int32_t>(rand_int(g, s.max_alleles - s.min_alleles));
        const std::vector<double> prior(K, s.frequency_shape);
        d.freq[i].resize(K);
        draw_dirichlet(g, prior, d.freq[i]);
    }
    d.counts.assign(s.populations, {});
    for (int32_t j = 0; j < s.populations; ++j) {
        d.counts[j].resize(s.loci);
        for (int32_t i = 0; i < s.loci; ++i)
            d.counts[j][i] = draw_counts(g, d.freq[i], d.theta[j], s.sample_size);
    }
    if (s.missing > 0 || s.missing_populations > 0) draw_calls(s, g, d);
    return d;
}

void write_simulated_genotypes(std::ostream& out, const SimulatedData& d) {
    const size_t nb_pop = d.counts.size(), nb_locus = d.freq.size();
    out << "Simulated data: " << nb_locus << " loci, " << nb_pop << " populations\r\n";
    out << "[loci]=" << nb_locus << "\r\n[populations]=" << nb_pop << "\r\n";
    for (size_t j = 0; j < nb_pop; ++j) {
        out << "[pop]=" << j + 1 << "\r\n";
        for (size_t i = 0; i < nb_locus; ++i) {
            const std::vector<int32_t>& c = d.counts[j][i];
            // The number of copies called, which falls below the sample size when genotypes are
            // missing and can be 0. Counts 12, 8 at the third locus print as 3 20 2 12 8.
            int64_t n = 0;
            for (int32_t v : c) n += v;
            out << i + 1 << ' ' << n << ' ' << c.size();
            for (int32_t v : c) out << ' ' << v;
            out << "\r\n";
        }
    }
}

void write_simulated_factors(std::ostream& out, const SimulatedData& d) {
    const size_t nb_factors = d.factor.empty() ? 0 : d.factor[0].size();
    for (size_t k = 0; k < nb_factors; ++k) {
        out << "[factor" << k + 1 << "]=";
        for (const std::vector<double>& pop : d.factor) out << ' ' << format_general(pop[k], 6);
        out << "\r\n";
    }
}

namespace {
// item writes its value to the stream itself rather than returning it, which lets one array nest
// another, as the normalised factors do.
template <typename F>
void json_array(std::ostream& out, size_t n, F item) {
    out << '[';
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) out << ", ";
        item(i);
    }
    out << ']';
}
std::string num(double v) {
    return format_general(v, 10);
}
}  // namespace

void write_simulated_truth(std::ostream& out, const SimulationSettings& s, const SimulatedData& d,
                           uint32_t seed_value) {
    // The model number of the true model: the factors with a non-zero effect.
    int32_t model = 1;
    // Factor k, counted from 0, adds 2^k to 1: no effect gives 1, the second factor alone 3, the
    // first two together 4.
    for (int32_t k = 0; k < s.factors; ++k)
        if (coefficient(s, k) != 0) model += 1 << k;
    // With 2 factors that sum stops at 4, so 5 is free for both effects plus the interaction; an
    // interaction lacking either main effect gets 0.
    if (with_interaction(s)) model = (coefficient(s, 0) != 0 && coefficient(s, 1) != 0) ? 5 : 0;

    out << "{\r\n  \"seed\": " << seed_value << ",\r\n  \"populations\": " << s.populations
        << ",\r\n  \"loci\": " << s.loci << ",\r\n  \"sample_size\": " << s.sample_size
        << ",\r\n  \"a0\": " << num(s.a0) << ",\r\n  \"alpha\": ";
    json_array(out, static_cast<size_t>(s.factors),
               [&](size_t k) { out << num(coefficient(s, static_cast<int32_t>(k))); });
    out << ",\r\n  \"a_inter\": " << num(s.a_inter) << ",\r\n  \"sigma2\": " << num(s.sigma2)
        << ",\r\n  \"model\": " << model;
    // Written only when it differs from the default, so a file without this key means the default
    // shape.
    if (s.frequency_shape != SimulationSettings{}.frequency_shape)
        out << ",\r\n  \"frequency_shape\": " << num(s.frequency_shape);
    if (s.missing > 0) out << ",\r\n  \"missing\": " << num(s.missing);
    if (s.missing_populations > 0)
        out << ",\r\n  \"missing_populations\": " << num(s.missing_populations);
    out << ",\r\n  \"theta\": ";
    json_array(out, d.theta.size(), [&](size_t j) { out << num(d.theta[j]); });
    out << ",\r\n  \"F\": ";
    json_array(out, d.theta.size(), [&](size_t j) { out << num(1.0 / (1.0 + d.theta[j])); });
    out << ",\r\n  \"factors_normalised\": ";
    json_array(out, d.factor_norm.size(), [&](size_t j) {
        json_array(out, d.factor_norm[j].size(),
                   [&](size_t k) { out << num(d.factor_norm[j][k]); });
    });
    out << "\r\n}\r\n";
}

}  // namespace tarvek
