// The commands of the `tarvek` program. Each returns the process's exit code:
// 0 success, 1 input or file failure (or No to overwrite), 2 usage error,
// 130 a run stopped by Ctrl-C or SIGTERM.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_monitor.h"
#include "cli/options.h"
#include "input/convert_input.h"
#include "power/power_design.h"
#include "results/file_outputs.h"
#include "run/run_chains.h"
#include "run/run_outcome.h"
#include "simulate/simulation.h"

namespace tarvek {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;
constexpr int exit_stopped = 130;

struct SimulateOptions {
    SimulationSettings settings;
    std::string alleles = "2-10";
    bool snp = false;
    bool has_seed = false;
    uint32_t seed = 0;
    std::string outdir;
    std::string prefix = "simulated";
    bool force = false;
    bool vcf = false;            // also a bgzipped VCF, its popmap and an environment table
    bool genepop = false;        // also a GENEPOP file
    bool structure = false;      // also a STRUCTURE-format file
    int32_t structure_rows = 2;  // its rows per individual
};

void add_simulate_options(CLI::App& app, SimulateOptions& options);
int simulate_command(SimulateOptions& options);

// `tarvek convert`: a VCF/BCF with its popmap (or a GENEPOP or STRUCTURE file) and an
// environment table into a genotype file, a factor file and two maps.
struct ConvertOptions {
    ConvertSettings source;
    std::string outdir;
    std::string prefix = "converted";
    bool force = false;
};

void add_convert_options(CLI::App& app, ConvertOptions& options);
int convert_command(ConvertOptions& options);

// Prints what converting read and left out.
void print_convert_report(std::ostream& out, const ConvertSettings& source,
                          const ConvertedData& data, const VcfReport& report);

// "Note: N sites name what the header does not define (...)", when some do.
void print_undefined_note(std::ostream& out, const VcfReport& report);

// Converts as `tarvek convert` does, with a progress line on standard error
// for long conversions; prints the problem and returns false on failure.
bool convert_with_progress(const ConvertSettings& source, ConvertedData& data, VcfReport& report);

// `tarvek summarize`: the posterior summary of one or more main results files.
struct SummarizeOptions {
    std::vector<std::string> files;  // one main results file per chain
    std::string factors;             // factor file: names and number of the factors
    std::string populations;         // labels of the populations; empty: the run record's
    int32_t nb_factors = -1;         // number of factors; -1 takes the factor file's keys
    bool interaction = false;        // the rows end with a_inter
    bool no_interaction = false;     // the rows have no a_inter
    int64_t burnin_rows = 0;         // rows left out at the start of every file
    std::string format = "text";     // text, tsv or json
};

void add_summarize_options(CLI::App& app, SummarizeOptions& options);
int summarize_command(SummarizeOptions& options);

// What the command line does when a run or a resumed run has ended: the
// stop and checkpoint lines, the time, the files written (per chain when there
// are several) and one summary over every chain. Returns the exit code.
int end_of_chains(const ChainsResult& result, CliMonitor& monitor, const ChainsOfRun& run,
                  const RunSettings& settings, bool quiet);

// Writes the text summary of the main results file of a finished run, with
// the run's factors and interaction and the names of its factor file. When the
// file cannot be summarised, writes "No summary: " and why, and returns false.
bool print_text_summary(std::ostream& out, const std::string& results_path,
                        const RunSettings& settings);

// The same over the main results files of several chains of one run, with
// R-hat.
bool print_text_summary(std::ostream& out, const std::vector<std::string>& results_paths,
                        const RunSettings& settings);

int check_command(CliOptions& options);
int run_command(CliOptions& options);

// `tarvek resume CHECKPOINT...`: goes on with a stopped or killed run, or with
// the chains of one side by side.
struct ResumeOptions {
    std::vector<std::string> checkpoints;
    int32_t threads = 0;  // 0: the processors available
    double checkpoint_every = 10;
    bool quiet = false;
};

void add_resume_options(CLI::App& app, ResumeOptions& options);
int resume_command(ResumeOptions& options);

// `tarvek power`: what a design can detect, from replicates drawn and
// analysed; or, with --calibrate, the sampler checked by the ranks of true
// values drawn from the prior.
struct PowerOptions {
    PowerDesign design;
    std::string alleles = "2-8";
    bool snp = false;
    int32_t individuals = 30;
    int32_t gene_copies = 0;           // instead of 2 x individuals when given
    std::vector<std::string> effects;  // each "a1,a2,..."
    std::string grid;                  // FROM:TO:COUNT of factor 1
    int32_t threads = 0;               // 0: the processors available
    std::string outdir;
    std::string prefix = "power";
    std::string shard;               // K/N
    std::vector<std::string> merge;  // replicates tables to summarise
    std::string only;                // E:R
    std::string keep_files;          // folder of the replicates' own files
    bool force = false;
    bool quiet = false;
};
void add_power_options(CLI::App& app, PowerOptions& options);
int power_command(PowerOptions& options);

// The exit code of a run that ended so.
int exit_code(RunOutcome outcome);

// Prints "Could not open file", then the path and the system's reason.
void report_could_not_open(const std::string& path, const std::string& reason);

}  // namespace tarvek
