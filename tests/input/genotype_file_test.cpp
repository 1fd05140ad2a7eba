#include "input/genotype_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "input/input_fixture.h"

namespace tarvek {
namespace {

using testing::default_state;
using testing::example_genotypes;
using testing::PipeStream;
using testing::RecordedMessages;
using testing::with_line_ends;

// The counts as "n:c,c,c" per locus, populations separated by "|".
std::string data_of(const ModelState& s) {
    std::string out;
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        for (int32_t i = 0; i < s.nb_locus; ++i) {
            out += std::to_string(s.pop_data[j].allele_total[i]) + ":";
            for (int32_t k = 0; k < s.allele_freq[i].nb_alleles; ++k)
                out += std::to_string(counts_at(s, j, i)[k]) + ",";
            out += " ";
        }
        out += "|";
    }
    return out;
}

struct Read {
    bool ok;
    ModelState state;
    std::string report;
    std::vector<std::string> messages;
};

Read read_stream(std::istream& in, uint64_t limit, ModelState state) {
    RecordedMessages recorded;
    std::ostringstream report;
    MemoryBudget budget{limit, recorded};
    const bool ok = read_genotype_file(state, in, "alleles.txt", &report, budget);
    return {ok, std::move(state), report.str(), recorded.texts};
}

Read read(const std::string& text, uint64_t limit = uint64_t{1} << 32,
          ModelState state = default_state()) {
    std::istringstream in(text);
    return read_stream(in, limit, std::move(state));
}

// `bytes` bytes of comment lines, to give a file room for what its keys claim.
std::string room(size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "# room for the counts\n";
    return text;
}

const char* const example_data = "20:10,6,4, 20:12,8, |18:5,9,4, 18:9,9, |22:2,10,10, 22:15,7, |";

TEST(GenotypeFile, WorkedExample) {
    const Read r = read(example_genotypes);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.state.nb_locus, 2);
    EXPECT_EQ(r.state.nb_pop, 3);
    EXPECT_EQ(data_of(r.state), example_data);
    EXPECT_EQ(r.state.pop_data[1].allele_total[0], 18);
    EXPECT_EQ(r.state.count_offset, (std::vector<int64_t>{0, 3, 5}));
    EXPECT_EQ(r.state.allele_freq[0].nb_alleles, 3);
    EXPECT_EQ(r.state.allele_freq[1].nb_alleles, 2);
    EXPECT_EQ(r.report, "There are 2 loci.\r\n\r\nThere are 3 populations.\r\n\r\n");
    EXPECT_EQ(r.state.theta.size(), 3u);
    EXPECT_EQ(r.state.pop_data[2].factor.size(), 2u);
}

// Layouts that must read exactly as the worked example.
TEST(GenotypeFile, VariantsReadAsTheWorkedExample) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string blocks =
        "[pop]=3\n1 22 3 2 10 10\n2 22 2 15 7\n"
        "[pop]=1\n1 20 3 10 6 4 99 99\n2 20 2 12 8\n"
        "[pop]=2\n\t1  18 3 5 9 4\n2 18 2 9 9";
    const Case cases[] = {
        {"CR LF line ends", with_line_ends(example_genotypes, "\r\n")},
        {"CR line ends", with_line_ends(example_genotypes, "\r")},
        {"CR, LF and CR LF line ends mixed",
         with_line_ends(example_genotypes.substr(0, 70), "\r") + example_genotypes.substr(70, 40) +
             with_line_ends(example_genotypes.substr(110), "\r\n")},
        {"no final line end", example_genotypes.substr(0, example_genotypes.size() - 1)},
        {"blocks in any order, extra counts, no final line end",
         "[loci]=2\n[populations]=3\n" + blocks},
        {"comments with and without =, text after the counts",
         "title\nnote: a = b\n[loci]=2 loci\n# [loci] =5\n[populations]=3 pops\n" + blocks},
        {"populations before loci", "[populations]=3\n[loci]=2\n" + blocks},
        {"a second block replaces the first",
         "[loci]=2\n[populations]=3\n[pop]=2\n1 1 3 1 1 1\n2 1 2 1 1\n" + blocks},
    };
    for (const Case& c : cases) {
        const Read r = read(c.text);
        EXPECT_TRUE(r.ok) << c.what << (r.messages.empty() ? "" : ": " + r.messages[0]);
        EXPECT_EQ(data_of(r.state), example_data) << c.what;
    }
}

