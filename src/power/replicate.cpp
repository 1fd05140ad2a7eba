/*
 * Simulates one data set from a design, runs the sampler on it and scores the posterior against
 * the values the data were drawn from. run_replicate takes its settings from replicate_settings,
 * writes the data set to a work folder, runs one chain there, reads the run's table back from disk
 * and fills a ReplicateResult from it. Everything random follows from the design's seed, the
 * effect and the replicate, so the same three give the same data and seeds again. In a calibration
 * the truths are themselves drawn, and rank_among places each within its posterior draws, in the
 * order that calibration_parameters names them.
 */
#include "power/replicate.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/run_chain.h"
#include "run/run_monitor.h"
#include "summary/posterior_summary.h"
#include "summary/results_reader.h"
#include "summary/sample_stats.h"

namespace tarvek {

namespace {

// A monitor without a user: the study's stop flag is its stop request.
class ReplicateMonitor : public SilentMonitor {
  public:
    // Keeps a reference to the caller's function, not a copy, so that function must outlive the
    // monitor; run_replicate's own parameter does.
    explicit ReplicateMonitor(const std::function<bool()>& stop_when) : stop_(stop_when) {}
    bool stop_requested() override { return stop_(); }

  private:
    const std::function<bool()>& stop_;
};

// The prior's variance of a0 and of every coefficient.
constexpr double coefficient_prior_variance = 10;

// A factor beyond the end of alpha counts as having no effect, so a short alpha is valid.
double coefficient_of(const SimulationSettings& s, int32_t k) {
    return k < static_cast<int32_t>(s.alpha.size()) ? s.alpha[k] : 0.0;
}

// Numbers a model as 1 plus a bit per factor with a nonzero coefficient: none gives 1, the second
// factor alone 1 + 2 = 3, both 1 + 1 + 2 = 4. A nonzero interaction overrides the sum with 5, the
// model above both factors.
int32_t true_model_of(const SimulationSettings& s) {
    int32_t model = 1;
    for (int32_t k = 0; k < s.factors; ++k)
        if (coefficient_of(s, k) != 0) model += int32_t{1} << k;
    if (s.a_inter != 0) model = 5;
    return model;
}

// Every run of this many rows of `values`, evenly spaced, ending at the last.
std::vector<double> thinned(const std::vector<double>& values, int32_t count) {
    std::vector<double> out;
    const size_t n = values.size();
    if (n == 0) return out;
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 1; i <= count; ++i) {
        // With 1000 rows and 99 wanted, i = 1 gives 10, hence index 9, and i = 99 gives 1000,
        // hence the last index, 999. With fewer rows than wanted the quotient can be 0; the clamp
        // to 1 below keeps the index from wrapping around, and some rows are then taken more than
        // once.
        const size_t at = static_cast<size_t>(i) * n / static_cast<size_t>(count);
        out.push_back(values[std::max<size_t>(at, 1) - 1]);
    }
    return out;
}

// The coefficient of term t in every row: 0 where the term is out.
const std::vector<double>& coefficient_column(const ResultsTable& table, int32_t t) {
    return table.coefficient[static_cast<size_t>(t)];
}

std::string replicate_name(int32_t e, int32_t r) {
    return "effect " + std::to_string(e + 1) + ", replicate " + std::to_string(r + 1);
}

}  // namespace

// The order here is a contract: run_replicate pushes its ranks in the same order, and the table's
// rank columns take their names from this list.
std::vector<std::string> calibration_parameters(const PowerDesign& d) {
    std::vector<std::string> names = {"a0"};
    for (int32_t k = 0; k < d.data.factors; ++k) names.push_back("alpha_" + std::to_string(k + 1));
    if (design_has_interaction(d)) names.push_back("a_inter");
    names.push_back("sigma2");
    for (int32_t j = 0; j < d.data.populations; ++j) names.push_back("F_" + std::to_string(j + 1));
    return names;
}

