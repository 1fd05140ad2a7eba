#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "app/form_fixture.h"
#include "app/gauge.h"
#include "results/result_files.h"
#include "run/run_record.h"
#include "run/threads.h"
#include "support/files.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>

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
        {"factor count above 30", [&] { edit("nb_factors2")->setText("31"); }, false,
         "The number of factors must be between 0 and 30", ""},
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
        EXPECT_EQ(label("seed_label")->text(), "") << "no run started, so no seed of one";
    }
}

// The seed of each run is shown from its start until the next run starts,
// and it is the one its run record keeps.
TEST_F(RunControl, SeedOfTheRunIsShownAsItsRunRecordHoldsIt) {
    EXPECT_EQ(label("seed_label")->text(), "");  // before the first run
    QString during_run;
    when([&] { return label("pilot")->text() == "Burn in..."; },
         [&] { during_run = label("seed_label")->text(); });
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
    EXPECT_TRUE(messages[0].ends_with("\nThe program will now close.")) << messages[0];
    EXPECT_EQ(exit_status, 1);
    EXPECT_TRUE(plots.empty());
}

// A factor count that the model cannot take is refused at Start with one
// message, whether it is below 0 (which the up-down cannot show) or above 30.
TEST_F(RunControl, FactorCountOutOfRangeIsRefusedAtStart) {
    for (const char* count : {"-3", "31"}) {
        prepare_run();
        edit("nb_factors2")->setText(count);
        button("start")->click();
        ASSERT_EQ(messages.size(), 1u) << count;
        EXPECT_EQ(messages[0],
                  "The number of factors must be between 0 and 30 (the model number cannot "
                  "represent more).");
        EXPECT_EQ(result_rows(), -1) << count;
        EXPECT_TRUE(plots.empty());
        EXPECT_TRUE(idle());
    }
}

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(RunControl, FixedSeedRepeatsTheRunAndIsRecorded) {
    edit("seed")->setText("4294967295");
    button("start")->click();
    ASSERT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(label("seed_label")->text(), "Seed: 4294967295");
    const std::string first = file_text(dir / "out.fst");
    EXPECT_NE(file_text(dir / "out_run.txt").find("seed: 4294967295\r\n"), std::string::npos);

    button("start")->click();
    ASSERT_EQ(questions.size(), 1u);  // overwrite the results
    EXPECT_EQ(file_text(dir / "out.fst"), first);
}

TEST_F(RunControl, SeedOutsideTheRangeIsRefusedAtStart) {
    for (const char* typed : {"-1", "4294967296", "12a", "1.5", "+-"}) {
        prepare_run();
        edit("seed")->setText(typed);
        button("start")->click();
        ASSERT_EQ(messages.size(), 1u) << typed;
        EXPECT_EQ(messages[0], "Seed: \"" + std::string(typed) +
                                   "\" is not a whole number from 0 to 4294967295 (leave the "
                                   "field empty for a seed from the clock).");
        EXPECT_EQ(result_rows(), -1);
        EXPECT_EQ(label("seed_label")->text(), "");
    }
}

TEST_F(RunControl, ThreadsAreTakenFromTheirField) {
    make_window();  // as at start-up
    EXPECT_EQ(edit("threads")->text(), QString::number(available_threads()));
    edit("threads")->setText("3");
    RunSettings read;
    EXPECT_EQ(form->read_settings(read), "");
    EXPECT_EQ(read.threads, 3);

    prepare_run();
    edit("threads")->setText("0");
    button("start")->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Threads: \"0\" is not a whole number of at least 1.");
    EXPECT_EQ(result_rows(), -1);
}

TEST_F(RunControl, SeveralChainsWriteTheirOwnFilesAndArePlottedTogether) {
    edit("seed")->setText("5");
    edit("threads")->setText("2");
    edit("chains")->setText("2");
    button("start")->click();
    EXPECT_TRUE(idle());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(control<Gauge>(*form, "gauge")->value(), 100);
    EXPECT_EQ(label("Time")->text(), "Total time:");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.fst"));
    for (const char* file : {"out_chain1.fst", "out_chain2.fst", "out_chain2_run.txt"})
        EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0], (QStringList{"--", path("out_chain1.fst"), path("out_chain2.fst"),
                                     path("factors.txt"), "1"}));
    EXPECT_EQ(label("seed_label")->text(), "Seed: 5 (2 chains)");

    // Chain 1 is the run of one chain with the run's seed and its share of the threads.
    edit("threads")->setText("1");
    edit("chains")->setText("1");
    edit("out_file")->setText("single");
    button("start")->click();
    EXPECT_EQ(testing::read_file(dir / "single.fst"), testing::read_file(dir / "out_chain1.fst"));

    // The count used at Start is remembered.
    edit("chains")->setText("3");
    edit("out_file")->setText("three");
    button("start")->click();
    make_window();
    EXPECT_EQ(edit("chains")->text(), "3");
}

