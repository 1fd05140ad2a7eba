/*
 * Checks the arithmetic behind the progress gauge and the time texts, without waiting for real
 * time. Progress holds the counters between calls, while a recording monitor supplies a clock set
 * by hand and keeps what would be displayed. Each test calls start_progress while that clock still
 * reads 0, so later clock values are elapsed milliseconds.
 */
#include "run/progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvek {
namespace {

// Records what the progress display shows, on a clock the test sets.
class RecordingMonitor : public SilentMonitor {
  public:
    int64_t now = 0;
    std::vector<int> gauge;
    std::vector<std::string> times;
    std::string caption;
    int64_t clock_ms() override { return now; }
    void set_gauge(int percent) override { gauge.push_back(percent); }
    void set_time_text(const std::string& text) override { times.push_back(text); }
    void set_time_caption(const std::string& text) override { caption = text; }
};

TEST(Progress, FormatHms) {
    EXPECT_EQ(format_hms(1, 2, 5), "1h2m5s");
    EXPECT_EQ(format_hms(0, 0, 41), "0h0m41s");
    EXPECT_EQ(format_hms(0, 30, 0), "0h30m0s");
}

TEST(Progress, GaugeGrowsOnlyOnANewPercentage) {
    RecordingMonitor m;
    Progress p;
    start_progress(p, m, 300000);  // the defaults: 50000 pilot + 250000 main
    for (int64_t d = 0; d < 300000; ++d) update_gauge(p, m, d);
    // Percentages are truncated: 0 is not shown, and the last iteration, 299999, gives 99, so
    // 300000 calls leave 99 entries.
    ASSERT_EQ(m.gauge.size(), 99u);
    EXPECT_EQ(m.gauge.front(), 1);
    EXPECT_EQ(m.gauge.back(), 99);
    Progress q;
    start_progress(q, m, 300000);
    update_gauge(q, m, 47999);
    EXPECT_EQ(q.last_percent, 15);
    update_gauge(q, m, 48000);
    EXPECT_EQ(q.last_percent, 16);
}

TEST(Progress, GaugeOfRunsBeyondThirtyTwoBits) {
    RecordingMonitor m;
    Progress p;
    start_progress(p, m, 2000000000);
    // 1990000000 times 100 does not fit in 32 bits, so the percentage needs wider arithmetic; 99.5
    // truncates to 99.
    update_gauge(p, m, 1990000000);
    EXPECT_EQ(p.last_percent, 99);
}

TEST(Progress, TimeLeftFromTheRateSinceTheLastRefresh) {
    RecordingMonitor m;
    Progress p;
    start_progress(p, m, 1000000);
    p.iterations_since_refresh = 3000;
    m.now = 12500;  // 12 whole seconds
    // 3000 iterations in 12 s are 250 per second, and 450000 / 250 = 1800 s. With 12.5 s the
    // answer would be 31m15s.
    refresh_time_left(p, m, 450000);
    ASSERT_EQ(m.times.size(), 1u);
    EXPECT_EQ(m.times.back(), "0h30m0s");
    EXPECT_EQ(p.iterations_since_refresh, 0);
    EXPECT_EQ(p.last_refresh_time, 12500);

    // Less than a whole second later nothing is shown.
    p.iterations_since_refresh = 10;
    // 900 ms have passed. Subtracting whole seconds, 13 - 12, would wrongly count a full one.
    m.now = 13400;
    refresh_time_left(p, m, 1000);
    EXPECT_EQ(m.times.size(), 1u);
}

TEST(Progress, TotalTimeTruncatesEachUnit) {
    RecordingMonitor m;
    Progress p;
    start_progress(p, m, 10);
    // 3725 whole seconds are 3600 + 2 * 60 + 5; the remaining 999 ms are dropped, not rounded up.
    m.now = 3725999;
    show_total_time(p, m);
    EXPECT_EQ(m.caption, "Total time:");
    EXPECT_EQ(m.times.back(), "1h2m5s");
    m.now = 400;  // a run shorter than a second
    show_total_time(p, m);
    EXPECT_EQ(m.times.back(), "0h0m0s");
}

}  // namespace
}  // namespace tarvek