SimulationSettings replicate_settings(const PowerDesign& d, int32_t e, int32_t r) {
    SimulationSettings s = d.data;
    // Outside a calibration the truth is fixed, so r plays no part here, e must index d.effects,
    // and the interaction is always simulated as 0 even where the run analyses it.
    if (!d.calibrate) {
        s.alpha = d.effects[static_cast<size_t>(e)];
        s.a_inter = 0;
        return s;
    }
    MtGenerator g;
    // run_replicate seeds the data's generator with the plain data seed. The XOR gives this one
    // another seed, so the parameters and the data drawn from them do not reuse the same random
    // numbers.
    seed(g, replicate_data_seed(d.seed, e, r) ^ 0x5bd1e995u);
    const double sd = std::sqrt(coefficient_prior_variance);
    // The model: uniform over the allowed ones (with the interaction, only
    // with both factors in).
    const bool inter = design_has_interaction(d);
    const uint32_t models = inter ? 5u : (uint32_t{1} << s.factors);
    const uint32_t model = rand_int(g, models - 1);  // 0 .. models - 1
    s.a0 = rand_normal(g, 0.0, sd);
    // Coefficients out of the model stay exactly 0; true_model_of and the ties in rank_among both
    // depend on that exact value.
    s.alpha.assign(static_cast<size_t>(s.factors), 0.0);
    s.a_inter = 0;
    // Models 0 to 3 serve directly as the bit mask of the factors that are in. Model 4, the
    // interaction, has both factors in as well, hence mask 3. true_model_of later numbers these
    // same models 1 to 5.
    const uint32_t in = inter && model == 4 ? 3u : model;
    for (int32_t k = 0; k < s.factors; ++k)
        if (in & (uint32_t{1} << k)) s.alpha[static_cast<size_t>(k)] = rand_normal(g, 0.0, sd);
    if (inter && model == 4) s.a_inter = rand_normal(g, 0.0, sd);
    // Inverse-gamma(1, 1): the inverse of an exponential draw.
    s.sigma2 = 1.0 / -std::log(uniform_open(g));
    return s;
}

// For a truth of 0 among the draws 0, 0, 0 and 1.2, below is 0 and equal is 3, so the rank is one
// of 0, 1, 2 or 3. Without ties the generator is not advanced.
int32_t rank_among(double truth, const std::vector<double>& draws, MtGenerator& g) {
    int32_t below = 0, equal = 0;
    for (double v : draws) {
        if (v < truth) ++below;
        if (v == truth) ++equal;
    }
    return below +
           (equal > 0 ? static_cast<int32_t>(rand_int(g, static_cast<uint32_t>(equal))) : 0);
}

