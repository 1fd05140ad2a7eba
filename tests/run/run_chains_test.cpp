#include "run/run_chains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "input/model_state.h"
#include "run/chain_seed.h"
#include "run/run_chain.h"
#include "small_run.h"
#include "support/files.h"

namespace tarvek {
namespace {

TEST(ChainSeed, StepsByAPrimeModulo2To32) {
    struct Case {
        uint32_t seed;
        int32_t k;
        uint32_t expected;
    };
    const Case cases[] = {
        {7, 1, 7},                       // chain 1 keeps the run's seed
        {7, 2, 1000010},                 // 7 + 1000003
        {0, 3, 2000006},                 // 2 * 1000003
        {4294967295u, 1, 4294967295u},   // the largest seed
        {4294967295u, 2, 1000002},       // wraps: 2^32 - 1 + 1000003 - 2^32
        {4293967293u, 2, 0},             // 2^32 - 1000003 steps to exactly 2^32
        {123456789, 64, 186456978},      // 123456789 + 63 * 1000003
        {4000000000u, 64, 4063000189u},  // 4000000000 + 63000189 < 2^32
        {4250000000u, 64, 18032893},     // 4250000000 + 63000189 - 2^32
    };
    for (const Case& c : cases)
        EXPECT_EQ(chain_seed(c.seed, c.k), c.expected) << c.seed << " " << c.k;

    // The seeds of one run's chains all differ.
    for (const uint32_t seed : {0u, 7u, 4294967295u}) {
        std::vector<uint32_t> seeds;
        for (int32_t k = 1; k <= max_chains; ++k) seeds.push_back(chain_seed(seed, k));
        std::sort(seeds.begin(), seeds.end());
        EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end()) << seed;
    }
}

TEST(ChainSeed, ChainSettingsShareTheThreadsAndNameTheFiles) {
    RunSettings s;
    s.out_file = "lake";
    s.seed = 7;
    s.chains = 3;
    for (const auto& [threads, each] :
         std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {3, 1}, {7, 2}, {12, 4}}) {
        s.threads = threads;
        const RunSettings c = chain_settings(s, 2);
        EXPECT_EQ(c.threads, each) << threads;
        EXPECT_EQ(c.out_file, "lake_chain2");
        EXPECT_EQ(c.seed, 1000010u);
        EXPECT_EQ(c.chains, 1);  // its run record repeats this chain alone
    }
}

// The caller's monitor: records what the runner shows it, on one thread.
class CallerMonitor : public SilentMonitor {
  public:
    std::thread::id thread = std::this_thread::get_id();
    bool other_thread = false;  // a call came from another thread
    int overwrite_questions = 0;
    int start_enabled = 0;
    std::vector<int> gauges;
    std::vector<std::string> phases;
    std::function<void()> on_events;  // what the test does in each round

    void touched() { other_thread = other_thread || std::this_thread::get_id() != thread; }
    bool ask_overwrite() override {
        touched();
        ++overwrite_questions;
        return overwrite;
    }
    void process_events() override {
        touched();
        if (on_events) on_events();
    }
    bool stop_requested() override {
        touched();
        return stop;
    }
    void set_gauge(int percent) override {
        touched();
        gauges.push_back(percent);
    }
    void set_phase_text(const std::string& text) override {
        touched();
        phases.push_back(text);
    }
    void enable_start() override {
        touched();
        ++start_enabled;
    }
    void show_message(const std::string& text) override {
        touched();
        SilentMonitor::show_message(text);
    }
    void warning(const std::string& text) override {
        touched();
        SilentMonitor::warning(text);
    }
};

// Jobs that end at once with the given outcomes.
std::vector<ChainJob> jobs_ending(const std::vector<RunOutcome>& outcomes) {
    std::vector<ChainJob> jobs;
    for (const RunOutcome o : outcomes)
        jobs.push_back([o](RunMonitor& m) {
            m.enable_start();  // as run_chain does: it must not reach the caller early
            return RunResult{o, o == RunOutcome::completed};
        });
    return jobs;
}