TEST_F(RunControl, StopReachesEveryChain) {
    // Chains far too long to end by themselves: Stop once every chain samples.
    edit("nr_out")->setText("10000000");
    edit("chains")->setText("2");
    when([&] { return label("pilot")->text() == "Calculation..."; },
         [&] { button("Stop")->click(); });
    button("start")->click();
    EXPECT_TRUE(idle());
    EXPECT_TRUE(messages.empty());
    for (const char* file : {"out_chain1.fst", "out_chain2.fst"}) {
        std::ifstream in(dir / file, std::ios::binary);
        EXPECT_TRUE(in) << file;  // sampling had begun
        int rows = 0;
        for (std::string line; std::getline(in, line);) ++rows;
        EXPECT_LT(rows, 10000000) << file;
    }
}

TEST_F(RunControl, ChainsOutsideTheRangeAreRefusedAtStart) {
    for (const char* typed : {"0", "65", ""}) {
        prepare_run();
        edit("chains")->setText(typed);
        button("start")->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0],
                  "Chains: \"" + std::string(typed) + "\" is not a whole number from 1 to 64.");
        EXPECT_FALSE(std::filesystem::exists(dir / "out_chain1.fst"));
        EXPECT_EQ(result_rows(), -1);
    }
}

class CommandLine : public RunControl {
  protected:
    QString copied() { return QGuiApplication::clipboard()->text(); }
    std::string command_of_window(bool with_seed) {
        RunSettings s;
        EXPECT_EQ(form->read_settings(s), "");
        EXPECT_EQ(form->read_proposal_settings(s), "");
        return equivalent_command(s, with_seed);
    }
};

TEST_F(CommandLine, CopiesTheCommandOfTheSettings) {
    button("copy_command")->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(copied().toStdString(), command_of_window(false));
    EXPECT_FALSE(copied().contains("--seed"));
    EXPECT_TRUE(copied().contains("--sample-size 10 --interval 2"));

    edit("seed")->setText("77");
    button("copy_command")->click();
    EXPECT_EQ(copied().toStdString(), command_of_window(true));
    EXPECT_TRUE(copied().endsWith(" --seed 77"));

    edit("chains")->setText("3");
    button("copy_command")->click();
    EXPECT_TRUE(copied().endsWith(" --chains 3 --seed 77"));

    // The target ESS, 0 by default and then left out, as the command line has it.
    EXPECT_EQ(edit("target_ess")->text(), "0");
    EXPECT_FALSE(copied().contains("--target-ess"));
    edit("target_ess")->setText("800");
    button("copy_command")->click();
    EXPECT_TRUE(copied().contains(" --target-ess 800 ")) << copied().toStdString();
}

TEST_F(CommandLine, RefusedSettingsCopyNothingAndShowWhatStartWould) {
    const std::function<void()> faults[] = {
        [this] { edit("nb_factors2")->setText("-3"); },
        [this] { edit("nr_out")->setText(""); },
        [this] { edit("seed")->setText("x"); },
        [this] { edit("var_prop_p")->setText("0"); },
        [this] { edit("target_ess")->setText("-1"); },
    };
    for (const auto& fault : faults) {
        prepare_run();
        fault();
        QGuiApplication::clipboard()->setText("before");
        button("copy_command")->click();
        ASSERT_EQ(messages.size(), 1u);
        const std::string refused = messages[0];
        EXPECT_EQ(copied(), "before");
        button("start")->click();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1], refused);
        EXPECT_EQ(result_rows(), -1);
    }
}

