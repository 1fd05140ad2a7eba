// Tarvek's model without the reversible jump and without the interaction,
// for a general-purpose sampler (Stan 2.21 syntax, as Debian's rstan has it).
//
//   counts of population j at locus i ~ Dirichlet-multinomial(n_ij, theta_j p_i)
//   p_i ~ Dirichlet(2, ..., 2)             (density proportional to the product)
//   ln theta_j ~ Normal(mu_j, sigma2),    mu_j = -(a0 + sum_k alpha_k x_jk)
//   a0, alpha_k ~ Normal(0, variance 10),  sigma2 ~ Inverse-Gamma(1, 1)
//   F_j = 1 / (1 + theta_j)
//
// The allele frequencies of all loci are one ragged vector: locus i holds
// K_i alleles, made from K_i - 1 free values by Stan's own stick-breaking
// transform (the one of its simplex type), with its Jacobian.
functions {
  vector ragged_simplex_lp(vector y, int[] nb_alleles) {
    int nb_loci = size(nb_alleles);
    int total = sum(nb_alleles);
    vector[total] p;
    int next_free = 1;
    int slot = 1;
    for (i in 1:nb_loci) {
      int k_i = nb_alleles[i];
      real stick = 1;
      for (k in 1:(k_i - 1)) {
        real adj = y[next_free] - log(k_i - k);
        real z = inv_logit(adj);
        target += log(stick) + log_inv_logit(adj) + log1m_inv_logit(adj);
        p[slot] = stick * z;
        stick -= p[slot];
        next_free += 1;
        slot += 1;
      }
      p[slot] = stick;
      slot += 1;
    }
    return p;
  }
}
data {
  int<lower=1> nb_pop;
  int<lower=1> nb_loci;
  int<lower=0> nb_factors;
  matrix[nb_pop, nb_factors] x;          // the normalised factors
  int<lower=1> nb_alleles[nb_loci];
  // The population terms, gathered by (population, n): ln Gamma(theta_j) -
  // ln Gamma(n + theta_j) counted `weight` times (pairs with n = 0 add nothing).
  int<lower=0> nb_groups;
  int<lower=1, upper=nb_pop> group_pop[nb_groups];
  vector[nb_groups] group_n;
  vector[nb_groups] group_weight;
  // The non-zero allele counts: count, population, slot of the allele in p.
  int<lower=0> nb_counts;
  vector[nb_counts] count;
  int<lower=1, upper=nb_pop> count_pop[nb_counts];
  int<lower=1> count_slot[nb_counts];
}
parameters {
  real a0;
  vector[nb_factors] alpha;
  real<lower=0> sigma2;
  vector[nb_pop] ln_theta;
  vector[sum(nb_alleles) - nb_loci] free_p;
}
transformed parameters {
  vector[sum(nb_alleles)] p = ragged_simplex_lp(free_p, nb_alleles);
}
model {
  vector[nb_pop] theta = exp(ln_theta);
  vector[nb_groups] theta_g = theta[group_pop];
  vector[nb_counts] theta_p = theta[count_pop] .* p[count_slot];
  a0 ~ normal(0, sqrt(10));
  alpha ~ normal(0, sqrt(10));
  sigma2 ~ inv_gamma(1, 1);
  ln_theta ~ normal(-(a0 + x * alpha), sqrt(sigma2));
  target += sum(log(p));
  target += dot_product(group_weight, lgamma(theta_g) - lgamma(group_n + theta_g));
  target += sum(lgamma(count + theta_p) - lgamma(theta_p));
}
generated quantities {
  vector[nb_pop] F = inv(1 + exp(ln_theta));
}
