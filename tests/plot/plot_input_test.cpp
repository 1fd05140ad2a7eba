/*
 * Checks the way from command-line words to data ready to draw. A table of word lists goes through
 * parse_plot_arguments; load_plot_input then gets arguments built by hand and files made by the
 * PlotFiles fixture. Its tests cover two sources of factor names: a factor file given outright,
 * and a run record found beside the results.
 */
#include "plot/plot_input.h"

#include <gtest/gtest.h>

#include "plot/plot_fixture.h"
#include "run/run_record.h"

namespace tarvek {
namespace {

TEST(PlotArguments, WhatTheWindowPassesAndMore) {
    struct Case {
        std::vector<std::string> args;
        bool usable;
        // std::nullopt means that no flag was given, which is different from the false that "0"
        // gives.
        std::optional<bool> interaction;
        std::string output;
    };
    // A last word of 0 or 1 after the files is the interaction flag, and a 2 in that place is
    // refused. Options may come before or after the files until a "--", after which each word is
    // taken as it stands.
    const Case cases[] = {
        {{"C:/runs/output.fst", "factors.txt", "1"}, true, true, ""},
        {{"output.fst", "factors.txt", "0"}, true, false, ""},
        {{"output.fst", "factors.txt"}, true, std::nullopt, ""},
        {{"output.fst", "factors.txt", "--output", "fig.svg"}, true, std::nullopt, "fig.svg"},
        {{"--output=fig.pdf", "output.fst", "factors.txt", "1"}, true, true, "fig.pdf"},
        {{"output.fst", "factors.txt", "2"}, false, std::nullopt, ""},
        {{"output.fst"}, true, std::nullopt, ""},  // the run record names the factors
        {{"a_chain1.fst", "a_chain2.fst", "f.txt", "1"}, true, true, ""},
        {{"a_chain1.fst", "a_chain2.fst"}, true, std::nullopt, ""},
        {{"a", "b", "1", "c"}, false, std::nullopt, ""},
        {{"a", "b", "--output"}, false, std::nullopt, ""},
        {{"a", "b", "--colour"}, false, std::nullopt, ""},
        // What the window passes: "--", then files that may look like options.
        {{"--", "--output=x.png", "-h", "0"}, true, false, ""},
        {{"--output", "f.png", "--", "a", "--output=x.png"}, true, std::nullopt, "f.png"},
        {{"--", "a", "b", "--"}, false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        PlotArguments a;
        const std::string problem = parse_plot_arguments(c.args, a);
        EXPECT_EQ(problem.empty(), c.usable) << c.args[0] << " " << problem;
        // For refused words the other fields are not compared, so the nullopt and "" in those rows
        // of the table are only fillers.
        if (!c.usable) continue;
        EXPECT_EQ(a.interaction, c.interaction) << c.args[0];
        EXPECT_EQ(a.output, c.output) << c.args[0];
        EXPECT_FALSE(a.help) << c.args[0];
    }
    PlotArguments version;
    EXPECT_EQ(parse_plot_arguments({"--version"}, version), "");
    EXPECT_TRUE(version.version);
    // The same object still holds true from the call before, so the check after this passes only
    // if the parser clears the flag.
    EXPECT_EQ(parse_plot_arguments({"--", "--version", "b"}, version), "");
    EXPECT_FALSE(version.version) << "after --, a file name";
    PlotArguments a;
    ASSERT_EQ(parse_plot_arguments({"--", "--output=x.png", "-h"}, a), "");
    // Of two words after "--", the first is the results file and the last the factor file, even
    // though both look like options.
    EXPECT_EQ(a.results, std::vector<std::string>{"--output=x.png"});
    EXPECT_EQ(a.factors, "-h");
}

using PlotInputs = testing::PlotFiles;

TEST_F(PlotInputs, FactorsNamedAndCountedFromTheFactorFile) {
    std::ofstream(results_, std::ios::binary) << rows(8);
    // The flag says two factors; without it the file's three keys are tried
    // first and the rows show that the run had only the first two.
    for (const std::optional<bool>& flag : {std::optional<bool>(true), std::optional<bool>()}) {
        const PlotInput in = load_plot_input({{results_}, factors_, flag, "", false});
        ASSERT_EQ(in.read.problem, ResultsProblem::none) << in.read.message;
        EXPECT_EQ(in.chains[0].factors.nb_factors, 2);
        EXPECT_TRUE(in.chains[0].factors.interaction);
        // Eight rows visit models 2, 4, 5 and 1 twice each, which gives four entries. The
        // assertion also protects the index 3 used next.
        ASSERT_EQ(in.summary.models.size(), 4u);
        EXPECT_EQ(in.summary.models[3].label, "temperature + altitude + interaction");
        EXPECT_EQ(in.summary.terms[1].label, "altitude");
    }
    // The rows contradict a flag of false: the third one is model 5 and ends in the nonzero
    // interaction value -0.072727. The message must name the results file.
    const PlotInput wrong = load_plot_input({{results_}, factors_, false, "", false});
    EXPECT_EQ(wrong.read.problem, ResultsProblem::bad_rows);
    EXPECT_NE(wrong.read.message.find(results_), std::string::npos) << wrong.read.message;
}

TEST_F(PlotInputs, RunRecordBesideTheResultsNamesFactorsAndPopulations) {
    std::ofstream(results_, std::ios::binary) << rows(8);
    std::ofstream(path("labels.txt")) << "creek\nlagoon\nestuary\n";
    RunSettings s;
    s.factors = factors_;
    // Two of the three keys in the factor file: this count is what keeps rain out of the names and
    // values expected below.
    s.nb_factors = 2;
    s.inter_requested = true;
    s.populations = path("labels.txt");
    // The record is found by its name, the stem of run.fst followed by _run.txt, in the same
    // folder.
    std::ofstream record(path("run_run.txt"), std::ios::binary);
    write_run_record(record, s);
    // Closing writes out what is still buffered, since load_plot_input opens the file for itself.
    record.close();
    // Neither a factor file nor a flag is passed, so the names, the count and the population
    // labels have to come from the record.
    const PlotInput in = load_plot_input({{results_}, "", std::nullopt, "", false});
    ASSERT_EQ(in.read.problem, ResultsProblem::none) << in.read.message;
    EXPECT_EQ(in.names, (std::vector<std::string>{"temperature", "altitude"}));
    EXPECT_EQ(in.populations, (std::vector<std::string>{"creek", "lagoon", "estuary"}));
    EXPECT_EQ(in.summary.quantities.back().label, "estuary");
    ASSERT_EQ(in.factor_values.size(), 2u);
    EXPECT_EQ(in.factor_values[1], (std::vector<double>{5, 1, 4}));
    // Without a record, the factor file is needed.
    std::filesystem::remove(path("run_run.txt"));
    // Same arguments as the successful call above; only the record is gone.
    EXPECT_NE(load_plot_input({{results_}, "", std::nullopt, "", false}).read.problem,
              ResultsProblem::none);
}

}  // namespace
}  // namespace tarvek