TEST(RunChains, TheWorstOutcomeSpeaksForAll) {
    using O = RunOutcome;
    struct Case {
        std::vector<O> chains;
        O expected;
    };
    const Case cases[] = {
        {{O::completed}, O::completed},
        {{O::completed, O::completed, O::completed}, O::completed},
        {{O::completed, O::stopped}, O::stopped},
        {{O::stopped, O::write_failed, O::completed}, O::write_failed},
        {{O::out_of_memory, O::stopped}, O::out_of_memory},
        {{O::completed, O::could_not_open, O::write_failed}, O::could_not_open},  // the first
        {{O::bad_input, O::bad_input}, O::bad_input},
    };
    for (const Case& c : cases) {
        CallerMonitor caller;
        const ChainsResult r = run_chains(jobs_ending(c.chains), caller, false);
        EXPECT_EQ(r.outcome, c.expected);
        ASSERT_EQ(r.chains.size(), c.chains.size());
        for (size_t k = 0; k < c.chains.size(); ++k) EXPECT_EQ(r.chains[k].outcome, c.chains[k]);
        EXPECT_EQ(caller.start_enabled, 1);  // once, after the last chain
        EXPECT_FALSE(caller.other_thread);
    }
}

TEST(RunChains, AStopRequestReachesEveryChain) {
    CallerMonitor caller;
    std::atomic<int> waiting = 0;
    // Each chain waits for the stop; the caller asks for it once all wait.
    const ChainJob job = [&](RunMonitor& m) {
        ++waiting;
        while (!m.stop_requested()) std::this_thread::yield();
        return RunResult{RunOutcome::stopped, true};
    };
    caller.on_events = [&] { caller.stop = waiting == 3; };
    const ChainsResult r = run_chains({job, job, job}, caller, false);
    EXPECT_EQ(r.outcome, RunOutcome::stopped);
    EXPECT_FALSE(caller.other_thread);
}

TEST(RunChains, MessagesNameTheirChainAndSwitchesAreTheCallers) {
    CallerMonitor caller;
    caller.rj = false;
    caller.freq = true;
    std::vector<ChainJob> jobs;
    for (int k = 0; k < 2; ++k) {
        jobs.push_back([](RunMonitor& m) {
            m.show_message("Could not open file");
            m.warning(m.rj_switch() || !m.freq_switch() ? "wrong switches" : "switches kept");
            RunSettings unused;
            if (!m.read_proposal_settings(unused)) m.warning("proposals refused");
            return RunResult{};
        });
    }
    run_chains(jobs, caller, false);
    std::vector<std::string> messages = caller.messages;
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Chain 1: Could not open file", "Chain 1: switches kept",
                                        "Chain 2: Could not open file", "Chain 2: switches kept"}));
    EXPECT_FALSE(caller.other_thread);
}

TEST(RunChains, TheSlowestChainIsShown) {
    CallerMonitor caller;
    std::atomic<int> ready = 0;
    std::atomic<bool> release = false;
    int gauges_when_released = 0;
    std::string phase_when_released;
    std::vector<ChainJob> jobs;
    for (const int gauge : {70, 30, 90}) {
        jobs.push_back([&, gauge](RunMonitor& m) {
            m.set_phase_text(gauge == 30 ? "Pilot runs..." : "Calculation...");
            m.set_gauge(gauge);
            ++ready;
            while (!release) std::this_thread::yield();
            return RunResult{};
        });
    }
    // Two rounds after every chain has shown its gauge, the display holds them all.
    int rounds = 0;
    caller.on_events = [&] {
        if (ready == 3 && ++rounds == 2) {
            gauges_when_released = static_cast<int>(caller.gauges.size());
            phase_when_released = caller.phases.back();
            release = true;
        }
    };
    run_chains(jobs, caller, false);
    ASSERT_GT(gauges_when_released, 0);
    EXPECT_EQ(caller.gauges[static_cast<size_t>(gauges_when_released) - 1], 30);
    EXPECT_EQ(phase_when_released, "Pilot runs...");
}

TEST(RunChains, SlowestChainIsTheLowestGaugeThenTheLastToEnd) {
    const auto display = [](int gauge, int ended_as, int phases = 0) {
        ChainDisplay d;
        d.gauge = gauge;
        d.ended = ended_as > 0;
        d.ended_as = ended_as;
        d.phases = phases;
        return d;
    };
    struct Case {
        std::vector<ChainDisplay> chains;
        size_t expected;
    };
    const Case cases[] = {
        {{display(50, 0)}, 0},
        {{display(50, 0), display(20, 0), display(80, 0)}, 1},
        {{display(20, 0), display(20, 0)}, 0},  // the first of equals
        // A long run's gauge stays at 0 while one chain samples and the other is in its burn-in.
        {{display(0, 0, 3), display(0, 0, 2)}, 1},
        {{display(100, 1), display(90, 0)}, 1},  // running before ended
        {{display(5, 1), display(90, 0)}, 1},    // an ended chain's gauge does not count
        {{display(100, 2), display(100, 3), display(100, 1)}, 1},  // all ended: the last
    };
    for (const Case& c : cases) EXPECT_EQ(slowest_chain(c.chains), c.expected);
}

