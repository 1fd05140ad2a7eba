/*
 * Draws a data set from the model and writes it in the formats asked for. simulate_command checks
 * the options, builds a list of SimulatedFile entries, simulates, and then has each entry write
 * itself. The list is made before the data exist: its writers hold references to the data and the
 * generator, which are filled and advanced later. The same list serves the check for existing
 * files, the writing and the final report.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "cli/commands.h"
#include "sampler/mt_generator.h"
#include "simulate/simulated_vcf.h"
#include "simulate/simulation.h"

namespace tarvek {

// Binds the options to the fields of `o`; the allele range stays text until simulate_command
// parses it.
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
    // The delimiter splits "0.5,1" into two values of the vector.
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
    app.add_flag("--structure", o.structure,
                 "Also write <prefix>.str, a STRUCTURE-format file of the same data (codes 100, "
                 "102, ...; -9 missing)");
    app.add_option("--structure-rows", o.structure_rows,
                   "Rows per individual of that file: 2, or 1 with two columns per locus")
        ->capture_default_str()
        ->check(CLI::Range(1, 2));
    app.add_option("--frequency-shape", s.frequency_shape,
                   "Shape of the Dirichlet of each locus's allele frequencies: below 1 most loci "
                   "have a rare allele")
        ->capture_default_str();
    app.add_option("--missing", s.missing,
                   "Probability that a genotype is missing: every file then counts the genotypes "
                   "called (default 0)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--missing-populations", s.missing_populations,
                   "Probability that a population has no call at a locus (default 0)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_flag("--force", o.force, "Replace existing files");
}

namespace {
// A file the simulation writes.
struct SimulatedFile {
    // A bare pointer, so it has to point to text that lasts; the entries made below use string
    // literals.
    const char* label;  // its line in the report, padded to the paths' column
    // Used three times: to look for an existing file, to write, and to report.
    std::string path;
    // Writes the text of a text file to `out`; empty for the VCF.
    std::function<void(std::ostream& out)> text;
    // Writes the VCF to `path`; false with the problem set.
    std::function<bool(const std::string& path, std::string& problem)> binary;
};

// The files of a simulation of `o` with `seed` under `base`, writing `data`
// (filled before they are written) with `generator` (without missing
// genotypes the VCF, GENEPOP and STRUCTURE files draw individuals from the
// counts, after the simulation).
std::vector<SimulatedFile> simulated_files(const SimulateOptions& o, uint32_t seed,
                                           const std::string& base, const SimulatedData& data,
                                           MtGenerator& generator) {
    // The writers capture references to the settings, the data and the generator, so all three
    // must outlive the returned list. The seed is captured by value.
    const SimulationSettings& s = o.settings;
    // The files are written in the order of this list. Writers given the generator share one
    // stream of random numbers, so moving an entry can change the contents of later files for the
    // same seed.
    std::vector<SimulatedFile> files = {
        {"Genotype file: ", base + "_genotypes.txt",
         [&data](std::ostream& out) { write_simulated_genotypes(out, data); }, nullptr},
        {"Factor file:   ", base + "_factors.txt",
         [&data](std::ostream& out) { write_simulated_factors(out, data); }, nullptr},
        {"True values:   ", base + "_truth.json",
         [&s, &data, seed](std::ostream& out) { write_simulated_truth(out, s, data, seed); },
         nullptr},
    };
    if (o.vcf) {
        files.push_back({"VCF:           ", base + ".vcf.gz", nullptr,
                         [&data, &generator](const std::string& path, std::string& why) {
                             return write_simulated_vcf(path, data, generator, why);
                         }});
        files.push_back({"Popmap:        ", base + "_popmap.txt",
                         [&data](std::ostream& out) { write_simulated_popmap(out, data); },
                         nullptr});
        files.push_back({"Environment:   ", base + "_environment.csv",
                         [&data](std::ostream& out) { write_simulated_environment(out, data); },
                         nullptr});
    }
    if (o.genepop) {
        files.push_back({"GENEPOP file:  ", base + ".gen",
                         [&data, &generator](std::ostream& out) {
                             write_simulated_genepop(out, data, generator);
                         },
                         nullptr});
    }
    if (o.structure) {
        // Copied because the writer runs after this function has returned, when a reference to a
        // local variable would dangle.
        const int32_t rows = o.structure_rows;
        files.push_back({"STRUCTURE:     ", base + ".str",
                         [&data, &generator, rows](std::ostream& out) {
                             write_simulated_structure(out, data, generator, rows);
                         },
                         nullptr});
    }
    return files;
}

// Writes `file`; false after saying why it could not.
bool write_simulated_file(const SimulatedFile& file) {
    // Exactly one of the two writers is set in each entry. The binary one opens its path itself
    // and explains its own failure.
    if (file.binary) {
        std::string problem;
        if (file.binary(file.path, problem)) return true;
        std::cerr << problem << '\n';
        return false;
    }
    std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
    if (!out) {
        report_could_not_open(file.path, std::strerror(errno));
        return false;
    }
    file.text(out);
    // Cleared so that a value other than 0 after close comes from closing and not from an earlier
    // call. If writing failed before that, errno may stay 0 and the message falls back to "write
    // error".
    errno = 0;
    out.close();
    // close flushes the last buffered text, and a failure there or in an earlier write leaves the
    // stream in a failed state. Testing before close would miss text that never reached the disk.
    if (out) return true;
    std::cerr << "Could not write file\n"
              << file.path << ": " << (errno != 0 ? std::strerror(errno) : "write error") << '\n';
    return false;
}

// Accepts one number as well as a range: "5" sets both ends to 5 and "2-10" gives 2 and 10. Each
// number must be used up to its last character, so "2-10x" is refused. A leading dash leaves the
// first half empty, which makes std::stoi throw and gives false. Whether low exceeds high is not
// looked at here.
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

// Options are checked first, then existing files, then the data are drawn; up to that point
// nothing has been written.
int simulate_command(SimulateOptions& o) {
    SimulationSettings& s = o.settings;
    if (o.snp) {
        // With --snp the text of --alleles is not parsed at all, so even an unreadable one is
        // ignored.
        s.min_alleles = s.max_alleles = 2;
    } else if (!parse_range(o.alleles, s.min_alleles, s.max_alleles)) {
        std::cerr << "--alleles: expected MIN-MAX, for example 2-10, not \"" << o.alleles << "\"\n";
        return exit_usage;
    }
    // Recognises the option by a value other than 2, so giving 2 without --structure passes
    // unnoticed.
    if (o.structure_rows != 2 && !o.structure) {
        std::cerr << "--structure-rows goes with --structure\n";
        return exit_usage;
    }
    // Runs after the allele range is set, since that is part of the settings passed to it.
    if (const std::string problem = simulation_problem(s); !problem.empty()) {
        std::cerr << problem << '\n';
        return exit_usage;
    }
    // The prefix is appended directly, so the folder needs its slash. An empty folder stays empty:
    // a lone "/" would mean the root of the file system.
    if (!o.outdir.empty() && o.outdir.back() != '/') o.outdir += '/';
    const std::string base = o.outdir + o.prefix;
    MtGenerator generator;
    // The seed is kept in a variable because it goes into the generator, the file of true values
    // and the report, from which the same simulation can be asked for again.
    const uint32_t seed_value = o.has_seed ? o.seed : clock_seed();
    seed(generator, seed_value);

    // Every file of the simulation: its label in the report, its path and
    // what writes it (the VCF is written by htslib, to its path).
    SimulatedData data;
    const std::vector<SimulatedFile> files = simulated_files(o, seed_value, base, data, generator);
    for (const SimulatedFile& file : files) {
        std::error_code ec;
        // All paths are looked at before anything is simulated, so one existing file stops the
        // command while the others are still unwritten. The error_code form does not throw; a
        // failed look-up counts as no file.
        if (!o.force && std::filesystem::exists(file.path, ec)) {
            std::cerr << file.path << " already exists (use --force to replace it).\n";
            return exit_failure;
        }
    }
    // Assigned to the object the writers already refer to; a new variable here would leave them
    // writing the empty one. The simulation draws first from the seeded generator, and the writers
    // that need it continue from there.
    data = simulate(s, generator);
    // Stops at the first file that fails; those written before it stay on disk.
    for (const SimulatedFile& file : files)
        if (!write_simulated_file(file)) return exit_failure;
    std::cout << "Seed: " << seed_value << '\n';
    // Printed only once every file is written, so each path listed has been completed.
    for (const SimulatedFile& file : files) std::cout << file.label << file.path << '\n';
    return exit_ok;
}

}  // namespace tarvek