// The names of the files in `folder`.
std::set<std::string> file_names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A run of the window with a seed from the clock, repeated in a terminal by
// the command line a new window copies once it has loaded the run record:
// every results file the same, byte for byte.
TEST_F(CommandLine, LoadedRunRecordRepeatsTheRunInATerminal) {
    std::filesystem::create_directories(dir / "window");
    std::filesystem::create_directories(dir / "terminal");
    edit("outdir")->setText(path("window") + "/");
    // Every results file, and settings away from their defaults, so that one
    // the record or the command line lost would show.
    for (const char* file : {"pilots", "acct_rate", "allele_freq", "check_input"})
        box(file)->setChecked(true);
    box("inter")->setChecked(false);
    box("double_precision")->setChecked(true);
    const std::pair<const char*, QString> typed[] = {
        {"nr_out", "25"},  // a main phase long enough for the acceptance rates
        {"var_prop_alpha", "0.35"}, {"var_prop_theta", "0.45"},
        {"var_prop_sigma", "1.25"}, {"var_prop_p", "0.123456789"},
        {"mean_alpha", "-0.2"},     {"var_alpha", "0.3"},
        {"threads", "1"},  // the command names no threads: the results do not depend on them
    };
    for (const auto& [field, text] : typed) edit(field)->setText(text);
    ASSERT_EQ(edit("seed")->text(), "");
    button("start")->click();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(messages.empty()) << messages[0];
    const QString shown_seed = label("seed_label")->text();
    form->close();

    make_window();
    picked_record = path("window/out_run.txt");
    button("load_settings")->click();
    ASSERT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ("Seed: " + edit("seed")->text(), shown_seed);
    edit("outdir")->setText(path("terminal") + "/");
    button("copy_command")->click();
    ASSERT_TRUE(messages.empty()) << messages[0];

    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString(TARVEK_CLI_DIR) + ":" + environment.value("PATH"));
    terminal.setProcessEnvironment(environment);
    terminal.setWorkingDirectory(path(""));
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    terminal.start("bash", {"-c", copied()});
    terminal.closeWriteChannel();  // a question would read the end of its input
    ASSERT_TRUE(terminal.waitForFinished(-1)) << terminal.errorString().toStdString();
    const std::string output = terminal.readAll().toStdString();
    ASSERT_EQ(terminal.exitStatus(), QProcess::NormalExit) << output;
    ASSERT_EQ(terminal.exitCode(), 0) << copied().toStdString() << "\n" << output;

    EXPECT_EQ(file_names(dir / "terminal"), file_names(dir / "window"));
    for (const ResultFile file : every_result_file) {
        const std::string name = std::string("out") + result_suffix(file);
        SCOPED_TRACE(name);
        const std::string of_window = testing::read_file(dir / "window" / name);
        std::string of_terminal = testing::read_file(dir / "terminal" / name);
        ASSERT_FALSE(of_window.empty());
        if (file == ResultFile::run_record) {  // which names its folders
            const std::string folder = path("terminal").toStdString() + "/";
            for (size_t at; (at = of_terminal.find(folder)) != std::string::npos;)
                of_terminal.replace(at, folder.size(), path("window").toStdString() + "/");
            const std::string started_in = "run-folder: " + dir.string() + "\r\n";
            ASSERT_NE(of_terminal.find(started_in), std::string::npos) << of_terminal;
            of_terminal.replace(of_terminal.find(started_in), started_in.size(),
                                "run-folder: " + QDir::currentPath().toStdString() + "\r\n");
        }
        EXPECT_EQ(of_terminal, of_window);
    }
}

