#include "sampler/mt_generator.h"

#include <cmath>
#include <ctime>

namespace tarvek {

namespace {

constexpr int32_t state_size = 624;
constexpr int32_t shift_size = 397;
constexpr uint32_t matrix_a = 0x9908b0dfu;
constexpr uint32_t upper_mask = 0x80000000u;
constexpr uint32_t lower_mask = 0x7fffffffu;
constexpr double two_pi = 6.283185307179586;

// Counts the seeds made in this process so that two seeds taken within the
// same clock tick still differ.
uint32_t seed_counter = 0;

// Bytes of v in memory order, least significant first, folded as h * 257 + byte.
uint32_t hash_bytes(uint32_t v) {
    uint32_t h = 0;
    for (int b = 0; b < 4; ++b) h = h * 257u + ((v >> (8 * b)) & 0xffu);
    return h;
}

// Word k of the next block, from words k and k + 1 and the word shift_size
// further on (all modulo state_size, the later ones already new).
uint32_t twist(uint32_t word, uint32_t next, uint32_t far) {
    const uint32_t y = (word & upper_mask) | (next & lower_mask);
    return far ^ (y >> 1) ^ ((next & 1u) ? matrix_a : 0u);
}

// A uniform rounded to single precision for the Dirichlet's exponential
// branches. Rounding can give exactly 1 (then -ln U would be 0 and a
// frequency exactly 0); the largest float below 1 is used instead, which
// keeps the random stream unchanged.
float uniform_single(MtGenerator& g) {
    float u = static_cast<float>(uniform_open(g));
    if (u == 1.0f) u = std::nextafter(1.0f, 0.0f);
    return u;
}

}  // namespace

void seed(MtGenerator& g, uint32_t s) {
    g.words[0] = s;
    for (uint32_t i = 1; i < state_size; ++i)
        g.words[i] = 1812433253u * (g.words[i - 1] ^ (g.words[i - 1] >> 30)) + i;
    reload(g);
}

void reload(MtGenerator& g) {
    uint32_t* w = g.words;
    // The three stretches where k + 1 and k + shift_size wrap differently,
    // without a division each.
    int32_t k = 0;
    for (; k < state_size - shift_size; ++k) w[k] = twist(w[k], w[k + 1], w[k + shift_size]);
    for (; k < state_size - 1; ++k) w[k] = twist(w[k], w[k + 1], w[k + shift_size - state_size]);
    w[k] = twist(w[k], w[0], w[shift_size - 1]);
    g.next_word = 0;
    g.left = state_size;
}

double rand_normal(MtGenerator& g, double mean, double scale) {
    const double u1 = uniform_open(g);
    const double one_minus = 1.0 - u1;
    const double ln = std::log(one_minus);
    const double twice = -2.0 * ln;
    double r = std::sqrt(twice);
    r = r * scale;
    const double phi = uniform_half_open(g) * two_pi;
    return std::cos(phi) * r + mean;
}

// Cheng and Feast: GKM1 up to shape 2.5, GKM2 above.
double rand_gamma(MtGenerator& g, double a) {
    const double a1 = a - 1.0;
    const double b = (a - 1.0 / (6.0 * a)) / a1;
    const double m = 2.0 / a1;
    const double d = m + 2.0;
    const double c = 1.0 / std::sqrt(a);
    for (;;) {
        double u1 = uniform_open(g);
        const double u2 = uniform_open(g);
        if (a > 2.5) u1 = (1.0 - 1.86 * u1) * c + u2;
        if (u1 >= 1.0 || u1 <= 0.0) continue;
        const double w = b * u2 / u1;
        if (m * u1 + w + 1.0 / w <= d) return a1 * w;
        // The logarithmic test in extended precision.
        if (m * std::log(static_cast<long double>(u1)) - std::log(static_cast<long double>(w)) + w <
            1.0L)
            return a1 * w;
    }
}

void rand_dirichlet(MtGenerator& g, const double* a, int32_t K, double* p) {
    double sum = 0.0;
    for (int32_t k = 0; k < K; ++k) {
        double y;
        if (a[k] > 1.0) {
            y = rand_gamma(g, a[k]);
        } else if (a[k] == 1.0) {
            y = -std::log(static_cast<double>(uniform_single(g)));
        } else {
            const float u = uniform_single(g);
            y = rand_gamma(g, a[k] + 1.0) * std::pow(static_cast<double>(u), 1.0 / a[k]);
        }
        p[k] = y;
        sum += y;
    }
    for (int32_t k = 0; k < K; ++k) p[k] /= sum;
}

uint32_t time_clock_hash(uint32_t t, uint32_t c) {
    const uint32_t s = (hash_bytes(t) + seed_counter) ^ hash_bytes(c);
    ++seed_counter;
    return s;
}

uint32_t clock_seed() {
    return time_clock_hash(static_cast<uint32_t>(std::time(nullptr)),
                           static_cast<uint32_t>(std::clock()));
}

}  // namespace tarvek
