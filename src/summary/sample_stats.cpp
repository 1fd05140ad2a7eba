/*
 * Reduces a sample of draws to its centre, spread, shortest interval and plotted density, with the
 * arithmetic arranged so that intermediate values of huge draws do not overflow. Results that
 * depend on order come from a sorted copy, so the caller's draws keep their order, and NaN is
 * ruled out before such a sort because it has no place in one. Sums, squares and widths are taken
 * on draws divided by a shared power of two, and the draws' own units are restored last.
 */
#include "summary/sample_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tarvek {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Quantile of sorted draws by linear interpolation between order statistics.
double sorted_quantile(const std::vector<double>& sorted, double p) {
    // Needs at least one draw, as size() - 1 would wrap round on an empty vector. The median of 20
    // draws has at = 9.5 and lies halfway between sorted[9] and sorted[10].
    const double at = p * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(at));
    const size_t above = std::min(below + 1, sorted.size() - 1);
    const double low = sorted[below], high = sorted[above], w = at - static_cast<double>(below);
    // Returning here also keeps infinite draws from giving NaN through inf - inf or 0 * inf.
    if (w == 0 || low == high) return low;
    const double gap = high - low;
    // Draws of both signs near the largest double: their gap overflows.
    if (std::isinf(gap) && std::isfinite(low) && std::isfinite(high)) {
        return low * (1 - w) + high * w;
    }
    return low + w * gap;
}

bool any_nan(std::span<const double> x) {
    return std::any_of(x.begin(), x.end(), [](double v) { return std::isnan(v); });
}

}  // namespace

double magnitude_scale(std::span<const double> x) {
    double biggest = 0;
    for (double v : x) {
        // An infinite draw must not set the scale: the inverse would be 0, and inf * 0 is NaN.
        if (std::isfinite(v)) biggest = std::max(biggest, std::abs(v));
    }
    if (biggest == 0) return 1;
    int exponent = 0;
    std::frexp(biggest, &exponent);  // biggest < 2^exponent
    // A biggest of 6 is 0.75 * 2^3, which gives 8. The clamp keeps both this power and its inverse
    // finite at the ends of the double range.
    return std::ldexp(1.0, std::clamp(exponent, -1000, 1000));
}

double sample_mean(std::span<const double> x) {
    if (x.empty()) return not_a_number;
    const double scale = magnitude_scale(x);
    const double inverse = 1 / scale;
    double sum = 0;
    for (double v : x) sum += v * inverse;
    // The count divides before the scale multiplies: two draws of 1.6e308 have a finite mean but
    // not a finite sum.
    return sum / static_cast<double>(x.size()) * scale;
}

double sample_sd(std::span<const double> x) {
    if (x.size() < 2) return not_a_number;
    const double scale = magnitude_scale(x);
    const double inverse = 1 / scale;
    double sum = 0;
    for (double v : x) sum += v * inverse;
    // The mean stays in scaled units to match the deviations below. For 2, 4, 6 the scale is 8, m
    // is 0.5, s is 0.125 and the result is sqrt(0.0625) * 8 = 2.
    const double m = sum / static_cast<double>(x.size());
    double s = 0;
    for (double v : x) s += (v * inverse - m) * (v * inverse - m);
    return std::sqrt(s / static_cast<double>(x.size() - 1)) * scale;
}

double sample_median(std::span<const double> x) {
    if (x.empty() || any_nan(x)) return not_a_number;
    std::vector<double> sorted(x.begin(), x.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted_quantile(sorted, 0.5);
}

Interval hpd_interval(std::span<const double> x, double mass) {
    if (x.empty() || any_nan(x)) return {not_a_number, not_a_number};
    std::vector<double> sorted(x.begin(), x.end());
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // The small allowance keeps 0.95 * 20 at 19 draws despite rounding.
    const double wanted = std::ceil(mass * static_cast<double>(n) - 1e-9);
    const size_t inside = std::clamp<size_t>(static_cast<size_t>(std::max(wanted, 1.0)), 1, n);
    // Widths of the draws divided by a power of two, which cannot overflow.
    const double inverse = 1 / magnitude_scale(sorted);
    const auto width = [&](size_t i) {
        return sorted[i + inside - 1] * inverse - sorted[i] * inverse;
    };
    size_t best = 0;
    // Slides a window of `inside` sorted draws: 20 draws at mass 0.95 leave two starts, 0 and 1.
    // The strict comparison keeps the first of equal widths.
    for (size_t i = 1; i + inside <= n; ++i) {
        if (width(i) < width(best)) best = i;
    }
    return {sorted[best], sorted[best + inside - 1]};
}

DensityCurve density_curve(std::span<const double> x, int points) {
    DensityCurve curve;
    if (points < 2) return curve;
    // Worked out on the draws divided by a power of two, so that the spread
    // and the grid of draws near the largest double neither overflow.
    std::vector<double> sorted;
    for (double v : x) {
        if (std::isfinite(v)) sorted.push_back(v);
    }
    if (sorted.empty()) return curve;
    const double scale = magnitude_scale(sorted);
    const double inverse = 1 / scale;
    for (double& v : sorted) v *= inverse;
    std::sort(sorted.begin(), sorted.end());
    const double n = static_cast<double>(sorted.size());
    const double iqr = sorted_quantile(sorted, 0.75) - sorted_quantile(sorted, 0.25);
    double spread = sorted.size() > 1 ? sample_sd(sorted) : 0.0;
    if (iqr > 0) spread = std::min(spread, iqr / 1.34);
    double h = 0.9 * spread * std::pow(n, -0.2);
    // Reached when the spread is 0. Draws all equal to 5 are scaled to 0.625 and get h = 0.000625,
    // which is 0.005 in their own units; draws all 0 get 0.001.
    if (!(h > 0)) h = std::max(1e-3 * inverse, 1e-3 * std::abs(sorted[0]));
    const double largest = std::numeric_limits<double>::max() * inverse;
    const double from = std::max(sorted.front() - 3 * h, -largest);
    const double step = (std::min(sorted.back() + 3 * h, largest) - from) / (points - 1);
    const double norm = 1.0 / (n * h * std::sqrt(2 * std::acos(-1.0)));
    curve.x.resize(static_cast<size_t>(points));
    curve.y.resize(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        const double at = from + step * i;
        // Draws further than 8 bandwidths away add nothing visible.
        const auto lo = std::lower_bound(sorted.begin(), sorted.end(), at - 8 * h);
        const auto hi = std::upper_bound(lo, sorted.end(), at + 8 * h);
        double s = 0;
        for (auto it = lo; it != hi; ++it) {
            const double u = (at - *it) / h;
            s += std::exp(-0.5 * u * u);
        }
        curve.x[static_cast<size_t>(i)] = at * scale;
        // Stretching x by the scale means dividing the density by it, so that the area under the
        // curve is unchanged.
        curve.y[static_cast<size_t>(i)] = s * norm * inverse;
    }
    return curve;
}

}  // namespace tarvek