// The next start-up fills in the output folder of the last run that created
// its files there, while the folder exists: never one a run could not write
// in, which would end the program again.
TEST_F(RunControl, OutputFolderIsRememberedOnceARunCreatedItsFilesThere) {
    const QString folder = path("kept") + "/";
    const QString first = QDir::currentPath() + "/";  // the tests' folder is writable
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool remembered;
    };
    const Case cases[] = {
        {"files that cannot be created there", [&] { edit("out_file")->setText("missing/out"); },
         false},
        {"No to the overwrite question",
         [&] {
             write_file("kept/out.fst", "old\n");
             answer_yes = false;
         },
         false},
        {"settings refused", [&] { edit("nb_factors2")->setText("31"); }, false},
        {"a run that created its files", [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings("tarvek", "tarvek-gui").clear();
        std::filesystem::remove_all(dir / "kept");
        std::filesystem::create_directories(dir / "kept");
        prepare_run();
        edit("outdir")->setText(folder);
        c.prepare();
        button("start")->click();
        make_window();
        EXPECT_EQ(edit("outdir")->text(), c.remembered ? folder : first);
    }

    std::filesystem::remove_all(dir / "kept");
    make_window();
    EXPECT_EQ(edit("outdir")->text(), first);
}

TEST_F(RunControl, LoadsTheSettingsOfARunRecord) {
    RunSettings s;
    s.genotypes = "/data/lake genotypes.txt";
    s.factors = "/data/factors.txt";
    s.nb_factors = 3;
    s.inter_requested = false;
    s.RJcheck = false;
    s.outdir = "/results/";
    s.out_file = "lakes";
    s.nr_out = 500;
    s.interval = 4;
    s.burnin = 100;
    s.nb_pilot = 2;
    s.pilot_length = 300;
    s.var_prop_alpha = 0.25;
    s.var_prop_theta = 0.75;
    s.var_prop_sigma = 2.0;
    s.var_prop_p = 0.1;
    s.mean_alpha = -0.5;
    s.var_alpha = 0.3;
    s.pilots = true;
    s.acct_rate = true;
    s.allele_freq = true;
    s.check_input = false;
    s.precision = Precision::fast;
    s.seed = 31337;
    {
        std::ofstream out(dir / "lakes_run.txt", std::ios::binary);
        write_run_record(out, s);
    }
    const QString threads_before = edit("threads")->text();
    picked_record = path("lakes_run.txt");
    button("load_settings")->click();
    ASSERT_TRUE(messages.empty()) << messages[0];

    RunSettings read;
    EXPECT_EQ(form->read_settings(read), "");
    EXPECT_EQ(form->read_proposal_settings(read), "");
    s.threads = read.threads;
    derive_settings(s);
    std::ostringstream expected, loaded;
    write_run_record(expected, s);
    write_run_record(loaded, read);
    EXPECT_EQ(loaded.str(), expected.str());
    EXPECT_EQ(edit("seed")->text(), "31337");
    EXPECT_EQ(edit("threads")->text(), threads_before);
}

TEST_F(RunControl, RunRecordThatCannotBeReadIsNamedWithItsLine) {
    write_file("bad_run.txt", "seed: 1\r\nsample-size: many\r\n");
    picked_record = path("bad_run.txt");
    button("load_settings")->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], path("bad_run.txt").toStdString() +
                               ", line 2: \"many\" is not a valid value of sample-size");
    EXPECT_EQ(edit("nr_out")->text(), "10");  // unchanged

    picked_record = path("missing_run.txt");
    button("load_settings")->click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], path("missing_run.txt").toStdString() + ": the file cannot be opened");
}

// A record loaded during a run would switch the live boxes of that run and
// rename the files its plot looks for: the button is off until the run ends.
TEST_F(RunControl, RunRecordCannotBeLoadedDuringARun) {
    RunSettings other;
    other.RJcheck = false;
    other.out_file = "other";
    {
        std::ofstream out(dir / "other_run.txt", std::ios::binary);
        write_run_record(out, other);
    }
    picked_record = path("other_run.txt");
    bool enabled_during_run = true;
    when([&] { return label("pilot")->text() == "Calculation..."; },
         [&] {
             enabled_during_run = button("load_settings")->isEnabled();
             button("load_settings")->click();
         });
    button("start")->click();
    EXPECT_FALSE(enabled_during_run);
    EXPECT_TRUE(box("RJcheck")->isChecked());
    EXPECT_EQ(edit("out_file")->text(), "out");
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0], plot_of_this_run());

    EXPECT_TRUE(button("load_settings")->isEnabled());  // the run is over
    button("load_settings")->click();
    EXPECT_FALSE(box("RJcheck")->isChecked());
}

