/*
 * Feeds short genotype tables to read_structure from memory and checks the allele counts,
 * populations and messages that come back. Accepted texts and refused ones have a table each, run
 * by one parameterized test per table; a case carries its own StructureLayout, because the same
 * rows mean different things with one or two rows per individual. The name "data.str" is just a
 * label for the messages, as no file is opened. Two tests outside the tables cover a stop request
 * and the totals of the report.
 */
#include "input/structure_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "converted_loci.h"

namespace tarvek {
namespace {

// Each locus as "name codes | counts of each population ...".
std::vector<std::string> described(const ConvertedData& data) {
    return testing::described(data, [](const ConvertedLocus& locus) { return locus.id; });
}

// The defaults keep a case short: layout(2) means two rows per individual, no extra columns and -9
// for a missing allele, while layout(2, 2) puts two columns to be skipped between the population
// and the alleles.
StructureLayout layout(int32_t rows, int32_t extra = 0, int32_t missing = -9) {
    return StructureLayout{rows, extra, missing};
}

// A text to read with what must come out of it. `labels` and `samples` go together by position,
// and the counts in `loci` follow the same order of populations, so a new population has to be
// added to all three.
struct StructureCase {
    const char* name;
    std::string text;
    StructureLayout layout;
    std::vector<std::string> loci;
    std::vector<std::string> labels;  // populations, then each one's individuals
    std::vector<int32_t> samples;
};

class StructureFiles : public ::testing::TestWithParam<StructureCase> {};

TEST_P(StructureFiles, GiveTheCountsOfEachPopulation) {
    const StructureCase& c = GetParam();
    std::istringstream in(c.text);
    ConvertedData data;
    VcfReport report;
    std::string problem;
    // A refusal ends the test here and prints its message, before the data are looked at.
    ASSERT_TRUE(read_structure(in, "data.str", c.layout, data, report, problem)) << problem;
    EXPECT_EQ(described(data), c.loci);
    std::vector<std::string> labels;
    std::vector<int32_t> samples;
    // The two fields are gathered into plain lists so that a mismatch prints the whole list, order
    // included.
    for (const ConvertedPopulation& p : data.populations) {
        labels.push_back(p.label);
        samples.push_back(p.samples);
    }
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(samples, c.samples);
}

// In two_rows, north holds a1 (100 and 102) and a2 (104 and 100), hence 2 1 1 for alleles 100, 102
// and 104; the lone 14 of b1 beside a -9 still counts as one copy, hence 0 1. A locus left with
// fewer than two alleles is dropped without renumbering the others: in missing_code, where 0 is
// missing, the first locus holds just the allele -9 and goes, and the next is still called locus2.
// In header_as_wide a name repeated over the two columns of its locus is taken once.
INSTANTIATE_TEST_SUITE_P(
    Structure, StructureFiles,
    ::testing::Values(
        // Two rows per individual, no header: loci named locus1, locus2, ...;
        // populations in the order they first appear.
        StructureCase{"two_rows",
                      "a1 north 100 12\na1 north 102 12\nb1 south 100 14\nb1 south 100 -9\n"
                      "a2 north 104 14\na2 north 100 12\n",
                      layout(2),
                      {"locus1 100,102,104 | 2 1 1 | 2 0 0", "locus2 12,14 | 3 1 | 0 1"},
                      {"north", "south"},
                      {2, 1}},
        StructureCase{"one_row_tabs_and_spaces",
                      "a1\tnorth\t100 102\t12 12\nb1 south  100 100 14\t-9\n",
                      layout(1),
                      {"locus1 100,102 | 1 1 | 2 0", "locus2 12,14 | 2 0 | 0 1"},
                      {"north", "south"},
                      {1, 1}},
        // A first row of one name per locus.
        StructureCase{"header_of_names",
                      "msA msB\nx1 p 1 3\nx1 p 2 4\n",
                      layout(2),
                      {"msA 1,2 | 1 1", "msB 3,4 | 1 1"},
                      {"p"},
                      {1}},
        // A first row as wide as the genotype rows, not numbers where alleles go.
        StructureCase{"header_as_wide",
                      "id pop msA msA msB msB\nx1 p 1 2 3 4\n",
                      layout(1),
                      {"msA 1,2 | 1 1", "msB 3,4 | 1 1"},
                      {"p"},
                      {1}},
        // Numeric locus names: told apart by their number of fields.
        StructureCase{"numeric_header",
                      "7 8\nx1 p 1 3\nx1 p 2 4\n",
                      layout(2),
                      {"7 1,2 | 1 1", "8 3,4 | 1 1"},
                      {"p"},
                      {1}},
        StructureCase{"extra_columns",
                      "L1 L2\nx1 p 0.5 flag 1 3\nx1 p 0.5 flag 2 3\ny1 q - - 1 4\ny1 q - - 1 4\n",
                      layout(2, 2),
                      {"L1 1,2 | 1 1 | 2 0", "L2 3,4 | 2 0 | 0 2"},
                      {"p", "q"},
                      {1, 1}},
        // Another missing code; -9 is then an allele.
        StructureCase{"missing_code",
                      "x1 p 0 -9 5 5\ny1 q 0 0 -9 6\n",
                      layout(1, 0, 0),
                      {"locus2 -9,5,6 | 0 2 0 | 1 0 1"},
                      {"p", "q"},
                      {1, 1}},
        // Microsatellite sizes, CR LF line ends, blank lines, a single population.
        StructureCase{"sizes_crlf_blank_lines",
                      "\r\nx1 p 201 -9\r\n\r\nx1 p 199 -9\r\nx2 p 305 -9\r\nx2 p 201 -9\r\n",
                      layout(2),
                      {"locus1 199,201,305 | 1 2 1"},
                      {"p"},
                      {2}},
        StructureCase{
            "one_individual_one_row", "x1 p 1 2\n", layout(1), {"locus1 1,2 | 1 1"}, {"p"}, {1}}),
    [](const ::testing::TestParamInfo<StructureCase>& p) { return std::string(p.param.name); });

// A text that must be refused, with the whole message expected for it.
struct StructureProblem {
    const char* name;
    std::string text;
    StructureLayout layout;
    std::string message;
};

class StructureProblems : public ::testing::TestWithParam<StructureProblem> {};

// The message is compared in full, not searched for a part, so a change of its wording, line
// number or field counts has to be made here as well.
TEST_P(StructureProblems, NameTheFileAndTheLine) {
    const StructureProblem& c = GetParam();
    std::istringstream in(c.text);
    ConvertedData data;
    VcfReport report;
    std::string problem;
    EXPECT_FALSE(read_structure(in, "data.str", c.layout, data, report, problem));
    EXPECT_EQ(problem, c.message);
}

// The numbers in the messages follow from the layout. In row_too_long the 4 fields of the first
// row differ from the 5 of the next, so it is judged as a header: 5 less the two labels leaves 3
// loci, which 4 names do not fit. In odd_allele_columns the same 3 alleles cannot form pairs, and
// in no_alleles 2 labels and 2 extra columns use up all 4 fields. nul_byte gives its length of 8,
// since a string built from the bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Structure, StructureProblems,
    ::testing::Values(
        StructureProblem{"row_too_short", "x1 p 1 2\nx1 p 1 2\ny1 q 1\n", layout(2),
                         "data.str, line 3: 3 fields; the rows before have 4"},
        StructureProblem{"row_too_long", "x1 p 1 2\nx1 p 1 2 3\n", layout(2),
                         "data.str, line 1: a first row of locus names has one name per locus "
                         "(3), not 4 (the genotype rows have 5 fields)"},
        StructureProblem{"odd_rows", "x1 p 1 2\nx1 p 1 2\ny1 q 1 2\n", layout(2),
                         "data.str, line 3: individual \"y1\" has one row; with two rows per "
                         "individual (--structure-rows 2) the file has an even number of rows "
                         "of genotypes"},
        StructureProblem{"one_row_of_two", "x1 p 1 2\n", layout(2),
                         "data.str, line 1: one row alone: with two rows per individual "
                         "(--structure-rows 2) every individual has two"},
        StructureProblem{"labels_differ", "x1 p 1 2\nx2 p 1 2\n", layout(2),
                         "data.str, line 2: the second row of individual \"x1\" (line 1) is "
                         "labelled \"x2\"; with two rows per individual (--structure-rows 2) "
                         "both rows give its label"},
        StructureProblem{"populations_differ", "L1\nx1 p 1\nx1 q 1\n", layout(2),
                         "data.str, line 3: the two rows of individual \"x1\" give the "
                         "populations \"p\" and \"q\""},
        StructureProblem{"not_a_whole_number", "x1 p 1 2\nx1 p 1 2.5\n", layout(2),
                         "data.str, line 2: allele \"2.5\" of locus locus2 is not a whole number"},
        StructureProblem{"beyond_int32", "x1 p 1 2\ny1 p 1 99999999999\n", layout(1),
                         "data.str, line 2: allele \"99999999999\" of locus locus1 is not a whole "
                         "number"},
        StructureProblem{"odd_allele_columns", "L1\nx1 p 1 2 3\n", layout(1),
                         "data.str, line 2: 5 fields; a row of genotypes holds the individual's "
                         "label, its population, 0 extra columns and then two alleles per locus"},
        StructureProblem{"no_alleles", "L1\nx1 p a b\n", layout(2, 2),
                         "data.str, line 2: 4 fields; a row of genotypes holds the individual's "
                         "label, its population, 2 extra columns and then one allele per locus"},
        StructureProblem{"header_only", "L1 L2 L3\n", layout(2),
                         "data.str, line 1: no row of genotypes after it"},
        StructureProblem{"empty", "\n\n", layout(2),
                         "data.str, line 1: the file holds no individual"},
        StructureProblem{"nul_byte", std::string("x1 p 1\0\n", 8), layout(2),
                         "data.str, line 1: the file holds a NUL byte: it is not a text file"}),
    [](const ::testing::TestParamInfo<StructureProblem>& p) { return std::string(p.param.name); });

TEST(Structure, AStopRequestEndsTheReading) {
    std::string text = "x1 p 1 2\n";
    for (int i = 0; i < 100; ++i) text += "x1 p 1 2\n";
    std::istringstream in(text);
    ConvertedData data;
    VcfReport report;
    std::string problem;
    ReadingHooks hooks;
    // The answer is yes from the first ask on, so the reading ends wherever read_structure first
    // asks. The checks below want a line number in the message but leave open which one, so how
    // often it asks can change freely.
    hooks.stop_requested = [] { return true; };
    EXPECT_FALSE(read_structure(in, "data.str", layout(1), data, report, problem, hooks));
    EXPECT_NE(problem.find("data.str, line "), std::string::npos) << problem;
    EXPECT_NE(problem.find(stopped_reading_text), std::string::npos) << problem;
}

TEST(Structure, CountsIndividualsAndCalledFractions) {
    // With one row per individual the four allele columns make two loci. called_fraction is a sum
    // over the loci, not a mean: p has 2/2 at the first and 1/2 at the second, which gives 1.5.
    // The pair "3 -9" of x1 does not count as called, although one of its alleles is known.
    std::istringstream in("x1 p 1 2 3 -9\nx2 p 1 1 3 4\ny1 q -9 -9 5 5\n");
    ConvertedData data;
    VcfReport report;
    std::string problem;
    ASSERT_TRUE(read_structure(in, "data.str", layout(1), data, report, problem)) << problem;
    EXPECT_EQ(report.samples_read, 3);
    EXPECT_EQ(report.sites_read, 2);
    EXPECT_EQ(report.sites_kept, 2);
    // p: locus1 both called, locus2 one of two; q: locus2 only.
    EXPECT_DOUBLE_EQ(data.populations[0].called_fraction, 1.5);
    EXPECT_DOUBLE_EQ(data.populations[1].called_fraction, 1.0);
}

}  // namespace
}  // namespace tarvek
