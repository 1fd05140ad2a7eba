/*
 * Runs read_input on a small worked example and on damaged variants of it, then compares the
 * result code, the messages shown, the report text and the state left behind. The helper read
 * wraps two texts in string streams and returns all four as an Outcome, while with_line edits a
 * text by line number. Success means 0, no message and a state that expect_consistent accepts;
 * failure means 1 and a single message. Many messages name a line, so a change to the example
 * shifts them.
 */
#include "input/input_reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "input/allocation_guard.h"
#include "input/available_memory.h"
#include "input/input_fixture.h"

namespace tarvek {
namespace {

using testing::default_state;
using testing::example_factors;
using testing::example_genotypes;
using testing::expect_consistent;
using testing::RecordedMessages;

const std::string& heading = testing::report_heading;

// Each factor is normalised by its mean and by the standard deviation taken over n, not n - 1. For
// G1 the mean of 12.5, 14.0 and 9.8 is 12.1, the squared deviations sum to 9.06, and the root of
// 9.06 / 3 is 1.73781, so population 1 gives 0.4 / 1.73781 = 0.230174. The strings joined here are
// inline variables of an included header, so they are initialised before this one.
const std::string example_report = heading +
                                   "There are 2 loci.\r\n\r\n"
                                   "There are 3 populations.\r\n\r\n" +
                                   testing::default_settings_lines +
                                   "Factors included: 2 and interaction\r\n"
                                   "\r\n"
                                   "Factors normalized: \r\n"
                                   "G1: \r\n"
                                   "Pop. 1: 0.230174\r\n"
                                   "Pop. 2: 1.09333\r\n"
                                   "Pop. 3: -1.3235\r\n"
                                   "\r\n"
                                   "G2: \r\n"
                                   "Pop. 1: -1.22474\r\n"
                                   "Pop. 2: 1.22474\r\n"
                                   "Pop. 3: 0\r\n"
                                   "\r\n"
                                   "Allele counts:\r\n"
                                   "Pop. 1 locus 1 :  10   6   4 \r\n"
                                   "Pop. 1 locus 2 :  12   8 \r\n"
                                   "\r\n"
                                   "Pop. 2 locus 1 :   5   9   4 \r\n"
                                   "Pop. 2 locus 2 :   9   9 \r\n"
                                   "\r\n"
                                   "Pop. 3 locus 1 :   2  10  10 \r\n"
                                   "Pop. 3 locus 2 :  15   7 \r\n"
                                   "\r\n";

// Makes the directory if needed, which is harmless to repeat, but not the file itself, so a caller
// can name a file that does not exist.
std::string temp_path(const std::string& name) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "tarvek_input_tests";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

struct Outcome {
    int32_t result;
    ModelState state;
    std::vector<std::string> messages;
    std::string report;  // the input check report, as far as it was written
};

// Takes the state by value, so the caller's copy is not touched and the changed one comes back in
// the Outcome. The texts may hold NUL bytes, since std::string carries its length.
Outcome read(const std::string& genotypes, const std::string& factors,
             ModelState state = default_state()) {
    RecordedMessages recorded;
    std::istringstream g(genotypes);
    std::istringstream f(factors);
    std::ostringstream out;
    CheckReport report{out, testing::default_report_settings()};
    const int32_t result =
        read_input(state, g, "alleles.txt", &f, "factors.txt", &report, recorded);
    return {result, std::move(state), recorded.texts, out.str()};
}

// The worked example with line `line` (from 1) replaced by `text`.
std::string with_line(int line, const std::string& text,
                      const std::string& base = example_genotypes) {
    std::istringstream in(base);
    std::string out, current;
    for (int n = 1; std::getline(in, current); ++n) out += (n == line ? text : current) + "\n";
    return out;
}

// Meant for a text that is already edited: with_line splits at LF, so on a CRLF text the line it
// replaces would lose its CR, and a CR-only text would look like a single line.
std::string with_crlf(const std::string& text) {
    return testing::with_line_ends(text, "\r\n");
}

std::string with_cr(const std::string& text) {
    return testing::with_line_ends(text, "\r");
}

TEST(InputReading, WorkedExampleReport) {
    const Outcome o = read(example_genotypes, example_factors);
    ASSERT_EQ(o.result, 0);
    EXPECT_TRUE(o.messages.empty());
    expect_consistent(o.state);
    EXPECT_EQ(o.report, example_report);

    // The report has CRLF line ends whatever the files use, so one expected text serves for all
    // three kinds of input.
    const Outcome crlf = read(with_crlf(example_genotypes), with_crlf(example_factors));
    ASSERT_EQ(crlf.result, 0);
    EXPECT_EQ(crlf.report, example_report);

    const Outcome cr = read(with_cr(example_genotypes), with_cr(example_factors));
    ASSERT_EQ(cr.result, 0);
    EXPECT_EQ(cr.report, example_report);
}

TEST(InputReading, FailureKeepsTheReportSoFar) {
    const Outcome o = read(
        "[loci]=3\n[populations]=2\n"
        "[pop]=1\n1 4 2 1 3\n2 4 2 2 2\n3 4 2 0 4\n"
        "[pop]=2\n1 4 2 1 3\n2 4 2 2 2\n",
        example_factors);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.messages, std::vector<std::string>{"Could not find allele count for population 2 "
                                                   "at locus 3\nalleles.txt, line 10"});
    EXPECT_EQ(o.report, heading + "There are 3 loci.\r\n\r\nThere are 2 populations.\r\n\r\n");
    // The report shows that 3 loci had been read, so 0 here means that a failure resets the state
    // and does not leave it half filled.
    EXPECT_EQ(o.state.nb_locus, 0);
    EXPECT_TRUE(o.state.pop_data.empty() && o.state.allele_freq.empty() && o.state.theta.empty());
}

TEST(InputReading, WithoutFactorsTheFactorStreamIsNeverUsed) {
    RecordedMessages recorded;
    ModelState state = default_state();
    state.nb_factors = 0;
    std::istringstream g(example_genotypes);
    ASSERT_EQ(read_input(state, g, "alleles.txt", nullptr, "", nullptr, recorded), 0);
    expect_consistent(state);

    // Every read from a stream that failed to open fails, so a result of 0 shows that its
    // condition does not matter when there are no factors.
    std::ifstream missing(temp_path("no such file.txt"));
    std::istringstream g2(example_genotypes);
    ASSERT_EQ(read_input(state, g2, "alleles.txt", &missing, "", nullptr, recorded), 0);
    expect_consistent(state);
}

// The second file has one locus and one population against two and three, so anything kept from
// the first run would show as a wrong size. It also gives the two count keys in the opposite
// order.
TEST(InputReading, EachRunStartsEmpty) {
    RecordedMessages recorded;
    ModelState state = default_state();
    std::istringstream g(example_genotypes);
    std::istringstream f(example_factors);
    ASSERT_EQ(read_input(state, g, "alleles.txt", &f, "factors.txt", nullptr, recorded), 0);
    state.nb_factors = 0;
    std::istringstream g2("[populations]=1\n[loci]=1\n[pop]=1\n1 3 1 3\n");
    ASSERT_EQ(read_input(state, g2, "alleles.txt", nullptr, "", nullptr, recorded), 0);
    EXPECT_EQ(state.nb_locus, 1);
    EXPECT_EQ(state.allele_freq.size(), 1u);
    expect_consistent(state);
}

// Read from a pipe, whose size is unknown, a count is held only by the memory
// the process can get.
TEST(InputReading, CountTooLargeForMemory) {
    // Fits in an int32_t, whose largest value is 2147483647, so the count must fail for memory and
    // not as out of range.
    const int64_t loci = 2000000000;
    // Where this many elements would fit in memory, the allocation could succeed and the expected
    // message would not appear.
    if (available_memory_bytes() / sizeof(FreqLocus) > static_cast<uint64_t>(loci)) {
        GTEST_SKIP() << "this machine could hold the array";
    }
    RecordedMessages recorded;
    ModelState state = default_state();
    // A string stream would not do: its size can be found by seeking, and a huge count is then
    // refused by the bytes left, as the case of 4000000 populations in Failures shows.
    testing::PipeStream g(with_line(2, "[loci]=2000000000"));
    std::istringstream f(example_factors);
    // The members of a brace list are evaluated from left to right, so read_input has finished
    // before state is moved from and the messages are copied.
    const Outcome o{read_input(state, g, "alleles.txt", &f, "factors.txt", nullptr, recorded),
                    std::move(state), recorded.texts, ""};
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.messages,
              std::vector<std::string>{
                  "Not enough memory for allele_freq bad allocation\nalleles.txt, line 2"});
}

