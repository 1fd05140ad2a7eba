// The first values of every chain parameter, drawn once per run.
#pragma once

#include "input/model_state.h"
#include "run/run_settings.h"
#include "sampler/kept_terms.h"
#include "sampler/mt_generator.h"

namespace tarvek {
// Every counter to 0 and every parameter drawn; log_lik computed and `kept`
// built for the new state, in its arithmetic.
template <typename Real>
void draw_starting_values(ModelState& s, KeptTermsOf<Real>& kept, MtGenerator& g);

// The proposals a new chain starts with, as the settings give them (once the
// window's fields have been read, after the starting values); the pilot runs
// then tune them.
void start_proposals(ModelState& s, const RunSettings& r);
}  // namespace tarvek
