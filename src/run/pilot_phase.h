// The pilot runs: short runs that tune the proposal scales and estimate the
// reversible-jump proposals before the main phase.
#pragma once

#include <cstdint>

#include "input/model_state.h"
#include "run/run_context.h"

namespace tarvek {

// Runs nb_pilot pilot runs of pilot_length iterations, tuning after each,
// then estimates the RJ proposals and writes the pilot report when asked.
// Starts where run.position says (the start of the pilot phase, or where a
// checkpoint left it). Ends early when the run must stop, with run.position
// at the iteration that did not run, and returns false; else returns true
// with run.position at the start of the main phase. A pilot report that
// cannot be created throws CouldNotOpenFile.
bool run_pilot_phase(RunContext& run);

// Scales each proposal setting by its factor (1.2, or 1.1 for the allele
// frequencies) so that the acceptance rates of its moves drift into
// [0.25, 0.45]. L is the number of iterations of one pilot run.
void tune_proposals(ModelState& state, bool inter_requested, int32_t L);

// Turns the running sums of the coefficients (held in mean_alpha and
// mean_alpha_inter) and of their squares into means and variances over N
// pilot iterations.
void estimate_rj_proposals(ModelState& state, const double* sum_sq_alpha, double sum_sq_inter,
                           int32_t N);

// Whether a variance estimated by estimate_rj_proposals over N iterations
// (E[x^2] - mean^2) is clearly a variance and not the rounding error left
// when the coefficient never moved: finite, positive and above the rounding
// bound of N summands relative to the coefficient's scale.
bool rj_variance_estimated(double mean, double var, int64_t N);

}  // namespace tarvek
