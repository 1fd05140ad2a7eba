/*
 * Compares the whole text of the check report, spaces and line ends included, with the text
 * expected for small hand-made states. A helper builds states without factors and with one locus
 * or none; the test alters two of them, then writes each case to its own stream.
 */
#include "input/check_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "input/input_fixture.h"

namespace tarvek {
namespace {

using testing::default_state;

const std::string& settings_lines = testing::default_settings_lines;

// A state of `counts.size()` populations at one locus each (no locus when a
// population's counts are empty), without factors.
ModelState state_with(const std::vector<std::vector<int32_t>>& counts, int32_t nb_locus) {
    ModelState s = default_state();
    s.nb_factors = 0;
    s.nb_pop = static_cast<int32_t>(counts.size());
    s.nb_locus = nb_locus;
    for (const auto& c : counts) {
        PopData pop;
        if (nb_locus == 1) {
            // The total stays 0 and is not the sum of the counts; the expected reports show only
            // the counts.
            pop.allele_total.push_back(0);
            pop.allele_count = c;
        }
        s.pop_data.push_back(pop);
    }
    // The number of alleles comes from the first population, so the others must have equally many
    // counts. The test for empty counts protects counts[0].
    if (nb_locus == 1 && !counts.empty())
        s.allele_freq.assign(1, FreqLocus{static_cast<int32_t>(counts[0].size()), {}});
    // This comes after the allele numbers are set, since the offsets follow from them.
    set_count_offsets(s);
    return s;
}

TEST(CheckReport, Layout) {
    struct Case {
        const char* what;
        ModelState state;
        std::string expected;
        bool rj = true;
    };
    // Counts are padded to three places and followed by a space. 1234 takes four places uncut, so
    // its column no longer lines up with the 0 of the second population.
    ModelState rj_off = state_with({{1234, 7}, {0, 5}}, 1);
    // The interaction is switched off in the state, while the line on Reversible Jump follows
    // RJcheck in the report settings; this case sets both.
    rj_off.inter_requested = false;
    ModelState one_factor = state_with({{3, 1}, {2, 2}}, 1);
    one_factor.nb_factors = 1;
    one_factor.pop_data[0].factor = {-1.0};
    // A value this small shows the number format: it is printed as 1e-05, and -1.0 above as -1.
    one_factor.pop_data[1].factor = {1e-5};
    const Case cases[] = {
        {"no factors, RJ off, wide and narrow counts", rj_off,
         settings_lines + "Factors included: 0\r\n\r\n"
                          "Reversible Jump disabled (using only saturated model)\r\n\r\n"
                          "Allele counts:\r\n"
                          "Pop. 1 locus 1 : 1234   7 \r\n\r\n"
                          "Pop. 2 locus 1 :   0   5 \r\n\r\n",
         false},
        {"no loci: one empty line per population", state_with({{}, {}}, 0),
         settings_lines + "Factors included: 0 and interaction\r\n\r\nAllele counts:\r\n\r\n\r\n"},
        {"one factor", one_factor,
         settings_lines + "Factors included: 1 and interaction\r\n\r\n"
                          "Factors normalized: \r\nG1: \r\nPop. 1: -1\r\nPop. 2: 1e-05\r\n\r\n"
                          "Allele counts:\r\n"
                          "Pop. 1 locus 1 :   3   1 \r\n\r\n"
                          "Pop. 2 locus 1 :   2   2 \r\n\r\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        CheckReport report{out, testing::default_report_settings()};
        report.settings.RJcheck = c.rj;
        write_check_report(report, c.state);
        // The case's description is added to a failure, and the remaining cases still run.
        EXPECT_EQ(out.str(), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tarvek