ReplicateOutcome run_replicate(const PowerDesign& d, int32_t e, int32_t r, int32_t threads,
                               const std::string& work, bool keep,
                               const std::function<bool()>& stop) {
    namespace fs = std::filesystem;
    ReplicateOutcome out;
    ReplicateResult& res = out.result;
    res.effect = e;
    res.replicate = r;
    res.data_seed = replicate_data_seed(d.seed, e, r);
    res.run_seed = replicate_run_seed(d.seed, e, r);

    const SimulationSettings s = replicate_settings(d, e, r);
    MtGenerator g;
    seed(g, res.data_seed);
    const SimulatedData data = simulate(s, g);

    std::error_code error;
    fs::create_directories(work, error);
    // Joining an empty name leaves a separator at the end, so file names can be appended directly.
    const std::string folder = (fs::path(work) / "").string();
    const auto fail = [&](const std::string& why) {
        out.outcome = RunOutcome::write_failed;
        out.message = replicate_name(e, r) + ": " + why;
        return out;
    };
    if (error) return fail("cannot create " + work + ": " + error.message());
    {
        std::ofstream genotypes(folder + "genotypes.txt", std::ios::binary);
        write_simulated_genotypes(genotypes, data);
        std::ofstream factors(folder + "factors.txt", std::ios::binary);
        write_simulated_factors(factors, data);
        std::ofstream truth(folder + "truth.json", std::ios::binary);
        write_simulated_truth(truth, s, data, res.data_seed);
        // The flushes bring buffered write errors to light here, and the end of the block closes
        // the files before the run opens them.
        if (!genotypes.flush() || !factors.flush() || !truth.flush())
            return fail("cannot write the data set in " + work);
    }

    // Starts from the design's run settings and replaces what belongs to this replicate.
    // derive_settings comes last so that it works on the replaced values.
    RunSettings run = d.run;
    run.genotypes = folder + "genotypes.txt";
    run.factors = folder + "factors.txt";
    run.nb_factors = s.factors;
    run.inter_requested = design_has_interaction(d);
    run.outdir = folder;
    run.out_file = "run";
    run.seed = res.run_seed;
    run.threads = threads;
    run.chains = 1;
    run.check_input = false;
    run.checkpoint_minutes = 0;
    derive_settings(run);
    {
        // The block destroys the run's state and outputs before run.fst is read back below.
        ModelState state;
        ReplicateMonitor monitor(stop);
        FileOutputs outputs(run.outdir, run.out_file);
        const RunResult ran = run_chain(state, run, monitor, outputs);
        // A stop that ended the reading of the input ends the run as a
        // failed reading: it is the study's stop all the same.
        out.outcome =
            ran.outcome != RunOutcome::completed && stop() ? RunOutcome::stopped : ran.outcome;
        // A run that completed keeps its result even if the stop flag was raised at the very end.
        if (out.outcome != RunOutcome::completed) {
            if (out.outcome != RunOutcome::stopped) {
                out.message = replicate_name(e, r) + ": the run failed";
                if (!monitor.messages.empty()) out.message += ": " + monitor.messages.front();
            }
            if (!keep) fs::remove_all(work, error);
            return out;
        }
    }

    ResultsTable table;
    const ResultsRead read =
        read_results(folder + "run.fst", columns_exactly(s.factors, run.inter_requested), table);
    if (read.problem != ResultsProblem::none) {
        out.outcome = RunOutcome::bad_input;
        out.message = replicate_name(e, r) + ": " + read.message;
        return out;
    }
    const PosteriorSummary summary = summarize_posterior({table}, {});
    res.rows = static_cast<int64_t>(table.a0.size());
    res.true_model = true_model_of(s);
    // Starts at infinity so that the first usable ESS replaces it; if none qualifies, it becomes 0
    // below. In 1000 rows a quantity needs at least 500 draws to count.
    res.min_ess = std::numeric_limits<double>::infinity();
    // A coefficient whose term is in fewer than half the rows is summarised
    // over those few rows: their ESS says little of the run's length.
    for (const QuantitySummary& q : summary.quantities)
        if (std::isfinite(q.ess) && 2 * q.draws >= res.rows)
            res.min_ess = std::min(res.min_ess, q.ess);
    if (!std::isfinite(res.min_ess)) res.min_ess = 0;
    // Takes the first model listed as the most probable, so it relies on the summary's order. If
    // the true model was not visited, its probability stays 0.
    res.best_model = summary.models.empty() ? 1 : summary.models.front().model;
    for (const ModelShare& m : summary.models) {
        res.models.emplace_back(m.model, m.probability);
        if (m.model == res.true_model) res.true_model_probability = m.probability;
    }

    const int32_t nb_terms = static_cast<int32_t>(table.coefficient.size());
    for (int32_t t = 0; t < nb_terms; ++t) {
        TermFinding f;
        const bool inter_term = t == s.factors;
        f.truth = inter_term ? s.a_inter : coefficient_of(s, t);
        const std::vector<double>& draws = coefficient_column(table, t);
        f.inclusion = summary.terms[static_cast<size_t>(t)].inclusion;
        const double prior = prior_inclusion(run.inter_requested, t);
        const double prior_odds = prior / (1 - prior);
        // An inclusion of 1 would divide by zero, so it is set to infinity outright. Otherwise, an
        // inclusion of 0.9 against a prior of 0.6 gives odds of 9 over 1.5, a Bayes factor of 6.
        f.bayes_factor = f.inclusion >= 1 ? std::numeric_limits<double>::infinity()
                                          : f.inclusion / (1 - f.inclusion) / prior_odds;
        f.mean = sample_mean(draws);
        const Interval hpd = hpd_interval(draws, 0.90);
        f.low = hpd.low;
        f.high = hpd.high;
        res.terms.push_back(f);
    }

    double squares = 0;
    int32_t covered = 0;
    for (int32_t j = 0; j < table.nb_pop; ++j) {
        // The true F comes from the simulated theta as 1 / (1 + theta): a theta of 4 gives 0.2.
        const double truth = 1.0 / (1.0 + data.theta[static_cast<size_t>(j)]);
        const std::vector<double>& draws = table.F[static_cast<size_t>(j)];
        const double mean = sample_mean(draws);
        squares += (mean - truth) * (mean - truth);
        const Interval hpd = hpd_interval(draws, 0.90);
        covered += truth >= hpd.low && truth <= hpd.high ? 1 : 0;
    }
    res.f_rmse = std::sqrt(squares / table.nb_pop);
    res.f_coverage = static_cast<double>(covered) / table.nb_pop;

    if (d.calibrate) {
        // Ties are broken by a generator of their own, seeded from the run seed, so a repeated
        // replicate gives the same ranks.
        MtGenerator ties;
        seed(ties, res.run_seed ^ 0x9e3779b9u);
        const auto rank = [&](double truth, const std::vector<double>& column) {
            res.ranks.push_back(rank_among(truth, thinned(column, rank_draws), ties));
        };
        // The calls from here on must keep the order of calibration_parameters, since the ranks
        // are stored without names.
        rank(s.a0, table.a0);
        for (int32_t t = 0; t < nb_terms; ++t)
            rank(res.terms[static_cast<size_t>(t)].truth, coefficient_column(table, t));
        rank(s.sigma2, table.sigma2);
        for (int32_t j = 0; j < table.nb_pop; ++j)
            rank(1.0 / (1.0 + data.theta[static_cast<size_t>(j)]), table.F[static_cast<size_t>(j)]);
    }
    if (!keep) fs::remove_all(work, error);
    return out;
}

}  // namespace tarvek
