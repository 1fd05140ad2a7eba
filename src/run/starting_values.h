// The first values of every chain parameter, drawn once per run.
#pragma once

#include "input/model_state.h"
#include "sampler/event_pump.h"
#include "sampler/kept_terms.h"
#include "sampler/mt_generator.h"

namespace tarvek {
// Every counter to 0 and every parameter drawn; log_lik computed and `kept`
// built for the new state, in its arithmetic.
template <typename Real>
void draw_starting_values(ModelState& s, KeptTermsOf<Real>& kept, MtGenerator& g, EventPump& pump);
}  // namespace tarvek
