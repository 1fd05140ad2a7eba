// The program's one random generator, MT19937, and the draws built on it.
#pragma once

#include <cstdint>

namespace tarvek {

struct MtGenerator {
    uint32_t words[624] = {};  // the state block
    int32_t next_word = 0;     // position of the next word to hand out
    int32_t left = 0;          // words left before the next reload
};

void seed(MtGenerator& g, uint32_t s);  // reference initialisation, then reload
void reload(MtGenerator& g);            // regenerates the 624 words

// The draws every move takes, defined here so that the moves' loops draw
// without a call each (the moves draw their words in order on one thread,
// which bounds what more threads can gain).

// Tempered output word.
inline uint32_t next_u32(MtGenerator& g) {
    if (g.left == 0) reload(g);
    --g.left;
    uint32_t y = g.words[g.next_word++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// (y + 0.5) * 2^-32, in (0, 1).
inline double uniform_open(MtGenerator& g) {
    return (next_u32(g) + 0.5) * (1.0 / 4294967296.0);
}

// y * 2^-32, in [0, 1).
inline double uniform_half_open(MtGenerator& g) {
    return next_u32(g) * (1.0 / 4294967296.0);
}

// Uniform in [0, n]: words masked to the bits of n, drawn again until one is
// at most n.
inline uint32_t rand_int(MtGenerator& g, uint32_t n) {
    uint32_t mask = n;
    mask |= mask >> 1;
    mask |= mask >> 2;
    mask |= mask >> 4;
    mask |= mask >> 8;
    mask |= mask >> 16;
    uint32_t i;
    do {
        i = next_u32(g) & mask;
    } while (i > n);
    return i;
}

double rand_normal(MtGenerator& g, double mean, double scale);  // two words
double rand_gamma(MtGenerator& g, double shape);                // shape > 1
void rand_dirichlet(MtGenerator& g, const double* a, int32_t K, double* p);

// Seed from calendar time t and processor clock ticks c, with the process-wide
// counter (incremented by each call).
uint32_t time_clock_hash(uint32_t t, uint32_t c);
// time_clock_hash of the current calendar time and processor time.
uint32_t clock_seed();

}  // namespace tarvek
