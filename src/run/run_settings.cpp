/*
 * Computes the iteration counts of a run and checks its settings before they are used.
 * settings_problem works on a copy, so it judges counts freshly derived from the lengths and not
 * those stored in the record it is given. Each check returns at the first problem found, so the
 * user sees one message at a time.
 */
#include "run/run_settings.h"

#include <cmath>
#include <limits>

#include "sampler/model_jump.h"

namespace tarvek {

namespace {
bool fits_int32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The progress display multiplies an iteration number by 100.
constexpr int64_t max_total_iterations = std::numeric_limits<int32_t>::max();
}  // namespace

bool derive_settings(RunSettings& s) {
    // Widening to 64 bits before multiplying keeps the product of two 32-bit counts from
    // overflowing. The defaults give 10000 * 20 + 50000 = 250000.
    const int64_t nb_iterations = int64_t{s.nr_out} * s.interval + s.burnin;
    const int64_t pilot_total = int64_t{s.nb_pilot} * s.pilot_length;
    // Each phase may fit 32 bits while their sum does not, hence the third test. Nothing is stored
    // before all three pass.
    if (!fits_int32(nb_iterations) || !fits_int32(pilot_total) ||
        nb_iterations + pilot_total > max_total_iterations) {
        return false;
    }
    s.nb_iterations = static_cast<int32_t>(nb_iterations);
    s.pilot_total = static_cast<int32_t>(pilot_total);
    // The division drops the remainder, so fewer than 50 iterations give a step of 0;
    // settings_problem refuses the acceptance-rate file in that case.
    s.rate_step = s.nb_iterations / 50;
    return true;
}

std::string settings_problem(const RunSettings& s) {
    // The signs come before the products, since two negative counts would multiply to a plausible
    // one: -100 * -20 gives 2000.
    if (s.nr_out < 0 || s.interval < 0 || s.burnin < 0 || s.nb_pilot < 0 || s.pilot_length < 0)
        return "The chain lengths (sample size, interval, burn-in, pilot runs and their length) "
               "must not be negative.";
    RunSettings copy = s;
    if (!derive_settings(copy))
        return "The settings give more iterations than a run can count (at most 2147483647 in "
               "all): reduce the sample size, the thinning interval, the burn-in or the pilot "
               "runs.";
    if (s.nb_factors < 0 || s.nb_factors > max_factors)
        return "The number of factors must be between 0 and " + std::to_string(max_factors) +
               " (the model number cannot represent more).";
    // With an interval of 0 the main phase is the burn-in alone, so 0 passes only when the burn-in
    // is 0 too.
    if (s.interval == 0 && copy.nb_iterations > 0)
        return "The thinning interval must be at least 1.";
    if (s.out_file.find('/') != std::string::npos)
        return "The output prefix \"" + s.out_file +
               "\" contains \"/\": give the folder as the output directory and a prefix "
               "without \"/\".";
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    if (!(s.checkpoint_minutes >= 0) || !std::isfinite(s.checkpoint_minutes))
        return "The time between checkpoints must be a number of minutes, 0 or more (0: no "
               "checkpoints).";
    if (s.target_ess < 0)
        return "The target ESS must be a whole number, 0 or more (0: the whole sample size).";
    if (s.acct_rate && copy.nb_iterations < 50)
        return "The acceptance-rate file needs a main phase of at least 50 iterations "
               "(one row every fiftieth of it).";
    return {};
}

std::string proposal_problem(const RunSettings& s) {
    if (!(s.var_prop_p > 0) || !std::isfinite(s.var_prop_p))
        return "The allele-frequency step (var_prop_p) must be a positive number.";
    if (!(s.var_alpha > 0) || !std::isfinite(s.var_alpha))
        return "The variance of the reversible-jump proposal (var_alpha) must be a positive "
               "number.";
    // These may be zero or negative here; only NaN and the infinities are refused.
    for (double v : {s.var_prop_alpha, s.var_prop_theta, s.var_prop_sigma, s.mean_alpha})
        if (!std::isfinite(v)) return "The proposal settings must be finite numbers.";
    return {};
}

}  // namespace tarvek