// Several chains are refused once for their settings, with one message and
// before the overwrite question, as one chain is.
TEST_F(RunControl, SeveralChainsAreRefusedOnceBeforeTheOverwriteQuestion) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* message;  // its start
    };
    const Case cases[] = {
        {"factor count above 30", [&] { edit("nb_factors2")->setText("31"); },
         "The number of factors must be between 0 and 30"},
        {"variance not a number", [&] { edit("var_alpha")->setText("-"); },
         "Reversible jump variance: "},
        {"allele-frequency step of 0", [&] { edit("var_prop_p")->setText("0"); },
         "The allele-frequency step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare_run();
        edit("chains")->setText("2");
        write_file("out_chain1.fst", "old\n");
        c.fault();
        button("start")->click();
        EXPECT_TRUE(questions.empty());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
        EXPECT_EQ(testing::read_file(dir / "out_chain1.fst"), "old\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "out_chain2_run.txt"));
        EXPECT_EQ(label("seed_label")->text(), "");
        EXPECT_TRUE(idle());
        EXPECT_EQ(exit_status, -1);
    }
}

// While "Are you sure...?" is open every chain waits, as a single chain does
// (chains that ran on could end meanwhile, and Yes would be ignored). A held
// chain may finish the row it was writing, never a second one.
TEST_F(RunControl, StopQuestionHoldsEveryChain) {
    edit("nr_out")->setText("10000000");  // chains far too long to end by themselves
    edit("chains")->setText("2");
    edit("threads")->setText("2");
    auto rows_of_chains = [&] {
        std::vector<int> rows;
        for (const char* file : {"out_chain1.fst", "out_chain2.fst"}) {
            std::ifstream in(dir / file, std::ios::binary);
            rows.push_back(0);
            for (std::string line; std::getline(in, line);) ++rows.back();
        }
        return rows;
    };
    std::vector<int> at_question, at_answer;
    form->dialogs.ask_yes_no = [&](const QString& question) {
        questions << question;
        at_question = rows_of_chains();
        // Free chains write thousands of rows meanwhile; held ones none.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (bool grown = false; !grown && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            at_answer = rows_of_chains();
            for (size_t k = 0; k < at_answer.size(); ++k)
                grown = grown || at_answer[k] > at_question[k] + 1;
        }
        return true;
    };
    when([&] { return label("pilot")->text() == "Calculation..."; },
         [&] { button("Stop")->click(); });
    button("start")->click();

    EXPECT_EQ(questions, QStringList{"Are you sure you want to stop the job ?"});
    ASSERT_EQ(at_answer.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_LE(at_answer[k], at_question[k] + 1) << "chain " << k + 1 << " ran on";
        EXPECT_LE(rows_of_chains()[k], at_answer[k] + 1) << "chain " << k + 1 << " did not stop";
    }
    EXPECT_TRUE(idle());
    EXPECT_TRUE(messages.empty());
}

// A record names the folder its run was started in, and its relative names
// are taken there, wherever the window was started; an older record without
// it is placed by where it lies in its output folder.
TEST_F(RunControl, LoadedRecordTakesItsRelativeNamesInTheFolderOfItsRun) {
    std::filesystem::create_directories(dir / "lakes" / "results");
    RunSettings s;
    s.run_folder = (dir / "lakes").string();
    s.genotypes = "alleles.txt";
    s.factors = "/data/factors.txt";
    s.outdir = "results/";
    s.out_file = "lake";
    std::ostringstream record;
    write_run_record(record, s);
    std::string older = record.str();
    older.erase(older.find("run-folder: "), older.find("genotypes: ") - older.find("run-folder: "));
    for (const std::string& text : {record.str(), older}) {
        SCOPED_TRACE(text.substr(0, 120));
        prepare_run();
        write_file("lakes/results/lake_run.txt", text);
        picked_record = path("lakes/results/lake_run.txt");
        button("load_settings")->click();
        ASSERT_TRUE(messages.empty()) << messages[0];
        EXPECT_EQ(edit("genotypes")->text(), path("lakes/alleles.txt"));
        EXPECT_EQ(edit("factors")->text(), "/data/factors.txt");
        EXPECT_EQ(edit("outdir")->text(), path("lakes/results/"));
        EXPECT_EQ(edit("out_file")->text(), "lake");
    }
}

// The folder typed without its separator glues the prefix onto its last
// name: "run" + "out" writes runout.fst beside it, in a folder that exists.
TEST_F(RunControl, OutputFolderWithoutItsSeparatorWritesBesideIt) {
    edit("outdir")->setText(path("run"));
    button("start")->click();
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(exit_status, -1);
    EXPECT_TRUE(std::filesystem::exists(dir / "runout.fst"));
    EXPECT_FALSE(std::filesystem::exists(dir / "run"));
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0][1], path("runout.fst"));
}

// A coefficient that the pilot runs could not move has no variance to
// estimate: the window says so for each term without holding the run up,
// and the pilot report marks those proposals.
TEST_F(RunControl, ProposalsThePilotRunsCouldNotEstimateAreTold) {
    edit("var_prop_alpha")->setText("0");
    box("pilots")->setChecked(true);
    button("start")->click();
    EXPECT_TRUE(messages.empty()) << messages[0];
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_NE(notes[0].find("reversible-jump proposal of factor 1;"), std::string::npos);
    EXPECT_NE(notes[2].find("reversible-jump proposal of the interaction;"), std::string::npos);
    EXPECT_EQ(result_rows(), full_rows);
    const std::string report = testing::read_file(dir / "out_prop.txt");
    EXPECT_NE(report.find("alpha_inter RJ proposal: 0.00 , 0.100 (not estimated"),
              std::string::npos)
        << report;
}

}  // namespace
}  // namespace tarvek