TEST(GenotypeFile, KeyLinesFollowTheKeys) {
    const Read twice = read("[loci]=2\n[populations]=1\n[loci]=1\n[pop]=1\n1 2 1 2\n");
    ASSERT_TRUE(twice.ok);
    EXPECT_EQ(twice.report,
              "There are 2 loci.\r\n\r\nThere are 1 populations.\r\n\r\n"
              "There are 1 loci.\r\n\r\n");
    EXPECT_EQ(twice.state.allele_freq.size(), 1u);

    const Read swapped = read("[populations]=3\n[loci]=2\n" + room(100));
    EXPECT_EQ(swapped.report, "There are 3 populations.\r\n\r\nThere are 2 loci.\r\n\r\n");
}

TEST(GenotypeFile, SmallDataSets) {
    const Read one = read("[loci]=1\n[populations]=1\n[pop]=1\n1 0 1 0");
    ASSERT_TRUE(one.ok) << one.messages[0];
    EXPECT_EQ(data_of(one.state), "0:0, |");

    // A locus with one allele carries no information but is accepted.
    const Read one_allele = read("[loci]=1\n[populations]=2\n[pop]=1\n1 4 1 4\n[pop]=2\n1 3 1 3\n");
    ASSERT_TRUE(one_allele.ok);
    EXPECT_EQ(one_allele.state.allele_freq[0].allele.size(), 1u);
}

// Counts are numbers of at least 0.
TEST(GenotypeFile, CountsAreNumbersOfAtLeastZero) {
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string block = "[pop]=1\n1 2 1 2\n";
    const Case cases[] = {
        {"[loci]=two\n[populations]=1\n" + block,
         "alleles.txt, line 1: the number of loci cannot be read: \"two\""},
        {"[loci]=\n[populations]=1\n" + block,
         "alleles.txt, line 1: the number of loci cannot be read: end of line"},
        {"[loci]=-1\n[populations]=1\n" + block,
         "alleles.txt, line 1: the number of loci cannot be negative: -1"},
        {"[loci]=99999999999\n[populations]=1\n" + block,
         "alleles.txt, line 1: the number of loci is out of range"},
        {"[loci]=1\n[populations]=x\n" + block,
         "alleles.txt, line 2: the number of populations cannot be read: \"x\""},
        {"[loci]=1\n[populations]=\x1b[2J\n" + block,
         "alleles.txt, line 2: the number of populations cannot be read: \"\\x1b[2J\""},
        {"[loci]=1\n[populations]=-2\n" + block,
         "alleles.txt, line 2: the number of populations cannot be negative: -2"},
        {"[loci]=1\n[populations]=0\n", "alleles.txt, line 3: there are 1 loci but no population"},
        {"[loci]=1\n" + block, "alleles.txt, line 2: [pop] block before the [populations] key"},
        {"[loci]=1\n# no populations\n",
         "alleles.txt, line 3: the file ends without a [populations] key"},
    };
    for (const Case& c : cases) {
        const Read r = read(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message}) << c.text;
    }
}

