/*
 * Takes the watched columns one at a time, gathers a column's draws from every chain and folds its
 * bulk ESS and R-hat into one verdict. The two met flags and the worst values so far carry over
 * from column to column, and the verdict is settled after the last. The first chain sets the
 * number of columns, so the others must have at least as many.
 */
#include "summary/target_rule.h"

#include <algorithm>
#include <cmath>

#include "summary/convergence.h"
#include "summary/posterior_summary.h"

namespace tarvek {

TargetVerdict ess_target_verdict(const std::vector<const WatchedRows*>& chains,
                                 const std::vector<std::string>& names, int64_t target) {
    TargetVerdict v;
    if (chains.empty() || chains.front()->empty()) return v;
    const size_t columns = chains.front()->size();
    const size_t rows = (*chains.front())[0].size();
    bool ess_met = true, rhat_met = true, any = false;
    std::string worst_rhat_name;
    for (size_t c = 0; c < columns; ++c) {
        Chains draws;
        for (const WatchedRows* chain : chains) draws.push_back((*chain)[c]);
        const double first = draws[0].empty() ? 0 : draws[0][0];
        const bool constant = std::all_of(draws.begin(), draws.end(), [&](const auto& d) {
            return std::all_of(d.begin(), d.end(), [&](double x) { return x == first; });
        });
        if (constant) continue;
        const double ess = bulk_ess(draws);
        const std::string name = c < names.size() ? names[c] : "column " + std::to_string(c + 1);
        // The negated test also takes a NaN, which is stored as 0 so that later columns compare
        // with a number.
        if (!any || !(ess >= v.worst_ess)) {
            v.worst_ess = std::isfinite(ess) ? ess : 0;
            v.worst = name;
        }
        any = true;
        if (!(ess >= static_cast<double>(target))) ess_met = false;
        if (chains.size() > 1) {
            const double rhat = split_rhat(draws);
            if (!(rhat <= rhat_limit)) rhat_met = false;
            if (std::isnan(v.worst_rhat) || !(rhat <= v.worst_rhat)) {
                v.worst_rhat = rhat;
                worst_rhat_name = name;
            }
        }
    }
    if (!any) return v;
    v.reached = ess_met && rhat_met;
    if (ess_met && !rhat_met) v.worst = worst_rhat_name;
    // With 1000 rows, a target of 400 and a lowest ESS of 100 the guess is 1000 * 400 / 100 = 4000
    // rows; an ESS of 0 gives no guess, as it would be the divisor.
    if (v.worst_ess > 0)
        v.rows_wanted = static_cast<int64_t>(
            std::ceil(static_cast<double>(rows) * static_cast<double>(target) / v.worst_ess));
    return v;
}

}  // namespace tarvek
