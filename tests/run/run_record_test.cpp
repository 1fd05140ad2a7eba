/*
 * Checks that settings written as a text record of "key: value" lines come back unchanged, and
 * that a record which cannot be read is refused with a message naming the file and, unless the
 * file is empty, the line. The round trips go through read_back, which writes to a string and
 * parses it again, and expect_same_record, which compares the two sides field by field. The
 * remaining tests cover the folder stored in the record and the command line built from the same
 * settings.
 */
#include "run/run_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace tarvek {
namespace {

// Every setting that a run record holds, compared one by one.
void expect_same_record(const RunSettings& a, const RunSettings& b) {
    // A setting added to the record needs a line here, or the round trips will not notice its
    // loss. The doubles are compared exactly, so the text must carry enough digits to restore the
    // same value. run_folder is left out because a blank one is written as the current folder and
    // so does not read back equal.
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.genotypes, b.genotypes);
    EXPECT_EQ(a.factors, b.factors);
    EXPECT_EQ(a.source.vcf, b.source.vcf);
    EXPECT_EQ(a.source.genepop, b.source.genepop);
    EXPECT_EQ(a.source.popmap, b.source.popmap);
    EXPECT_EQ(a.source.environment, b.source.environment);
    EXPECT_EQ(a.source.factor_columns, b.source.factor_columns);
    EXPECT_EQ(a.source.filters.pass_only, b.source.filters.pass_only);
    EXPECT_EQ(a.source.filters.min_called, b.source.filters.min_called);
    EXPECT_EQ(a.source.filters.max_alleles, b.source.filters.max_alleles);
    EXPECT_EQ(a.source.filters.regions, b.source.filters.regions);
    EXPECT_EQ(a.source.filters.thin, b.source.filters.thin);
    EXPECT_EQ(a.nb_factors, b.nb_factors);
    EXPECT_EQ(a.inter_requested, b.inter_requested);
    EXPECT_EQ(a.RJcheck, b.RJcheck);
    EXPECT_EQ(a.outdir, b.outdir);
    EXPECT_EQ(a.out_file, b.out_file);
    EXPECT_EQ(a.nr_out, b.nr_out);
    EXPECT_EQ(a.interval, b.interval);
    EXPECT_EQ(a.burnin, b.burnin);
    EXPECT_EQ(a.nb_pilot, b.nb_pilot);
    EXPECT_EQ(a.pilot_length, b.pilot_length);
    EXPECT_EQ(a.var_prop_alpha, b.var_prop_alpha);
    EXPECT_EQ(a.var_prop_theta, b.var_prop_theta);
    EXPECT_EQ(a.var_prop_sigma, b.var_prop_sigma);
    EXPECT_EQ(a.var_prop_p, b.var_prop_p);
    EXPECT_EQ(a.mean_alpha, b.mean_alpha);
    EXPECT_EQ(a.var_alpha, b.var_alpha);
    EXPECT_EQ(a.pilots, b.pilots);
    EXPECT_EQ(a.acct_rate, b.acct_rate);
    EXPECT_EQ(a.allele_freq, b.allele_freq);
    EXPECT_EQ(a.check_input, b.check_input);
    EXPECT_EQ(a.precision, b.precision);
    EXPECT_EQ(a.nb_iterations, b.nb_iterations);
    EXPECT_EQ(a.pilot_total, b.pilot_total);
}

RunSettings read_back(const RunSettings& written) {
    std::ostringstream out;
    write_run_record(out, written);
    std::istringstream in(out.str());
    RunSettings read;
    std::string problem;
    // An ASSERT cannot be used in a function that returns a value. After a failure the caller
    // still gets `read`, and its comparisons go on.
    EXPECT_TRUE(read_run_record(in, "out_run.txt", read, problem)) << problem;
    return read;
}

