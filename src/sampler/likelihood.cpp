#include "sampler/likelihood.h"

#include <cmath>

#include "sampler/kept_terms.h"

namespace tarvek {

#ifdef TARVEK_COUNT_LN_GAMMA
thread_local uint64_t ln_gamma_calls = 0;
#endif

namespace {

// ln n! for n = 0 ... 100, filled on first use; 0 marks an entry not yet
// computed (every ln n! with n >= 2 is positive). Lives for the whole process.
ext ln_factorial_cache[101] = {};

// Each constant is the double nearest to its decimal, held in extended precision.
constexpr ext lanczos_c[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                              -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
constexpr ext lanczos_first = 1.000000000190015;
constexpr ext sqrt_two_pi = 2.5066282746310005;

}  // namespace

ext ln_gamma(ext x) {
#ifdef TARVEK_COUNT_LN_GAMMA
    ++ln_gamma_calls;
#endif
    const ext a = x + 5.5L;
    const ext tmp = a - (x + 0.5L) * std::log(a);
    ext ser = lanczos_first;
    ext y = x;
    for (int j = 0; j < 6; ++j) {
        y = y + 1;
        ser = ser + lanczos_c[j] / y;
    }
    return std::log(sqrt_two_pi * ser / x) - tmp;
}

ext ln_factorial(int32_t n) {
    if (n <= 1) return 0;
    if (n > 100) return ln_gamma(static_cast<ext>(n) + 1);
    ext& entry = ln_factorial_cache[n];
    if (entry == 0) entry = ln_gamma(static_cast<ext>(n) + 1);
    return entry;
}

ext pop_term(const ModelState& s, int32_t i, int32_t j) {
    const ext theta = s.theta[j];
    const int32_t n = s.pop_data[j].allele_total[i];
    return (ln_gamma(theta) + ln_factorial(n)) - ln_gamma(n + theta);
}

ext allele_term(const ModelState& s, int32_t i, int32_t j, int32_t k) {
    const ext theta_p = static_cast<ext>(s.theta[j]) * s.allele_freq[i].allele[k];
    const int32_t x = counts_at(s, j, i)[k];
    return (ln_gamma(x + theta_p) - ln_factorial(x)) - ln_gamma(theta_p);
}

template <typename Real>
Real log_likelihood(const ModelState& s, KeptTermsOf<Real>& kept) {
    return rebuild_kept_terms(s, kept);
}

template ext log_likelihood(const ModelState&, KeptTermsOf<ext>&);
template double log_likelihood(const ModelState&, KeptTermsOf<double>&);

}  // namespace tarvek
