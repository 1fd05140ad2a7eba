/*
 * Builds the whole report as text from the proposal values in the model state and inserts it into
 * the stream in one go. Factors are numbered from 1 in the text but indexed from 0 in the state
 * and in from_settings.
 */
#include "results/pilot_report.h"

#include <string>

#include "input/number_format.h"

namespace tarvek {

namespace {
std::string rate3(double v) {
    return format_general(v, 3, true);
}

// The end of the line of proposal k: the mark when it was not estimated.
std::string line_end(const std::vector<bool>& from_settings, size_t k) {
    // The size test comes first, so a short or empty vector is never read past its end and counts
    // as false.
    return k < from_settings.size() && from_settings[k] ? std::string(not_estimated_mark) + "\r\n"
                                                        : "\r\n";
}
}  // namespace

void write_pilot_report(std::ostream& out, const ModelState& state,
                        const std::vector<bool>& from_settings) {
    std::string text;
    text += "Variance of alpha proposal: " + rate3(state.var_prop_alpha) + "\r\n";
    text += "Variance of fst proposal: " + rate3(state.var_prop_theta) + "\r\n";
    text += "Variance of sigma proposal: " + rate3(state.var_prop_sigma) + "\r\n";
    text += "Variance of allele freq proposal: " + rate3(state.var_prop_p) + "\r\n";
    for (int32_t k = 0; k < state.nb_factors; ++k) {
        text += "Mean and variance alpha_" + std::to_string(k + 1) +
                " RJ proposal: " + rate3(state.mean_alpha[k]) + " , " + rate3(state.var_alpha[k]) +
                line_end(from_settings, static_cast<size_t>(k));
    }
    // The interaction's flag follows those of the factors: with 2 factors, they use entries 0 and
    // 1 and the interaction uses entry 2.
    if (state.inter_requested) {
        text += "Mean and variance alpha_inter RJ proposal: " + rate3(state.mean_alpha_inter) +
                " , " + rate3(state.var_alpha_inter) +
                line_end(from_settings, static_cast<size_t>(state.nb_factors));
    }
    text += "\r\n";
    out << text;
}

}  // namespace tarvek
