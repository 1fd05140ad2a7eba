#include "run/run_chains.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "run/chain_seed.h"
#include "run/run_chain.h"

namespace tarvek {

namespace {

// The live switches of the caller's monitor, read on its thread once a round.
struct Switches {
    std::atomic<bool> rj, rates, freq, pilots;
};

// A chain's question for the proposal settings, answered on the calling
// thread by the caller's monitor (the window reads its fields).
struct ProposalsQuestion {
    RunSettings* settings;
    bool answered = false;
    bool accepted = false;
};

// What the chains hand to the calling thread, and its answers, under one lock.
struct Board {
    std::mutex lock;
    // The calling thread has something to do: a chain has ended, has a note
    // or a question, or waits for a round.
    std::condition_variable wanted;
    // The calling thread has ended a round, or answered a question.
    std::condition_variable answered;
    std::vector<ChainDisplay> displays;
    struct Note {
        enum Kind { message, warning, report, could_not_open, started } kind;
        size_t chain;
        std::string text;
    };
    std::vector<Note> notes;                    // not yet shown, in the order given
    std::vector<ProposalsQuestion*> questions;  // not yet answered
    int nb_ended = 0;
    uint64_t started = 0;  // rounds the calling thread has begun
    uint64_t done = 0;     // rounds it has ended
    // In lockstep, the chains waiting for the next round to begin (at an
    // event point, or for an answer): it begins once every running chain waits.
    int blocked = 0;
    std::exception_ptr error;  // the first job that threw
    Switches switches;
};

// The monitor of one chain: displays and messages go to the board, the stop
// request and the answers come from the runner.
class ChainMonitor : public RunMonitor {
  public:
    ChainMonitor(Board& board, size_t chain, const ChainsHold& hold, bool overwrite)
        : board_(board), chain_(chain), hold_(hold), overwrite_(overwrite) {}

    // The runner asked the question before the chain started.
    bool ask_overwrite() override { return overwrite_; }
    // A held chain waits here; in lockstep, every chain waits for a round of
    // the calling thread (which shows what the chain did and handles the
    // window's events) before it goes on.
    void process_events() override {
        while (hold_.held.load()) hold_.held.wait(true);
        if (!hold_.lockstep.load(std::memory_order_relaxed)) return;
        std::unique_lock<std::mutex> lock(board_.lock);
        const uint64_t round = board_.started + 1;  // the next round to begin
        ++board_.blocked;
        board_.wanted.notify_all();
        board_.answered.wait(lock, [&] { return board_.done >= round; });
    }
    bool stop_requested() override { return hold_.stop.load(std::memory_order_relaxed); }
    void set_gauge(int percent) override {
        change([&](ChainDisplay& d) { d.gauge = percent; });
    }
    void set_phase_text(const std::string& text) override {
        change([&](ChainDisplay& d) {
            if (text != d.phase) ++d.phases;
            d.phase = text;
        });
    }
    void set_time_caption(const std::string& text) override {
        change([&](ChainDisplay& d) { d.caption = text; });
    }
    void set_time_text(const std::string& text) override {
        change([&](ChainDisplay& d) { d.time = text; });
    }
    void enable_plot(bool on) override {
        change([&](ChainDisplay& d) { d.plot = on; });
    }
    void enable_start() override {}  // the runner hands the window back once, at the end
    bool rj_switch() override { return board_.switches.rj.load(std::memory_order_relaxed); }
    bool rates_switch() override { return board_.switches.rates.load(std::memory_order_relaxed); }
    bool freq_switch() override { return board_.switches.freq.load(std::memory_order_relaxed); }
    bool pilots_switch() override { return board_.switches.pilots.load(std::memory_order_relaxed); }
    // Asked on the calling thread, where the window's fields are.
    bool read_proposal_settings(RunSettings& settings) override {
        ProposalsQuestion question{&settings};
        std::unique_lock<std::mutex> lock(board_.lock);
        board_.questions.push_back(&question);
        if (hold_.lockstep.load(std::memory_order_relaxed)) ++board_.blocked;
        board_.wanted.notify_all();
        board_.answered.wait(lock, [&] { return question.answered; });
        return question.accepted;
    }
    void show_message(const std::string& text) override { note(Board::Note::message, text); }
    void warning(const std::string& text) override { note(Board::Note::warning, text); }
    void show_report(const std::string& path) override { note(Board::Note::report, path); }
    void show_could_not_open(const std::string& text) override {
        note(Board::Note::could_not_open, text);
    }
    void run_started() override { note(Board::Note::started, {}); }

  private:
    template <typename Change>
    void change(Change f) {
        const std::lock_guard<std::mutex> hold(board_.lock);
        f(board_.displays[chain_]);
    }
    void note(Board::Note::Kind kind, const std::string& text) {
        const std::lock_guard<std::mutex> hold(board_.lock);
        board_.notes.push_back({kind, chain_, text});
        board_.wanted.notify_all();
    }

