/*
 * Runs whole chains on a small data set and checks what each ending leaves behind: the outcome,
 * the result files, the messages and the state of the monitor. The fixture prepares a folder and
 * settings; a monitor passed to run_chain chooses optional files, answers questions and can
 * interrupt the run. Tests of file contents write to disk, while tests of failures mostly use
 * in-memory outputs that can refuse to open or run full on demand. Settings that determine the run
 * length must go through derive_settings again after a change.
 */
#include "run/run_chain.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <vector>

#include "results/file_outputs.h"
#include "results/pilot_report.h"
#include "run/run_record.h"
#include "simulate/simulation.h"
#include "small_run.h"
#include "support/files.h"
#include "support/memory_outputs.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;

using testing::read_file;

// Splits at LF only, so the CR of each CR LF stays at the end of the line; comparisons of whole
// lines have to include it.
std::vector<std::string> lines_of(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Conversion stops at the first character after the number, so the rest of the row is ignored. A
// line with no leading number throws and fails the test.
int first_field(const std::string& line) {
    return std::stoi(line);
}

// Stops the run at the k-th stop check made while the phase text is `phase`,
// and records the driver's calls.
class StopAtMonitor : public SilentMonitor {
  public:
    std::string stop_phase;
    // Counted from 0: with 3, three checks in the phase pass and the fourth stops the run. The
    // default -1 never equals the count, so such a monitor does not stop by itself.
    int stop_after = -1;
    std::string phase;
    int checks_in_phase = 0;
    int start_enabled = 0;
    std::vector<int> gauge;

    bool stop_requested() override {
        // The order of the conditions matters: the counter advances only in the chosen phase, and
        // once stop is set it stays set, so later checks agree.
        if (!stop && phase == stop_phase && checks_in_phase++ == stop_after) stop = true;
        return stop;
    }
    void set_phase_text(const std::string& text) override {
        // Repeating the current text does not restart the count; only a real change of phase does.
        if (text != phase) checks_in_phase = 0;
        phase = text;
    }
    void set_gauge(int percent) override { gauge.push_back(percent); }
    // Counted rather than flagged, so that tests can require exactly one call on every way out of
    // a run, failures included.
    void enable_start() override { ++start_enabled; }
};

class RunChain : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testing::fresh_test_folder("run_chain_");
        settings = testing::small_run_in(dir);
        // The trailing slash is needed because the folder is used as a plain prefix of the file
        // names.
        settings.outdir = dir.string() + "/";
        settings.out_file = "out";
        settings.check_input = false;
        derive_settings(settings);
        settings.seed = 12345;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path out(const std::string& suffix) const { return dir / ("out" + suffix); }
    // The state and the outputs are local to this call, so both are destroyed before a test reads
    // the files. Tests that inspect either of them afterwards call run_chain directly.
    RunResult run(RunMonitor& monitor) {
        ModelState state;
        FileOutputs outputs(settings.outdir, settings.out_file);
        return run_chain(state, settings, monitor, outputs);
    }

    fs::path dir;
    RunSettings settings;
};

