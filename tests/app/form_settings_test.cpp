/*
 * Checks the conversions between field text and numbers, then the passage of settings through the
 * window in both directions. The first two tests call the conversion functions alone; the others
 * use the fixture's window and read its fields back with read_settings and read_proposal_settings.
 * Both readers fill the same RunSettings, and each returns an empty text when it accepts the
 * fields. Whole settings are compared as the text of their run records, so a difference in a
 * setting the record does not hold would go unnoticed.
 */
#include "app/form_settings.h"

#include <QCoreApplication>
#include <functional>
#include <sstream>

#include "app/form_fixture.h"
#include "app/up_down.h"
#include "run/run_record.h"
#include "run/threads.h"

namespace tarvek {
namespace {

TEST(FieldNumbers, ConvertWithPointAndNoGrouping) {
    struct Case {
        QString text;
        std::optional<int32_t> whole;
        std::optional<double> decimal;
        int32_t leading;
    };
    // An empty optional stands for a refused text. The leading number takes the digits up to the
    // first character that does not fit, 0 when there are none, and stops at the int32_t maximum:
    // "1,000" gives 1 and "99999999999" gives 2147483647.
    const Case cases[] = {
        {"12", 12, 12, 12},
        {"-3", -3, -3, -3},
        {"1.5", {}, 1.5, 1},
        {"1,5", {}, {}, 1},    // "." is the only decimal separator
        {"1,000", {}, {}, 1},  // and there is no digit grouping
        {"", {}, {}, 0},
        {"-", {}, {}, 0},
        {"3x", {}, {}, 3},
        {"x3", {}, {}, 0},
        {"99999999999", {}, 99999999999.0, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(whole_number(c.text), c.whole);
        EXPECT_EQ(decimal_number(c.text), c.decimal);
        EXPECT_EQ(leading_number(c.text), c.leading);
    }
}

TEST(FieldNumbers, RealsShowInTheFewestDigitsWithAPoint) {
    struct Case {
        double value;
        QString text;
    };
    // 0.1 + 0.2 is not the double nearest to 0.3, so it needs all 17 digits; a whole value still
    // ends in ".0".
    const Case cases[] = {
        {0.5, "0.5"},
        {0.0, "0.0"},
        {-0.75, "-0.75"},
        {1500.0, "1500.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "0.0000001"},  // never in exponent notation, which the field does not take
        {1e21, "1000000000000000000000.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimal_text(c.value), c.text);
        // Compared without a tolerance: the text must read back as the very same double.
        EXPECT_EQ(decimal_number(c.text), c.value) << c.text.toStdString();
    }
}

using FormSettings = FormTest;

// What a user sees at start-up; the defaults of RunSettings, as the fields show them.
TEST_F(FormSettings, StartsWithTheDefaults) {
    // The fixture has cleared the remembered settings, so the output folder is the current one;
    // the thread count depends on the machine and is asked for rather than written here.
    const std::pair<const char*, QString> fields[] = {
        {"genotypes", "alleles.txt"},
        {"nb_factors2", "2"},
        {"factors", "factors.txt"},
        {"outdir", QDir::currentPath() + "/"},
        {"out_file", "output"},
        {"nr_out", "10000"},
        {"interval", "20"},
        {"nb_pilot", "10"},
        {"pilot_length", "5000"},
        {"burnin", "50000"},
        {"var_prop_alpha", "0.5"},
        {"var_prop_theta", "0.6"},
        {"var_prop_sigma", "1.5"},
        {"var_prop_p", "0.2"},
        {"mean_alpha", "0.0"},
        {"var_alpha", "0.1"},
        {"seed", ""},
        {"threads", QString::number(available_threads())},
    };
    for (const auto& [name, text] : fields) {
        EXPECT_EQ(edit(name)->text(), text) << name;
        EXPECT_TRUE(edit(name)->isEnabled()) << name;
    }
    struct Box {
        const char* name;
        bool checked;
        bool enabled;
    };
    // main_res is the one box both checked and disabled: the user sees it on and cannot switch it
    // off.
    const Box boxes[] = {
        {"inter", true, true},       {"RJcheck", true, true},
        {"main_res", true, false},   {"pilots", false, true},
        {"acct_rate", false, true},  {"allele_freq", false, true},
        {"check_input", true, true}, {"double_precision", false, true},
    };
    for (const Box& b : boxes) {
        EXPECT_EQ(box(b.name)->isChecked(), b.checked) << b.name;
        EXPECT_EQ(box(b.name)->isEnabled(), b.enabled) << b.name;
    }
    EXPECT_EQ(control<UpDown>(*form, "nb_factors")->position(), 2);

    RunSettings read;
    read.nb_factors = read.nr_out = -1;  // so that reading them shows
    ASSERT_EQ(form->read_settings(read), "");
    ASSERT_EQ(form->read_proposal_settings(read), "");
    // Worked out from the fields: a burn-in of 50000 plus 10000 samples at an interval of 20 makes
    // 250000 iterations, and 10 pilot runs of 5000 make 50000.
    EXPECT_EQ(read.nb_iterations, 250000);
    EXPECT_EQ(read.pilot_total, 50000);
    EXPECT_EQ(read.outdir, QDir::currentPath().toStdString() + "/");  // the tests' folder
    RunSettings defaults;
    // The window fills in a folder of its own, so it is copied over to leave the other settings to
    // the comparison.
    defaults.outdir = read.outdir;
    std::ostringstream expected, got;
    write_run_record(expected, defaults);
    write_run_record(got, read);
    EXPECT_EQ(got.str(), expected.str());
}

TEST_F(FormSettings, EachFieldReachesItsSetting) {
    struct Case {
        const char* field;
        const char* text;
        std::function<double(const RunSettings&)> setting;
        double expected;
    };
    // No two values are alike, so a field wired to another's setting shows. The decimals are exact
    // binary fractions, which lets them be compared without a tolerance.
    const Case cases[] = {
        {"nr_out", "11", [](auto& s) { return s.nr_out; }, 11},
        {"interval", "12", [](auto& s) { return s.interval; }, 12},
        {"burnin", "13", [](auto& s) { return s.burnin; }, 13},
        {"nb_pilot", "14", [](auto& s) { return s.nb_pilot; }, 14},
        {"pilot_length", "15", [](auto& s) { return s.pilot_length; }, 15},
        {"var_prop_alpha", "1.25", [](auto& s) { return s.var_prop_alpha; }, 1.25},
        {"var_prop_theta", "2.5", [](auto& s) { return s.var_prop_theta; }, 2.5},
        {"var_prop_sigma", "3.75", [](auto& s) { return s.var_prop_sigma; }, 3.75},
        {"var_prop_p", "0.125", [](auto& s) { return s.var_prop_p; }, 0.125},
        {"mean_alpha", "-0.5", [](auto& s) { return s.mean_alpha; }, -0.5},
        {"var_alpha", "0.0625", [](auto& s) { return s.var_alpha; }, 0.0625},
    };
    for (const Case& c : cases) {
        edit(c.field)->setText(c.text);
        // New for each case, so a value cannot be left from the one before; the window, though,
        // keeps the earlier edits.
        RunSettings settings;
        ASSERT_EQ(form->read_settings(settings), "");
        ASSERT_EQ(form->read_proposal_settings(settings), "");
        EXPECT_EQ(c.setting(settings), c.expected) << c.text;
    }
}

// Settings shown in the window read back the same, and the controls that
// depend on the factor count and the pilot runs follow them, one after the
// other on the same window as a user loading several runs would see.
TEST_F(FormSettings, ShownSettingsReadBackTheSame) {
    RunSettings changed;
    changed.nr_out = 7;
    changed.interval = 3;
    changed.burnin = 0;
    changed.nb_pilot = 4;
    changed.pilot_length = 250;
    changed.nb_factors = 3;
    changed.inter_requested = false;  // not offered with 3 factors
    changed.RJcheck = false;
    changed.var_prop_alpha = 1.25;
    // Comes back unchanged only if the field shows all its digits, as 1e-7 below does only if
    // written without an exponent.
    changed.var_prop_theta = 0.1 + 0.2;
    changed.var_prop_sigma = 12.0;
    changed.var_prop_p = 1e-7;
    changed.mean_alpha = -0.75;
    changed.var_alpha = 2.5;
    changed.pilots = changed.acct_rate = changed.allele_freq = true;
    changed.check_input = false;
    changed.precision = Precision::fast;
    changed.genotypes = "lac \u00e9t\u00e9/all\u00e8les.txt";
    changed.factors = "/data/lake factors.txt";
    changed.outdir = "/data/runs/";
    changed.out_file = "lake";

    RunSettings no_factors_no_pilots;
    no_factors_no_pilots.nb_factors = 0;
    no_factors_no_pilots.inter_requested = false;
    no_factors_no_pilots.nb_pilot = 0;
    no_factors_no_pilots.outdir = "/data/";

    RunSettings defaults;
    defaults.outdir = "/data/";

    struct Case {
        const char* name;
        RunSettings settings;
        bool inter_enabled;
        bool factor_controls;  // factors, Browsefactors and RJcheck enabled
        bool pilots_enabled;
    };
    // The order counts: the second case switches off controls that the third must switch on again.
    const Case cases[] = {
        {"changed", changed, false, true, true},
        {"no factors, no pilot runs", no_factors_no_pilots, false, false, false},
        {"defaults again", defaults, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, as the table is const and derive_settings works on its argument.
        RunSettings shown = c.settings;
        derive_settings(shown);
        form->show_settings(shown);
        // Starts from the defaults, so in the first case a field that is not read leaves a value
        // other than the one shown.
        RunSettings read;
        ASSERT_EQ(form->read_settings(read), "");
        ASSERT_EQ(form->read_proposal_settings(read), "");
        std::ostringstream expected, got;
        write_run_record(expected, shown);
        write_run_record(got, read);
        EXPECT_EQ(got.str(), expected.str());

        EXPECT_EQ(box("inter")->isEnabled(), c.inter_enabled);
        EXPECT_EQ(edit("factors")->isEnabled(), c.factor_controls);
        EXPECT_EQ(box("RJcheck")->isEnabled(), c.factor_controls);
        EXPECT_EQ(box("pilots")->isEnabled(), c.pilots_enabled);
    }
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace tarvek
