/*
 * Fills the factor values of each population from a keyed text and later rescales them.
 * read_factor_file takes keys in file order, so the k-th factor key found becomes factor k, and
 * records the line of each key. normalise_factors uses those lines to point its messages at the
 * right place, so it has to run after reading, with the same key_lines. Values are stored per
 * population, while normalising needs one factor across all populations, hence the copying into a
 * scratch column and back.
 */
#include "input/factor_file.h"

#include <algorithm>
#include <cmath>

#include "input/text_scan.h"

namespace tarvek {

namespace {

using std::to_string;

// Reads the nb_pop values of factor k from the rest of its key line.
bool read_factor_values(ModelState& state, TextCursor& cursor, int32_t k, int32_t line) {
    std::string text;
    if (!read_rest_of_line(cursor, text)) return false;
    const std::string factor = "factor " + to_string(k + 1);
    size_t pos = 0;
    // Exactly nb_pop values are taken, and anything after them on the line is not examined. Values
    // go straight into the state, so a failure leaves the earlier populations already set.
    for (int32_t j = 0; j < state.nb_pop; ++j) {
        const Scan scan = scan_real(text, pos, state.pop_data[j].factor[k]);
        if (scan == Scan::ok) continue;
        // Nothing left to scan means that the line ran out, and j is then the number of values
        // read: 3 numbers for 5 populations report "has 3 values for 5 populations".
        if (scan == Scan::none && pos == text.size()) {
            return fail_at(cursor, line,
                           factor + " has " + to_string(j) + " values for " +
                               to_string(state.nb_pop) + " populations");
        }
        const std::string value = factor + ", population " + to_string(j + 1) + ": ";
        if (scan == Scan::none) {
            return fail_at(cursor, line, value + token_at(text, pos) + " is not a number");
        }
        return fail_at(cursor, line, value + "the number is out of range");
    }
    return true;
}

std::string normalise_failure(Normalised outcome) {
    switch (outcome) {
        case Normalised::no_values:
            return "cannot be normalised: there are no populations";
        case Normalised::constant:
            return "has the same value in every population, so it cannot be normalised";
        default:
            return "cannot be normalised: its mean or variance is out of range";
    }
}

}  // namespace

bool is_factor_key(const std::string& key) {
    // "[a]" has three characters and is no factor key, while "[ab]" is one; factor_key_of_name
    // pads short keys for this reason.
    return key.size() >= 4 && key.back() == ']';
}

bool read_factor_file(ModelState& state, std::istream& factors, const std::string& name,
                      std::vector<int32_t>& key_lines, MessageSink& messages) {
    key_lines.clear();
    if (state.nb_factors <= 0) return true;
    TextCursor cursor{factors, name, messages};
    std::string key;
    int32_t key_line = 0;
    int32_t k = 0;
    // The count is tested before the read, so nothing is taken from the stream once the last
    // wanted factor is in.
    while (k < state.nb_factors && read_key_text(cursor, key, key_line)) {
        if (!is_factor_key(key)) continue;
        if (!read_factor_values(state, cursor, k, key_line)) return false;
        // Pushed only after the values were read, which keeps key_lines[k] in step with factor k.
        key_lines.push_back(key_line);
        ++k;
    }
    if (cursor.failed) return false;
    if (k < state.nb_factors) {
        messages.show_message("Factor(s) missing in factor file.\n" + place_of(name, cursor.line) +
                              ": the file ends after " + to_string(k) +
                              (k == 1 ? " factor; " : " factors; ") + to_string(state.nb_factors) +
                              (state.nb_factors == 1 ? " is to be read" : " are to be read"));
        return false;
    }
    return true;
}

double column_mean(const double* x, int32_t n) {
    double s = 0;
    for (int32_t i = 0; i < n; ++i) s = s + x[i];
    return s / n;
}

double column_variance(const double* x, double m, int32_t n) {
    double s = 0;
    for (int32_t i = 0; i < n; ++i) s = s + (x[i] - m) * (x[i] - m);
    return s / n;
}

Normalised normalise_factor(double* x, int32_t n) {
    if (n < 1) return Normalised::no_values;
    // Equal values can leave a rounding residue in the mean and so a tiny
    // non-zero variance; they are caught before it is computed.
    if (std::all_of(x, x + n, [&](double v) { return v == x[0]; })) return Normalised::constant;
    const double m = column_mean(x, n);
    const double v = column_variance(x, m, n);
    // !(v > 0) catches squared deviations that underflow to zero although the values differ, which
    // would otherwise divide by zero. `x` is still untouched at this point.
    if (!std::isfinite(m) || !std::isfinite(v) || !(v > 0)) return Normalised::not_finite;
    const double sd = std::sqrt(v);
    // For 2, 4, 6 the mean is 4, the variance 8/3 and sd about 1.633, giving about -1.225, 0 and
    // 1.225.
    for (int32_t i = 0; i < n; ++i) x[i] = (x[i] - m) / sd;
    return Normalised::done;
}

bool create_regression_arrays(ModelState& state, MemoryBudget& budget) {
    // Widened before adding 1, so the largest int32_t cannot overflow. acc_alpha is the one array
    // without the extra slot.
    const int64_t slots = int64_t{state.nb_factors} + 1;
    // The && chain stops at the first array that cannot be created; with no factors acc_alpha is
    // skipped and counts as success.
    return create_array(state.alpha_included, slots, budget, [] { return "alpha_included "; }) &&
           create_array(state.alpha, slots, budget, [] { return "alpha "; }) &&
           (state.nb_factors < 1 ||
            create_array(state.acc_alpha, state.nb_factors, budget, [] { return "acc_alpha "; })) &&
           create_array(state.mean_alpha, slots, budget, [] { return "mean_alpha "; }) &&
           create_array(state.var_alpha, slots, budget, [] { return "var_alpha "; });
}

bool normalise_factors(ModelState& state, const std::string& name,
                       const std::vector<int32_t>& key_lines, MemoryBudget& budget) {
    std::vector<double> fact_norm;
    if (!create_array(fact_norm, state.nb_pop, budget, [] { return "fact_norm "; })) return false;
    for (int32_t k = 0; k < state.nb_factors; ++k) {
        for (int32_t j = 0; j < state.nb_pop; ++j) fact_norm[j] = state.pop_data[j].factor[k];
        const Normalised outcome = normalise_factor(fact_norm.data(), state.nb_pop);
        if (outcome != Normalised::done) {
            const int32_t line = k < static_cast<int32_t>(key_lines.size()) ? key_lines[k] : 0;
            // The scratch column is given back to the budget on this path too, just as after the
            // loop.
            release_array(fact_norm, budget);
            return fail_at(budget.messages, name, line,
                           "factor " + to_string(k + 1) + " " + normalise_failure(outcome));
        }
        // Written back one factor at a time, so a failure at factor k leaves the factors before it
        // already normalised.
        for (int32_t j = 0; j < state.nb_pop; ++j) state.pop_data[j].factor[k] = fact_norm[j];
    }
    release_array(fact_norm, budget);
    return true;
}

}  // namespace tarvek