TEST_F(RunChain, RowsFallOnTheKeptIterations) {
    struct Case {
        int burnin, interval, nr_out;
        std::vector<int> rows;
    };
    // A row is written for each multiple of interval above burnin and below burnin + interval *
    // nr_out. For 10, 4, 5 the bound is 30 and 28 is the last row; for 8, 4, 5 the bound is 28
    // itself, which is excluded, so 24 is the last.
    const Case cases[] = {
        {10, 4, 5, {12, 16, 20, 24, 28}},  // burn-in not a multiple: nr_out rows
        {8, 4, 5, {12, 16, 20, 24}},       // a multiple: nr_out - 1 rows
        {0, 3, 4, {3, 6, 9}},              // the first row is iteration `interval`
        {5, 1, 1, {}},                     // nothing above the burn-in
    };
    for (const Case& c : cases) {
        settings.burnin = c.burnin;
        settings.interval = c.interval;
        settings.nr_out = c.nr_out;
        // The iteration counts depend on the three values just set; without this call the run
        // would keep the lengths of the previous case.
        derive_settings(settings);
        StopAtMonitor monitor;
        monitor.freq = true;
        const RunResult result = run(monitor);
        EXPECT_EQ(result.outcome, RunOutcome::completed);
        // A run can complete without reaching sampling: with 5, 1, 1 no iteration lies strictly
        // between 5 and 6.
        EXPECT_EQ(result.sampling_reached, !c.rows.empty());
        std::vector<int> rows, freq_rows;
        for (const std::string& line : lines_of(out(".fst"))) rows.push_back(first_field(line));
        for (const std::string& line : lines_of(out(".frq")))
            freq_rows.push_back(first_field(line));
        EXPECT_EQ(rows, c.rows) << "burn-in " << c.burnin << " interval " << c.interval;
        EXPECT_EQ(freq_rows, c.rows);
        // The gauge reaches 100 on completion even when no row was written; runs that end early
        // must not show it.
        EXPECT_EQ(monitor.gauge.back(), 100);
        EXPECT_EQ(monitor.start_enabled, 1);
    }
}

