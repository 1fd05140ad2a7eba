/*
 * Feeds the results reader small texts and files and checks the table it fills, or the problem and
 * message it returns. Most tests call parse_results on a string with a list of candidate column
 * layouts, and the reader must settle on the one layout that the rows fit. Row widths, model
 * numbers and the range of F decide between candidates, so the numbers in the sample rows are
 * chosen with care. The ResultsFile tests go through read_results instead, on files in a temporary
 * directory that the fixture creates and removes.
 */
#include "summary/results_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace tarvek {
namespace {

// Two populations, one factor, no interaction: the rows a run writes.
const std::string two_rows =
    "50020  0.21934512 -3562.4129 0.11401339 0.087616311 2 -2.0112345 0.53412345\r\n"
    "50040  0.2 -3561 0.1 9.99999e-07 1 -2.5 0\r\n";

// A single candidate layout. With two populations it makes rows of 5 + 2 + 1 = 8 fields, the width
// of most sample rows below.
const std::vector<FactorColumns> one_factor{{1, false}};

TEST(ResultsReader, ReadsEveryColumn) {
    ResultsTable t;
    const ResultsRead read = parse_results(two_rows, "a.fst", one_factor, t);
    ASSERT_EQ(read.problem, ResultsProblem::none) << read.message;
    EXPECT_EQ(t.nb_pop, 2);
    EXPECT_EQ(t.iteration, (std::vector<int32_t>{50020, 50040}));
    EXPECT_EQ(t.sigma2, (std::vector<double>{0.21934512, 0.2}));
    EXPECT_EQ(t.log_lik[0], -3562.4129);
    EXPECT_EQ(t.F[0], (std::vector<double>{0.11401339, 0.1}));
    EXPECT_EQ(t.F[1], (std::vector<double>{0.087616311, 9.99999e-07}));
    EXPECT_EQ(t.model, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(t.a0, (std::vector<double>{-2.0112345, -2.5}));
    ASSERT_EQ(t.coefficient.size(), 1u);
    EXPECT_EQ(t.coefficient[0], (std::vector<double>{0.53412345, 0}));

    // The columns are parallel vectors, so dropping a row has to shorten all of them alike;
    // otherwise one index would mean different draws in different columns.
    drop_first_rows(t, 1);
    EXPECT_EQ(t.iteration, std::vector<int32_t>{50040});
    EXPECT_EQ(t.F[1], std::vector<double>{9.99999e-07});
    EXPECT_EQ(t.coefficient[0], std::vector<double>{0});
}

TEST(ResultsReader, FileCutAtEveryByteKeepsItsWholeRows) {
    const std::string lf = "1  0.2 -3561 0.1 0.2 2 -2.5 0.5\n2  0.3 -3560 0.1 0.2 1 -2.4 0\n";
    for (const std::string& text : {two_rows, lf}) {
        // The bound is inclusive, so both the empty text and the complete text are tried.
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            const std::string_view part(text.data(), cut);
            // A row counts only once its newline is there. A cut between '\r' and '\n' still
            // leaves the row unfinished, even though its fields are all present.
            const size_t whole = static_cast<size_t>(std::count(part.begin(), part.end(), '\n'));
            ResultsTable t;
            const ResultsRead read = parse_results(part, "a.fst", one_factor, t);
            // With no whole row yet the answer is empty, not bad_rows: an unfinished last line is
            // not an error.
            ASSERT_EQ(read.problem, whole ? ResultsProblem::none : ResultsProblem::empty)
                << cut << ": " << read.message;
            EXPECT_EQ(t.model.size(), whole) << cut;
        }
    }
}

TEST(ResultsReader, ChoosesTheLayoutTheRowsFit) {
    struct Case {
        std::string row;
        std::vector<FactorColumns> choices;
        int32_t nb_pop;
        FactorColumns found;
    };
    // An empty second argument leaves the interaction open, as the first two cases show by finding
    // it once present and once absent. The third row has 9 fields, which two factors would also
    // fit with two populations, but then 0.3 would be the model number. With no factors there
    // would be four populations, and the last F would be 2, above 1.
    const Case cases[] = {
        // Two factors: with and without the interaction column.
        {"10  0.2 -3561 0.1 0.2 5 -2.5 0.5 0.25 0.125\n", columns_exactly(2, {}), 2, {2, true}},
        {"10  0.2 -3561 0.1 0.2 4 -2.5 0.5 0.25\n", columns_exactly(2, {}), 2, {2, false}},
        // A factor file with three keys, of which the run used the first.
        {"10  0.2 -3561 0.1 0.2 0.3 2 -2.5 0.5\n", columns_up_to(3, {}), 3, {1, false}},
        {"10  0.2 -3561 0.1 1 -2.5\n", columns_up_to(2, {}), 1, {0, false}},
        // As many columns as three factors without the interaction; but model 5
        // would then be factor 3 alone, with alpha_1 at 0.
        {"10  0.2 -3561 0.1 0.2 0.3 5 -2.5 0.5 0.25 0.125\n", columns_up_to(3, {}), 3, {2, true}},
    };
    for (const Case& c : cases) {
        ResultsTable t;
        const ResultsRead read = parse_results(c.row, "a.fst", c.choices, t);
        ASSERT_EQ(read.problem, ResultsProblem::none) << c.row << read.message;
        EXPECT_EQ(t.nb_pop, c.nb_pop) << c.row;
        EXPECT_EQ(t.factors.nb_factors, c.found.nb_factors) << c.row;
        EXPECT_EQ(t.factors.interaction, c.found.interaction) << c.row;
    }
}

// Rows of two factors and their interaction that never visit model 5 also
// read as three factors without it: the reader takes neither.
TEST(ResultsReader, RowsThatFitTwoLayoutsAreAmbiguous) {
    // Both layouts have three terms, so 11 fields give 11 - 5 - 3 = 3 populations either way.
    // Models 4 and 2 mean the same factors in both readings, and the last coefficient is 0 in both
    // rows, so nothing in the values can tell them apart.
    const std::string rows =
        "10  0.2 -3561 0.1 0.2 0.3 4 -2.5 0.5 0.25 0\n"
        "20  0.2 -3561 0.1 0.2 0.3 2 -2.5 0.5 0 0\n";
    ResultsTable t;
    const ResultsRead read = parse_results(rows, "a.fst", columns_up_to(3, {}), t);
    EXPECT_EQ(read.problem, ResultsProblem::ambiguous);
    EXPECT_EQ(read.message,
              "a.fst: its rows read both as 3 factors and as 2 factors and their interaction; the "
              "number of factors of the run is needed");
    // Told the run's factors, it reads.
    EXPECT_EQ(parse_results(rows, "a.fst", columns_exactly(2, true), t).problem,
              ResultsProblem::none);
    // The table passed to the failed read is used again here, and must hold the layout of the read
    // that succeeded.
    EXPECT_EQ(t.factors.nb_factors, 2);
}

TEST(ResultsReader, RowsThatDoNotFitAreNamedByLine) {
    struct Case {
        std::string text;
        FactorColumns columns;
        std::vector<std::string> said;  // parts of the message
    };
    const std::string good = "1  0.2 -3561 0.1 0.2 2 -2.5 0.5\n";
    // One factor allows models 1 to 2 and two factors allow 1 to 4. A coefficient has to be 0 when
    // its term is outside the model: model 2 holds factor 1 alone, so alpha_2 at 0.25 is refused.
    // NaN and infinity are numbers to the reader, so in an F column they fail on the range
    // instead. The last text is built with its length, 33, because a plain literal would end at
    // the NUL byte.
    const Case cases[] = {
        {good + good + "3  0.2 -3561 0.1 2 -2.5 0.5\n", {1, false}, {"line 3", "7 fields", "8"}},
        {good + "2  0.2 -3561 0.1 0.2 3 -2.5 0.5\n", {1, false}, {"line 2", "model", "1 to 2"}},
        {"1  0.2 -1 0.1 0.2 5 -2.5 0.5 0.25\n", {2, false}, {"line 1", "1 to 4"}},
        {"1  0.2 -1 0.1 0.2 0 -2.5 0.5\n", {1, false}, {"\"0\"", "model"}},
        {"1  0.2 -1 0.1 0.2 2 -2.5 0.5 0.25\n", {2, false}, {"alpha_2", "\"0.25\"", "model 2"}},
        {"1  0.2 -1 1.5 0.2 2 -2.5 0.5\n", {1, false}, {"F of population 1", "\"1.5\""}},
        {"1  0.2 -1 0.1 0 2 -2.5 0.5\n", {1, false}, {"F of population 2", "above 0"}},
        {"1  abc -1 0.1 0.2 2 -2.5 0.5\n", {1, false}, {"sigma2", "\"abc\"", "a number"}},
        {"1  0.2 -1 0.1 0.2 2 +NANA 0.5\n", {1, false}, {"a0", "+NANA", "a number"}},
        {"1  0.2 -1 0.1 0.2 2 -2.5 1e999\n", {1, false}, {"alpha_1", "1e999", "a number"}},
        {"1  0.2 -1 +NAN 0.2 2 -2.5 0.5\n", {1, false}, {"F of population 1", "above 0"}},
        {"1  0.2 -1 0.1 +INF 2 -2.5 0.5\n", {1, false}, {"F of population 2", "at most 1"}},
        {"1.5  0.2 -1 0.1 0.2 2 -2.5 0.5\n", {1, false}, {"iteration", "whole number"}},
        {"1  0.2 -1 2 -2.5 0.5\n", {2, true}, {"line 1", "too few", "interaction"}},
        {good + std::string("2  0.2 -3561 0.1 0.2\0 2 -2.5 0.5\n", 33),
         {1, false},
         {"line 2", "NUL byte"}},
    };
    for (const Case& c : cases) {
        ResultsTable t;
        // With one candidate, the message can only be about the layout under test and not about
        // another that read further.
        const ResultsRead read = parse_results(c.text, "r.fst", {c.columns}, t);
        EXPECT_EQ(read.problem, ResultsProblem::bad_rows) << c.text;
        // Finding the file name at position 0 means the message starts with it.
        EXPECT_EQ(read.message.rfind("r.fst", 0), 0u) << read.message;
        for (const std::string& part : c.said) {
            EXPECT_NE(read.message.find(part), std::string::npos) << read.message << " / " << part;
        }
    }
}

TEST(ResultsReader, InfinitiesAndNanAsTheWriterWritesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string token;
        double value;  // NaN for a NaN of the sign given by `negative`
        bool negative;
    };
    const Case cases[] = {
        {"+INF", inf, false}, {"-INF", -inf, true},    {"+NAN", NAN, false},
        {"-NAN", NAN, true},  {"inf", inf, false},     {"-Infinity", -inf, true},
        {"nan", NAN, false},  {"NaN(1f)", NAN, false}, {"1e308", 1e308, false},
    };
    // The rows use model 2, which includes the factor, because under model 1 alpha_1 would have to
    // be 0 and could not carry the token.
    for (const Case& c : cases) {
        // In sigma2, log_lik, a0 and alpha_1; F stays in (0, 1].
        const std::string row =
            "1  " + c.token + " " + c.token + " 0.1 0.2 2 " + c.token + " " + c.token + "\n";
        ResultsTable t;
        const ResultsRead read = parse_results(row, "a.fst", one_factor, t);
        ASSERT_EQ(read.problem, ResultsProblem::none) << row << read.message;
        for (const double v : {t.sigma2[0], t.log_lik[0], t.a0[0], t.coefficient[0][0]}) {
            // NaN compares unequal to itself, so it needs its own check. The sign is tested apart
            // from the value because a comparison cannot show the sign of a NaN.
            if (std::isnan(c.value)) {
                EXPECT_TRUE(std::isnan(v)) << c.token;
            } else {
                EXPECT_EQ(v, c.value) << c.token;
            }
            EXPECT_EQ(std::signbit(v), c.negative) << c.token;
        }
    }
}

