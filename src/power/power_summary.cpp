/*
 * Turns the rows of a finished or partly finished study into figures and writes them as text, TSV
 * or JSON. A detection study goes through summarize_power, which gives shares and errors per
 * effect and term; a calibration goes through summarize_calibration, which tests the ranks of the
 * true values for uniformity and compares model probabilities with how often the models were true.
 * Both leave out replicates beyond the design's count. The writers take these results as they are
 * and only format them, so the three formats rest on the same numbers.
 */
#include "power/power_summary.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>

#include "input/number_format.h"
#include "summary/chi_square.h"
#include "summary/table_text.h"

namespace tarvek {

namespace {

std::string real(double v, int digits = 4) {
    return format_general(v, digits);
}

// Rounds to whole percents for the text tables: 0.847 becomes 85%. The TSV and JSON writers use
// real() and keep more digits.
std::string percent(double share) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(0) << 100 * share << '%';
    return s.str();
}

// The models a run may visit.
std::vector<int32_t> allowed_models(const PowerDesign& d) {
    if (design_has_interaction(d)) return {1, 2, 3, 4, 5};
    std::vector<int32_t> models;
    // An empty list makes summarize_calibration leave out the comparison of model probabilities;
    // the rank tests are made all the same.
    if (d.data.factors > 6) return models;  // too many to bin usefully
    // Models are numbered from 1, one for each subset of the factors: 3 factors give 1 to 8, and
    // the limit of 6 gives 64.
    for (int32_t m = 1; m <= (int32_t{1} << d.data.factors); ++m) models.push_back(m);
    return models;
}

}  // namespace

// The binomial standard error of a share p seen in n replicates: 0.8 of 100 gives 0.04. It is 0
// when p is 0 or 1, however few the replicates, and for n = 0, where the division has no meaning.
double share_error(double p, int64_t n) {
    return n > 0 ? std::sqrt(p * (1 - p) / static_cast<double>(n)) : 0;
}

// The fields of EffectPower and TermPower first serve as running sums over the rows and become
// shares and means only after the row loop. An effect with no rows is left out, so a position in
// the result need not be the effect's number; p.effect holds that.
std::vector<EffectPower> summarize_power(const PowerDesign& d,
                                         const std::vector<ReplicateResult>& rows) {
    std::vector<EffectPower> power;
    const int32_t effects = d.calibrate ? 1 : static_cast<int32_t>(d.effects.size());
    for (int32_t e = 0; e < effects; ++e) {
        EffectPower p;
        p.effect = e;
        if (!d.calibrate) p.alpha = d.effects[static_cast<size_t>(e)];
        // Pads a short effect vector with zeros, so that every factor has a value. In a
        // calibration all of them are 0, while bias, rmse and coverage below still use each
        // replicate's own f.truth.
        p.alpha.resize(static_cast<size_t>(d.data.factors), 0.0);
        std::vector<double> ess;
        double f_squares = 0;
        for (const ReplicateResult& r : rows) {
            // A table may hold more replicates than the design now asks for; those are passed over
            // here.
            if (r.effect != e || r.replicate >= d.replicates) continue;
            ++p.replicates;
            // The terms are laid out from the first row that has them. Should a later row have
            // more, resize keeps the sums gathered so far.
            if (p.terms.size() < r.terms.size()) {
                p.terms.resize(r.terms.size());
                for (size_t t = 0; t < p.terms.size(); ++t) {
                    // The interaction comes right after the factors. It has to be told apart
                    // before p.alpha[t] is read, as alpha has one entry per factor and none for
                    // it.
                    const bool inter = static_cast<int32_t>(t) == d.data.factors;
                    p.terms[t].name =
                        inter ? "interaction" : factor_label(d, static_cast<int32_t>(t));
                    p.terms[t].coefficient = inter ? "a_inter" : "alpha_" + std::to_string(t + 1);
                    p.terms[t].truth = inter ? 0 : p.alpha[t];
                }
            }
            for (size_t t = 0; t < r.terms.size(); ++t) {
                const TermFinding& f = r.terms[t];
                TermPower& tp = p.terms[t];
                // The threshold itself counts as detected: inclusions 0.62, 0.48 and 0.5 at
                // threshold 0.5 make 2 of 3.
                tp.detected += f.inclusion >= d.threshold ? 1 : 0;
                tp.bf3 += f.bayes_factor >= 3 ? 1 : 0;
                tp.bf10 += f.bayes_factor >= 10 ? 1 : 0;
                tp.coverage += f.truth >= f.low && f.truth <= f.high ? 1 : 0;
                // Signed errors cancel in the bias but not in the rmse: errors of +0.2 and -0.2
                // give bias 0 and rmse 0.2.
                tp.bias += f.mean - f.truth;
                tp.rmse += (f.mean - f.truth) * (f.mean - f.truth);
            }
            p.true_model += r.best_model == r.true_model ? 1 : 0;
            p.f_coverage += r.f_coverage;
            // Squares are summed so that the result is the root of the mean square over
            // replicates: 0.03 and 0.04 give 0.0354, not their mean 0.035.
            f_squares += r.f_rmse * r.f_rmse;
            ess.push_back(r.min_ess);
        }
        // Keeps the divisions below from a zero count and the median from an empty list.
        if (p.replicates == 0) continue;
        const double n = static_cast<double>(p.replicates);
        for (TermPower& tp : p.terms) {
            tp.detected /= n;
            tp.bf3 /= n;
            tp.bf10 /= n;
            tp.coverage /= n;
            tp.bias /= n;
            tp.rmse = std::sqrt(tp.rmse / n);
        }
        p.true_model /= n;
        p.f_coverage /= n;
        p.f_rmse = std::sqrt(f_squares / n);
        std::sort(ess.begin(), ess.end());
        // The middle value, or the mean of the two middle ones when the count is even: 200, 400,
        // 600, 1000 give 500. It needs the sort above.
        p.median_min_ess = ess.size() % 2 ? ess[ess.size() / 2]
                                          : (ess[ess.size() / 2 - 1] + ess[ess.size() / 2]) / 2;
        power.push_back(std::move(p));
    }
    return power;
}

