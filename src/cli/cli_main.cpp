/*
 * Registers the commands with a parser, lets it fill the options record of the one chosen, and
 * hands that record to the command's function. The first argument is compared with the registered
 * names before parsing, so the commands have to be added by then. The value returned is an exit
 * code: the command's own, or the usage code when the command line is wrong. A success still
 * passes through finish_output, which turns it into a failure if the printed text was lost.
 */
#include "cli/cli_main.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>

#include "cli/commands.h"
#include "run/run_record.h"

namespace tarvek {

namespace {

// Runs the command chosen on the command line.
int run_parsed(CLI::App* check, CliOptions& check_options, CLI::App* run, CliOptions& run_options,
               CLI::App* simulate, SimulateOptions& simulate_options, CLI::App* summarize,
               SummarizeOptions& summarize_options, CLI::App* convert,
               ConvertOptions& convert_options, CLI::App* resume, ResumeOptions& resume_options,
               CLI::App* power, PowerOptions& power_options) {
    // After a successful parse exactly one of these is true, so the order of the tests does not
    // matter.
    if (check->parsed()) return check_command(check_options);
    if (run->parsed()) return run_command(run_options);
    if (simulate->parsed()) return simulate_command(simulate_options);
    if (summarize->parsed()) return summarize_command(summarize_options);
    if (convert->parsed()) return convert_command(convert_options);
    if (resume->parsed()) return resume_command(resume_options);
    if (power->parsed()) return power_command(power_options);
    return exit_usage;
}

// A standard output whose reader went away (`tarvek run ... | head -1`) does
// not end the program mid-run: the run finishes its files, and the lost output
// is told here, with a failing exit code.
int finish_output(int code) {
    // Text still in the buffer has not met a write error yet; flushing brings it out while the
    // exit code can still change.
    std::cout.flush();
    // A failed write leaves the stream in its error state, so this one test also covers output
    // lost earlier in the command.
    if (std::cout) return code;
    std::cerr << "tarvek: standard output was closed before everything was written to it\n";
    // Only a success is replaced. A stopped run keeps its own code, so the caller can still tell
    // it from a failure.
    return code == exit_ok ? exit_failure : code;
}

}  // namespace

int cli_main(int argc, char** argv) {
    // Writing to a closed pipe or beyond a file-size limit fails with an error
    // that is reported, rather than killing the program at once.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app{
        "Tarvek estimates the genetic differentiation F of each population and how strongly\n"
        "environmental factors drive it, by a Bayesian MCMC with reversible-jump model choice.",
        "tarvek"};
    // Exactly one command is required: with none, the parser throws and the program ends with the
    // usage code.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("tarvek ") + program_version());
    // The codes in this text are typed by hand, not taken from the exit constants, so a change to
    // either has to be made in both.
    app.footer(
        "Run 'tarvek COMMAND --help' for the options of a command.\n"
        "Exit codes: 0 success; 1 input or file failure, or No to the overwrite question;\n"
        "2 usage error; 130 run stopped by Ctrl-C or SIGTERM.");

    // Each command has its own record, a local of this function that lasts through both the
    // parsing and the command. The check and run commands share add_input_options but not a
    // record, so options given to one cannot reach the other.
    CliOptions check_options;
    CLI::App* check = app.add_subcommand(
        "check", "Read and check both input files and write the input check report");
    add_input_options(*check, check_options);

    CliOptions run_options;
    CLI::App* run = app.add_subcommand("run", "Run a complete analysis and write its results");
    add_input_options(*run, run_options);
    add_run_options(*run, run_options);
    run->footer(
        "The model, its priors and how to read the results: docs/model.md (installed in\n"
        "/usr/share/doc/tarvek/docs/). The results files' columns: docs/results.md and\n"
        "docs/file-formats.md.");

    SimulateOptions simulate_options;
    CLI::App* simulate = app.add_subcommand(
        "simulate", "Draw a data set from the model: genotype file, factor file and true values");
    add_simulate_options(*simulate, simulate_options);

    SummarizeOptions summarize_options;
    CLI::App* summarize = app.add_subcommand(
        "summarize", "Posterior summary of main results files: models, terms and parameters");
    add_summarize_options(*summarize, summarize_options);

    ConvertOptions convert_options;
    CLI::App* convert = app.add_subcommand(
        "convert",
        "Convert a VCF/BCF with a popmap, a GENEPOP or a STRUCTURE file, and an environment "
        "table into a genotype file and a factor file");
    add_convert_options(*convert, convert_options);

    ResumeOptions resume_options;
    CLI::App* resume = app.add_subcommand(
        "resume", "Go on with a run stopped by Ctrl-C, SIGTERM or a kill, from its checkpoint");
    add_resume_options(*resume, resume_options);

    PowerOptions power_options;
    CLI::App* power = app.add_subcommand(
        "power",
        "What a design can detect: draw data sets with given effects, analyse each, and report "
        "how often each factor is detected; or check the sampler's calibration");
    add_power_options(*power, power_options);
    power->footer(
        "Defaults: the example's design (16 populations, 60 loci of 2-8 alleles, 30\n"
        "individuals, 2 factors), effects of factor 1 from 0 to 1.5, 100 replicates each,\n"
        "analysed in double precision with short runs (docs/validation.md says why they\n"
        "suffice). A study that is stopped goes on where it was when the same command is\n"
        "given again.");

    // A mistyped command is named, rather than taken for a missing one (or
    // answered with the general help when --help follows it).
    std::string names;
    bool known = false;
    // The empty filter gives every registered command. Called without an argument, the method
    // gives the commands already parsed, and before parsing there are none.
    for (CLI::App* command : app.get_subcommands({})) {
        names += (names.empty() ? "" : ", ") + command->get_name();
        // The test of argc comes first, because without arguments there is no name in argv[1] to
        // compare.
        known = known || (argc > 1 && command->check_name(argv[1]));
    }
    // With "tarvek rnu --help" the first argument is no command and has no dash, so the message
    // names it and lists the real ones. No argument at all, or a first one such as --version, goes
    // on to the parser. An empty first argument counts as an unknown command.
    if (argc > 1 && argv[1][0] != '-' && !known) {
        std::cerr << "Unknown command '" << argv[1] << "'. The commands are: " << names
                  << ".\nRun with --help for more information.\n";
        return exit_usage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The parser also throws for --help and --version. Its exit function prints the text and
        // returns 0 for those, which gives a success; its various nonzero codes for real errors
        // all become the one usage code.
        return app.exit(e) == 0 ? exit_ok : exit_usage;
    }
    return finish_output(run_parsed(check, check_options, run, run_options, simulate,
                                    simulate_options, summarize, summarize_options, convert,
                                    convert_options, resume, resume_options, power, power_options));
}

}  // namespace tarvek