    Board& board_;
    size_t chain_;
    const ChainsHold& hold_;
    bool overwrite_;
};

// The switches of `monitor` as they are now.
void read_switches(RunMonitor& monitor, Switches& switches) {
    switches.rj = monitor.rj_switch();
    switches.rates = monitor.rates_switch();
    switches.freq = monitor.freq_switch();
    switches.pilots = monitor.pilots_switch();
}

// What the caller's monitor shows now, to call it only for changes.
struct Shown {
    int gauge = -1;
    std::string phase, caption, time;
    bool plot = false;
    bool started = false;  // run_started has been called
};

// Shows the notes and the slowest chain's display through `monitor`, and
// answers the chains' questions; called on the calling thread only. A run of
// one chain speaks as the chain itself, without "Chain 1: ".
void show_board(Board& board, RunMonitor& monitor, Shown& shown) {
    std::vector<Board::Note> notes;
    std::vector<ProposalsQuestion*> questions;
    ChainDisplay slowest, first;
    bool several = false;
    {
        const std::lock_guard<std::mutex> hold(board.lock);
        notes.swap(board.notes);
        questions.swap(board.questions);
        slowest = board.displays[slowest_chain(board.displays)];
        first = board.displays[0];
        several = board.displays.size() > 1;
    }
    for (const Board::Note& n : notes) {
        const std::string text =
            several ? "Chain " + std::to_string(n.chain + 1) + ": " + n.text : n.text;
        if (n.kind == Board::Note::message) monitor.show_message(text);
        if (n.kind == Board::Note::warning) monitor.warning(text);
        if (n.kind == Board::Note::could_not_open) monitor.show_could_not_open(text);
        if (n.kind == Board::Note::report && n.chain == 0) monitor.show_report(n.text);
        if (n.kind == Board::Note::started && !shown.started) {
            shown.started = true;
            monitor.run_started();
        }
    }
    if (slowest.gauge != shown.gauge) monitor.set_gauge(shown.gauge = slowest.gauge);
    if (slowest.phase != shown.phase) monitor.set_phase_text(shown.phase = slowest.phase);
    if (slowest.caption != shown.caption) monitor.set_time_caption(shown.caption = slowest.caption);
    if (slowest.time != shown.time) monitor.set_time_text(shown.time = slowest.time);
    if (first.plot != shown.plot) monitor.enable_plot(shown.plot = first.plot);
    // Each chain waits for its own answer; the settings are its own.
    std::vector<bool> accepted;
    for (ProposalsQuestion* q : questions)
        accepted.push_back(monitor.read_proposal_settings(*q->settings));
    if (questions.empty()) return;
    const std::lock_guard<std::mutex> hold(board.lock);
    for (size_t k = 0; k < questions.size(); ++k) {
        questions[k]->accepted = accepted[k];
        questions[k]->answered = true;
    }
    board.answered.notify_all();
}

int severity(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::completed:
            return 0;
        case RunOutcome::stopped:
            return 1;
        default:
            return 2;
    }
}

}  // namespace

void hold_chains(ChainsHold& hold) {
    hold.held = true;
}

void release_chains(ChainsHold& hold) {
    hold.held = false;
    hold.held.notify_all();
}

ChainJob new_chain_job(RunSettings& settings, RunOutputs& outputs, TargetLink target) {
    return [&settings, &outputs, target](RunMonitor& monitor) {
        ModelState state;
        return run_chain(state, settings, monitor, outputs, target);
    };
}

ChainJob resumed_chain_job(const Checkpoint& from, const std::string& from_path,
                           RunSettings& settings, RunOutputs& outputs, TargetLink target) {
    return [&from, &from_path, &settings, &outputs, target](RunMonitor& monitor) {
        ModelState state;
        return resume_chain(state, from, from_path, settings, monitor, outputs, target);
    };
}

namespace {

// The board of the chains of a run with a target ESS and a rule; none else.
std::unique_ptr<TargetBoard> target_board(const std::vector<RunSettings>& chains,
                                          const TargetRule& rule) {
    if (chains.empty() || chains.front().target_ess <= 0 || !rule) return nullptr;
    return std::make_unique<TargetBoard>(chains.size(), chains.front().target_ess, rule);
}

}  // namespace

ChainsOfRun new_run_chains(const RunSettings& s, const TargetRule& rule) {
    ChainsOfRun run;
    for (int32_t k = 1; k <= std::max(s.chains, 1); ++k) {
        run.settings.push_back(s.chains > 1 ? chain_settings(s, k) : s);
        const RunSettings& chain = run.settings.back();
        run.outputs.push_back(std::make_unique<FileOutputs>(chain.outdir, chain.out_file));
        if (!run.existing && run.outputs.back()->exists(ResultFile::main_results))
            run.existing = chain;
    }
    run.target = target_board(run.settings, rule);
    for (size_t k = 0; k < run.settings.size(); ++k)
        run.jobs.push_back(new_chain_job(run.settings[k], *run.outputs[k], {run.target.get(), k}));
    return run;
}

