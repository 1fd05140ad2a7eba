#include "run/pilot_phase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "input/number_format.h"
#include "results/pilot_report.h"
#include "run/chain_checkpoints.h"
#include "run/iteration.h"

namespace tarvek {

namespace {

// Multiplies `setting` by `factor` when a rate of the group is above 0.45, then
// by the reciprocal of `factor` (in extended precision) when a rate is not at
// least 0.25. A rate of 0/0 is not at least 0.25.
void tune(double& setting, const std::vector<double>& rates, double factor) {
    bool high = false, low = false;
    for (double r : rates) {
        if (r > 0.45) high = true;
        if (!(r >= 0.25)) low = true;
    }
    if (high) setting = setting * factor;
    if (low) setting = static_cast<double>(setting * (1.0L / static_cast<long double>(factor)));
}

// A pilot estimate of an RJ proposal variance that is not clearly a variance
// (not a positive finite number, or no more than the rounding left when the
// coefficient never moved) would keep that term from ever entering the model
// again: fall back to the settings' proposal, mean and variance, for that
// term and say so. True when the settings' proposal took the estimate's place.
bool guard_rj_proposal(double& mean, double& var, const RunSettings& settings,
                       const std::string& term, RunMonitor& monitor) {
    if (rj_variance_estimated(mean, var, settings.pilot_total)) return false;
    monitor.warning("The pilot runs estimated a variance of " + format_general(var, 6) +
                    " for the reversible-jump proposal of " + term +
                    "; the settings' proposal (mean " + format_general(settings.mean_alpha, 6) +
                    ", variance " + format_general(settings.var_alpha, 6) + ") is used instead.");
    mean = settings.mean_alpha;
    var = settings.var_alpha;
    return true;
}

}  // namespace

bool rj_variance_estimated(double mean, double var, int64_t N) {
    if (!std::isfinite(var) || !std::isfinite(mean) || !(var > 0)) return false;
    // Each of the N squares summed into E[x^2] may add a relative rounding
    // error of one epsilon; a constant coefficient leaves about that much.
    const double scale = mean * mean + var;
    const double rounding = 4.0 * static_cast<double>(std::max<int64_t>(N, 1)) *
                            std::numeric_limits<double>::epsilon() * scale;
    return var > rounding;
}

void tune_proposals(ModelState& s, bool inter_requested, int32_t L) {
    const double len = L;
    std::vector<double> rates{s.acc_a0 / len};
    if (inter_requested) rates.push_back(s.acc_inter / len);
    for (int32_t k = 0; k < s.nb_factors; ++k) rates.push_back(s.acc_alpha[k] / len);
    tune(s.var_prop_alpha, rates, 1.2);

    tune(s.var_prop_p, {s.acc_p / (static_cast<double>(s.nb_locus) * len)}, 1.1);
    tune(s.var_prop_sigma, {s.acc_sigma / len}, 1.2);

    rates.clear();
    for (int32_t j = 0; j < s.nb_pop; ++j) rates.push_back(s.acc_theta[j] / len);
    tune(s.var_prop_theta, rates, 1.2);
}

void estimate_rj_proposals(ModelState& s, const double* sum_sq_alpha, double sum_sq_inter,
                           int32_t N) {
    s.mean_alpha_inter = s.mean_alpha_inter / N;
    s.var_alpha_inter = sum_sq_inter / N - s.mean_alpha_inter * s.mean_alpha_inter;
    for (int32_t k = 0; k < s.nb_factors; ++k) {
        s.mean_alpha[k] = s.mean_alpha[k] / N;
        s.var_alpha[k] = sum_sq_alpha[k] / N - s.mean_alpha[k] * s.mean_alpha[k];
    }
}

bool run_pilot_phase(RunContext& run) {
    ModelState& s = run.state;
    const RunSettings& settings = run.settings;
    RunMonitor& monitor = run.monitor;
    ChainPosition& at = run.position;
    if (at.pilot_run == 0 && at.iteration == 0) {
        if (settings.nb_pilot > 0) {
            s.mean_alpha_inter = 0;
            for (int32_t k = 0; k < s.nb_factors; ++k) s.mean_alpha[k] = 0;
        }
        at.sum_sq_alpha.assign(static_cast<size_t>(s.nb_factors), 0.0);
        at.sum_sq_inter = 0;
    }
    std::vector<double>& sum_sq_alpha = at.sum_sq_alpha;
    double& sum_sq_inter = at.sum_sq_inter;
    bool stopped = false;
    const int64_t total = int64_t{settings.pilot_total} + settings.nb_iterations;

    for (; at.pilot_run < settings.nb_pilot && !stopped; ++at.pilot_run, at.iteration = 0) {
        for (; at.iteration < settings.pilot_length; ++at.iteration) {
            if (stop_here(run)) {
                stopped = true;
                break;
            }
            const int32_t i = at.iteration;
            s.iteration = i;
            const int64_t d = int64_t{at.pilot_run} * settings.pilot_length + i;
            run_iteration(run, d, total - d - 1, [&] {
                monitor.process_events();
                sweep_moves(run);
                // The theta and allele-frequency moves leave the coefficients
                // as the regression moves left them.
                s.mean_alpha_inter += s.a_inter;
                sum_sq_inter += s.a_inter * s.a_inter;
                for (int32_t k = 0; k < s.nb_factors; ++k) {
                    s.mean_alpha[k] += s.alpha[k];
                    sum_sq_alpha[k] += s.alpha[k] * s.alpha[k];
                }
            });
        }
        if (stopped) break;
        restart_refresh(run.progress, monitor);
        tune_proposals(s, s.inter_requested, settings.pilot_length);
        reset_counters(s);
    }
    if (!stopped && stop_here(run)) stopped = true;

    // For each factor, then the interaction: the settings' proposal replaced the estimate.
    std::vector<bool> from_settings(static_cast<size_t>(s.nb_factors) + 1, false);
    if (!stopped && settings.pilot_total > 0) {
        estimate_rj_proposals(s, sum_sq_alpha.data(), sum_sq_inter, settings.pilot_total);
        for (int32_t k = 0; k < s.nb_factors; ++k)
            from_settings[static_cast<size_t>(k)] =
                guard_rj_proposal(s.mean_alpha[k], s.var_alpha[k], settings,
                                  "factor " + std::to_string(k + 1), monitor);
        if (s.inter_requested)
            from_settings.back() = guard_rj_proposal(s.mean_alpha_inter, s.var_alpha_inter,
                                                     settings, "the interaction", monitor);
    }
    if (s.inter_requested) {
        s.mean_alpha[s.nb_factors] = s.mean_alpha_inter;
        s.var_alpha[s.nb_factors] = s.var_alpha_inter;
    }
    if (!stopped && settings.pilot_total > 0 && monitor.pilots_switch()) {
        write_pilot_report(run.outputs.open(ResultFile::pilot_report), s, from_settings);
        run.outputs.close(ResultFile::pilot_report);
    }
    if (stopped) return false;
    at = ChainPosition{};
    at.main_phase = true;
    return true;
}

}  // namespace tarvek
