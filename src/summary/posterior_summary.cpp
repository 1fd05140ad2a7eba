/*
 * Reduces the chains to pooled statistics, and keeps them apart only where effective size and
 * R-hat need to compare them. summarize_posterior totals the rows first, because model shares
 * divide by that total, then fills the terms and quantities, and calls add_warnings last because
 * it reads both lists. The layout comes from the first table alone, so chains_problem must have
 * accepted the chains beforehand: an empty list has no first table, and tables of differing
 * layouts could be indexed out of range.
 */
#include "summary/posterior_summary.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "summary/convergence.h"
#include "summary/model_terms.h"

namespace tarvek {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Mean, sd and HPD over all chains pooled; ESS over the chains; R-hat only
// when there are several.
QuantitySummary summarize_quantity(std::string name, std::string label, const Chains& chains) {
    QuantitySummary q;
    q.name = std::move(name);
    q.label = std::move(label);
    std::vector<double> pooled;
    // Pooling weighs every row equally, so a longer chain counts for more in the mean, sd and
    // interval.
    for (const std::vector<double>& c : chains) pooled.insert(pooled.end(), c.begin(), c.end());
    q.draws = static_cast<int64_t>(pooled.size());
    q.mean = sample_mean(pooled);
    q.sd = sample_sd(pooled);
    q.hpd = hpd_interval(pooled);
    q.ess = bulk_ess(chains);
    q.rhat = chains.size() > 1 ? split_rhat(chains) : not_a_number;
    return q;
}

std::vector<ModelShare> model_shares(const std::vector<ResultsTable>& chains,
                                     const std::vector<std::string>& names, int64_t rows) {
    std::map<int32_t, int64_t> counts;
    for (const ResultsTable& t : chains) {
        for (int32_t m : t.model) ++counts[m];
    }
    const FactorColumns columns = chains[0].factors;
    // The count is tested before indexing because counts[1] would insert model 1 with zero rows,
    // and the loop below would then list it as visited.
    const int64_t without = counts.count(1) ? counts[1] : 0;
    std::vector<ModelShare> shares;
    for (const auto& [model, count] : counts) {
        ModelShare s{model, model_label(model, columns, names), count,
                     static_cast<double>(count) / static_cast<double>(rows)};
        // With a uniform prior over the models the Bayes factor is the ratio
        // of posterior probabilities. Without a visit to model 1 its
        // probability is below about 1 / rows, which makes `count` a rough
        // lower bound.
        s.bayes_factor_bound = without == 0;
        // With 300 rows in model 4 and 100 in model 1 the factor is 3; with none in model 1 the
        // divisor becomes 1 and the result is 300, flagged as a bound.
        s.bayes_factor = static_cast<double>(count) / static_cast<double>(without ? without : 1);
        shares.push_back(s);
    }
    // The map yields models in ascending number and the sort is stable, so models with equal
    // counts stay in that order.
    std::stable_sort(shares.begin(), shares.end(),
                     [](const ModelShare& a, const ModelShare& b) { return a.count > b.count; });
    return shares;
}

// Turns membership into a 0/1 sequence per chain, whose mean is the inclusion probability: a term
// held in 30 of 40 rows gives 0.75. A row counts for every term its model holds, so the inclusions
// of different terms need not add up to 1.
TermShare term_share(const std::vector<ResultsTable>& chains, int32_t term,
                     const std::vector<std::string>& names) {
    const FactorColumns columns = chains[0].factors;
    Chains indicator;
    for (const ResultsTable& t : chains) {
        std::vector<double> in;
        for (int32_t m : t.model) in.push_back(term_in_model(m, term, columns) ? 1.0 : 0.0);
        indicator.push_back(std::move(in));
    }
    const QuantitySummary q = summarize_quantity("", "", indicator);
    return {term_label(names, term, columns), coefficient_name(term, columns), q.mean, q.ess,
            q.rhat};
}

// Gives one sequence per table, in table order. A chain that never holds a term still contributes
// an empty sequence, so the number of chains, on which summarize_quantity decides whether to
// compute R-hat, stays the same.
template <typename Column>
Chains column_chains(const std::vector<ResultsTable>& chains, Column column) {
    Chains out;
    for (const ResultsTable& t : chains) out.push_back(column(t));
    return out;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

void add_warnings(PosteriorSummary& s) {
    std::vector<std::string> high_rhat, low_ess;
    const auto check = [&](const std::string& name, double ess, double rhat) {
        // NaN compares false here and on the next line, so a statistic that could not be computed,
        // such as R-hat with one chain, raises no warning.
        if (rhat > rhat_limit) high_rhat.push_back(name);
        if (ess < ess_limit) low_ess.push_back(name);
    };
    for (const TermShare& t : s.terms) check("inclusion of " + t.label, t.ess, t.rhat);
    for (const QuantitySummary& q : s.quantities) check(q.name, q.ess, q.rhat);
    if (!high_rhat.empty()) {
        // The limits are spelled out in both messages, so their wording has to change along with
        // rhat_limit and ess_limit.
        s.warnings.push_back("R-hat above 1.01, the chains disagree (run longer): " +
                             joined(high_rhat));
    }
    if (!low_ess.empty()) {
        s.warnings.push_back("effective sample size below 400 (estimates are rough): " +
                             joined(low_ess));
    }
}

}  // namespace

std::string chains_problem(const std::vector<ResultsTable>& chains) {
    if (chains.empty()) return "no results file";
    const ResultsTable& first = chains[0];
    // The first table is compared with itself too, which is how its own lack of rows is caught.
    // Only the first problem found is reported.
    for (const ResultsTable& t : chains) {
        if (t.model.empty()) return t.path + " has no rows to summarise";
        if (t.nb_pop != first.nb_pop || t.factors.nb_factors != first.factors.nb_factors ||
            t.factors.interaction != first.factors.interaction) {
            return t.path + " has " + describe_layout(t) + " but " + first.path + " has " +
                   describe_layout(first) + ": they are not chains of the same run";
        }
    }
    return {};
}

// Rows without the term hold a coefficient of 0, and keeping them would pull the mean towards 0.
// Dropping them keeps the sampling order but usually leaves chains of unequal length, which
// bulk_ess then takes one by one.
std::vector<double> coefficient_draws(const ResultsTable& t, int32_t term) {
    std::vector<double> draws;
    const std::vector<double>& column = t.coefficient[static_cast<size_t>(term)];
    for (size_t i = 0; i < t.model.size(); ++i) {
        // Row i of the model column and of the coefficient column belong to the same draw, so the
        // two must stay aligned.
        if (term_in_model(t.model[i], term, t.factors)) draws.push_back(column[i]);
    }
    return draws;
}

PosteriorSummary summarize_posterior(const std::vector<ResultsTable>& chains,
                                     const std::vector<std::string>& names,
                                     const std::vector<std::string>& populations) {
    PosteriorSummary s;
    const ResultsTable& first = chains[0];
    for (const ResultsTable& t : chains) {
        s.files.push_back(t.path);
        s.rows += static_cast<int64_t>(t.model.size());
    }
    s.nb_pop = first.nb_pop;
    s.factors = first.factors;
    s.factor_names = names;
    s.models = model_shares(chains, names, s.rows);
    const int32_t terms = term_count(s.factors);
    for (int32_t k = 0; k < terms; ++k) s.terms.push_back(term_share(chains, k, names));

    s.quantities.push_back(summarize_quantity(
        column_name({Column::a0}), "", column_chains(chains, [](const auto& t) { return t.a0; })));
    for (int32_t k = 0; k < terms; ++k) {
        const Chains draws =
            column_chains(chains, [k](const auto& t) { return coefficient_draws(t, k); });
        QuantitySummary q = summarize_quantity(coefficient_name(k, s.factors),
                                               term_label(names, k, s.factors), draws);
        // Only the interval is withdrawn: 49 draws lose it and 50 keep it, while mean, sd,
        // effective size and R-hat stay as computed.
        if (q.draws < min_interval_rows) {
            q.hpd = {not_a_number, not_a_number};
            q.note = "fewer than ";
            q.note += std::to_string(min_interval_rows);
            q.note += " rows include it: no interval";
        }
        s.quantities.push_back(q);
    }
    s.quantities.push_back(
        summarize_quantity(column_name({Column::sigma2}), "",
                           column_chains(chains, [](const auto& t) { return t.sigma2; })));
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        const size_t pop = static_cast<size_t>(j);
        // Labels that do not fit the file's populations name none of them.
        const std::string label =
            populations.size() == static_cast<size_t>(s.nb_pop) ? populations[pop] : "";
        s.quantities.push_back(
            summarize_quantity(column_name({Column::F, j}), label,
                               column_chains(chains, [pop](const auto& t) { return t.F[pop]; })));
    }
    add_warnings(s);
    return s;
}

}  // namespace tarvek