void write_power_text(std::ostream& out, const PowerDesign& d,
                      const std::vector<EffectPower>& power) {
    out << "Detection of each term, per effect (inclusion >= " << real(d.threshold)
        << ", Bayes factor >= 3, >= 10; 90% interval "
        << "coverage; error of the posterior mean):\n";
    for (const EffectPower& p : power) {
        out << "\nEffect " << p.effect + 1 << ": ";
        for (size_t k = 0; k < p.alpha.size(); ++k)
            out << (k ? ", " : "") << factor_label(d, static_cast<int32_t>(k)) << " "
                << real(p.alpha[k]);
        out << " (" << p.replicates << " replicates)\n";
        out << "  term                 coef  detected  BF>=3  BF>=10  coverage     bias     rmse\n";
        for (const TermPower& t : p.terms) {
            // A stream of its own for each line, since `left`, `fixed` and the precision persist
            // once set and would otherwise change how the caller's stream prints later.
            std::ostringstream line;
            // Names are cut to 19 characters to hold the columns; the TSV and JSON carry them
            // whole.
            line << "  " << std::left << std::setw(19) << t.name.substr(0, 19) << std::right
                 << std::setw(6) << real(t.truth, 3) << std::setw(10) << percent(t.detected)
                 << std::setw(7) << percent(t.bf3) << std::setw(8) << percent(t.bf10)
                 << std::setw(10) << percent(t.coverage) << std::fixed << std::setprecision(3)
                 << std::setw(9) << t.bias << std::setw(9) << t.rmse;
            out << line.str() << '\n';
        }
        out << "  true model most probable: " << percent(p.true_model) << " (+/- "
            << percent(share_error(p.true_model, p.replicates)) << ")"
            << "; F: 90% coverage " << percent(p.f_coverage) << ", rmse " << real(p.f_rmse, 3)
            << "; median lowest ESS " << real(p.median_min_ess, 4) << '\n';
    }
}

// One row per term, with the effect's own figures repeated on each, so that any row can be read
// alone. The alphas share one column, joined by commas.
void write_power_tsv(std::ostream& out, const std::vector<EffectPower>& power) {
    out << "effect\talphas\treplicates\tterm\tcoefficient\ttruth\tdetected\tdetected_se\tbf3\tbf10"
           "\tcoverage90\tbias\trmse\ttrue_model\tF_coverage90\tF_rmse\tmedian_min_ess\n";
    for (const EffectPower& p : power) {
        std::string alphas;
        for (double a : p.alpha) {
            if (!alphas.empty()) alphas += ',';
            alphas += real(a, 8);
        }
        for (const TermPower& t : p.terms)
            out << p.effect + 1 << '\t' << alphas << '\t' << p.replicates << '\t' << t.name << '\t'
                << t.coefficient << '\t' << real(t.truth, 8) << '\t' << real(t.detected, 6) << '\t'
                << real(share_error(t.detected, p.replicates), 4) << '\t' << real(t.bf3, 6) << '\t'
                << real(t.bf10, 6) << '\t' << real(t.coverage, 6) << '\t' << real(t.bias, 6) << '\t'
                << real(t.rmse, 6) << '\t' << real(p.true_model, 6) << '\t' << real(p.f_coverage, 6)
                << '\t' << real(p.f_rmse, 6) << '\t' << real(p.median_min_ess, 6) << '\n';
    }
}