TEST(InputReading, Failures) {
    struct Case {
        std::string genotypes;
        std::string factors;
        // The value -2 makes nb_factors + 1 equal to -1, a size no vector can have, which brings
        // out the alpha_included message without using up memory.
        int32_t nb_factors;
        const char* message;
    };
    const std::string g = example_genotypes;
    const std::string f = example_factors;
    const Case cases[] = {
        // Locus lines.
        {with_line(9, "1 18 2 9 9"), f, 2,
         "Could not find allele count for population 2 at locus 2\nalleles.txt, line 9"},
        {with_line(6, "1 20 3 10 6 4", with_line(5, "2 20 2 12 8")), f, 2,
         "Could not find allele count for population 1 at locus 1\nalleles.txt, line 5"},
        {with_line(7, "[pop]=2\n"), f, 2,
         "Could not find allele count for population 2 at locus 1\nalleles.txt, line 8"},
        {g.substr(0, g.size() - 12), f, 2,
         "Could not find allele count for population 3 at locus 2\nalleles.txt, line 12"},
        {with_line(11, "1 22 2 2 10"), f, 2,
         "alleles.txt, line 11: population 3, locus 1: 2 alleles, but population 1 has 3"},
        {with_crlf(with_line(11, "1 22 0")), f, 2,
         "alleles.txt, line 11: population 3, locus 1: the number of alleles is 0"},
        {with_cr(with_line(11, "1 22 0")), f, 2,
         "alleles.txt, line 11: population 3, locus 1: the number of alleles is 0"},
        {with_line(11, "1 22 3 2 10"), f, 2,
         "alleles.txt, line 11: population 3, locus 1: only 2 of 3 allele counts are given"},
        {with_line(11, "1 22 3 2 ten 10"), f, 2,
         "alleles.txt, line 11: population 3, locus 1: allele count 2 is not an integer: \"ten\""},
        // Control characters of the file never reach the terminal as they are.
        {with_line(11, "1 22 3 2 \x1b]0;x\x07\x1b[2J 10"), f, 2,
         "alleles.txt, line 11: population 3, locus 1: allele count 2 is not an integer: "
         "\"\\x1b]0;x\\x07\\x1b[2J\""},
        {with_line(8, "1 18 3 5 -9 4"), f, 2,
         "alleles.txt, line 8: population 2, locus 1: allele count 2 is negative (-9)"},
        {with_line(8, "1 18 3 5 99999999999 4"), f, 2,
         "alleles.txt, line 8: population 2, locus 1: allele count 2 is out of range"},
        {with_line(8, "1 -18 3 5 9 4"), f, 2,
         "alleles.txt, line 8: population 2, locus 1: the number of gene copies is negative (-18)"},
        {with_line(8, "1"), f, 2,
         "alleles.txt, line 8: population 2, locus 1: the number of gene copies cannot be read: "
         "end of line"},
        // Keys and blocks.
        {with_line(10, "[pop]=4"), f, 2,
         "alleles.txt, line 10: population number 4 is outside 1 to 3"},
        {with_line(10, "[pop]=three"), f, 2,
         "alleles.txt, line 10: the population number after [pop]= cannot be read: \"three\""},
        {with_line(3, "[pop]=1", with_line(2, "[populations]=3")), f, 2,
         "alleles.txt, line 3: [pop] block before the [loci] key"},
        {with_line(7, "[loci]=2"), f, 2,
         "alleles.txt, line 7: [loci] is given again after a [pop] block"},
        {with_line(7, "[populations]=2"), f, 2,
         "alleles.txt, line 7: [populations] is given again after a [pop] block"},
        {with_line(10, "[pop]=1"), f, 2,
         "alleles.txt, line 13: the file ends without a [pop] block for population 3"},
        // Counts.
        {with_line(2, "[loci]=two"), f, 2,
         "alleles.txt, line 2: the number of loci cannot be read: \"two\""},
        {with_line(2, "[loci]=-1"), f, 2,
         "alleles.txt, line 2: the number of loci cannot be negative: -1"},
        {with_line(3, "[populations]=-3"), f, 2,
         "alleles.txt, line 3: the number of populations cannot be negative: -3"},
        {with_line(3, "[populations]=three"), f, 2,
         "alleles.txt, line 3: the number of populations cannot be read: \"three\""},
        {"", f, 2,
         "alleles.txt: the data set has no population, so no factor can be read for it (use no "
         "factors)"},
        {with_line(3, "[populations]=400"), f, 2,
         "alleles.txt, line 13: the file ends without a [pop] block for population 4"},
        {with_line(3, "[populations]=4000000"), f, 2,
         "alleles.txt, line 3: the file has only 101 bytes left, too few for 4000000 "
         "populations: each of the 4000000 [pop] blocks, with a line for every locus, takes at "
         "least 21 bytes"},
        // What is no text, or not a file to read to its end.
        {with_line(5, std::string("1 20 3 10 \0 4", 14)), f, 2,
         "alleles.txt, line 5: the file holds a NUL byte: it is not a text file"},
        {g, with_line(2, std::string("[altitude]= 200 \0", 18), f), 2,
         "factors.txt, line 2: the file holds a NUL byte: it is not a text file"},
        {g, std::string(5, '\0'), 2,
         "factors.txt, line 1: the file holds a NUL byte: it is not a text file"},
        // Allocation.
        {with_line(12, "2 22 -2 15 7"), f, 2,
         "Not enough memory for pop[3locus[2].data_allele_countbad allocation\nalleles.txt, line "
         "12"},
        {g, f, -2, "Not enough memory for alpha_included bad allocation"},
        // Factors.
        {g, f, 3,
         "Factor(s) missing in factor file.\nfactors.txt, line 3: the file ends after 2 factors; 3 "
         "are to be read"},
        {g, "", 1,
         "Factor(s) missing in factor file.\nfactors.txt, line 1: the file ends after 0 factors; 1 "
         "is to be read"},
        {g, with_line(1, "[temperature]= 12.5 14.0", f), 2,
         "factors.txt, line 1: factor 1 has 2 values for 3 populations"},
        {g, with_line(2, "[altitude]= 200 high 850", f), 2,
         "factors.txt, line 2: factor 2, population 2: \"high\" is not a number"},
        {g, with_line(2, "[altitude]= 200 inf 850", f), 2,
         "factors.txt, line 2: factor 2, population 2: \"inf\" is not a number"},
        {g, with_line(1, "[temperature]= 12.5 1e999 9.8", f), 2,
         "factors.txt, line 1: factor 1, population 2: the number is out of range"},
        {g, std::string("\n") + with_line(2, "[altitude]= 850 850 850", f), 2,
         "factors.txt, line 3: factor 2 has the same value in every population, so it cannot be "
         "normalised"},
        {"[loci]=1\n[populations]=1\n[pop]=1\n1 2 1 2\n", f, 1,
         "factors.txt, line 1: factor 1 has the same value in every population, so it cannot be "
         "normalised"},
    };
    for (const Case& c : cases) {
        ModelState state = default_state();
        state.nb_factors = c.nb_factors;
        const Outcome o = read(c.genotypes, c.factors, state);
        EXPECT_EQ(o.result, 1) << c.message;
        EXPECT_EQ(o.messages, std::vector<std::string>{c.message});
        // Holds for failures in the factor file too: the populations already read from the
        // genotype file are dropped as well.
        EXPECT_TRUE(o.state.pop_data.empty() && o.state.alpha.empty()) << c.message;
    }
}

