#include "cli/options.h"

#include <cmath>

#include "run/chain_seed.h"
#include "run/threads.h"

namespace tarvek {

namespace {

// A decimal number from `low` to `high`. CLI::Range alone lets "nan" through
// (no comparison with it is true), which the settings would then take as
// meaning nothing at all.
CLI::Validator real_range(double low, double high) {
    const CLI::Range range(low, high);
    return CLI::Validator(
        [range](std::string& text) {
            double value = 0;
            if (CLI::detail::lexical_cast(text, value) && std::isnan(value))
                return "Value " + text + " is not a number";
            return range(text);
        },
        range.get_description());
}

}  // namespace

void add_input_options(CLI::App& app, CliOptions& o) {
    RunSettings& s = o.settings;
    app.add_option("--genotypes", s.genotypes, "Genotype file")->capture_default_str();
    app.add_option("--factors", s.factors, "Factor file")->capture_default_str();
    add_source_options(app, s.source);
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

void add_source_options(CLI::App& app, ConvertSettings& s) {
    app.add_option("--vcf", s.vcf, "VCF or BCF file (plain, bgzipped or BCF), with --popmap");
    app.add_option("--genepop", s.genepop, "GENEPOP file");
    app.add_option("--popmap", s.popmap, "Population of each sample: sample TAB population");
    app.add_option("--environment", s.environment,
                   "Environment table (CSV or TSV): population label, then one column per factor");
    app.add_option("--factors-columns", s.factor_columns,
                   "Columns of the environment table to use, comma-separated, in this order")
        ->delimiter(',');
    VcfFilters& f = s.filters;
    app.add_flag("--pass-only", f.pass_only, "Only sites whose FILTER is PASS or .");
    app.add_option("--min-called", f.min_called,
                   "Drop a site where a population has fewer than this fraction of its samples "
                   "called")
        ->check(real_range(0.0, 1.0));
    app.add_option("--max-alleles", f.max_alleles,
                   "Drop sites with more alleles than this (after dropping unused ones)")
        ->check(CLI::Range(2, 1 << 20));
    app.add_option("--regions", f.regions,
                   "Only these regions, chr:from-to, comma-separated (needs an indexed file)");
    app.add_option("--thin", f.thin, "Keep at most one site per this many bp per chromosome")
        ->check(CLI::Range(int64_t{1}, int64_t{1} << 40));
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
    app.add_option("--chains", s.chains,
                   "Independent chains run side by side, each with files <prefix>_chain<k>*; "
                   "chain k has the seed (seed + 1000003 (k - 1)) mod 2^32; each chain gets "
                   "max(1, threads / chains) threads")
        ->capture_default_str()
        ->check(CLI::Range(1, max_chains));
    app.add_option("--precision", o.precision,
                   "extended: the exact arithmetic (default); double: the same model in double "
                   "precision, several times faster")
        ->capture_default_str()
        ->check(CLI::IsMember({"extended", "double"}));
    add_checkpoint_option(app, o.checkpoint_every);
    app.add_flag("--force", o.force, "Overwrite an existing main results file without asking");
    app.add_flag("--quiet", o.quiet, "Print no progress and no summary");
}

std::string source_problem(const ConvertSettings& s) {
    if (!s.vcf.empty() && !s.genepop.empty()) return "give only one of --vcf and --genepop";
    if (!s.vcf.empty() && s.popmap.empty()) {
        return "--vcf needs --popmap (sample TAB population, one a line)";
    }
    if (!s.factor_columns.empty() && s.environment.empty()) {
        return "--factors-columns needs --environment";
    }
    const VcfFilters& f = s.filters;
    const bool filtered =
        f.pass_only || f.min_called > 0 || f.max_alleles > 0 || !f.regions.empty() || f.thin > 0;
    if (!s.genepop.empty() && filtered) {
        return "--pass-only, --min-called, --max-alleles, --regions and --thin apply to --vcf only";
    }
    if (!converts(s) && !s.environment.empty()) {
        return "--environment goes with --vcf or --genepop; with --genotypes give --factors";
    }
    return "";
}

std::string run_source_problem(const RunSettings& s) {
    if (std::string problem = source_problem(s.source); !problem.empty()) return problem;
    if (converts(s.source) && s.source.environment.empty() && s.nb_factors > 0) {
        return "--nb-factors " + std::to_string(s.nb_factors) +
               " needs the factors of an --environment table (or give --nb-factors 0)";
    }
    return "";
}

void add_checkpoint_option(CLI::App& app, double& minutes) {
    app.add_option("--checkpoint-every", minutes,
                   "Minutes between checkpoints <prefix>.ckpt, from which `tarvek resume` goes on "
                   "after a kill; Ctrl-C and SIGTERM write one too. 0: no checkpoints")
        ->capture_default_str()
        ->check(real_range(0.0, 1e9));
}

void finish_settings(CliOptions& o) {
    RunSettings& s = o.settings;
    s.inter_requested = !o.no_interaction && s.nb_factors == 2;
    s.RJcheck = !o.no_rj;
    s.check_input = !o.no_check_input;
    s.threads = o.threads > 0 ? o.threads : available_threads();
    s.precision = o.precision == "double" ? Precision::fast : Precision::extended;
    s.checkpoint_minutes = o.checkpoint_every;
    if (!s.outdir.empty() && s.outdir.back() != '/') s.outdir += '/';
    derive_settings(s);
}

}  // namespace tarvek
