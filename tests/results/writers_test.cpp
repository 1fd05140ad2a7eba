/*
 * Pins the text the result writers produce by filling a ModelState by hand, writing it to a string
 * stream and comparing columns, spacing, digits and CR LF line ends. Two helpers give starting
 * states that the tests adjust to their case. Counts and flags in the state, such as nb_pop,
 * nb_factors and inter_requested, decide which columns appear, so its vectors may hold more
 * entries than are printed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "results/freq_row.h"
#include "results/pilot_report.h"
#include "results/rate_file.h"
#include "results/result_row.h"

namespace tarvek {
namespace {

// The F columns are 1 / (1 + theta): 9 gives 1/10, and 1e6 gives 1/1000001, printed as
// 9.99999e-07. alpha has one entry more than there are factors, and that last entry is not a
// column of the row.
ModelState two_pops_one_factor() {
    ModelState s;
    s.nb_pop = 2;
    s.nb_factors = 1;
    s.iteration = 50040;
    s.sigma2 = 0.2;
    s.log_lik = -3561.0L;
    s.theta = {9.0, 1e6};  // F = 0.1 and 9.99999e-07
    s.model_index = 1;
    s.a0 = -2.5;
    s.alpha = {0.0, 0.0};
    return s;
}

TEST(ResultRow, LayoutOfTheSecondExampleRow) {
    ModelState s = two_pops_one_factor();
    std::ostringstream out;
    write_result_row(out, s);
    EXPECT_EQ(out.str(), "50040  0.2 -3561 0.1 9.99999e-07 1 -2.5 0\r\n");
}

// The interaction column takes its value from a_inter (0.125), not from the extra last entry of
// alpha (0). With nb_factors at 0 the row ends at a0, though alpha still holds its values.
TEST(ResultRow, InteractionColumnAndNoFactors) {
    ModelState s = two_pops_one_factor();
    s.nb_factors = 2;
    s.alpha = {1.5, -0.25, 0.0};
    s.inter_requested = true;
    s.a_inter = 0.125;
    s.model_index = 5;
    std::ostringstream with_inter;
    write_result_row(with_inter, s);
    EXPECT_EQ(with_inter.str(), "50040  0.2 -3561 0.1 9.99999e-07 5 -2.5 1.5 -0.25 0.125\r\n");

    s.nb_factors = 0;
    s.inter_requested = false;
    s.model_index = 1;
    std::ostringstream no_factors;
    write_result_row(no_factors, s);
    EXPECT_EQ(no_factors.str(), "50040  0.2 -3561 0.1 9.99999e-07 1 -2.5\r\n");
}

// The eight digits kept are followed by 4999999, so the value goes down to 3562.4129. Rounded to
// ten digits first it would be 3562.412950 and end as 3562.4130. The spaces in the searched text
// make sure that no further digits follow.
TEST(ResultRow, LogLikKeepsItsExtendedPrecision) {
    ModelState s = two_pops_one_factor();
    s.log_lik = -3562.41294999999L;  // rounds to 8 digits from the extended value
    std::ostringstream out;
    write_result_row(out, s);
    EXPECT_NE(out.str().find(" -3562.4129 "), std::string::npos) << out.str();
}

// Each locus starts with its allele count, which tells a reader how many frequencies follow.
// Frequencies keep six significant digits: 0.6123456 becomes 0.612346.
TEST(FreqRow, LociWithTheirAlleleCounts) {
    ModelState s;
    s.nb_locus = 2;
    s.iteration = 50020;
    s.allele_freq = {{3, {0.25, 0.5, 0.25}}, {2, {0.6123456, 0.0000123456}}};
    std::ostringstream out;
    write_freq_row(out, s);
    EXPECT_EQ(out.str(), "50020 3 0.25 0.5 0.25 2 0.612346 1.23456e-05\r\n");
}

ModelState three_pops_two_factors_inter() {
    ModelState s;
    s.nb_pop = 3;
    s.nb_locus = 2;
    s.nb_factors = 2;
    s.inter_requested = true;
    s.acc_theta = {0, 0, 0};
    s.acc_alpha = {0, 0};
    return s;
}

TEST(RateFile, HeaderAndRow) {
    ModelState s = three_pops_two_factors_inter();
    std::ostringstream header;
    write_rate_header(header, s);
    EXPECT_EQ(header.str(),
              "    P    RJ  Sigma Theta_1 Theta_2 Theta_3   a0   a_1  a_2  a_inter\r\n");

    const int32_t i = 1000;
    const double tries = i + 1;  // iterations 0 to i
    // Allele frequency moves are counted over both loci, so acc_p is divided by 2 * 1001 where the
    // other counts are divided by 1001. Rates show three significant digits: 0.04512 reads 0.0451.
    s.acc_p = 0.312 * 2 * tries;
    s.acc_rj = 0.04512 * tries;
    s.acc_sigma = 0.287 * tries;
    s.acc_theta = {0.351 * tries, 0.402 * tries, 0.299 * tries};
    s.acc_a0 = 0.263 * tries;
    s.acc_alpha = {0.301 * tries, 0.244 * tries};
    s.acc_inter = 0.275 * tries;
    std::ostringstream row;
    write_rate_row(row, s, i);
    EXPECT_EQ(row.str(),
              "   0.312 0.0451  0.287  0.351   0.402   0.299   0.263  0.301  0.244  0.275  \r\n");
}

// 5000 accepted out of 5001 tries is 0.9998, shown as 1.00.
TEST(RateFile, MovesNeverRunReadZeroAndNoFactorColumns) {
    ModelState s = three_pops_two_factors_inter();
    s.nb_factors = 0;
    s.inter_requested = false;
    s.nb_pop = 1;
    s.acc_theta = {5000};
    std::ostringstream header, row;
    write_rate_header(header, s);
    write_rate_row(row, s, 5000);
    EXPECT_EQ(header.str(), "    P    RJ  Sigma Theta_1   a0 \r\n");
    EXPECT_EQ(row.str(), "   0.00 0.00  0.00  1.00   0.00  \r\n");
}

// At iteration i each move has been tried i + 1 times: a move accepted every
// time has the rate 1, never more.
TEST(RateFile, EveryTryAcceptedIsARateOfOne) {
    // Dividing by i instead would give 51 / 50 = 1.02, which the digits shown would reveal.
    ModelState s = three_pops_two_factors_inter();
    const int32_t i = 50;
    s.acc_p = 2.0 * (i + 1);
    s.acc_rj = s.acc_sigma = s.acc_a0 = s.acc_inter = i + 1;
    s.acc_theta = {i + 1.0, i + 1.0, i + 1.0};
    s.acc_alpha = {i + 1.0, i + 1.0};
    std::ostringstream row;
    write_rate_row(row, s, i);
    EXPECT_EQ(row.str(), "   1.00 1.00  1.00  1.00   1.00   1.00   1.00  1.00  1.00  1.00  \r\n");
}

// Three significant digits are kept with their trailing zeros, so 0.5 reads 0.500 and 0 reads
// 0.00. The interaction line comes from mean_alpha_inter and var_alpha_inter, not from the third
// entries of the vectors.
TEST(PilotReport, TwoFactorsWithInteraction) {
    ModelState s = three_pops_two_factors_inter();
    s.var_prop_alpha = 0.5;
    s.var_prop_theta = 0.72;
    s.var_prop_sigma = 1.25;
    s.var_prop_p = 0.1818;
    s.mean_alpha = {0.412, -0.153, 0.0};
    s.var_alpha = {0.0231234, 0.0187, 0.0};
    s.mean_alpha_inter = 0.0;
    s.var_alpha_inter = 0.1;
    std::ostringstream out;
    write_pilot_report(out, s);
    EXPECT_EQ(out.str(),
              "Variance of alpha proposal: 0.500\r\n"
              "Variance of fst proposal: 0.720\r\n"
              "Variance of sigma proposal: 1.25\r\n"
              "Variance of allele freq proposal: 0.182\r\n"
              "Mean and variance alpha_1 RJ proposal: 0.412 , 0.0231\r\n"
              "Mean and variance alpha_2 RJ proposal: -0.153 , 0.0187\r\n"
              "Mean and variance alpha_inter RJ proposal: 0.00 , 0.100\r\n"
              "\r\n");

    // The proposals the pilot runs did not estimate are marked, and only they.
    for (const std::vector<bool>& from_settings :
         {std::vector<bool>{false, true, true}, std::vector<bool>{true}}) {
        // The flags follow the order of the RJ lines: alpha_1, alpha_2, alpha_inter. The second
        // list has one flag for three lines, and lines past its end count as estimated.
        std::ostringstream report;
        write_pilot_report(report, s, from_settings);
        std::istringstream lines(report.str());
        size_t k = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("RJ proposal") == std::string::npos) continue;
            line.pop_back();  // the CR
            const bool marked = line.ends_with(not_estimated_mark);
            EXPECT_EQ(marked, k < from_settings.size() && from_settings[k]) << line;
            if (marked) line.resize(line.size() - std::string(not_estimated_mark).size());
            EXPECT_NE(out.str().find(line + "\r\n"), std::string::npos)
                << line << ": the values and layout of an estimate";
            ++k;
        }
        // Without this count a report holding no RJ lines would pass, as the loop would have
        // skipped them all.
        EXPECT_EQ(k, 3u);
    }
}

}  // namespace
}  // namespace tarvek
