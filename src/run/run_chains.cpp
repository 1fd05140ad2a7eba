#include "run/run_chains.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "run/run_chain.h"

namespace tarvek {

namespace {

// What the chains hand to the calling thread, under one lock.
struct Board {
    std::mutex lock;
    std::condition_variable ended;  // a chain has ended
    std::vector<ChainDisplay> displays;
    struct Note {
        enum Kind { message, warning, report, could_not_open, started } kind;
        size_t chain;
        std::string text;
    };
    std::vector<Note> notes;  // not yet shown, in the order given
    int nb_ended = 0;
    std::exception_ptr error;  // the first job that threw
};

// The switches of the caller's monitor when the chains start.
struct Switches {
    bool rj, rates, freq, pilots;
};

// The monitor of one chain: displays and messages go to the board, the stop
// request and the answers come from the runner.
class ChainMonitor : public RunMonitor {
  public:
    ChainMonitor(Board& board, size_t chain, const ChainsHold& hold, Switches switches,
                 bool overwrite)
        : board_(board), chain_(chain), hold_(hold), switches_(switches), overwrite_(overwrite) {}

    bool ask_overwrite() override { return overwrite_; }
    // Where a single chain would handle the window's events, a held chain waits.
    void process_events() override {
        while (hold_.held.load()) hold_.held.wait(true);
    }
    bool stop_requested() override { return hold_.stop.load(std::memory_order_relaxed); }
    void set_gauge(int percent) override {
        change([&](ChainDisplay& d) { d.gauge = percent; });
    }
    void set_phase_text(const std::string& text) override {
        change([&](ChainDisplay& d) { d.phase = text; });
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
    bool rj_switch() override { return switches_.rj; }
    bool rates_switch() override { return switches_.rates; }
    bool freq_switch() override { return switches_.freq; }
    bool pilots_switch() override { return switches_.pilots; }
    bool read_proposal_settings(RunSettings&) override { return true; }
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
    }

    Board& board_;
    size_t chain_;
    const ChainsHold& hold_;
    Switches switches_;
    bool overwrite_;
};

// What the caller's monitor shows now, to call it only for changes.
struct Shown {
    int gauge = -1;
    std::string phase, caption, time;
    bool plot = false;
    bool started = false;  // run_started has been called
};

// Shows the notes and the slowest chain's display through `monitor`; called
// on the calling thread only.
void show_board(Board& board, RunMonitor& monitor, Shown& shown) {
    std::vector<Board::Note> notes;
    ChainDisplay slowest, first;
    {
        const std::lock_guard<std::mutex> hold(board.lock);
        notes.swap(board.notes);
        slowest = board.displays[slowest_chain(board.displays)];
        first = board.displays[0];
    }
    for (const Board::Note& n : notes) {
        const std::string text = "Chain " + std::to_string(n.chain + 1) + ": " + n.text;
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

ChainJob new_chain_job(RunSettings& settings, RunOutputs& outputs) {
    return [&settings, &outputs](RunMonitor& monitor) {
        MtGenerator generator;
        seed(generator, settings.seed);
        ModelState state;
        return run_chain(state, settings, generator, monitor, outputs);
    };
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
        } else if (c.ended ? c.ended_as > b.ended_as : c.gauge < b.gauge) {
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

    const Switches switches{monitor.rj_switch(), monitor.rates_switch(), monitor.freq_switch(),
                            monitor.pilots_switch()};
    Board board;
    board.displays.resize(jobs.size());
    ChainsHold own_hold;
    ChainsHold& control = caller_hold ? *caller_hold : own_hold;
    std::atomic<bool>& stop = control.stop;
    std::vector<std::thread> threads;
    threads.reserve(jobs.size());
    for (size_t k = 0; k < jobs.size(); ++k) {
        threads.emplace_back([&, k] {
            ChainMonitor chain(board, k, control, switches, overwrite);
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
            board.ended.notify_all();
        });
    }

    Shown shown;
    const int nb_jobs = static_cast<int>(jobs.size());
    for (int seen = 0;;) {
        monitor.process_events();
        if (monitor.stop_requested()) stop = true;
        show_board(board, monitor, shown);
        std::unique_lock<std::mutex> hold(board.lock);
        if (board.nb_ended == nb_jobs) break;
        board.ended.wait_for(hold, std::chrono::milliseconds(50),
                             [&] { return board.nb_ended != seen; });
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
