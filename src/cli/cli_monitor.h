// The run monitor of the command line: progress on standard error, the
// overwrite question on the terminal, Ctrl-C as Stop.
#pragma once

#include <csignal>
#include <string>

#include "run/run_monitor.h"
#include "run/run_settings.h"

namespace tarvek {

class CliMonitor : public RunMonitor {
  public:
    CliMonitor(const RunSettings& settings, bool force, bool quiet);

    bool ask_overwrite() override;
    void process_events() override {}
    bool stop_requested() override;
    void set_gauge(int percent) override;
    void set_phase_text(const std::string& text) override;
    void set_time_caption(const std::string& text) override;
    void set_time_text(const std::string& text) override;
    void enable_plot(bool) override {}
    void enable_start() override {}
    bool rj_switch() override { return settings_.RJcheck; }
    bool rates_switch() override { return settings_.acct_rate; }
    bool freq_switch() override { return settings_.allele_freq; }
    bool pilots_switch() override { return settings_.pilots; }
    bool read_proposal_settings(RunSettings&) override { return true; }
    void warning(const std::string& text) override;
    // Prints the message on standard error, on a line of its own.
    void show_message(const std::string& text) override;

    // Ends the progress line so that what follows starts on a line of its own.
    void finish_line();
    const std::string& time_text() const { return time_; }

  private:
    void draw();

    RunSettings settings_;
    bool force_;
    bool quiet_;
    bool terminal_;
    int percent_ = 0;
    std::string phase_, caption_, time_;
    bool line_open_ = false;
    int64_t last_print_ms_ = 0;
};

// Ctrl-C and SIGTERM request a stop; the run winds down as after Stop.
void install_stop_signals();
bool stop_signal_received();

}  // namespace tarvek
