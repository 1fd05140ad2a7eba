/*
 * Writes one hand-made PosteriorSummary as tab-separated values, JSON and a text report, and
 * checks what each format makes of it. The same fixture feeds all the tests, and some change a few
 * fields first to reach a special case. It is built around awkward values: a tab inside a factor
 * name, an infinite R-hat, unknown numbers held as NaN, and a Bayes factor that is only a lower
 * bound. The quantities are addressed by position, so their order in the fixture matters.
 */
#include "summary/summary_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace tarvek {
namespace {

// NaN marks a value that is not known. The table prints it as NA and JSON as null.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Two chains, one factor named "rain\tfall" (a tab a table must not keep),
// model 1 never visited.
PosteriorSummary two_chain_summary() {
    PosteriorSummary s;
    s.files = {"a.fst", "b.fst"};
    s.nb_pop = 1;
    s.factors = {1, false};
    s.factor_names = {"rain\tfall"};
    s.rows = 8;
    // The closing true makes the Bayes factor of 8 a lower bound, as no row visited the other
    // model. The text shows it as "> 8", JSON under bayes_factor_at_least, and the table as NA.
    s.models = {{2, "rain\tfall", 8, 1.0, 8, true}};
    s.terms = {{"rain\tfall", "alpha_1", 1.0, nan, nan}};
    // The order is a0, alpha_1, sigma2, F_1, and the tests below rely on it. Only alpha_1 breaks
    // the bounds used for warnings, R-hat above 1.01 and ESS below 400; F_1 has neither value.
    s.quantities = {{"a0", "", 8, -2.5, 0.125, {-2.75, -2.25}, 450.5, 1.0041, ""},
                    {"alpha_1", "rain\tfall", 8, 0.75, 0.5, {0.1, 1.5}, 120, inf, ""},
                    {"sigma2", "", 8, 0.2, 0.05, {0.1, 0.3}, 500, 1.002, ""},
                    {"F_1", "", 8, 0.1, 0.01, {0.08, 0.12}, nan, nan, ""}};
    // JSON copies this list. The "Warning: " lines of the text report follow the R-hat and ESS
    // values instead: the last test gets none of them with this entry still in place.
    s.warnings = {"R-hat above 1.01: alpha_1"};
    return s;
}

std::vector<std::string> split(const std::string& text, char at) {
    // getline gives no empty part after a final separator, so the closing newline adds no line.
    // For the same reason an empty last column would go uncounted, and the check for 13 fields
    // relies on an empty note being written as NA.
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, at);) parts.push_back(part);
    return parts;
}

TEST(SummaryReport, TsvHasAHeaderAndOneRowPerQuantity) {
    std::ostringstream out;
    write_summary_tsv(out, two_chain_summary());
    const std::vector<std::string> lines = split(out.str(), '\n');
    ASSERT_EQ(lines.size(), 1u + 1 + 1 + 4);  // header, model, term, parameters
    // A tab left in the factor name would split its label in two and give 14 fields, so the writer
    // has to turn it into a space.
    for (const std::string& line : lines) EXPECT_EQ(split(line, '\t').size(), 13u) << line;
    EXPECT_EQ(lines[0],
              "kind\tname\tlabel\tdraws\tprobability\tbayes_factor\tmean\tsd\thpd_low\thpd_high"
              "\tess\trhat\tnote");
    EXPECT_EQ(lines[1], "model\tmodel_2\train fall\t8\t1\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA");
    EXPECT_EQ(lines[2], "inclusion\talpha_1\train fall\t8\t1\tNA\tNA\tNA\tNA\tNA\tNA\tNA\tNA");
    EXPECT_EQ(lines[3],
              "parameter\ta0\tNA\t8\tNA\tNA\t-2.5\t0.125\t-2.75\t-2.25\t450.5\t1.0041\tNA");
    // Column 11 is rhat. Infinity is "Inf" here, "+INF" in the text and null in JSON.
    EXPECT_EQ(split(lines[4], '\t')[11], "Inf");
}

