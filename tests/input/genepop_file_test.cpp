/*
 * Checks that GENEPOP text becomes allele counts for each locus and population, or is refused with
 * a message that names the file and the line. Accepted data is written out as one line for each
 * locus, so that loci, allele codes and counts are compared together. The parameterised cases pass
 * no popmap: each Pop block is then a population labelled after its first individual. The last
 * test passes a popmap, which decides the populations in place of the blocks.
 */
#include "input/genepop_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "converted_loci.h"

namespace tarvek {
namespace {

// Each locus as "name codes | counts of each population ...".
std::vector<std::string> described(const ConvertedData& data) {
    // The lambda captures nothing, which lets it convert to the plain function pointer that the
    // shared helper takes.
    return testing::described(data, [](const ConvertedLocus& locus) { return locus.id; });
}

// `loci` holds the expected lines in file order, and `labels` the population labels in the order
// of the counts within those lines.
struct GenepopCase {
    const char* name;
    std::string text;
    std::vector<std::string> loci;
    std::vector<std::string> labels;
};

// The leading :: is needed for GoogleTest's namespace: inside tarvek, a plain testing:: finds
// tarvek::testing, where the shared helper is.
class GenepopFiles : public ::testing::TestWithParam<GenepopCase> {};

TEST_P(GenepopFiles, GiveTheCountsOfEachPopBlock) {
    const GenepopCase& c = GetParam();
    std::istringstream in(c.text);
    ConvertedData data;
    VcfReport report;
    std::string problem;
    ASSERT_TRUE(read_genepop(in, "micro.gen", nullptr, data, report, problem)) << problem;
    EXPECT_EQ(described(data), c.loci);
    std::vector<std::string> labels;
    for (const ConvertedPopulation& p : data.populations) labels.push_back(p.label);
    EXPECT_EQ(labels, c.labels);
}

// Each diploid genotype adds two alleles: 0102 and 0202 give L1 the counts 1 and 3. Codes stay
// text, so "098" keeps its zero. A code of zeros is a missing allele and is not counted: 0100 adds
// one 01 and nothing else. A haploid genotype adds one allele. A locus with a single allele over
// all populations is dropped, as L1 is where only 01 occurs. The second "cat" becomes "cat_3"
// because a later block already has the name "cat_2". The word Pop is accepted in any mix of
// cases.
INSTANTIATE_TEST_SUITE_P(
    Genepop, GenepopFiles,
    ::testing::Values(
        GenepopCase{"two_digit_codes_comma_header",
                    "Title\nL1, L2\nPop\nA1 , 0102 0303\nA2 , 0202 0304\nPOP\nB1 , 0101 0404\n",
                    {"L1 01,02 | 1 3 | 2 0", "L2 03,04 | 3 1 | 0 2"},
                    {"A1", "B1"}},
        GenepopCase{"three_digit_codes_locus_per_line",
                    "Title, with a comma\nL1\nL2\npop\nA1, 100102 098098\npOp\nB1, 102102 "
                    "098100\n",
                    {"L1 100,102 | 1 1 | 0 2", "L2 098,100 | 2 0 | 1 1"},
                    {"A1", "B1"}},
        GenepopCase{"missing_alleles",
                    "T\nL1,L2\nPop\nA1 , 0000 0102\nA2 , 0100 0\nPop\nB1 , 000000 0201\n"
                    "B2 , 0102 00\n",
                    {"L1 01,02 | 1 0 | 1 1", "L2 01,02 | 1 1 | 1 1"},
                    {"A1", "B1"}},
        GenepopCase{"haploid",
                    "T\nL1\nPop\nA1 , 01\nA2 , 02\nPop\nB1 , 02\nB2 , 00\n",
                    {"L1 01,02 | 1 1 | 0 1"},
                    {"A1", "B1"}},
        GenepopCase{"monomorphic_locus_dropped",
                    "T\nL1,L2\nPop\nA1 , 0101 0102\nPop\nB1 , 0101 0202\n",
                    {"L2 01,02 | 1 1 | 0 2"},
                    {"A1", "B1"}},
        // Blocks starting with the same individual's name get labels of their own.
        GenepopCase{"labels_made_unique",
                    "T\nL1\nPop\ncat , 0102\nPop\ncat , 0101\nPop\ncat_2 , 0202\n",
                    {"L1 01,02 | 1 1 | 2 0 | 0 2"},
                    {"cat", "cat_3", "cat_2"}},
        // A spreadsheet's byte-order mark and lone CR line ends.
        GenepopCase{"bom_and_cr_line_ends",
                    "\xEF\xBB\xBFT\rL1\rPop\rA1 , 0102\rPop\rB1 , 0101\r",
                    {"L1 01,02 | 1 1 | 2 0"},
                    {"A1", "B1"}}),
    [](const ::testing::TestParamInfo<GenepopCase>& p) { return std::string(p.param.name); });

// One refused file with the whole message expected for it; `name` becomes part of the test's name.
struct GenepopProblem {
    const char* name;
    std::string text;
    std::string message;
};

class GenepopProblems : public ::testing::TestWithParam<GenepopProblem> {};

TEST_P(GenepopProblems, NameTheFileAndTheLine) {
    const GenepopProblem& c = GetParam();
    std::istringstream in(c.text);
    ConvertedData data;
    VcfReport report;
    std::string problem;
    EXPECT_FALSE(read_genepop(in, "micro.gen", nullptr, data, report, problem));
    EXPECT_EQ(problem, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Genepop, GenepopProblems,
    ::testing::Values(
        GenepopProblem{"no_comma", "T\nL1\nPop\nA1 0101\n",
                       "micro.gen, line 4: expected an individual: name , genotype genotype ... "
                       "(no comma in \"A1 0101\")"},
        GenepopProblem{"too_few_genotypes", "T\nL1,L2\nPop\nA1 , 0101\n",
                       "micro.gen, line 4: individual \"A1\" has 1 genotypes; there are 2 loci"},
        GenepopProblem{"five_digits", "T\nL1\nPop\nA1 , 01012\n",
                       "micro.gen, line 4: genotype \"01012\" of locus L1: expected 2 or 3 digits "
                       "(haploid) or 4 or 6 digits (diploid)"},
        GenepopProblem{"letters", "T\nL1\nPop\nA1 , 01a2\n",
                       "micro.gen, line 4: genotype \"01a2\" of locus L1: expected 2 or 3 digits "
                       "(haploid) or 4 or 6 digits (diploid)"},
        GenepopProblem{"no_pop", "T\nL1\nL2\n",
                       "micro.gen, line 3: no Pop line: the file has no population"},
        GenepopProblem{"empty_block", "T\nL1\nPop\nPop\nB1 , 0101\n",
                       "micro.gen, line 4: Pop block without any individual before it"},
        GenepopProblem{"no_locus", "T\nPop\nA1 , 0101\n",
                       "micro.gen, line 2: Pop before any locus name"},
        GenepopProblem{"mixed_code_widths", "T\nL1,L2\nPop\nA1 , 0102 000000\nA2 , 001002 0101\n",
                       "micro.gen, line 5: genotype \"001002\" of locus L1: allele codes of 3 "
                       "digits, but those on line 4 have 2; a GENEPOP file writes every code with "
                       "the same number of digits"},
        GenepopProblem{"control_characters_escaped", "T\nL1,L2\nPop\nA\x1b[2J , 0101\n",
                       "micro.gen, line 4: individual \"A\\x1b[2J\" has 1 genotypes; there are "
                       "2 loci"},
        GenepopProblem{"nul_byte", std::string("T\nL1\nPop\nA1 , 01\0\n", 18),
                       "micro.gen, line 4: the file holds a NUL byte: it is not a text file"}),
    [](const ::testing::TestParamInfo<GenepopProblem>& p) { return std::string(p.param.name); });

TEST(Genepop, APopmapGroupsIndividualsIntoItsPopulations) {
    std::istringstream in("T\nL1\nPop\nA1 , 0102\nA2 , 0202\nPop\nB1 , 0101\nB2 , 0101\n");
    Popmap map;
    std::string problem;
    // cold is named first and becomes population 0, although the genotype file starts with an
    // individual of warm. B2 is not listed.
    std::istringstream popmap("B1\tcold\nA1\twarm\nA2\tcold\n");
    ASSERT_TRUE(read_popmap(popmap, "pops.txt", map, problem));
    ConvertedData data;
    VcfReport report;
    ASSERT_TRUE(read_genepop(in, "micro.gen", &map, data, report, problem)) << problem;
    // cold joins A2 (0202) and B1 (0101) from different Pop blocks, which gives 2 2; warm has only
    // A1 (0102), which gives 1 1.
    EXPECT_EQ(described(data), (std::vector<std::string>{"L1 01,02 | 2 2 | 1 1"}));
    EXPECT_EQ(data.populations[0].label, "cold");
    EXPECT_EQ(data.populations[0].samples, 2);
    EXPECT_EQ(report.samples_read, 4);
    // B2 is read but not used, so its 0101 must be missing from the counts above.
    EXPECT_EQ(report.samples_used, 3);
}

}  // namespace
}  // namespace tarvek
