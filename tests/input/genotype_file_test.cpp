#include "input/genotype_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "input/input_fixture.h"

namespace tarvek {
namespace {

using testing::default_state;
using testing::example_genotypes;
using testing::RecordedMessages;

// The counts as "n:c,c,c" per locus, populations separated by "|".
std::string data_of(const ModelState& s) {
    std::string out;
    for (const PopData& pop : s.pop_data) {
        for (const PopLocus& locus : pop.locus) {
            out += std::to_string(locus.allele_total) + ":";
            for (int32_t c : locus.data_allele_count) out += std::to_string(c) + ",";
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

Read read(const std::string& text, uint64_t limit = uint64_t{1} << 32,
          ModelState state = default_state()) {
    RecordedMessages recorded;
    std::istringstream in(text);
    std::ostringstream report;
    MemoryBudget budget{limit, recorded};
    const bool ok = read_genotype_file(state, in, "alleles.txt", &report, budget);
    return {ok, std::move(state), report.str(), recorded.texts};
}

const char* const example_data = "20:10,6,4, 20:12,8, |18:5,9,4, 18:9,9, |22:2,10,10, 22:15,7, |";

TEST(GenotypeFile, WorkedExample) {
    const Read r = read(example_genotypes);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.state.nb_locus, 2);
    EXPECT_EQ(r.state.nb_pop, 3);
    EXPECT_EQ(data_of(r.state), example_data);
    const PopLocus& locus = r.state.pop_data[1].locus[0];
    EXPECT_EQ(locus.allele_total, 18);
    EXPECT_EQ(locus.nb_alleles, 3);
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
    std::string crlf;
    for (char c : example_genotypes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string blocks =
        "[pop]=3\n1 22 3 2 10 10\n2 22 2 15 7\n"
        "[pop]=1\n1 20 3 10 6 4 99 99\n2 20 2 12 8\n"
        "[pop]=2\n\t1  18 3 5 9 4\n2 18 2 9 9";
    const Case cases[] = {
        {"CR LF line ends", crlf},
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
    const Read twice = read("[loci]=5\n[populations]=0\n[loci]=0\n");
    ASSERT_TRUE(twice.ok);
    EXPECT_EQ(twice.report,
              "There are 5 loci.\r\n\r\nThere are 0 populations.\r\n\r\n"
              "There are 0 loci.\r\n\r\n");
    EXPECT_EQ(twice.state.allele_freq.size(), 0u);

    const Read swapped = read("[populations]=3\n[loci]=2\n");
    EXPECT_EQ(swapped.report, "There are 3 populations.\r\n\r\nThere are 2 loci.\r\n\r\n");
}

TEST(GenotypeFile, SmallDataSets) {
    const Read empty = read("[loci]=0\n[populations]=0\n");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.state.pop_data.empty() && empty.state.allele_freq.empty());

    const Read no_loci = read("[loci]=0\n[populations]=2\n[pop]=2\n[pop]=1\n");
    ASSERT_TRUE(no_loci.ok);
    EXPECT_TRUE(no_loci.state.pop_data[0].locus.empty());

    // A locus with one allele carries no information but is accepted.
    const Read one_allele = read("[loci]=1\n[populations]=2\n[pop]=1\n1 4 1 4\n[pop]=2\n1 3 1 3\n");
    ASSERT_TRUE(one_allele.ok);
    EXPECT_EQ(one_allele.state.allele_freq[0].allele.size(), 1u);
}

// Arrays beyond the budget give the allocation message of the array at fault.
TEST(GenotypeFile, AllocationBeyondTheBudget) {
    struct Case {
        std::string text;
        int32_t nb_factors;
        const char* message;  // empty: reading succeeds
    };
    const Case cases[] = {
        // The message of each ends with the place of the line being read.
        {"[loci]=40000\n", 0,
         "Not enough memory for allele_freq bad allocation\nalleles.txt, line 1"},
        {"[loci]=1\n[populations]=30000\n", 0,
         "Not enough memory for pop_data bad allocation\nalleles.txt, line 2"},
        {"[loci]=20000\n[populations]=1\n[pop]=1\n", 0,
         "Not enough memory for pop[1].locus bad allocation\nalleles.txt, line 3"},
        {"[loci]=0\n[populations]=1\n[pop]=1\n", 200000,
         "Not enough memory for pop[1].factor bad allocation\nalleles.txt, line 3"},
        {"[loci]=1\n[populations]=1\n[pop]=1\n1 5 300000\n", 0,
         "Not enough memory for pop[1locus[1].data_allele_countbad allocation\nalleles.txt, line "
         "4"},
        {"[loci]=1\n[populations]=1\n[pop]=1\n1 5 100000\n", 0,
         "Not enough memory for freq_locus[1].allelebad allocation\nalleles.txt, line 4"},
        {"[loci]=1\n[populations]=1\n[pop]=1\n1 5 2147483647\n", 0,
         "Not enough memory for pop[1locus[1].data_allele_countbad allocation\nalleles.txt, line "
         "4"},
        // Re-created arrays give their bytes back.
        {"[loci]=20000\n[loci]=20000\n[populations]=0\n", 0, ""},
    };
    for (const Case& c : cases) {
        ModelState state = default_state();
        state.nb_factors = c.nb_factors;
        const Read r = read(c.text, 1000000, state);
        const std::string message = r.messages.empty() ? "" : r.messages[0];
        EXPECT_EQ(r.ok, *c.message == '\0') << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

}  // namespace
}  // namespace tarvek
