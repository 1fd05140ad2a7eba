/*
 * Checks two text readers: one turns an environment table into factor values per population, the
 * other turns a popmap into samples with their populations. Accepted texts are compared value by
 * value; refused texts must return false with exactly the expected message. The environment tests
 * go through one helper that fixes the file name and the population labels, so their messages
 * start with "env.csv" and their values come in the order of those labels. The popmap tests call
 * their reader directly and need no labels, since the popmap itself defines the populations.
 */
#include "input/environment_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "input/popmap.h"

namespace tarvek {
namespace {

// The values of a factor must come in this order, whatever the order of the rows, and a table must
// have one row for each of these labels.
const std::vector<std::string> labels = {"lake", "river", "sea"};

// Reads a table held in memory. An empty `columns` takes every column after the population label;
// otherwise the named ones are taken. The reader's result and its `problem` text are passed on
// unchanged, so that a test can check either outcome.
bool read(const std::string& text, const std::vector<std::string>& columns, FactorTable& table,
          std::string& problem) {
    std::istringstream in(text);
    return read_environment_table(in, "env.csv", labels, columns, table, problem);
}

// Both texts hold the same table with their rows in different orders. In the first, temp is 3,
// -1.5, 0.25 for sea, lake, river and must come out as -1.5, 0.25, 3 for lake, river, sea.
TEST(EnvironmentTable, CommaOrTabTablesGiveTheFactorsInPopulationOrder) {
    // The first text has commas, CR LF line ends and the number form 1e2; the second has tabs and
    // a blank line between two rows, which must not count as a row.
    for (const std::string& text :
         {std::string("pop,temp,depth\r\nsea,3,1e2\r\nlake,-1.5,20\r\nriver,0.25,2\r\n"),
          std::string("pop\ttemp\tdepth\nriver\t0.25\t2\n\nlake\t-1.5\t20\nsea\t3\t100\n")}) {
        FactorTable table;
        std::string problem;
        ASSERT_TRUE(read(text, {}, table, problem)) << problem;
        EXPECT_EQ(table.names, (std::vector<std::string>{"temp", "depth"}));
        // The first index is the factor and the second the population, so each vector here is one
        // column of the table.
        EXPECT_EQ(table.values[0], (std::vector<double>{-1.5, 0.25, 3}));
        EXPECT_EQ(table.values[1], (std::vector<double>{20, 2, 100}));
    }
}

// Asking for c before a puts column c (3, 6, 9) first, although it is last in the file, and leaves
// b out.
TEST(EnvironmentTable, ChosenColumnsComeInTheOrderAskedFor) {
    FactorTable table;
    std::string problem;
    ASSERT_TRUE(read("pop,a,b,c\nlake,1,2,3\nriver,4,5,6\nsea,7,8,9\n", {"c", "a"}, table, problem))
        << problem;
    EXPECT_EQ(table.names, (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(table.values[0], (std::vector<double>{3, 6, 9}));
    EXPECT_EQ(table.values[1], (std::vector<double>{1, 4, 7}));
}

// One refused table: `columns` is the choice passed to the reader, and `message` is the whole text
// it must give. `name` becomes part of the test's name, so it must be unique in the suite and made
// of letters, digits and underscores.
struct TableProblem {
    const char* name;
    std::string text;
    std::vector<std::string> columns;
    std::string message;
};

class EnvironmentProblems : public ::testing::TestWithParam<TableProblem> {};

TEST_P(EnvironmentProblems, NameTheRowAndTheColumn) {
    const TableProblem& c = GetParam();
    FactorTable table;
    std::string problem;
    EXPECT_FALSE(read(c.text, c.columns, table, problem));
    EXPECT_EQ(problem, c.message);
}

const std::string header = "pop,temp,depth\n";

INSTANTIATE_TEST_SUITE_P(
    Table, EnvironmentProblems,
    ::testing::Values(
        TableProblem{"missing_population",
                     header + "lake,1,2\nsea,3,4\n",
                     {},
                     "env.csv: no row for population \"river\""},
        TableProblem{"extra_row",
                     header + "lake,1,2\nriver,1,2\nsea,3,4\npond,5,6\n",
                     {},
                     "env.csv, line 5, column pop: population \"pond\" is not among the "
                     "populations of the genotype data"},
        TableProblem{"non_numeric",
                     header + "lake,1,2\nriver,warm,2\nsea,3,4\n",
                     {},
                     "env.csv, line 3, column temp: not a number: \"warm\""},
        TableProblem{"trailing_text",
                     header + "lake,1,2\nriver,1,2m\nsea,3,4\n",
                     {},
                     "env.csv, line 3, column depth: not a number: \"2m\""},
        TableProblem{"empty_cell",
                     header + "lake,1,2\nriver,,2\nsea,3,4\n",
                     {},
                     "env.csv, line 3, column temp: not a number: \"\""},
        TableProblem{"short_row",
                     header + "lake,1,2\nriver,1\nsea,3,4\n",
                     {},
                     "env.csv, line 3, column depth: the row has only 2 cells"},
        TableProblem{"duplicate_label",
                     header + "lake,1,2\nriver,1,2\nlake,3,4\n",
                     {},
                     "env.csv, line 4, column pop: population \"lake\" was given already on "
                     "line 2"},
        TableProblem{"unknown_column",
                     header + "lake,1,2\nriver,1,2\nsea,3,4\n",
                     {"salt"},
                     "env.csv, line 1: no column named \"salt\" (--factors-columns)"},
        TableProblem{"no_factor_column",
                     "pop\nlake\nriver\nsea\n",
                     {},
                     "env.csv, line 1: the header has no factor column after the population "
                     "label"},
        TableProblem{"empty", "\n", {}, "env.csv: the table is empty (expected a header row)"},
        TableProblem{"unclosed_quote",
                     header + "lake,1,\"2\nriver,1,2\nsea,3,4\n",
                     {},
                     "env.csv, line 2: the quoted cell \"\"2\" has no closing quote on its line"},
        TableProblem{"control_characters_escaped",
                     header + "lake,1,2\nriver,1,2\x1b[0m\nsea,3,4\n",
                     {},
                     "env.csv, line 3, column depth: not a number: \"2\\x1b[0m\""},
        TableProblem{"nul_byte",
                     std::string("pop,temp\n\0", 10),
                     {},
                     "env.csv, line 2: the file holds a NUL byte: it is not a text file"}),
    [](const ::testing::TestParamInfo<TableProblem>& p) { return std::string(p.param.name); });

struct PopmapCase {
    const char* name;
    std::string text;
    std::string message;  // empty: read
};

class PopmapLines : public ::testing::TestWithParam<PopmapCase> {};

TEST_P(PopmapLines, AreReadOrRefusedWithTheirLine) {
    const PopmapCase& c = GetParam();
    Popmap map;
    std::string problem;
    std::istringstream in(c.text);
    // One suite serves both outcomes: an empty `message` means that the reader must return true
    // and also leave `problem` empty.
    EXPECT_EQ(read_popmap(in, "pops.txt", map, problem), c.message.empty());
    EXPECT_EQ(problem, c.message);
}

// The one accepted case skips a comment and an empty line, takes a CR LF end, and separates "s2
// P2" at its blanks although the messages ask for a tab. A comment line alone lists no sample and
// is refused without a line number. The NUL text gives its length, 6 characters and three NULs, so
// that they reach the reader.
INSTANTIATE_TEST_SUITE_P(
    Popmap, PopmapLines,
    ::testing::Values(
        PopmapCase{"tabs_blanks_comments", "# sample\tpop\ns1\tP1\r\n\ns2  P2\ns3\tP1\n", ""},
        PopmapCase{"no_population", "s1\tP1\ns2\n",
                   "pops.txt, line 2: expected a sample and "
                   "its population, separated by a tab"},
        PopmapCase{"three_fields", "s1\tP1\tx\n",
                   "pops.txt, line 1: more than two fields (\"x\"): sample TAB population"},
        PopmapCase{"sample_twice", "s1\tP1\ns1\tP2\n",
                   "pops.txt, line 2: sample \"s1\" is given a second time"},
        PopmapCase{"empty", "# nothing\n", "pops.txt: no sample is listed"},
        PopmapCase{"control_characters_escaped", "s1\tP1\tx\x1b]0;\n",
                   "pops.txt, line 1: more than two fields (\"x\\x1b]0;\"): sample TAB "
                   "population"},
        PopmapCase{"nul_bytes", std::string("s1\tP1\n\0\0\0", 9),
                   "pops.txt, line 2: the file holds a NUL byte: it is not a text file"}),
    [](const ::testing::TestParamInfo<PopmapCase>& p) { return std::string(p.param.name); });

// What spreadsheets save: a UTF-8 byte-order mark, lone CR line ends.
TEST(Popmap, AByteOrderMarkAndCrLineEndsAreRead) {
    Popmap map;
    std::string problem;
    std::istringstream in("\xEF\xBB\xBFs1\tP1\rs2\tP2\rs3\tP1\r");
    ASSERT_TRUE(read_popmap(in, "pops.txt", map, problem)) << problem;
    // The first sample must be "s1" alone: a byte-order mark left in place would become part of
    // its name and no later lookup of "s1" would find it.
    EXPECT_EQ(map.samples, (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_EQ(map.labels, (std::vector<std::string>{"P1", "P2"}));
}

// Quotes keep the comma in "rain, mm" within one cell, and a doubled quote stands for a single
// one. The quoted "lake" must still match the plain label, and the blanks around 3 and 4 must not
// stop them from being read as numbers.
TEST(EnvironmentTable, QuotedCellsByteOrderMarkAndCrLineEnds) {
    FactorTable table;
    std::string problem;
    ASSERT_TRUE(
        read("\xEF\xBB\xBFpop,\"rain, mm\",\"say \"\"hi\"\"\"\r\"lake\",1,2\rriver,3 , 4\r"
             "sea,5,6\r",
             {}, table, problem))
        << problem;
    EXPECT_EQ(table.names, (std::vector<std::string>{"rain, mm", "say \"hi\""}));
    EXPECT_EQ(table.values[0], (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(table.values[1], (std::vector<double>{2, 4, 6}));
}

// The numbers are positions in `labels`: north is 0, south 1 and east 2, which is not alphabetical
// order. s3 names north again and gets 0, not a new number.
TEST(Popmap, PopulationsAreNumberedInOrderOfFirstAppearance) {
    Popmap map;
    std::string problem;
    std::istringstream in("s1\tnorth\ns2\tsouth\ns3\tnorth\ns4\teast\n");
    ASSERT_TRUE(read_popmap(in, "pops.txt", map, problem));
    EXPECT_EQ(map.labels, (std::vector<std::string>{"north", "south", "east"}));
    EXPECT_EQ(map.sample_population.at("s3"), 0);
    EXPECT_EQ(map.sample_population.at("s4"), 2);
}

}  // namespace
}  // namespace tarvek
