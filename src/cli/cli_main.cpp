#include "cli/cli_main.h"

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "run/run_record.h"

namespace tarvek {

int cli_main(int argc, char** argv) {
    CLI::App app{
        "Tarvek estimates the genetic differentiation F of each population and how strongly\n"
        "environmental factors drive it, by a Bayesian MCMC with reversible-jump model choice."};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("tarvek ") + program_version());
    app.footer(
        "Run 'tarvek COMMAND --help' for the options of a command.\n"
        "Exit codes: 0 success; 1 input or file failure, or No to the overwrite question;\n"
        "2 usage error; 130 run stopped by Ctrl-C or SIGTERM.");

    CliOptions check_options;
    CLI::App* check = app.add_subcommand(
        "check", "Read and check both input files and write the input check report");
    add_input_options(*check, check_options);

    CliOptions run_options;
    CLI::App* run = app.add_subcommand("run", "Run a complete analysis and write its results");
    add_input_options(*run, run_options);
    add_run_options(*run, run_options);

    SimulateOptions simulate_options;
    CLI::App* simulate = app.add_subcommand(
        "simulate", "Draw a data set from the model: genotype file, factor file and true values");
    add_simulate_options(*simulate, simulate_options);

    SummarizeOptions summarize_options;
    CLI::App* summarize = app.add_subcommand(
        "summarize", "Posterior summary of main results files: models, terms and parameters");
    add_summarize_options(*summarize, summarize_options);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? exit_ok : exit_usage;
    }
    if (check->parsed()) return check_command(check_options);
    if (run->parsed()) return run_command(run_options);
    if (simulate->parsed()) return simulate_command(simulate_options);
    if (summarize->parsed()) return summarize_command(summarize_options);
    return exit_usage;
}

}  // namespace tarvek