// A data set without loci is valid: its likelihood is 0 and a run samples the
// prior. The populations without a block get their arrays all the same.
TEST(GenotypeFile, ADataSetWithoutLoci) {
    struct Case {
        std::string text;
        int32_t populations;
    };
    const Case cases[] = {
        {"", 0},
        {"Example data\n\n", 0},
        {"[loci]=0\n[populations]=0\n", 0},
        {"[loci]=0\n[populations]=3\n", 3},
        {"[populations]=2\n", 2},
        {"[loci]=0\n[populations]=2\n[pop]=2\n", 2},
    };
    for (const Case& c : cases) {
        const Read r = read(c.text);
        ASSERT_TRUE(r.ok) << c.text << r.messages[0];
        EXPECT_EQ(r.state.nb_locus, 0) << c.text;
        EXPECT_EQ(r.state.nb_pop, c.populations) << c.text;
        EXPECT_TRUE(r.state.allele_freq.empty());
        ASSERT_EQ(r.state.pop_data.size(), static_cast<size_t>(c.populations));
        for (const PopData& p : r.state.pop_data) {
            EXPECT_TRUE(p.allele_total.empty());
            EXPECT_TRUE(p.allele_count.empty());
            EXPECT_EQ(p.factor.size(), 2u) << c.text;  // the default state has two factors
        }
    }
}

// A count the rest of the file cannot hold is refused before anything is
// allocated for it, with a budget that would hold little more than the file.
TEST(GenotypeFile, CountsBeyondWhatTheFileHolds) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"[loci]=40000000\n[populations]=1\n[pop]=1\n",
         "alleles.txt, line 1: the file has only 24 bytes left, too few for 40000000 loci: a "
         "[pop] block with a line for every locus takes at least 280000007 bytes"},
        {"[loci]=1\n[populations]=20000000\n[pop]=1\n",
         "alleles.txt, line 2: the file has only 8 bytes left, too few for 20000000 "
         "populations: each of the 20000000 [pop] blocks, with a line for every locus, takes at "
         "least 14 bytes"},
        // Both counts together, with a budget too small for their arrays.
        {"[populations]=20\n[loci]=6\n" + room(100),
         "alleles.txt, line 2: the file has only 110 bytes left, too few for 6 loci: each of "
         "the 20 [pop] blocks, with a line for every locus, takes at least 49 bytes"},
        // An empty data set of many populations: their chain values count too.
        {"[populations]=800000\n",
         "alleles.txt, line 1: the file has only 0 bytes left, too "
         "few for 800000 populations: each of the 800000 [pop] "
         "blocks, with a line for every locus, takes at least 14 "
         "bytes"},
        // A locus line must hold a character for each allele count it claims.
        {"[loci]=1\n[populations]=1\n[pop]=1\n1 2 100000000\n",
         "alleles.txt, line 4: population 1, locus 1: only 0 of 100000000 allele counts are "
         "given"},
        {"[loci]=1\n[populations]=1\n[pop]=1\n1 2 2147483647 1 1\n",
         "alleles.txt, line 4: population 1, locus 1: only 2 of 2147483647 allele counts are "
         "given"},
        {"[loci]=1\n[populations]=1\n[pop]=1\n1 2 99999999999 1 1\n",
         "alleles.txt, line 4: population 1, locus 1: only 2 of 2147483647 allele counts are "
         "given"},
        {"[loci]=1\n[populations]=1\n[pop]=1\n1 2 300 1 x\n",
         "alleles.txt, line 4: population 1, locus 1: allele count 2 is not an integer: \"x\""},
    };
    for (const Case& c : cases) {
        const Read r = read(c.text, 4096);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message}) << c.text;
    }
    // Loci whose arrays take more than 64 MiB only with their count offsets
    // are bounded by the file too, however large the budget.
    const Read r = read("[populations]=0\n[loci]=2000200\n");
    EXPECT_EQ(r.messages, std::vector<std::string>{
                              "alleles.txt, line 2: the file has only 0 bytes left, too few for "
                              "2000200 loci: a [pop] block with a line for every locus takes at "
                              "least 14001407 bytes"});
    // Small counts in a file cut short: the reading tells where the data stops.
    const Read cut = read(
        "[loci]=3\n[populations]=3\n[pop]=1\n1 2 1 2\n2 2 1 2\n3 2 1 2\n[pop]=2\n"
        "1 2 1 2\n2 2 1",
        4096);
    EXPECT_EQ(
        cut.messages,
        std::vector<std::string>{
            "alleles.txt, line 9: population 2, locus 2: only 0 of 1 allele counts are given"});
    const Read cut_at_line = read(
        "[loci]=3\n[populations]=3\n[pop]=1\n1 2 1 2\n2 2 1 2\n3 2 1 2\n"
        "[pop]=2\n1 2 1 2\n",
        4096);
    EXPECT_EQ(cut_at_line.messages,
              std::vector<std::string>{"Could not find allele count for population 2 at locus 2\n"
                                       "alleles.txt, line 9"});
    // A file that holds what its keys claim reads.
    const Read exact = read(
        "[populations]=2\n[loci]=2\n[pop]=1\n1 0 1 0\n2 0 1 0\n[pop]=2\n1 0 1 "
        "0\n2 0 1 0",
        4096);
    EXPECT_TRUE(exact.ok) << exact.messages[0];
}