TEST_F(RunChain, EveryRowIsWholeAndEndsWithCrLf) {
    StopAtMonitor monitor;
    monitor.rates = true;
    monitor.pilots = true;
    ASSERT_TRUE(run(monitor).sampling_reached);
    const std::string text = read_file(out(".fst"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (const std::string& line : lines_of(out(".fst"))) {
        // iteration, sigma2, log_lik, 3 F values, model, a0, 2 alphas, a_inter
        std::istringstream fields(line);
        int n = 0;
        // Extraction skips white space, and the CR at the end counts as such, so it does not add a
        // field.
        for (std::string f; fields >> f;) ++n;
        EXPECT_EQ(n, 11) << line;
    }
    const std::vector<std::string> report = lines_of(out("_prop.txt"));
    // Seven lines of text and a closing blank one, which reads back as a lone CR.
    ASSERT_EQ(report.size(), 8u);
    EXPECT_EQ(report[1].rfind("Variance of fst proposal: ", 0), 0u);
    EXPECT_EQ(report[6].rfind("Mean and variance alpha_inter RJ proposal: ", 0), 0u);
    EXPECT_EQ(report[7], "\r");
}

TEST_F(RunChain, AcceptanceRateRowsEveryFiftieth) {
    settings.burnin = 0;
    settings.interval = 1;
    // These two lengths lie on either side of a boundary: with 100 iterations the last row is 98,
    // giving 49 rows; with 101 iteration 100 is also reached, giving 50.
    for (int nr_out : {100, 101}) {
        settings.nr_out = nr_out;
        derive_settings(settings);
        StopAtMonitor monitor;
        monitor.rates = true;
        run(monitor);
        const std::vector<std::string> lines = lines_of(out("_AccRte.txt"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("    P    RJ  Sigma Theta_1", 0), 0u);
        // rate_step 2: rows for 2, 4, ..., below nb_iterations
        EXPECT_EQ(lines.size() - 1, nr_out == 100 ? 49u : 50u);
    }
}

TEST_F(RunChain, SameSeedSameFiles) {
    std::string first, second;
    // Both runs write to the same names, so the contents are taken into memory before the second
    // run replaces the files.
    for (std::string* text : {&first, &second}) {
        settings.seed = 99;
        StopAtMonitor monitor;
        monitor.freq = true;
        run(monitor);
        *text = read_file(out(".fst")) + read_file(out(".frq"));
    }
    // Two missing or empty outputs would also compare equal; this rules that out.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(RunChain, StopLeavesWhatTheEndingSays) {
    struct Case {
        const char* phase;
        bool main_exists, has_rows, pilot_report, sampled;
    };
    // The results follow the order of the run: the pilot report is complete before burn-in begins,
    // the main file exists but is empty during burn-in, and rows appear only in the calculation
    // phase.
    const Case cases[] = {
        {"Pilot runs...", false, false, false, false},
        {"Burn in...", true, false, true, false},
        {"Calculation...", true, true, true, true},
    };
    for (const Case& c : cases) {
        // Files left by the preceding case would otherwise satisfy, or break, the existence checks
        // of this one.
        fs::remove_all(dir / "out.fst");
        fs::remove_all(dir / "out_prop.txt");
        StopAtMonitor monitor;
        monitor.rates = true;
        monitor.pilots = true;
        monitor.stop_phase = c.phase;
        // The fourth check in the phase stops the run, so the phase has begun but is not finished.
        monitor.stop_after = 3;
        const RunResult result = run(monitor);
        EXPECT_EQ(result.outcome, RunOutcome::stopped) << c.phase;
        EXPECT_EQ(result.sampling_reached, c.sampled) << c.phase;
        EXPECT_EQ(fs::exists(out(".fst")), c.main_exists) << c.phase;
        if (c.main_exists) {
            EXPECT_EQ(!lines_of(out(".fst")).empty(), c.has_rows) << c.phase;
        }
        EXPECT_EQ(fs::exists(out("_prop.txt")), c.pilot_report) << c.phase;
        EXPECT_TRUE(fs::exists(out("_AccRte.txt")));
        EXPECT_NE(monitor.gauge.back(), 100) << c.phase;
        EXPECT_EQ(monitor.start_enabled, 1);
    }
}

TEST_F(RunChain, NoToOverwriteTouchesNothing) {
    std::ofstream(out(".fst"), std::ios::binary) << "old rows\r\n";
    StopAtMonitor monitor;
    // The monitor answers no to the overwrite question. The rates file is requested as well, to
    // show that the refusal comes before any other output is created.
    monitor.overwrite = false;
    monitor.rates = true;
    EXPECT_EQ(run(monitor).outcome, RunOutcome::not_overwritten);
    EXPECT_EQ(read_file(out(".fst")), "old rows\r\n");
    EXPECT_FALSE(fs::exists(out("_AccRte.txt")));
    // Refusing is an ending like the others: the start control has to be enabled again, once.
    EXPECT_EQ(monitor.start_enabled, 1);
}

TEST_F(RunChain, ReadingFailureDeletesTheOldResultsOnly) {
    std::ofstream(out(".fst"), std::ios::binary) << "old rows\r\n";
    std::ofstream(dir / "alleles.txt", std::ios::binary)
        << "[loci]=1\n[populations]=1\n[pop]=1\nno locus line\n";
    StopAtMonitor monitor;
    EXPECT_EQ(run(monitor).outcome, RunOutcome::bad_input);
    // The old results are removed although the input proves unreadable, and no run record is
    // written for a run that never started.
    EXPECT_FALSE(fs::exists(out(".fst")));
    EXPECT_FALSE(fs::exists(out("_run.txt")));
    EXPECT_EQ(monitor.messages,
              std::vector<std::string>{"Could not find allele count for population 1 at locus 1\n" +
                                       settings.genotypes + ", line 4"});
    EXPECT_EQ(monitor.start_enabled, 1);
}

TEST_F(RunChain, BadSettingsAreRefusedBeforeAnyFileIsTouched) {
    std::ofstream(out(".fst"), std::ios::binary) << "old rows\r\n";
    RunSettings bad = settings;
    // Changed on a copy and not passed through derive_settings, so run_chain itself has to refuse
    // the zero interval.
    bad.interval = 0;
    StopAtMonitor monitor;
    ModelState state;
    testing::MemoryOutputs outputs;
    // Marks the main results as already present, so the check after the run can show that they
    // were not removed.
    outputs.existing.insert(ResultFile::main_results);
    EXPECT_EQ(run_chain(state, bad, monitor, outputs).outcome, RunOutcome::bad_settings);
    EXPECT_TRUE(outputs.opened.empty());
    EXPECT_TRUE(outputs.exists(ResultFile::main_results));
    EXPECT_EQ(monitor.messages.size(), 1u);
    EXPECT_EQ(monitor.start_enabled, 1);
}

TEST_F(RunChain, FilesThatCannotBeOpenedEndTheRunWithTheirPath) {
    settings.genotypes = (dir / "missing.txt").string();
    StopAtMonitor monitor;
    EXPECT_EQ(run(monitor).outcome, RunOutcome::could_not_open);
    // The message joins the path and the system's reason, so the user can tell which of the input
    // files is at fault.
    EXPECT_EQ(monitor.messages,
              std::vector<std::string>{"Could not open file\n" + settings.genotypes +
                                       ": No such file or directory"});

    // A results file: the one that failed is named, those open are closed.
    for (ResultFile file : {ResultFile::check_report, ResultFile::pilot_report,
                            ResultFile::main_results, ResultFile::allele_frequencies}) {
        settings.genotypes = (dir / "alleles.txt").string();
        // The check report is opened only on request; without this its refusal would never happen.
        settings.check_input = true;
        StopAtMonitor again;
        again.pilots = again.freq = again.rates = true;
        ModelState state;
        testing::MemoryOutputs outputs;
        outputs.unopenable.insert(file);
        EXPECT_EQ(run_chain(state, settings, again, outputs).outcome, RunOutcome::could_not_open);
        ASSERT_EQ(again.messages.size(), 1u);
        EXPECT_EQ(again.messages[0],
                  "Could not open file\n" + outputs.path(file) + ": refused by the test");
        // Files opened before the failing one must be closed too, so all are checked and not just
        // the one refused.
        for (ResultFile f : every_result_file) EXPECT_FALSE(outputs.is_open(f));
        EXPECT_TRUE(state.pop_data.empty()) << "arrays released";
    }
}

TEST_F(RunChain, AFullDiskStopsTheRunAndKeepsWholeRows) {
    struct Case {
        ResultFile file;
        // With 0 the first hand-on already fails; with 3 three succeed and the fourth fails.
        int hand_ons;      // that succeed before the disk is full
        bool main_opened;  // the main results file was reached
    };
    const Case cases[] = {
        {ResultFile::check_report, 0, false},      {ResultFile::run_record, 0, false},
        {ResultFile::acceptance_rates, 3, true},   {ResultFile::main_results, 2, true},
        {ResultFile::allele_frequencies, 0, true}, {ResultFile::allele_frequencies, 4, true},
    };
    // A complete run would have 39 or 40 rows, so the limit of fewer than 10 below tells an
    // immediate stop from one that carried on.
    settings.nr_out = 40;
    derive_settings(settings);
    for (const Case& c : cases) {
        settings.check_input = true;
        StopAtMonitor monitor;
        monitor.rates = monitor.freq = true;
        ModelState state;
        testing::MemoryOutputs outputs;
        outputs.full_after[c.file] = c.hand_ons;
        const RunResult result = run_chain(state, settings, monitor, outputs);
        const std::string label = outputs.path(c.file) + " after " + std::to_string(c.hand_ons);
        EXPECT_EQ(result.outcome, RunOutcome::write_failed) << label;
        EXPECT_EQ(monitor.messages,
                  std::vector<std::string>{
                      "Could not write file\n" + outputs.path(c.file) +
                      ": No space left on device\nThe run was stopped; the file keeps the whole "
                      "rows written before."})
            << label;
        // The set of opened files remembers a file after it is closed, unlike is_open, so it can
        // be asked once the run has ended.
        EXPECT_EQ(outputs.opened.count(ResultFile::main_results) != 0, c.main_opened) << label;
        // Stopped at once: no file got a row after the failure was seen.
        const std::string kept = outputs.handed_on(ResultFile::main_results);
        EXPECT_LT(std::count(kept.begin(), kept.end(), '\n'), 10) << label;
        EXPECT_EQ(monitor.start_enabled, 1) << label;
        // A failure in the check report can come before any progress is shown, so an empty gauge
        // counts as 0 here.
        EXPECT_NE(monitor.gauge.empty() ? 0 : monitor.gauge.back(), 100) << label;
        for (ResultFile f : every_result_file) EXPECT_FALSE(outputs.is_open(f));
    }
}

TEST_F(RunChain, AFullDiskIsSeenOnRealFilesToo) {
    // The file-size limit fails writes as a full disk does (the signal it
    // would send is ignored, as the programs ignore it).
    struct rlimit old_limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // The default action of this signal ends the process. Ignored, it lets the write return an
    // error, which is what the run has to notice.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old_limit;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    limit.rlim_cur = 3000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // With interval 1 the run would give 399 rows. Even at two bytes for each of 11 fields that is
    // 8778 bytes, well above the limit of 3000, so the write is sure to fail.
    settings.nr_out = 400;
    settings.interval = 1;
    derive_settings(settings);
    StopAtMonitor monitor;
    monitor.freq = true;
    const RunResult result = run(monitor);
    // Restored before the first check, since a failing ASSERT leaves the test at once and the
    // limit applies to the whole process, later tests included.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result.outcome, RunOutcome::write_failed);
    ASSERT_EQ(monitor.messages.size(), 1u);
    EXPECT_NE(monitor.messages[0].find(": File too large"), std::string::npos)
        << monitor.messages[0];
    // Cut back to whole rows: every line ends with CR LF and is as long as a row.
    for (const char* suffix : {".fst", ".frq"}) {
        const std::string text = read_file(out(suffix));
        EXPECT_LE(text.size(), 3000u);
        // An empty file would make the start of the substring below wrap around and throw.
        ASSERT_FALSE(text.empty()) << suffix;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << suffix;
    }
    EXPECT_LT(lines_of(out(".fst")).size(), 400u);
}

TEST_F(RunChain, MemoryExhaustedDuringTheRunEndsItWithTheMessage) {
    // An allocation that fails at some moment of the run, as under a cluster's
    // address-space limit.
    class FailingAllocation : public StopAtMonitor {
      public:
        int calls = 0;
        void process_events() override {
            // Equality makes this throw once only: calls made while the run is being wound up go
            // through.
            if (++calls == 20) throw std::bad_alloc();
        }
    } monitor;
    monitor.freq = monitor.rates = true;
    ModelState state;
    testing::MemoryOutputs outputs;
    const RunResult result = run_chain(state, settings, monitor, outputs);
    EXPECT_EQ(result.outcome, RunOutcome::out_of_memory);
    EXPECT_EQ(monitor.messages,
              std::vector<std::string>{"Not enough memory for the run bad allocation"});
    EXPECT_EQ(monitor.start_enabled, 1);
    for (ResultFile f : every_result_file) EXPECT_FALSE(outputs.is_open(f));
    // Released memory matters most here, since the caller may go on using the process after the
    // message.
    EXPECT_TRUE(state.pop_data.empty()) << "arrays released";
}

TEST_F(RunChain, TheCheckReportIsShownOnceWhenWhole) {
    struct ReportMonitor : StopAtMonitor {
        std::vector<std::string> shown;
        void show_report(const std::string& path) override { shown.push_back(path); }
    };
    settings.check_input = true;
    ReportMonitor monitor;
    testing::MemoryOutputs outputs;
    ModelState state;
    EXPECT_EQ(run_chain(state, settings, monitor, outputs).outcome, RunOutcome::completed);
    // Comparing the whole list checks the path and also that the report was shown a single time.
    EXPECT_EQ(monitor.shown, std::vector<std::string>{outputs.path(ResultFile::check_report)});
    EXPECT_EQ(outputs.text(ResultFile::check_report).rfind("Summary of parameters", 0), 0u);

    // Reading fails: the report holds what was read, and nobody is shown it.
    std::ofstream(dir / "alleles.txt", std::ios::binary)
        << "[loci]=1\n[populations]=1\n[pop]=1\nno locus line\n";
    ReportMonitor failed;
    testing::MemoryOutputs failed_outputs;
    // The same state object is used again, so a run must not depend on being given a fresh one.
    EXPECT_EQ(run_chain(state, settings, failed, failed_outputs).outcome, RunOutcome::bad_input);
    EXPECT_TRUE(failed.shown.empty());
    // The locus count was read before the faulty line, so it is in the report; the report is kept
    // although it is not shown.
    EXPECT_NE(failed_outputs.text(ResultFile::check_report).find("There are 1 loci."),
              std::string::npos);
}

TEST_F(RunChain, RowsCaptureInMemoryAsOnDiskWithTheRunRecord) {
    settings.seed = 99;
    settings.nr_out = 20;  // a main phase long enough for the acceptance-rate file
    derive_settings(settings);
    StopAtMonitor monitor;
    monitor.freq = monitor.rates = monitor.pilots = true;
    // The settings carry the same choices as the monitor, because the run record and its
    // equivalent command are written from the settings.
    settings.pilots = settings.acct_rate = settings.allele_freq = true;
    ASSERT_EQ(run(monitor).outcome, RunOutcome::completed);

    StopAtMonitor again;
    again.freq = again.rates = again.pilots = true;
    testing::MemoryOutputs outputs;
    ModelState state;
    ASSERT_EQ(run_chain(state, settings, again, outputs).outcome, RunOutcome::completed);
    for (ResultFile file :
         {ResultFile::main_results, ResultFile::allele_frequencies, ResultFile::acceptance_rates,
          ResultFile::pilot_report, ResultFile::run_record}) {
        // Compares bytes, line endings included, so the in-memory outputs used by other tests can
        // stand for the files on disk.
        EXPECT_EQ(outputs.text(file), read_file(out(result_suffix(file)))) << result_suffix(file);
        // After a completed run nothing may remain in a buffer: all the text has been handed on.
        EXPECT_EQ(outputs.handed_on(file), outputs.text(file)) << result_suffix(file);
    }
    const std::string record = outputs.text(ResultFile::run_record);
    EXPECT_NE(record.find("seed: 99\r\n"), std::string::npos) << record;
    EXPECT_NE(record.find("command: " + equivalent_command(settings) + "\r\n"), std::string::npos);
}

// A coefficient that never moves in the pilot runs (a step of scale 0) has
// no variance to estimate: the settings' proposal is used, the user is told
// for each term, and the pilot report marks those lines.
TEST_F(RunChain, ProposalsThePilotRunsCouldNotEstimateAreToldAndMarked) {
    settings.pilots = true;
    settings.var_prop_alpha = 0;
    // These two values must come back for every term, in the messages as given and in the report
    // with three decimals, -0.250 and 0.300.
    settings.mean_alpha = -0.25;
    settings.var_alpha = 0.3;
    StopAtMonitor monitor;
    monitor.pilots = true;
    ASSERT_EQ(run(monitor).outcome, RunOutcome::completed);
    // One message for each of the two factors and one for the interaction, in that order, which
    // the loop below relies on.
    ASSERT_EQ(monitor.messages.size(), 3u);
    const char* terms[] = {"factor 1", "factor 2", "the interaction"};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(monitor.messages[k].find("The pilot runs estimated a variance of "), 0u);
        EXPECT_NE(monitor.messages[k].find(std::string("reversible-jump proposal of ") + terms[k] +
                                           "; the settings' proposal (mean -0.25, variance 0.3) "
                                           "is used instead."),
                  std::string::npos)
            << monitor.messages[k];
    }
    const std::vector<std::string> report = lines_of(out("_prop.txt"));
    ASSERT_EQ(report.size(), 8u);
    for (const std::string prefix : {"alpha_1", "alpha_2", "alpha_inter"}) {
        EXPECT_NE(std::find(report.begin(), report.end(),
                            "Mean and variance " + prefix + " RJ proposal: -0.250 , 0.300" +
                                not_estimated_mark + "\r"),
                  report.end())
            << prefix;
    }
}

TEST_F(RunChain, NoFactorsNeedsNoFactorFile) {
    settings.nb_factors = 0;
    // An interaction needs factors, so it is switched off together with them.
    settings.inter_requested = false;
    // The path leads nowhere, so any attempt to open the factor file would end the run before
    // sampling.
    settings.factors = (dir / "missing.txt").string();
    StopAtMonitor monitor;
    EXPECT_TRUE(run(monitor).sampling_reached);
    for (const std::string& line : lines_of(out(".fst"))) {
        std::istringstream fields(line);
        int n = 0;
        for (std::string f; fields >> f;) ++n;
        // The 11 fields of the full model less two alphas and the interaction.
        EXPECT_EQ(n, 8) << line;  // iteration, sigma2, log_lik, 3 F, model 1, a0
        EXPECT_NE(line.find(" 1 "), std::string::npos);
    }
}

// Every file is the same for any number of threads, in both arithmetics,
// with and without the model jump, on data large enough for the threads.
TEST_F(RunChain, FilesAreTheSameForAnyThreadCount) {
    SimulationSettings sim;
    sim.populations = 8;
    sim.loci = 520;
    sim.min_alleles = sim.max_alleles = 2;
    sim.alpha = {0.5, 0};
    MtGenerator data_generator;
    seed(data_generator, 5);
    const SimulatedData data = simulate(sim, data_generator);
    // These replace the small data set under the names the settings already hold.
    std::ofstream genotypes(dir / "alleles.txt", std::ios::binary);
    write_simulated_genotypes(genotypes, data);
    // Closed here so that buffered text reaches the disk before run_chain reads the file.
    genotypes.close();
    std::ofstream factors(dir / "factors.txt", std::ios::binary);
    write_simulated_factors(factors, data);
    factors.close();
    // The iterations end below 20 + 3 * 12 = 56, which gives 12 rows, from 21 to 54.
    settings.nr_out = 12;
    settings.interval = 3;
    settings.burnin = 20;
    settings.nb_pilot = 1;
    settings.pilot_length = 10;
    // Every optional file is requested, so the loop over all result files finds each of them
    // filled.
    settings.check_input = settings.pilots = settings.acct_rate = settings.allele_freq = true;
    derive_settings(settings);
    for (const Precision precision : {Precision::extended, Precision::fast}) {
        for (const bool rj : {true, false}) {
            // A new reference for each pair of precision and jump setting: files are compared
            // between thread counts only, not between arithmetics.
            std::map<ResultFile, std::string> first;
            // One thread has to come first, since its files are the reference for the other
            // counts.
            for (const int32_t threads : {1, 2, 3}) {
                RunSettings run = settings;
                run.precision = precision;
                run.threads = threads;
                // The seed is the same for every thread count, so a difference in a file can only
                // come from how the work was divided.
                run.seed = 77;
                StopAtMonitor monitor;
                monitor.rj = rj;
                monitor.rates = monitor.freq = monitor.pilots = true;
                testing::MemoryOutputs outputs;
                ModelState state;
                ASSERT_EQ(run_chain(state, run, monitor, outputs).outcome, RunOutcome::completed);
                for (ResultFile file : every_result_file) {
                    if (threads == 1) {
                        first[file] = outputs.text(file);
                        // Without this an output that stayed empty at every thread count would
                        // pass as equal.
                        EXPECT_FALSE(first[file].empty()) << result_suffix(file);
                    } else {
                        EXPECT_EQ(outputs.text(file), first[file])
                            << result_suffix(file) << " with " << threads << " threads";
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarvek
