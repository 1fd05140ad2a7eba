#include "summary/convergence.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numeric>

#include "summary/sample_stats.h"

namespace tarvek {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// In-place radix-2 transform; the length is a power of 2. `inverse` leaves
// out the 1/n factor.
void fft(std::vector<std::complex<double>>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    const double pi = std::acos(-1.0);
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * pi / static_cast<double>(len) * (inverse ? 1 : -1);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= unit;
            }
        }
    }
}

// The integrated autocorrelation time from Geyer's initial positive sequence
// rho_hat[0 .. max_t + 1], first made monotone.
double autocorrelation_time(std::vector<double>& rho_hat, long max_t) {
    for (long s = 1; s <= max_t - 3; s += 2) {
        const size_t i = static_cast<size_t>(s);
        if (rho_hat[i + 1] + rho_hat[i + 2] > rho_hat[i - 1] + rho_hat[i]) {
            rho_hat[i + 1] = (rho_hat[i - 1] + rho_hat[i]) / 2;
            rho_hat[i + 2] = rho_hat[i + 1];
        }
    }
    // The pair after the cut stays as a bias term that tames antithetic chains.
    return -1 + 2 * std::accumulate(rho_hat.begin(), rho_hat.begin() + max_t, 0.0) +
           rho_hat[static_cast<size_t>(max_t + 1)];
}

// R-hat of chains of equal length (at least 2 draws), from the between- and
// within-chain variances.
double basic_rhat(const Chains& chains) {
    const double n = static_cast<double>(chains[0].size());
    std::vector<double> means, variances;
    for (const std::vector<double>& c : chains) {
        means.push_back(sample_mean(c));
        const double sd = sample_sd(c);
        variances.push_back(sd * sd);
    }
    const double between = chains.size() > 1 ? n * std::pow(sample_sd(means), 2) : 0.0;
    const double within = sample_mean(variances);
    const double pooled = (n - 1) / n * within + between / n;
    if (within == 0) return pooled == 0 ? not_a_number : std::numeric_limits<double>::infinity();
    return std::sqrt(pooled / within);
}

// The draws of every chain together.
std::vector<double> all_draws(const Chains& chains) {
    std::vector<double> all;
    for (const std::vector<double>& c : chains) all.insert(all.end(), c.begin(), c.end());
    return all;
}

bool any_nan(const Chains& chains) {
    for (const std::vector<double>& c : chains) {
        if (std::any_of(c.begin(), c.end(), [](double v) { return std::isnan(v); })) return true;
    }
    return false;
}

// The chains divided by the power of two of their largest draw, which
// changes none of the scale-free diagnostics but keeps their sums of squares
// finite.
Chains scaled(const Chains& chains) {
    const double inverse = 1 / magnitude_scale(all_draws(chains));
    Chains out = chains;
    for (std::vector<double>& c : out) {
        for (double& v : c) v *= inverse;
    }
    return out;
}

// The distances to the median, taken on the scaled draws (only their ranks
// matter): draws of both signs near the largest double do not overflow, and
// an infinite draw equal to the median is at distance 0.
Chains folded(const Chains& chains) {
    Chains out = scaled(chains);
    const double median = sample_median(all_draws(out));
    for (std::vector<double>& c : out) {
        for (double& v : c) v = v == median ? 0.0 : std::abs(v - median);
    }
    return out;
}

size_t shortest(const Chains& chains) {
    size_t n = chains.empty() ? 0 : chains[0].size();
    for (const std::vector<double>& c : chains) n = std::min(n, c.size());
    return n;
}

}  // namespace

std::vector<double> autocovariance(std::span<const double> x) {
    const size_t n = x.size();
    if (n == 0) return {};
    size_t size = 1;
    while (size < 2 * n) size <<= 1;
    // On the draws divided by a power of two, scaled back at the end.
    const double scale = magnitude_scale(x);
    const double inverse = 1 / scale;
    const double mean = sample_mean(x) * inverse;
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < n; ++i) a[i] = x[i] * inverse - mean;
    fft(a, false);
    for (std::complex<double>& v : a) v = std::norm(v);
    fft(a, true);
    std::vector<double> acov(n);
    for (size_t t = 0; t < n; ++t) {
        acov[t] = a[t].real() / static_cast<double>(size) / static_cast<double>(n) * scale * scale;
    }
    return acov;
}

double effective_size(const Chains& draws_of_chains) {
    const size_t m = draws_of_chains.size();
    const long n = m == 0 ? 0 : static_cast<long>(draws_of_chains[0].size());
    if (m == 0 || n < 4 || shortest(draws_of_chains) != static_cast<size_t>(n)) {
        return not_a_number;
    }
    // The size is the same for the draws divided by a power of two, whose
    // variances cannot overflow.
    const Chains chains = scaled(draws_of_chains);
    const double draws_per_chain = static_cast<double>(n);
    std::vector<std::vector<double>> acov;
    std::vector<double> means, variances;
    for (const std::vector<double>& c : chains) {
        acov.push_back(autocovariance(c));
        means.push_back(sample_mean(c));
        variances.push_back(acov.back()[0] * draws_per_chain / (draws_per_chain - 1.0));
    }
    const double mean_var = sample_mean(variances);
    double var_plus = mean_var * (draws_per_chain - 1.0) / draws_per_chain;
    if (m > 1) var_plus += std::pow(sample_sd(means), 2);
    if (!(var_plus > 0)) return not_a_number;
    // Autocorrelation at lag t combined over the chains.
    const auto rho = [&](long t) {
        double s = 0;
        for (const std::vector<double>& a : acov) s += a[static_cast<size_t>(t)];
        return 1 - (mean_var - s / static_cast<double>(m)) / var_plus;
    };
    std::vector<double> rho_hat(static_cast<size_t>(n), 0.0);
    double even = 1, odd = rho(1);
    rho_hat[0] = even;
    rho_hat[1] = odd;
    // Geyer's initial positive sequence: pairs of lags while their sum is positive.
    long t = 1;
    while (t < n - 4 && even + odd > 0) {
        even = rho(t + 1);
        odd = rho(t + 2);
        if (even + odd >= 0) {
            rho_hat[static_cast<size_t>(t + 1)] = even;
            rho_hat[static_cast<size_t>(t + 2)] = odd;
        }
        t += 2;
    }
    if (even > 0) rho_hat[static_cast<size_t>(t + 1)] = even;
    const double draws = static_cast<double>(m) * draws_per_chain;
    return draws / std::max(autocorrelation_time(rho_hat, t), 1 / std::log10(draws));
}

double normal_quantile(double p) {
    if (!(p > 0 && p < 1)) return p == 0 ? -INFINITY : p == 1 ? INFINITY : not_a_number;
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                               -2.759285104469687e+02, 1.383577518672690e+02,
                               -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                               -1.556989798598866e+02, 6.680131188771972e+01,
                               -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                               -2.400758277161838e+00, -2.549732539343734e+00,
                               4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    const auto tail = [&](double q) {
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    };
    double x;
    if (p < 0.02425) {
        x = tail(std::sqrt(-2 * std::log(p)));
    } else if (p > 1 - 0.02425) {
        x = -tail(std::sqrt(-2 * std::log1p(-p)));
    } else {
        const double q = p - 0.5, r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    }
    // One Halley step brings the rational approximation to full precision.
    const double e = 0.5 * std::erfc(-x / std::sqrt(2.0)) - p;
    const double u = e * std::sqrt(2 * std::acos(-1.0)) * std::exp(x * x / 2);
    return x - u / (1 + x * u / 2);
}

Chains rank_normalise(const Chains& chains) {
    std::vector<std::pair<double, size_t>> all;  // value, position in the pooled draws
    for (const std::vector<double>& c : chains) {
        for (double v : c) all.emplace_back(v, all.size());
    }
    std::sort(all.begin(), all.end());
    const double total = static_cast<double>(all.size());
    std::vector<double> score(all.size());
    for (size_t i = 0; i < all.size();) {
        size_t j = i;
        while (j < all.size() && all[j].first == all[i].first) ++j;
        const double rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
        const double z = normal_quantile((rank - 0.375) / (total + 0.25));
        for (size_t k = i; k < j; ++k) score[all[k].second] = z;
        i = j;
    }
    Chains out = chains;
    size_t next = 0;
    for (std::vector<double>& c : out) {
        for (double& v : c) v = score[next++];
    }
    return out;
}

Chains split_chains(const Chains& chains) {
    Chains halves;
    for (const std::vector<double>& c : chains) {
        const size_t half = c.size() / 2;
        halves.emplace_back(c.begin(), c.begin() + half);
        halves.emplace_back(c.end() - half, c.end());
    }
    const size_t n = shortest(halves);
    for (std::vector<double>& h : halves) h.resize(n);
    return halves;
}

double bulk_ess(const Chains& chains) {
    if (any_nan(chains)) return not_a_number;
    const Chains z = rank_normalise(chains);
    const size_t n = shortest(z);
    const bool equal =
        std::all_of(z.begin(), z.end(), [n](const auto& c) { return c.size() == n; });
    if (equal) return effective_size(split_chains(z));
    // Chains of unequal length: each alone, scored against all draws.
    double total = 0;
    bool any = false;
    for (const std::vector<double>& c : z) {
        const double ess = effective_size(split_chains({c}));
        if (std::isnan(ess)) continue;
        total += ess;
        any = true;
    }
    return any ? total : not_a_number;
}

double split_rhat(const Chains& chains) {
    if (any_nan(chains)) return not_a_number;
    const Chains halves = split_chains(chains);
    if (halves.empty() || halves[0].size() < 2) return not_a_number;
    const double bulk = basic_rhat(rank_normalise(halves));
    const double tail = basic_rhat(rank_normalise(folded(halves)));
    if (std::isnan(bulk)) return tail;
    if (std::isnan(tail)) return bulk;
    return std::max(bulk, tail);
}

}  // namespace tarvek
