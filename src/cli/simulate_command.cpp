#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/commands.h"
#include "sampler/mt_generator.h"
#include "simulate/simulated_vcf.h"
#include "simulate/simulation.h"

namespace tarvek {

void add_simulate_options(CLI::App& app, SimulateOptions& o) {
    SimulationSettings& s = o.settings;
    app.add_option("--populations", s.populations, "Number of populations")->required();
    app.add_option("--loci", s.loci, "Number of loci")->required();
    app.add_option("--alleles", o.alleles, "Alleles per locus, MIN-MAX (drawn uniformly)")
        ->capture_default_str();
    app.add_flag("--snp", o.snp, "Two alleles at every locus (same as --alleles 2-2)");
    app.add_option("--sample-size", s.sample_size, "Gene copies counted per population and locus")
        ->capture_default_str();
    app.add_option("--factors", s.factors, "Number of environmental factors")
        ->capture_default_str();
    app.add_option("--a0", s.a0, "Intercept of the log-odds of F")->capture_default_str();
    app.add_option("--alpha", s.alpha, "Effect of each factor, comma-separated (missing ones 0)")
        ->delimiter(',');
    app.add_option("--a-inter", s.a_inter, "Effect of the interaction of factors 1 and 2")
        ->capture_default_str();
    app.add_option("--sigma2", s.sigma2, "Variance of ln theta around the regression")
        ->capture_default_str();
    add_seed_option(app, o.has_seed, o.seed);
    app.add_option("--outdir", o.outdir, "Output directory (default: the current directory)");
    app.add_option("--prefix", o.prefix, "Prefix of the three files written")
        ->capture_default_str();
    app.add_flag("--vcf", o.vcf,
                 "Also write <prefix>.vcf.gz (diploid individuals drawn from the counts), "
                 "<prefix>_popmap.txt and <prefix>_environment.csv");
    app.add_flag("--genepop", o.genepop,
                 "Also write <prefix>.gen, a GENEPOP file of the same data (3-digit codes)");
    app.add_option("--missing", o.missing,
                   "With --vcf or --genepop: probability that a genotype is missing (default 0)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_flag("--force", o.force, "Replace existing files");
}

namespace {
bool parse_range(const std::string& text, int32_t& low, int32_t& high) {
    const size_t dash = text.find('-');
    try {
        size_t used = 0;
        if (dash == std::string::npos) {
            low = high = std::stoi(text, &used);
            return used == text.size();
        }
        low = std::stoi(text.substr(0, dash), &used);
        if (used != dash) return false;
        high = std::stoi(text.substr(dash + 1), &used);
        return used == text.size() - dash - 1;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

int simulate_command(SimulateOptions& o) {
    SimulationSettings& s = o.settings;
    if (o.snp) {
        s.min_alleles = s.max_alleles = 2;
    } else if (!parse_range(o.alleles, s.min_alleles, s.max_alleles)) {
        std::cerr << "--alleles: expected MIN-MAX, for example 2-10, not \"" << o.alleles << "\"\n";
        return exit_usage;
    }
    if (const std::string problem = simulation_problem(s); !problem.empty()) {
        std::cerr << problem << '\n';
        return exit_usage;
    }
    if (!o.outdir.empty() && o.outdir.back() != '/') o.outdir += '/';
    const std::string base = o.outdir + o.prefix;
    std::vector<std::string> paths = {base + "_genotypes.txt", base + "_factors.txt",
                                      base + "_truth.json"};
    if (o.vcf) {
        paths.insert(paths.end(),
                     {base + ".vcf.gz", base + "_popmap.txt", base + "_environment.csv"});
    }
    if (o.genepop) paths.push_back(base + ".gen");
    for (const std::string& path : paths) {
        std::error_code ec;
        if (!o.force && std::filesystem::exists(path, ec)) {
            std::cerr << path << " already exists (use --force to replace it).\n";
            return exit_failure;
        }
    }

    MtGenerator generator;
    const uint32_t seed_value = o.has_seed ? o.seed : clock_seed();
    seed(generator, seed_value);
    const SimulatedData data = simulate(s, generator);

    std::ofstream files[3];
    for (int f = 0; f < 3; ++f) {
        files[f].open(paths[f], std::ios::binary | std::ios::trunc);
        if (!files[f]) {
            report_could_not_open(paths[f], std::strerror(errno));
            return exit_failure;
        }
    }
    write_simulated_genotypes(files[0], data);
    write_simulated_factors(files[1], data);
    write_simulated_truth(files[2], s, data, seed_value);
    for (int f = 0; f < 3; ++f) {
        errno = 0;
        files[f].close();
        if (!files[f]) {
            std::cerr << "Could not write file\n"
                      << paths[f] << ": " << (errno != 0 ? std::strerror(errno) : "write error")
                      << '\n';
            return exit_failure;
        }
    }
    if (o.vcf) {
        std::string problem;
        if (!write_simulated_vcf(paths[3], data, generator, o.missing, problem)) {
            std::cerr << problem << '\n';
            return exit_failure;
        }
        for (int f = 4; f < 6; ++f) {
            std::ofstream file(paths[f], std::ios::binary | std::ios::trunc);
            if (!file) {
                report_could_not_open(paths[f], std::strerror(errno));
                return exit_failure;
            }
            if (f == 4) write_simulated_popmap(file, data);
            if (f == 5) write_simulated_environment(file, data);
            file.close();
            if (!file) {
                std::cerr << "Could not write file\n" << paths[f] << '\n';
                return exit_failure;
            }
        }
    }
    if (o.genepop) {
        std::ofstream file(paths.back(), std::ios::binary | std::ios::trunc);
        if (!file) {
            report_could_not_open(paths.back(), std::strerror(errno));
            return exit_failure;
        }
        write_simulated_genepop(file, data, generator, o.missing);
        file.close();
        if (!file) {
            std::cerr << "Could not write file\n" << paths.back() << '\n';
            return exit_failure;
        }
    }
    std::cout << "Seed: " << seed_value << "\nGenotype file: " << paths[0]
              << "\nFactor file:   " << paths[1] << "\nTrue values:   " << paths[2] << '\n';
    if (o.vcf) {
        std::cout << "VCF:           " << paths[3] << "\nPopmap:        " << paths[4]
                  << "\nEnvironment:   " << paths[5] << '\n';
    }
    if (o.genepop) std::cout << "GENEPOP file:  " << paths.back() << '\n';
    return exit_ok;
}

}  // namespace tarvek
