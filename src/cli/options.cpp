#include "cli/options.h"

#include "run/threads.h"

namespace tarvek {

void add_input_options(CLI::App& app, CliOptions& o) {
    RunSettings& s = o.settings;
    app.add_option("--genotypes", s.genotypes, "Genotype file")->capture_default_str();
    app.add_option("--factors", s.factors, "Factor file")->capture_default_str();
    app.add_option("--nb-factors", s.nb_factors, "Number of environmental factors to read")
        ->capture_default_str()
        ->check(CLI::Range(0, max_factors));
    app.add_flag("--no-interaction", o.no_interaction,
                 "Leave out the interaction of factors 1 and 2 (it needs exactly 2 factors)");
    app.add_flag("--no-rj", o.no_rj,
                 "No reversible jump: stay in the model with every factor included");
    app.add_option("--outdir", s.outdir, "Output directory (default: the current directory)");
    app.add_option("--prefix", s.out_file, "Prefix of every output file")->capture_default_str();
    app.add_option("--sample-size", s.nr_out, "Sample size")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--interval", s.interval, "Thinning interval")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--burnin", s.burnin, "Additional burn-in iterations")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--pilot-runs", s.nb_pilot, "Number of pilot runs")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--pilot-length", s.pilot_length, "Length of each pilot run")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
}

void add_seed_option(CLI::App& app, bool& has_seed, uint32_t& seed) {
    app.add_option_function<uint32_t>(
        "--seed",
        [&has_seed, &seed](const uint32_t& v) {
            has_seed = true;
            seed = v;
        },
        "Seed of the random generator (default: from the clock; the seed used is printed)");
}

void add_run_options(CLI::App& app, CliOptions& o) {
    RunSettings& s = o.settings;
    app.add_option("--var-prop-alpha", s.var_prop_alpha, "Scale of the coefficient proposal")
        ->capture_default_str();
    app.add_option("--var-prop-theta", s.var_prop_theta, "Scale of the theta proposal")
        ->capture_default_str();
    app.add_option("--var-prop-sigma", s.var_prop_sigma, "Scale of the sigma2 proposal")
        ->capture_default_str();
    app.add_option("--var-prop-p", s.var_prop_p, "Half-width of the allele-frequency step")
        ->capture_default_str();
    app.add_option("--mean-alpha", s.mean_alpha, "Mean of the reversible-jump proposal")
        ->capture_default_str();
    app.add_option("--var-alpha", s.var_alpha, "Variance of the reversible-jump proposal")
        ->capture_default_str();
    app.add_flag("--pilot-report", s.pilots, "Write the pilot report <prefix>_prop.txt");
    app.add_flag("--acceptance-rates", s.acct_rate,
                 "Write the acceptance-rate file <prefix>_AccRte.txt");
    app.add_flag("--allele-frequencies", s.allele_freq,
                 "Write the allele-frequency file <prefix>.frq");
    app.add_flag("--no-check-input", o.no_check_input,
                 "Do not write the input check report <prefix>_Verif.txt");
    add_seed_option(app, o.has_seed, o.seed);
    app.add_option("--threads", o.threads,
                   "Threads of the moves (default: the processors available, or fewer when "
                   "SLURM_CPUS_PER_TASK or OMP_NUM_THREADS says so); the results do not depend "
                   "on it")
        ->check(CLI::Range(1, 1024));
    app.add_option("--precision", o.precision,
                   "extended: the exact arithmetic (default); double: the same model in double "
                   "precision, several times faster")
        ->capture_default_str()
        ->check(CLI::IsMember({"extended", "double"}));
    app.add_flag("--force", o.force, "Overwrite an existing main results file without asking");
    app.add_flag("--quiet", o.quiet, "Print no progress and no summary");
}

void finish_settings(CliOptions& o) {
    RunSettings& s = o.settings;
    s.inter_requested = !o.no_interaction && s.nb_factors == 2;
    s.RJcheck = !o.no_rj;
    s.check_input = !o.no_check_input;
    s.threads = o.threads > 0 ? o.threads : available_threads();
    s.precision = o.precision == "double" ? Precision::fast : Precision::extended;
    if (!s.outdir.empty() && s.outdir.back() != '/') s.outdir += '/';
    derive_settings(s);
}

}  // namespace tarvek
