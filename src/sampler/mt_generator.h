// The program's one random generator, MT19937, and the draws built on it.
#pragma once

#include <cstdint>

namespace tarvek {

struct MtGenerator {
    uint32_t words[624] = {};  // the state block
    int32_t next_word = 0;     // position of the next word to hand out
    int32_t left = 0;          // words left before the next reload
};

void seed(MtGenerator& g, uint32_t s);          // reference initialisation, then reload
void reload(MtGenerator& g);                    // regenerates the 624 words
uint32_t next_u32(MtGenerator& g);              // tempered output word
double uniform_open(MtGenerator& g);            // (y + 0.5) * 2^-32, in (0, 1)
double uniform_half_open(MtGenerator& g);       // y * 2^-32, in [0, 1)
uint32_t rand_int(MtGenerator& g, uint32_t n);  // uniform in [0, n]
double rand_normal(MtGenerator& g, double mean, double scale);  // two words
double rand_gamma(MtGenerator& g, double shape);                // shape > 1
void rand_dirichlet(MtGenerator& g, const double* a, int32_t K, double* p);

// Seed from calendar time t and processor clock ticks c, with the process-wide
// counter (incremented by each call).
uint32_t time_clock_hash(uint32_t t, uint32_t c);
// time_clock_hash of the current calendar time and processor time.
uint32_t clock_seed();

}  // namespace tarvek