TEST(ResultsReader, BlankLinesAreSkippedAndLinesKeepTheirNumbers) {
    const std::string row = "1  0.2 -3561 0.1 0.2 2 -2.5 0.5\n";
    const std::string blank_lines = "\n  \t \r\n\r\n";
    ResultsTable t;
    ResultsRead read =
        parse_results(blank_lines + row + blank_lines + row + "\n", "a.fst", one_factor, t);
    ASSERT_EQ(read.problem, ResultsProblem::none) << read.message;
    EXPECT_EQ(t.model.size(), 2u);

    // The ten characters of the row have no newline, so they count as a row still being written
    // and the text has no rows at all.
    EXPECT_EQ(parse_results(blank_lines + row.substr(0, 10), "a.fst", one_factor, t).problem,
              ResultsProblem::empty);
    // Line 4 is the first row; line 8 is cut short.
    read = parse_results(blank_lines + row + blank_lines + "2  0.2\n", "a.fst", one_factor, t);
    EXPECT_EQ(read.problem, ResultsProblem::bad_rows);
    EXPECT_NE(read.message.find("a.fst, line 8: 2 fields where line 4 has 8"), std::string::npos)
        << read.message;
}

TEST(ResultsReader, TheLayoutThatReadsFurthestExplainsAMisfit) {
    // Line 2 is cut short; the one-factor reading gets there, the others fail
    // on line 1, so the message is about line 2.
    const std::string text = "1  0.2 -1 0.1 0.2 0.3 2 -2.5 0.5\n2  0.2 -1 0.1 0.2 0.3 2 -2.5\n";
    ResultsTable t;
    const ResultsRead read = parse_results(text, "r.fst", columns_up_to(3, {}), t);
    EXPECT_EQ(read.problem, ResultsProblem::bad_rows);
    EXPECT_NE(read.message.find("line 2"), std::string::npos) << read.message;
}