TEST(RunChains, TheOverwriteQuestionIsAskedOnce) {
    for (const bool yes : {false, true}) {
        CallerMonitor caller;
        caller.overwrite = yes;
        std::atomic<int> ran = 0, answered_yes = 0;
        const ChainJob job = [&](RunMonitor& m) {
            ++ran;
            if (m.ask_overwrite()) ++answered_yes;
            return RunResult{};
        };
        const ChainsResult r = run_chains({job, job, job}, caller, true);
        EXPECT_EQ(caller.overwrite_questions, 1);
        EXPECT_EQ(ran, yes ? 3 : 0);
        EXPECT_EQ(answered_yes, yes ? 3 : 0);
        EXPECT_EQ(r.outcome, yes ? RunOutcome::completed : RunOutcome::not_overwritten);
        EXPECT_EQ(caller.start_enabled, 1);
    }
    // No file there: nothing is asked, and the chains are not told to overwrite.
    CallerMonitor caller;
    std::atomic<int> answered_yes = 0;
    const ChainJob job = [&](RunMonitor& m) {
        if (m.ask_overwrite()) ++answered_yes;
        return RunResult{};
    };
    run_chains({job, job}, caller, false);
    EXPECT_EQ(caller.overwrite_questions, 0);
    EXPECT_EQ(answered_yes, 0);
}

TEST(RunChains, AJobThatThrowsStopsTheOthersAndIsThrownAgain) {
    CallerMonitor caller;
    std::atomic<bool> other_stopped = false;
    const ChainJob throws = [](RunMonitor&) -> RunResult { throw std::runtime_error("broken"); };
    const ChainJob waits = [&](RunMonitor& m) {
        while (!m.stop_requested()) std::this_thread::yield();
        other_stopped = true;
        return RunResult{RunOutcome::stopped};
    };
    EXPECT_THROW(run_chains({waits, throws}, caller, false), std::runtime_error);
    EXPECT_TRUE(other_stopped);
    EXPECT_EQ(caller.start_enabled, 1);
}

}  // namespace
}  // namespace tarvek

namespace tarvek {
namespace {

// Lines of the file at `path`; 0 when there is none.
int lines_in(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// A caller whose user, in the first handling of events after the main results
// file holds five rows, switches the jump and the allele-frequency rows off.
class SwitchingMonitor : public SilentMonitor {
  public:
    explicit SwitchingMonitor(std::filesystem::path results) : results_(std::move(results)) {
        freq = true;
    }
    void process_events() override {
        if (lines_in(results_) >= 5) rj = freq = false;
    }

  private:
    std::filesystem::path results_;
};

// The live switches reach a chain on a thread of its own at the iteration at
// which they reach a chain run on the caller's thread, whose driver reads its
// monitor directly: in lockstep the files are the same.
TEST(RunChains, LiveSwitchesActAtTheIterationTheyWouldOnTheCallersThread) {
    const std::filesystem::path dir = testing::fresh_test_folder("run_chains_");
    RunSettings settings = testing::small_run_in(dir);
    settings.outdir = dir.string() + "/";
    settings.nr_out = 30;
    settings.interval = 2;
    settings.check_input = false;
    settings.allele_freq = true;
    settings.seed = 41;
    derive_settings(settings);

    RunSettings direct = settings;
    direct.out_file = "direct";
    SwitchingMonitor on_caller(dir / "direct.fst");
    FileOutputs direct_files(direct.outdir, direct.out_file);
    ModelState state;
    ASSERT_EQ(run_chain(state, direct, on_caller, direct_files).outcome, RunOutcome::completed);

    RunSettings threaded = settings;
    threaded.out_file = "threaded";
    SwitchingMonitor caller(dir / "threaded.fst");
    ChainsHold hold;
    hold.lockstep = true;
    ChainsOfRun run = new_run_chains(threaded);
    ASSERT_EQ(run_chains(run.jobs, caller, false, &hold).outcome, RunOutcome::completed);

    for (const char* suffix : {".fst", ".frq"}) {
        const std::string a = testing::read_file(dir / ("direct" + std::string(suffix)));
        EXPECT_EQ(testing::read_file(dir / ("threaded" + std::string(suffix))), a) << suffix;
        EXPECT_FALSE(a.empty()) << suffix;
    }
    EXPECT_EQ(lines_in(dir / "direct.frq"), 5);  // the rows before the switch
    EXPECT_GT(lines_in(dir / "direct.fst"), 5);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarvek
