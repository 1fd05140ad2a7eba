// Convergence diagnostics of Markov chains: effective sample size and the
// rank-normalised split R-hat. A quantity's draws come as one sequence per
// chain, in sampling order.
#pragma once

#include <span>
#include <vector>

namespace tarvek {

using Chains = std::vector<std::vector<double>>;

// Autocovariances of x at lags 0 to n - 1 around its mean, with divisor n.
std::vector<double> autocovariance(std::span<const double> x);

// Effective sample size of chains of equal length (at least 4 draws each):
// the multi-chain estimator with Geyer's initial monotone sequence of
// autocorrelations. NaN when the draws do not vary.
double effective_size(const Chains& chains);

// Quantile function of the standard normal distribution, 0 < p < 1.
double normal_quantile(double p);

// Replaces every draw by the normal score of its rank among all draws of all
// chains, ties sharing their average rank: Phi^-1((r - 3/8) / (S + 1/4)).
// No draw may be NaN; infinite draws rank first or last.
Chains rank_normalise(const Chains& chains);

// Each chain cut into its first and last halves (a middle draw of an odd
// length is left out), every half cut to the length of the shortest.
Chains split_chains(const Chains& chains);

// Bulk effective sample size: effective_size of the rank-normalised split
// chains. Chains of unequal length are taken one by one and their sizes
// added. NaN with fewer than 4 draws in a half, draws that do not vary or a
// NaN draw.
double bulk_ess(const Chains& chains);

// Rank-normalised split R-hat: the larger of the R-hat of the
// rank-normalised split chains and that of their folded draws
// |x - median|. NaN with fewer than 2 draws in a half, draws that do not
// vary at all or a NaN draw; infinite when each chain is constant but they
// differ.
double split_rhat(const Chains& chains);

}  // namespace tarvek
