#include <functional>
#include <sstream>

#include "app/form_fixture.h"
#include "app/gauge.h"

namespace tarvek {
namespace {

// Population blocks in any order, as the genotype file allows.
const char* genotypes_text =
    "Lakes\n[loci]=3\n[populations]=3\n"
    "[pop]=2\n1 16 2 4 12\n2 16 3 5 5 6\n3 16 2 8 8\n"
    "[pop]=1\n1 20 2 15 5\n2 20 3 2 8 10\n3 20 2 10 10\n"
    "[pop]=3\n1 24 2 12 12\n2 24 3 20 2 2\n3 24 2 1 23\n";
const char* factors_text = "[rainfall]= 300 820 540\n[latitude]= 44.1 46.3 45.0\n";

// 1 pilot run of 20 iterations, then 30 main iterations: burn-in 10 and
// result rows at 12, 14, ..., 28.
constexpr int full_rows = 9;

class RunControl : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        prepare_run();
    }

    // Input files in the folder and a new window set for a short run on them.
    void prepare_run() {
        std::filesystem::remove(dir / "out.fst");
        make_window();
        write_file("alleles.txt", genotypes_text);
        write_file("factors.txt", factors_text);
        RunSettings settings;
        settings.genotypes = (dir / "alleles.txt").string();
        settings.factors = (dir / "factors.txt").string();
        settings.outdir = dir.string() + "/";
        settings.out_file = "out";
        settings.nr_out = 10;
        settings.interval = 2;
        settings.burnin = 10;
        settings.nb_pilot = 1;
        settings.pilot_length = 20;
        settings.check_input = false;
        form->show_settings(settings);
        form->show();
    }

    // Acts once on the window, inside the run, when `condition` first holds.
    void when(std::function<bool()> condition, std::function<void()> action) {
        form->monitor.handle_events = [this, condition, action, done = false]() mutable {
            if (done || !condition()) return;
            done = true;
            action();
        };
    }

    bool idle() const {
        return button("start")->isEnabled() && !button("Stop")->isEnabled() &&
               button("plot")->isEnabled();
    }

    // Rows of the main results file; -1 when there is none.
    int result_rows() const {
        std::ifstream in(dir / "out.fst", std::ios::binary);
        if (!in) return -1;
        int rows = 0;
        for (std::string line; std::getline(in, line);) ++rows;
        return rows;
    }

    QStringList plot_of_this_run() const {
        return {"--", path("out.fst"), path("factors.txt"), "1"};
    }
};

TEST_F(RunControl, CompleteRunEndsIdleWithOnePlot) {
    button("start")->click();
    EXPECT_TRUE(idle());
    EXPECT_EQ(control<Gauge>(*form, "gauge")->value(), 100);
    EXPECT_EQ(label("pilot")->text(), "");
    EXPECT_EQ(label("Time")->text(), "Total time:");
    EXPECT_EQ(result_rows(), full_rows);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0], plot_of_this_run());

    button("plot")->click();  // Plot results starts another one
    EXPECT_EQ(plots.size(), 2u);
}

