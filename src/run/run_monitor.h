// What a run needs of the window: questions, displays, the live switches and
// the user's messages. The window and the command line answer a run through
// the runner of chains (run/run_chains.h), whose chain monitors forward what
// the run asks between the chain's thread and theirs; tests implement it from
// their own state. The sampler knows nothing of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/message_sink.h"

namespace tarvek {

struct RunSettings;

class RunMonitor : public MessageSink {
  public:
    // Once per iteration (and between the steps of a run's start): where the
    // window handles its waiting events, and where a chain held by the caller
    // waits until it is let go. It must not change the model state.
    virtual void process_events() = 0;
    // "The output file already exists, overwrite ?"; true for Yes.
    virtual bool ask_overwrite() = 0;
    // True once the user has asked the run to stop (reading the input files
    // asks it too).
    bool stop_requested() override = 0;

    virtual void set_gauge(int percent) = 0;
    virtual void set_phase_text(const std::string& text) = 0;
    virtual void set_time_caption(const std::string& text) = 0;
    virtual void set_time_text(const std::string& text) = 0;
    virtual void enable_plot(bool on) = 0;
    virtual void enable_start() = 0;

    // The four live check boxes, read at the moments the driver says.
    virtual bool rj_switch() = 0;
    virtual bool rates_switch() = 0;
    virtual bool freq_switch() = 0;
    virtual bool pilots_switch() = 0;

    // Fills the six real proposal settings when the driver reaches them (after
    // the starting values). Returns false when a field does not convert, after
    // telling the user. A caller without a window has filled them already.
    virtual bool read_proposal_settings(RunSettings& settings) = 0;

    // Wall clock in milliseconds for the progress display; tests replace it.
    virtual int64_t clock_ms();

    // A note for the user that does not stop the run (the command line prints
    // it on standard error).
    virtual void warning(const std::string& text) { (void)text; }

    // "Could not open file" with the file and the reason: the run has ended
    // and the program ends after it (the window closes).
    virtual void show_could_not_open(const std::string& text) { show_message(text); }

    // The run has passed every check and read its input: its chain starts now
    // (or goes on from its checkpoint). Called once per run, never for a run
    // refused or ended before.
    virtual void run_started() {}

    // Hands the input check report at `path` to the user to read (the window
    // opens the desktop's viewer; the command line has printed where it is).
    virtual void show_report(const std::string& path) { (void)path; }
};

// A monitor that answers from fixed values and keeps the messages it is
// given: for runs and tests without a window. `stop` may be set by the owner
// at any time.
class SilentMonitor : public RunMonitor {
  public:
    bool overwrite = true;
    bool stop = false;
    bool rj = true, rates = false, freq = false, pilots = false;
    std::vector<std::string> messages;  // every message and warning shown

    bool ask_overwrite() override { return overwrite; }
    void process_events() override {}
    bool stop_requested() override { return stop; }
    void set_gauge(int) override {}
    void set_phase_text(const std::string&) override {}
    void set_time_caption(const std::string&) override {}
    void set_time_text(const std::string&) override {}
    void enable_plot(bool) override {}
    void enable_start() override {}
    bool rj_switch() override { return rj; }
    bool rates_switch() override { return rates; }
    bool freq_switch() override { return freq; }
    bool pilots_switch() override { return pilots; }
    bool read_proposal_settings(RunSettings&) override { return true; }
    void show_message(const std::string& text) override { messages.push_back(text); }
    void warning(const std::string& text) override { messages.push_back(text); }
};

}  // namespace tarvek