// Unlike the TSV, the effect's figures appear once, with its terms nested below. Each separator is
// written before an element other than the first, which leaves no trailing comma.
void write_power_json(std::ostream& out, const PowerDesign& d,
                      const std::vector<EffectPower>& power) {
    out << "{\n  \"threshold\": " << real(d.threshold, 8) << ",\n  \"effects\": [";
    for (size_t i = 0; i < power.size(); ++i) {
        const EffectPower& p = power[i];
        out << (i ? "," : "") << "\n    {\"effect\": " << p.effect + 1 << ", \"alphas\": [";
        for (size_t k = 0; k < p.alpha.size(); ++k) out << (k ? ", " : "") << real(p.alpha[k], 8);
        out << "], \"replicates\": " << p.replicates
            << ", \"true_model\": " << real(p.true_model, 6)
            << ", \"F_coverage90\": " << real(p.f_coverage, 6)
            << ", \"F_rmse\": " << real(p.f_rmse, 6)
            << ", \"median_min_ess\": " << real(p.median_min_ess, 6) << ",\n     \"terms\": [";
        for (size_t t = 0; t < p.terms.size(); ++t) {
            const TermPower& tp = p.terms[t];
            out << (t ? "," : "") << "\n       {\"term\": " << json_string(tp.name)
                << ", \"coefficient\": " << json_string(tp.coefficient)
                << ", \"truth\": " << real(tp.truth, 8)
                << ", \"detected\": " << real(tp.detected, 6) << ", \"bf3\": " << real(tp.bf3, 6)
                << ", \"bf10\": " << real(tp.bf10, 6)
                << ", \"coverage90\": " << real(tp.coverage, 6)
                << ", \"bias\": " << real(tp.bias, 6) << ", \"rmse\": " << real(tp.rmse, 6) << "}";
        }
        out << "]}";
    }
    out << "\n  ]\n}\n";
}

// If the sampler is right, a true value drawn from the prior is equally likely to take any rank
// among the posterior draws, so the ranks of many replicates should fill the bins evenly. Each
// parameter gets its own chi-square test of that.
Calibration summarize_calibration(const PowerDesign& d, const std::vector<ReplicateResult>& rows) {
    Calibration c;
    const std::vector<std::string> names = calibration_parameters(d);
    for (size_t p = 0; p < names.size(); ++p) {
        RankTest t;
        t.parameter = names[p];
        t.bins.assign(rank_bins, 0);
        for (const ReplicateResult& r : rows) {
            if (r.replicate >= d.replicates || p >= r.ranks.size()) continue;
            // Ranks from 0 to rank_draws are rank_draws + 1 values, hence the divisor. With 99
            // draws and 20 bins, say, rank 4 gives 80 / 100 = bin 0, rank 5 bin 1 and rank 99 bin
            // 19. The product comes first because the division is whole-number; the clamp keeps
            // the index inside the array.
            const int32_t bin =
                std::clamp(r.ranks[p] * rank_bins / (rank_draws + 1), 0, rank_bins - 1);
            ++t.bins[static_cast<size_t>(bin)];
            ++t.replicates;
        }
        const ChiSquareTest test = uniform_chi_square(t.bins);
        t.chi_square = test.statistic;
        t.p_value = test.p_value;
        c.tests.push_back(std::move(t));
    }
    // The 0.01 is shared out over the tests (Bonferroni), so that many parameters do not raise the
    // chance of a false alarm: 10 tests give a bound of 0.001 each. It needs the full count of
    // tests, hence a second loop for the verdict.
    c.bound = c.tests.empty() ? 0 : 0.01 / static_cast<double>(c.tests.size());
    for (const RankTest& t : c.tests) c.passed = c.passed && t.p_value >= c.bound;

    const std::vector<int32_t> models = allowed_models(d);
    if (!models.empty()) {
        // Ten bins of width 0.1 over the posterior probability. In a calibrated sampler the models
        // given about 0.35 are the true one about 35% of the time, so mean_probability and
        // true_share should be close in each bin.
        c.models.resize(10);
        for (size_t b = 0; b < c.models.size(); ++b) {
            c.models[b].low = static_cast<double>(b) / 10;
            c.models[b].high = static_cast<double>(b + 1) / 10;
        }
        for (const ReplicateResult& r : rows) {
            if (r.replicate >= d.replicates) continue;
            std::map<int32_t, double> probability;
            for (const auto& [m, p] : r.models) probability[m] = p;
            for (int32_t m : models) {
                // A model absent from the row counts with probability 0 instead of being skipped,
                // so a true model the run gave no probability still shows in the lowest bin. Each
                // replicate thus adds one pair per allowed model: 100 replicates of 8 models make
                // 800.
                const double p = probability.count(m) ? probability[m] : 0.0;
                // Probability 0.37 goes to bin 3; exactly 1 would give 10 and is held to the last
                // bin, 9.
                ModelCoverageBin& bin = c.models[std::min<size_t>(static_cast<size_t>(p * 10), 9)];
                ++bin.count;
                bin.mean_probability += p;
                bin.true_share += m == r.true_model ? 1 : 0;
            }
        }
        for (ModelCoverageBin& bin : c.models) {
            // An empty bin keeps its zeros, and the text and JSON writers pass over it by the same
            // count.
            if (bin.count == 0) continue;
            bin.mean_probability /= static_cast<double>(bin.count);
            bin.true_share /= static_cast<double>(bin.count);
        }
    }
    return c;
}

