/*
 * Decodes model numbers into terms and names those terms. term_in_model alone decides membership,
 * and model_label asks it about each term in ascending order, so labels list factors before the
 * interaction.
 */
#include "summary/model_terms.h"

namespace tarvek {

bool term_in_model(int32_t model, int32_t term, FactorColumns columns) {
    // The bits below cannot express this model: 5 - 1 = 4 has bits 0 and 1 clear, which would lose
    // both factors.
    if (columns.interaction && model == 5) return term <= 2;
    if (term < 0 || term >= columns.nb_factors || model < 1) return false;
    // Model 4 gives 3, binary 11, so terms 0 and 1 are in.
    return ((static_cast<int64_t>(model) - 1) >> term) & 1;
}

std::string factor_label(const std::vector<std::string>& names, int32_t k) {
    const size_t slot = static_cast<size_t>(k);
    if (k >= 0 && slot < names.size() && !names[slot].empty()) return names[slot];
    return "factor " + std::to_string(k + 1);
}

std::string term_label(const std::vector<std::string>& names, int32_t term, FactorColumns columns) {
    return term == columns.nb_factors ? "interaction" : factor_label(names, term);
}

std::string model_label(int32_t model, FactorColumns columns,
                        const std::vector<std::string>& names) {
    std::string label;
    for (int32_t t = 0; t < term_count(columns); ++t) {
        if (!term_in_model(model, t, columns)) continue;
        if (!label.empty()) label += " + ";
        label += term_label(names, t, columns);
    }
    return label.empty() ? "no factors" : label;
}

std::string coefficient_name(int32_t term, FactorColumns columns) {
    return column_name(coefficient_column(term, columns));
}

}  // namespace tarvek