// A stop request ends a reading with a message at the line reached.
TEST(InputReading, StopRequestEndsTheReading) {
    struct Case {
        int64_t asks_before_stop;
        const char* message;
    };
    const Case cases[] = {
        {0, "alleles.txt, line 1: reading was stopped before the end of the file"},
        {6, "alleles.txt, line 7: reading was stopped before the end of the file"},
        {12, "factors.txt, line 1: reading was stopped before the end of the file"},
    };
    for (const Case& c : cases) {
        RecordedMessages recorded;
        // The recorder says yes only once, since its counter then drops from 0 to -1 and it
        // answers no again. The reader must act on that first yes or it would run on to the end.
        recorded.asks_before_stop = c.asks_before_stop;
        ModelState state = default_state();
        std::istringstream g(example_genotypes);
        std::istringstream f(example_factors);
        EXPECT_EQ(read_input(state, g, "alleles.txt", &f, "factors.txt", nullptr, recorded), 1);
        EXPECT_EQ(recorded.texts, std::vector<std::string>{c.message});
        EXPECT_TRUE(state.pop_data.empty());
    }
}

// Every prefix and every single-byte change of the worked example either reads
// into a consistent state or fails with one message; nothing else happens.
TEST(InputReading, CutAndChangedFilesNeverBreakTheReader) {
    // The ASSERT leaves only the lambda, so the loops go on with the next text. Both texts are
    // printed, as nothing else identifies the changed byte.
    auto check = [&](const std::string& genotypes, const std::string& factors) {
        const Outcome o = read(genotypes, factors, default_state());
        const std::string where = genotypes + "\n--\n" + factors;
        if (o.result == 0) {
            EXPECT_TRUE(o.messages.empty()) << where;
            expect_consistent(o.state);
        } else {
            ASSERT_EQ(o.result, 1) << where;
            EXPECT_EQ(o.messages.size(), 1u) << where;
        }
    };
    const std::string g = example_genotypes;
    const std::string f = example_factors;
    // The bound is included, so the empty text and the whole file are both tried: 163 runs here
    // and 55 for the factors.
    for (size_t cut = 0; cut <= g.size(); ++cut) check(g.substr(0, cut), f);
    for (size_t cut = 0; cut <= f.size(); ++cut) check(g, f.substr(0, cut));
    // One byte changes at a time while the other file stays whole, which makes 7 * (162 + 54) =
    // 1512 runs. No outcome is predicted for a given change, because a 9 put over a digit may read
    // well or fail; either is accepted if its own rules hold.
    for (const char changed : {'=', '-', '\n', 'x', '9', '\0', ']'}) {
        for (size_t at = 0; at < g.size(); ++at) {
            std::string text = g;
            text[at] = changed;
            check(text, f);
        }
        for (size_t at = 0; at < f.size(); ++at) {
            std::string text = f;
            text[at] = changed;
            check(g, text);
        }
    }
}

}  // namespace
}  // namespace tarvek