TEST_F(RunControl, StopOrCloseDuringTheRun) {
    enum class Act { stop_yes, stop_no, close };
    struct Case {
        const char* name;
        std::function<bool(TForm1&)> moment;
        Act act;
        int plots;
        int rows;  // -1 no file; `partial` some but not all
    };
    constexpr int partial = -2;
    auto phase = [](const char* text) {
        return [=](TForm1& f) { return control<QLabel>(f, "pilot")->text() == text; };
    };
    auto sampling = [](TForm1& f) { return control<Gauge>(f, "gauge")->value() >= 80; };
    const Case cases[] = {
        {"pilot runs, Yes", phase("Pilot runs..."), Act::stop_yes, 0, -1},
        {"burn-in, Yes", phase("Burn in..."), Act::stop_yes, 0, 0},
        {"sampling, Yes", sampling, Act::stop_yes, 1, partial},
        {"sampling, No", sampling, Act::stop_no, 1, full_rows},
        {"sampling, window closed", sampling, Act::close, 1, partial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare_run();
        answer_yes = c.act == Act::stop_yes;
        bool stop_requested = false;
        when([&] { return c.moment(*form); },
             [&] {
                 if (c.act == Act::close)
                     form->close();
                 else
                     button("Stop")->click();
                 stop_requested = button("start")->isEnabled() && button("plot")->isEnabled();
                 button("start")->click();  // ignored while the run winds down
             });
        button("start")->click();

        EXPECT_TRUE(idle());
        EXPECT_EQ(stop_requested, c.act != Act::stop_no);
        EXPECT_EQ(int(plots.size()), c.plots);
        if (c.rows == partial) {
            EXPECT_GT(result_rows(), 0);
            EXPECT_LT(result_rows(), full_rows);
        } else {
            EXPECT_EQ(result_rows(), c.rows);
        }
        const QStringList asked = c.act == Act::close
                                      ? QStringList{}
                                      : QStringList{"Are you sure you want to stop the job ?"};
        EXPECT_EQ(questions, asked);
        EXPECT_EQ(form->isVisible(), c.act != Act::close);
    }
}

TEST_F(RunControl, RunsEndingBeforeTheChainLeaveTheWindowIdle) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool overwrite_question;
        const char* message;  // the start of the one message shown, or null for none
        std::string results;  // the main results file afterwards; empty: none
    };
    const Case cases[] = {
        {"No to overwrite",
         [&] {
             write_file("out.fst", "old\n");
             answer_yes = false;
         },
         true, nullptr, "old\n"},
        {"genotype file with an error",
         [&] { write_file("alleles.txt", "[loci]=2\n[populations]=3\n[pop]=1\n1 20 3 10 6 4\n"); },
         false, "", ""},
        {"sample size empty", [&] { edit("nr_out")->setText(""); }, false, "Sample size: ", ""},
        {"variance not a number", [&] { edit("var_alpha")->setText("-"); }, false,
         "Reversible jump variance: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare_run();
        c.prepare();
        button("start")->click();

        EXPECT_TRUE(idle());
        EXPECT_TRUE(plots.empty());
        EXPECT_EQ(questions.size(), c.overwrite_question ? 1u : 0u);
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
        }
        std::ifstream in(dir / "out.fst", std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        EXPECT_EQ(text.str(), c.results);
        EXPECT_EQ(exit_status, -1);
    }
}

// The seed of each run is shown from its start until the next run starts,
// and it is the one its run record keeps.
TEST_F(RunControl, SeedOfTheRunIsShownAsItsRunRecordHoldsIt) {
    EXPECT_EQ(label("seed_label")->text(), "");  // before the first run
    QString during_run;
    when([] { return true; }, [&] { during_run = label("seed_label")->text(); });
    button("start")->click();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(messages.empty());

    std::ifstream in(dir / "out_run.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::string recorded;
    for (std::string line; std::getline(in, line);) {
        ASSERT_TRUE(line.ends_with('\r')) << line;
        if (line.starts_with("seed: ")) recorded = line.substr(6, line.size() - 7);
    }
    ASSERT_FALSE(recorded.empty());
    const QString shown = "Seed: " + QString::fromStdString(recorded);
    EXPECT_EQ(label("seed_label")->text(), shown);
    EXPECT_EQ(during_run, shown);

    edit("nr_out")->setText("");  // a press of Start that starts no run
    button("start")->click();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(label("seed_label")->text(), shown);
}

TEST_F(RunControl, FileThatCannotBeOpenedEndsTheProgram) {
    edit("genotypes")->setText(path("missing.txt"));
    button("start")->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Could not open file\n" + path("missing.txt").toStdString(), 0),
              0u);
    EXPECT_EQ(exit_status, 1);
    EXPECT_TRUE(plots.empty());
}

}  // namespace
}  // namespace tarvek
