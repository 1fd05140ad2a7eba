// The allele-frequency move's proposal at one locus, drawn, evaluated and
// decided in turn (sampler/allele_freq_update.cpp); kept with the terms so
// that the move, with threads, need not allocate its trials at every sweep.
#pragma once

#include <cstdint>

namespace tarvek {

// The words drawn for one locus: the two alleles and the two uniforms.
struct FreqWords {
    int32_t b = 0, q = 0;
    double u_step = 0, u = 0;
};

// What the fast arithmetic's threads report of a trial they settled: whether
// it was kept, and the change of log_lik if so.
struct FreqOutcome {
    double change = 0;
    bool accepted = false;
};

// The proposal at one locus: alleles b and q trade frequency.
template <typename Real>
struct FreqTrial {
    int32_t b = 0, q = 0;  // the two alleles, different
    double u_step = 0;     // the uniform placing the new p_b in its window
    double u = 0;          // the uniform of the acceptance test
    double ln_u = 0;       // its ln, taken with the partials (on the threads)
    double new_pb = 0, new_pq = 0;
    double log_forward = 0;  // log of the width of the window around p_b
    double log_reverse = 0;  // log of the width of the window around the new p_b
    double prior = 0;        // log ratio of the frequency prior
    Real old_partial = 0;    // the allele-pair partial under the kept terms
    Real new_partial = 0;    // the allele-pair partial with the proposed frequencies
    bool accepted = false;   // set by the fast arithmetic's decision on a thread
};

}  // namespace tarvek