ChainsOfRun resumed_chains(const std::vector<Checkpoint>& from,
                           const std::vector<std::string>& paths,
                           const std::vector<RunSettings>& settings, const TargetRule& rule) {
    ChainsOfRun run;
    run.settings = settings;
    for (const RunSettings& chain : run.settings)
        run.outputs.push_back(std::make_unique<FileOutputs>(chain.outdir, chain.out_file));
    run.target = target_board(run.settings, rule);
    for (size_t k = 0; k < run.settings.size(); ++k)
        run.jobs.push_back(resumed_chain_job(from[k], paths[k], run.settings[k], *run.outputs[k],
                                             {run.target.get(), k}));
    return run;
}

RunOutcome worst_outcome(const std::vector<RunResult>& results) {
    RunOutcome worst = RunOutcome::completed;
    for (const RunResult& r : results)
        if (severity(r.outcome) > severity(worst)) worst = r.outcome;
    return worst;
}

size_t slowest_chain(const std::vector<ChainDisplay>& chains) {
    size_t best = 0;
    for (size_t k = 1; k < chains.size(); ++k) {
        const ChainDisplay& c = chains[k];
        const ChainDisplay& b = chains[best];
        if (c.ended != b.ended) {
            if (!c.ended) best = k;  // a running chain before any that has ended
        } else if (c.ended ? c.ended_as > b.ended_as
                           : c.gauge < b.gauge || (c.gauge == b.gauge && c.phases < b.phases)) {
            best = k;
        }
    }
    return best;
}

ChainsResult run_chains(const std::vector<ChainJob>& jobs, RunMonitor& monitor, bool results_exist,
                        ChainsHold* caller_hold) {
    ChainsResult result;
    result.chains.resize(jobs.size());
    if (jobs.empty()) return result;
    const bool overwrite = results_exist && monitor.ask_overwrite();
    if (results_exist && !overwrite) {
        for (RunResult& r : result.chains) r = {RunOutcome::not_overwritten};
        result.outcome = RunOutcome::not_overwritten;
        monitor.enable_start();
        return result;
    }

    Board board;
    board.displays.resize(jobs.size());
    read_switches(monitor, board.switches);
    ChainsHold own_hold;
    ChainsHold& control = caller_hold ? *caller_hold : own_hold;
    std::atomic<bool>& stop = control.stop;
    std::vector<std::thread> threads;
    threads.reserve(jobs.size());
    for (size_t k = 0; k < jobs.size(); ++k) {
        threads.emplace_back([&, k] {
            ChainMonitor chain(board, k, control, overwrite);
            RunResult r;
            std::exception_ptr error;
            try {
                r = jobs[k](chain);
            } catch (...) {
                error = std::current_exception();
                stop = true;
            }
            const std::lock_guard<std::mutex> hold(board.lock);
            result.chains[k] = r;
            if (error && !board.error) board.error = error;
            board.displays[k].ended = true;
            board.displays[k].ended_as = ++board.nb_ended;
            board.wanted.notify_all();
        });
    }

    // The calling thread's rounds: what the chains did is shown, then the
    // window's events are handled (the user may press Stop or change a live
    // switch), and what they changed is handed to the chains. In lockstep a
    // round comes only once every running chain waits for it, so that the
    // chains and this thread take turns.
    Shown shown;
    const int nb_jobs = static_cast<int>(jobs.size());
    const bool lockstep = control.lockstep.load();
    for (int seen = 0;;) {
        {
            const std::lock_guard<std::mutex> hold(board.lock);
            ++board.started;
            board.blocked = 0;  // the chains waiting now go on after this round
        }
        show_board(board, monitor, shown);
        monitor.process_events();
        if (monitor.stop_requested()) stop = true;
        read_switches(monitor, board.switches);
        std::unique_lock<std::mutex> hold(board.lock);
        board.done = board.started;
        board.answered.notify_all();
        if (board.nb_ended == nb_jobs) break;
        if (lockstep) {
            board.wanted.wait(hold, [&] { return board.blocked == nb_jobs - board.nb_ended; });
        } else {
            board.wanted.wait_for(hold, std::chrono::milliseconds(50), [&] {
                return board.nb_ended != seen || !board.notes.empty() || !board.questions.empty();
            });
        }
        seen = board.nb_ended;
    }
    for (std::thread& t : threads) t.join();
    show_board(board, monitor, shown);
    monitor.enable_start();
    if (board.error) std::rethrow_exception(board.error);
    result.outcome = worst_outcome(result.chains);
    return result;
}

}  // namespace tarvek
