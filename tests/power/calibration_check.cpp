// Simulation-based calibration of the whole sampler: every parameter drawn
// from the prior, a data set drawn from them, a run on it, and the rank of
// each true value among the run's thinned draws. A correct sampler gives
// uniform ranks; this program is built twice, against the real library (it
// must pass, in both precisions) and against a copy whose sigma2 move has a
// wrong ratio (it must fail). The seed is printed; TARVEK_CALIBRATION_SEED
// sets another.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "power/power_study.h"
#include "power/power_summary.h"
#include "run/setting_rows.h"

namespace tarvek {
namespace {

uint32_t calibration_seed() {
    const char* given = std::getenv("TARVEK_CALIBRATION_SEED");
    return given ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10)) : 20261218u;
}

Calibration calibrate(Precision precision, int32_t replicates) {
    PowerDesign d;
    d.calibrate = true;
    d.data.populations = 6;
    d.data.loci = 20;
    d.data.min_alleles = d.data.max_alleles = 2;
    d.data.sample_size = 20;
    d.data.factors = 2;
    d.replicates = replicates;
    d.seed = calibration_seed();
    d.run.precision = precision;
    d.run.nb_pilot = 2;
    d.run.pilot_length = 500;
    d.run.burnin = 2000;
    d.run.nr_out = 990;
    d.run.interval = 10;
    d.run.nb_factors = 2;
    derive_settings(d.run);
    std::cout << "calibration seed " << d.seed << " (TARVEK_CALIBRATION_SEED), "
              << precision_name(precision) << " precision, " << replicates << " replicates\n";

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("tarvek_calibration_" + std::to_string(::getpid()) + "_" + precision_name(precision));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    StudyPlan plan;
    plan.table = (folder / "replicates.tsv").string();
    plan.work = (folder / "work").string();
    plan.threads = 2;
    const StudyOutcome out = run_study(
        d, plan, [](const StudyProgress&) {}, [] { return false; });
    std::filesystem::remove_all(folder);
    EXPECT_EQ(out.outcome, RunOutcome::completed) << out.message;
    EXPECT_EQ(static_cast<int32_t>(out.rows.size()), replicates);
    const Calibration c = summarize_calibration(d, out.rows);
    write_calibration_text(std::cout, c);
    return c;
}

#ifndef TARVEK_BROKEN_SIGMA2_MOVE
TEST(Calibration, RanksOfTheTrueValuesAreUniformInDoublePrecision) {
    EXPECT_TRUE(calibrate(Precision::fast, 200).passed);
}

TEST(Calibration, RanksOfTheTrueValuesAreUniformInExtendedPrecision) {
    EXPECT_TRUE(calibrate(Precision::extended, 100).passed);
}
#else
TEST(Calibration, AWrongSigma2RatioIsCaught) {
    const Calibration c = calibrate(Precision::fast, 200);
    EXPECT_FALSE(c.passed);
    for (const RankTest& t : c.tests)
        if (t.parameter == "sigma2") {
            EXPECT_LT(t.p_value, c.bound);
        }
}
#endif

}  // namespace
}  // namespace tarvek
