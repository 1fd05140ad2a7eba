#include "sampler/ln_gamma_double.h"

#include <cmath>

namespace tarvek {

namespace {

// From this argument on, Stirling's series with the seven terms below is
// exact to double precision: the first term left out, 3617 / (122400 y^15),
// is below 3e-17 at y = 10.
constexpr double stirling_min = 10;

// ln(1 + t) for t >= 0 from one ln: the rounding of u = 1 + t cancels in
// t / (u - 1). The library's log1p takes about twice as long here.
double ln_one_plus(double t) {
    const double u = 1 + t;
    return u == 1 ? t : std::log(u) * t / (u - 1);
}

// ln Gamma(y) - ((y - 1/2) ln y - y + ln(2 pi) / 2) for y >= stirling_min,
// given r = 1 / y. The polynomial in z = r^2 is evaluated in three independent
// pieces rather than one chain of seven steps.
double stirling_tail(double r) {
    const double z = r * r;
    const double z2 = z * z;
    constexpr double c1 = 1.0 / 12, c2 = -1.0 / 360, c3 = 1.0 / 1260, c4 = -1.0 / 1680,
                     c5 = 1.0 / 1188, c6 = -691.0 / 360360, c7 = 1.0 / 156;
    const double low = c1 + z * c2;
    const double mid = c3 + z * c4;
    const double high = c5 + z * (c6 + z * c7);
    return r * (low + z2 * (mid + z2 * high));
}

// x (x + 1) ... (x + 9), as u (u + 8) (u + 14) (u + 18) (u + 20) with
// u = x (x + 9): pairing the factors from both ends leaves three products in
// a row instead of nine.
double rising_ten(double x) {
    const double u = x * (x + 9);
    return (u * (u + 8)) * ((u + 14) * (u + 18)) * (u + 20);
}

// Counts up to this take ln of the product of their factors; below
// stirling_min, counts up to 10 do, as ten factors of a < 10 cannot overflow.
constexpr int32_t product_max = 8;
// Below this the product of product_max factors cannot overflow.
constexpr double product_a_max = 1e30;

// ln(a (a + 1) ... (a + x - 1)) for 1 <= x <= 10, with two running
// products so that each waits on every other multiplication only.
double ln_rising_product(double a, int32_t x) {
    double even = a;
    double odd = 1;
    int32_t i = 1;
    for (; i + 1 < x; i += 2) {
        odd *= a + i;
        even *= a + (i + 1);
    }
    if (i < x) odd *= a + i;
    return std::log(even * odd);
}

// ln Gamma(a + x) - ln Gamma(a) for a >= stirling_min, as the difference of
// the two Stirling series written so that nothing large cancels:
// (a - 1/2) ln(1 + x/a) + x (ln(a + x) - 1) + tail(a + x) - tail(a).
double ln_rising_large(double a, double x) {
    const double b = a + x;
    return ((a - 0.5) * ln_one_plus(x / a) + x * (std::log(b) - 1)) +
           (stirling_tail(1 / b) - stirling_tail(1 / a));
}

}  // namespace

double ln_gamma_d(double x) {
    // The library's reentrant lgamma: within 2 units in the last place, and
    // faster here than Stirling's series shifted up by ten, which was also 40
    // times less accurate near the zeros at 1 and 2.
    int sign;
    return lgamma_r(x, &sign);
}

double ln_rising_d(double a, int32_t x) {
    if (x <= product_max && a < product_a_max) return x <= 0 ? 0 : ln_rising_product(a, x);
    if (a >= stirling_min) return ln_rising_large(a, x);
    if (x <= 10) return ln_rising_product(a, x);
    // The first ten factors as a product, the rest from Stirling's series.
    return std::log(rising_ten(a)) + ln_rising_large(a + 10, x - 10);
}

}  // namespace tarvek