TEST(RunRecord, ReadsBackEverySettingWritten) {
    RunSettings s;  // every setting away from its default
    // 2^32 - 1, the largest 32-bit seed, which a reader going through a signed 32-bit integer
    // would lose.
    s.seed = 4294967295u;
    s.genotypes = "/data/lake genotypes.txt";
    s.factors = "it's factors.txt";
    s.nb_factors = 2;
    s.inter_requested = false;
    s.RJcheck = false;
    // The value itself contains a colon and a space, the same pair that separates key from value,
    // so a line has to be split at the first one only.
    s.outdir = "/results: lakes/";
    s.out_file = "run 1";
    s.nr_out = 123;
    s.interval = 7;
    s.burnin = 0;
    s.nb_pilot = 3;
    s.pilot_length = 11;
    // The sum is 0.30000000000000004 as a double. Written with six digits it would come back as
    // 0.3, which is a different double, and the exact comparison would fail.
    s.var_prop_alpha = 0.1 + 0.2;  // not a short decimal
    s.var_prop_theta = 1e-300;
    s.var_prop_sigma = 2.5;
    s.var_prop_p = 0.05;
    s.mean_alpha = -1.25;
    s.var_alpha = 3.0;
    s.pilots = true;
    s.acct_rate = true;
    s.allele_freq = true;
    s.check_input = false;
    s.precision = Precision::fast;
    derive_settings(s);
    expect_same_record(read_back(s), s);
    expect_same_record(read_back(RunSettings{}), RunSettings{});
}

TEST(RunRecord, ReadsBackTheConversionOfAVariantFile) {
    RunSettings s;
    s.source.vcf = "lakes.vcf.gz";
    s.source.popmap = "popmap.txt";
    s.source.environment = "env.csv";
    // The order counts too, since the vectors are compared element by element.
    s.source.factor_columns = {"rain", "lat"};
    s.source.filters.pass_only = true;
    s.source.filters.min_called = 0.75;
    s.source.filters.max_alleles = 2;
    s.source.filters.regions = "chr1:1-1000,chr2";
    s.source.filters.thin = 500;
    // An empty name must come back empty and must not make the record unreadable.
    s.outdir = "";
    expect_same_record(read_back(s), s);

    RunSettings genepop;
    genepop.source.genepop = "lakes.gen";
    expect_same_record(read_back(genepop), genepop);
}

TEST(RunRecord, ALineThatCannotBeReadIsNamedWithItsFile) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"", "out_run.txt: the file is empty"},
        {"# comment\r\nseed: 12\r\nsample-size 10\r\n",
         "out_run.txt, line 3: \"sample-size 10\" is not a line \"key: value\""},
        {"seed: -1\r\n", "out_run.txt, line 1: \"-1\" is not a valid value of seed"},
        {"sample-size: 10x\n", "out_run.txt, line 1: \"10x\" is not a valid value of sample-size"},
        {"threads: 4\n", "out_run.txt, line 1: \"threads\" is not a setting of a run record"},
        {"reversible-jump: maybe\n",
         "out_run.txt, line 1: \"maybe\" is not a valid value of reversible-jump"},
        {"precision: single\n",
         "out_run.txt, line 1: \"single\" is not a valid value of precision"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        RunSettings s;
        // None of the texts contains 77, so a value stored before the failure would show.
        s.nr_out = 77;
        std::string problem;
        EXPECT_FALSE(read_run_record(in, "out_run.txt", s, problem)) << c.text;
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(s.nr_out, 77) << "a record that cannot be read changes nothing";
    }
}

// The record names the folder its relative names are taken in: the current
// folder of the run, or the one a record read back gave; older records
// without it still read.
TEST(RunRecord, NamesTheFolderTheRunWasStartedIn) {
    EXPECT_EQ(read_back(RunSettings{}).run_folder, std::filesystem::current_path().string());
    RunSettings from_record;
    from_record.run_folder = "/data/lakes";
    EXPECT_EQ(read_back(from_record).run_folder, "/data/lakes");
    std::ostringstream out;
    write_run_record(out, from_record);
    // Pins the place of the folder, between the seed and the genotypes, and the \r\n line ends.
    EXPECT_NE(out.str().find("\r\nseed: 0\r\nrun-folder: /data/lakes\r\ngenotypes: "),
              std::string::npos)
        << out.str();

    std::istringstream older("seed: 5\r\ngenotypes: alleles.txt\r\n");
    RunSettings s;
    std::string problem;
    ASSERT_TRUE(read_run_record(older, "old_run.txt", s, problem)) << problem;
    // The reader leaves the folder blank and does not fill in the current one, so an older record
    // stays distinguishable from one that names its folder.
    EXPECT_EQ(s.run_folder, "");
    EXPECT_EQ(s.genotypes, "alleles.txt");
}

TEST(RunRecord, CommandLeavesTheSeedOutWhenAsked) {
    RunSettings s;
    s.seed = 42;
    EXPECT_NE(equivalent_command(s).find(" --seed 42"), std::string::npos);
    // Searches for the bare flag, so that neither the flag nor its value may remain.
    EXPECT_EQ(equivalent_command(s, false).find("--seed"), std::string::npos);
}

}  // namespace
}  // namespace tarvek