void write_calibration_text(std::ostream& out, const Calibration& c) {
    out << "Ranks of the true values among " << rank_draws << " draws of each posterior, in "
        << rank_bins << " bins (uniform when calibrated):\n";
    out << "  parameter    replicates  chi-square  p-value  bins\n";
    for (const RankTest& t : c.tests) {
        std::ostringstream line;
        line << "  " << std::left << std::setw(12) << t.parameter << std::right << std::setw(11)
             << t.replicates << std::setw(12) << real(t.chi_square, 4) << std::setw(9)
             << real(t.p_value, 3) << "  ";
        for (size_t b = 0; b < t.bins.size(); ++b) line << (b ? " " : "") << t.bins[b];
        // The same bound that decides c.passed, so the marked lines are the parameters that made
        // the calibration fail.
        out << line.str() << (t.p_value < c.bound ? "  <- not uniform" : "") << '\n';
    }
    if (!c.models.empty()) {
        out << "Posterior model probabilities against how often the model was the true one:\n";
        out << "  probability  pairs  mean probability  true share\n";
        for (const ModelCoverageBin& b : c.models) {
            if (b.count == 0) continue;
            std::ostringstream line;
            line << "  " << std::fixed << std::setprecision(1) << b.low << "-" << b.high
                 << std::setw(9) << b.count << std::setw(18) << std::setprecision(3)
                 << b.mean_probability << std::setw(12) << b.true_share;
            out << line.str() << '\n';
        }
    }
    out << (c.passed ? "Calibration: every parameter's ranks are uniform"
                     : "Calibration FAILED: ranks not uniform")
        << " (bound p >= " << real(c.bound, 3) << ", 0.01 over " << c.tests.size() << " tests).\n";
}

// Holds the rank tests only; the model bins and the overall verdict are in the text and the JSON.
// The head counts rank_bins columns, which fits the rows because summarize_calibration gives every
// test that many bins.
void write_calibration_tsv(std::ostream& out, const Calibration& c) {
    out << "parameter\treplicates\tchi_square\tp_value\tuniform";
    for (int32_t b = 0; b < rank_bins; ++b) out << "\tbin_" << b + 1;
    out << '\n';
    for (const RankTest& t : c.tests) {
        out << t.parameter << '\t' << t.replicates << '\t' << real(t.chi_square, 6) << '\t'
            << real(t.p_value, 6) << '\t' << (t.p_value >= c.bound ? "yes" : "no");
        for (int64_t n : t.bins) out << '\t' << n;
        out << '\n';
    }
}

void write_calibration_json(std::ostream& out, const Calibration& c) {
    out << "{\n  \"passed\": " << (c.passed ? "true" : "false")
        << ",\n  \"bound\": " << real(c.bound, 6) << ",\n  \"parameters\": [";
    for (size_t i = 0; i < c.tests.size(); ++i) {
        const RankTest& t = c.tests[i];
        out << (i ? "," : "") << "\n    {\"parameter\": " << json_string(t.parameter)
            << ", \"replicates\": " << t.replicates << ", \"chi_square\": " << real(t.chi_square, 6)
            << ", \"p_value\": " << real(t.p_value, 6) << ", \"bins\": [";
        for (size_t b = 0; b < t.bins.size(); ++b) out << (b ? ", " : "") << t.bins[b];
        out << "]}";
    }
    out << "\n  ],\n  \"models\": [";
    // Empty bins are skipped, so the index cannot tell which element is first: if bins 0 and 1 are
    // empty, bin 2 must be written without a comma.
    bool first = true;
    for (const ModelCoverageBin& b : c.models) {
        if (b.count == 0) continue;
        out << (first ? "" : ",") << "\n    {\"low\": " << real(b.low, 2)
            << ", \"high\": " << real(b.high, 2) << ", \"pairs\": " << b.count
            << ", \"mean_probability\": " << real(b.mean_probability, 6)
            << ", \"true_share\": " << real(b.true_share, 6) << "}";
        first = false;
    }
    out << "\n  ]\n}\n";
}

}  // namespace tarvek