TEST(SummaryReport, JsonUsesNullForWhatCannotBeTold) {
    std::ostringstream out;
    write_summary_json(out, two_chain_summary());
    const std::string json = out.str();
    // JSON can hold the tab in the factor name as an escape, so the name is kept whole here,
    // unlike in the table.
    for (const char* part :
         {"\"files\": [\"a.fst\", \"b.fst\"]", "\"factors\": [\"rain\\tfall\"]",
          "\"bayes_factor\": null, \"bayes_factor_at_least\": 8",
          "\"hpd95\": [-2.75, -2.25], \"ess\": 450.5, \"rhat\": 1.0041, \"note\": null",
          "\"ess\": 120, \"rhat\": null", "\"warnings\": [\"R-hat above 1.01: alpha_1\"]"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    }
    // JSON has no token for NaN, so a single one printed as a number would make the whole document
    // unreadable to a parser.
    EXPECT_EQ(json.find("nan"), std::string::npos);
    EXPECT_EQ(json.find("NAN"), std::string::npos);
}

TEST(SummaryReport, TextReadsAsAReport) {
    std::ostringstream out;
    write_summary_text(out, two_chain_summary());
    const std::string text = out.str();
    for (const char* part :
         {"Posterior summary of a.fst, b.fst", "8 rows in 2 chains", "> 8",
          "model 1 was never visited", "R-hat", "alpha_1 (rain\tfall)", "[-2.75, -2.25]", "+INF"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
}

// A coefficient in too few rows for an interval: every format says so, and
// readers of the columns before the note see an unknown interval.
TEST(SummaryReport, ThinCoefficientSaysWhyItHasNoInterval) {
    // Only alpha_1 loses its interval; its mean, sd and ESS stay, so the formats must blank the
    // two bounds alone.
    PosteriorSummary s = two_chain_summary();
    s.quantities[1].hpd = {nan, nan};
    s.quantities[1].note = "fewer than 50 rows include it: no interval";
    std::ostringstream text, tsv, json;
    write_summary_text(text, s);
    write_summary_tsv(tsv, s);
    write_summary_json(json, s);
    EXPECT_NE(text.str().find("(alpha_1 (rain\tfall): fewer than 50 rows include it: no interval)"),
              std::string::npos)
        << text.str();
    for (const std::string& line : split(text.str(), '\n')) {
        // Position 0 with two leading spaces picks out the table line of alpha_1 and passes over
        // the bracketed note, which also names it. An unknown interval must not be printed as an
        // empty pair of brackets.
        if (line.rfind("  alpha_1", 0) == 0) {
            EXPECT_EQ(line.find('['), std::string::npos) << line;
        }
    }
    const std::vector<std::string> row = split(split(tsv.str(), '\n')[4], '\t');
    ASSERT_EQ(row.size(), 13u);
    EXPECT_EQ(row[8], "NA");
    EXPECT_EQ(row[9], "NA");
    EXPECT_EQ(row[12], "fewer than 50 rows include it: no interval");
    EXPECT_NE(json.str().find("\"hpd95\": [null, null], \"ess\": 120, \"rhat\": null, \"note\": "
                              "\"fewer than 50 rows include it: no interval\"}"),
              std::string::npos)
        << json.str();
}

// The last lines of the text report that start with "Warning: ".
std::vector<std::string> warning_lines(const PosteriorSummary& s) {
    std::ostringstream out;
    write_summary_text(out, s);
    std::vector<std::string> found;
    for (const std::string& line : split(out.str(), '\n'))
        if (line.rfind("Warning: ", 0) == 0) found.push_back(line);
    return found;
}

TEST(SummaryReport, TextWarnsOncePerKindNamingTheWorst) {
    PosteriorSummary s = two_chain_summary();
    // alpha_1: infinite R-hat, ESS 120; the only one past either bound.
    EXPECT_EQ(warning_lines(s),
              (std::vector<std::string>{
                  "Warning: R-hat of alpha_1 (rain\tfall) is +INF, above 1.01: the chains have "
                  "not converged; run longer.",
                  "Warning: the effective sample size of alpha_1 (rain\tfall) is 120, below 400: "
                  "the estimates are rough; run longer or thin less."}));

    // Three past each bound: the worst is named, the others counted.
    s.quantities[1].rhat = 1.05;
    // The R-hats past 1.01 are now 1.2, 1.05 and 1.011, so a0 is named and two are counted as
    // others.
    s.quantities[0].rhat = 1.2;  // a0: the worst R-hat
    s.quantities[2].rhat = 1.011;
    s.quantities[2].ess = 35.4;  // sigma2: the worst ESS
    // A term's ESS is judged together with those of the quantities: 35.4, 120 and 300 are below
    // 400, which again leaves two others. The worst is printed rounded, as 35.
    s.terms[0].ess = 300;
    EXPECT_EQ(warning_lines(s),
              (std::vector<std::string>{
                  "Warning: R-hat of a0 is 1.200, above 1.01: the chains have not converged; run "
                  "longer. 2 others are above 1.01 too.",
                  "Warning: the effective sample size of sigma2 is 35, below 400: the estimates "
                  "are rough; run longer or thin less. 2 others are below 400 too."}));

    // Every value within its bound, or unknown: no warning.
    for (QuantitySummary& q : s.quantities) {
        // F_1 keeps NaN for both, which shows that an unknown value raises no warning by itself.
        q.rhat = q.name == "F_1" ? nan : 1.001;
        q.ess = q.name == "F_1" ? nan : 1000;
    }
    s.terms[0].ess = 2000;
    EXPECT_TRUE(warning_lines(s).empty());
}

}  // namespace
}  // namespace tarvek
