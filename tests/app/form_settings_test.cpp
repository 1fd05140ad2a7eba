#include "app/form_settings.h"

#include <QCoreApplication>
#include <functional>

#include "app/form_fixture.h"

namespace tarvek {
namespace {

TEST(FieldNumbers, ConvertWithPointAndNoGrouping) {
    struct Case {
        QString text;
        std::optional<int32_t> whole;
        std::optional<double> decimal;
        int32_t leading;
    };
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

using FormSettings = FormTest;

TEST_F(FormSettings, EachFieldReachesItsSetting) {
    RunSettings defaults;
    ASSERT_EQ(read_run_settings(*form, defaults), "");
    EXPECT_EQ(defaults.nb_iterations, 250000);
    EXPECT_EQ(defaults.pilot_total, 50000);
    EXPECT_EQ(defaults.outdir, QCoreApplication::applicationDirPath().toStdString() + "/");

    struct Case {
        QLineEdit* TForm1::*field;
        const char* text;
        std::function<double(const RunSettings&)> setting;
        double expected;
    };
    const Case cases[] = {
        {&TForm1::nr_out, "11", [](auto& s) { return s.nr_out; }, 11},
        {&TForm1::interval, "12", [](auto& s) { return s.interval; }, 12},
        {&TForm1::burnin, "13", [](auto& s) { return s.burnin; }, 13},
        {&TForm1::nb_pilot, "14", [](auto& s) { return s.nb_pilot; }, 14},
        {&TForm1::pilot_length, "15", [](auto& s) { return s.pilot_length; }, 15},
        {&TForm1::var_prop_alpha, "1.25", [](auto& s) { return s.var_prop_alpha; }, 1.25},
        {&TForm1::var_prop_theta, "2.5", [](auto& s) { return s.var_prop_theta; }, 2.5},
        {&TForm1::var_prop_sigma, "3.75", [](auto& s) { return s.var_prop_sigma; }, 3.75},
        {&TForm1::var_prop_p, "0.125", [](auto& s) { return s.var_prop_p; }, 0.125},
        {&TForm1::mean_alpha, "-0.5", [](auto& s) { return s.mean_alpha; }, -0.5},
        {&TForm1::var_alpha, "0.0625", [](auto& s) { return s.var_alpha; }, 0.0625},
    };
    for (const Case& c : cases) {
        (form.get()->*c.field)->setText(c.text);
        RunSettings settings;
        ASSERT_EQ(read_run_settings(*form, settings), "");
        ASSERT_EQ(read_proposal_fields(*form, settings), "");
        EXPECT_EQ(c.setting(settings), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace tarvek