class ResultsFile : public testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time from deleting
        // each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("tarvek_reader_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(ResultsFile, MissingEmptyAndDirectory) {
    ResultsTable t;
    const std::string missing = (dir_ / "none.fst").string();
    ResultsRead read = read_results(missing, one_factor, t);
    EXPECT_EQ(read.problem, ResultsProblem::missing);
    EXPECT_NE(read.message.find(missing), std::string::npos);
    // A directory can be opened on some platforms, so it is tried separately. It shares the code
    // of a missing file, and only the message tells them apart.
    read = read_results(dir_.string(), one_factor, t);
    EXPECT_EQ(read.problem, ResultsProblem::missing);
    EXPECT_NE(read.message.find("directory"), std::string::npos);
    const std::string empty = (dir_ / "empty.fst").string();
    // Opening and closing the stream creates a file of zero bytes, which must be told apart from a
    // missing one.
    std::ofstream(empty).close();
    read = read_results(empty, one_factor, t);
    EXPECT_EQ(read.problem, ResultsProblem::empty);
    EXPECT_NE(read.message.find(empty), std::string::npos);
}

TEST_F(ResultsFile, GrowingFileWithAPartialLastLine) {
    const std::string path = (dir_ / "growing.fst").string();
    // The index of the newline plus 10 keeps nine characters of the second row, "50040  0.", so
    // the cut falls inside a number.
    const size_t cut = two_rows.find('\n') + 10;  // the second row half written
    // Binary mode keeps the "\r\n" endings as they are on platforms that translate newlines. The
    // stream stays open during both reads, as it would with a run still writing.
    std::ofstream out(path, std::ios::binary);
    // Without the flush the text could still sit in the stream's buffer, and the reader, which
    // opens the file by its path, would not see it.
    out << two_rows.substr(0, cut) << std::flush;
    ResultsTable t;
    ASSERT_EQ(read_results(path, one_factor, t).problem, ResultsProblem::none);
    EXPECT_EQ(t.iteration, std::vector<int32_t>{50020});
    out << two_rows.substr(cut) << std::flush;
    // The second read starts from the top and replaces the table's contents: two rows are
    // expected, not the earlier one plus two.
    ASSERT_EQ(read_results(path, one_factor, t).problem, ResultsProblem::none);
    EXPECT_EQ(t.iteration, (std::vector<int32_t>{50020, 50040}));
}

}  // namespace
}  // namespace tarvek