// From a pipe the size of the file is unknown: the allocation guard alone
// stands between a count and the memory.
TEST(GenotypeFile, FromAPipeTheBudgetBoundsTheCounts) {
    PipeStream in("[loci]=40000000\n[populations]=1\n[pop]=1\n");
    const Read r = read_stream(in, 1000000, default_state());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages,
              std::vector<std::string>{
                  "Not enough memory for allele_freq bad allocation\nalleles.txt, line 1"});

    PipeStream example(with_line_ends(example_genotypes, "\r"));
    const Read piped = read_stream(example, 1000000, default_state());
    EXPECT_TRUE(piped.ok);
    EXPECT_EQ(data_of(piped.state), example_data);
}

// Arrays beyond the budget give the allocation message of the array at fault.
TEST(GenotypeFile, AllocationBeyondTheBudget) {
    struct Case {
        std::string text;
        int32_t nb_factors;
        const char* message;
    };
    std::string zeros;
    for (int i = 0; i < 300; ++i) zeros += "0 ";
    const Case cases[] = {
        // The message of each ends with the place of the line being read.
        {"[loci]=40\n" + room(400), 0,
         "Not enough memory for allele_freq bad allocation\nalleles.txt, line 1"},
        {"[loci]=1\n[populations]=30\n" + room(500), 0,
         "Not enough memory for pop_data bad allocation\nalleles.txt, line 2"},
        {"[loci]=22\n[populations]=1\n[pop]=1\n" + room(200), 0,
         "Not enough memory for pop[1].locus bad allocation\nalleles.txt, line 3"},
        {"[loci]=1\n[populations]=1\n[pop]=1\n" + room(20), 200,
         "Not enough memory for pop[1].factor bad allocation\nalleles.txt, line 3"},
        {"[loci]=1\n[populations]=1\n[pop]=1\n1 5 300 " + zeros + "\n", 0,
         "Not enough memory for pop[1locus[1].data_allele_countbad allocation\nalleles.txt, line "
         "4"},
        {"[loci]=1\n[populations]=1\n[pop]=1\n1 5 100 " + zeros + "\n", 0,
         "Not enough memory for freq_locus[1].allelebad allocation\nalleles.txt, line 4"},
        // Re-created arrays give their bytes back: reading gets past both keys.
        {"[loci]=20\n[loci]=20\n[populations]=1\n" + room(200), 0,
         "alleles.txt, line 14: the file ends without a [pop] block for population 1"},
    };
    for (const Case& c : cases) {
        ModelState state = default_state();
        state.nb_factors = c.nb_factors;
        const Read r = read(c.text, 1000, state);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message}) << c.text;
    }
}

}  // namespace
}  // namespace tarvek
