// The run monitor of the window: the run's questions, displays and live
// switches go to the controls of TForm1.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include <QString>

#include "run/run_monitor.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarvek {

// The line that "Could not open file" ends with in the window, which the
// program then ends.
inline constexpr const char* closing_line = "The program will now close.";

class Gauge;
class TForm1;

// The controls of the window that a run drives and reads, by their object
// names.
struct RunControls {
    Gauge* gauge = nullptr;
    QLabel* pilot = nullptr;       // the phase
    QLabel* Time = nullptr;        // the caption of the time display
    QLabel* Step = nullptr;        // the time left, then the total time
    QPushButton* start = nullptr;  // enabled during a run, it is the stop request
    QPushButton* plot = nullptr;
    // The live boxes.
    QCheckBox* RJcheck = nullptr;
    QCheckBox* acct_rate = nullptr;
    QCheckBox* allele_freq = nullptr;
    QCheckBox* pilots = nullptr;
    QLabel* seed_label = nullptr;  // "Seed: n" of the current or last run
};

class WindowMonitor : public RunMonitor {
  public:
    // The form's dialogs and proposal fields answer the run; its controls
    // are handed over by `drive` once they are built.
    explicit WindowMonitor(TForm1& form);
    void drive(const RunControls& controls) { controls_ = controls; }

    bool ask_overwrite() override;
    // Called by the runner of chains on the window's thread once a round:
    // handles the window's events when `events_interval` has passed since
    // they last were.
    void process_events() override;
    bool stop_requested() override;
    void set_gauge(int percent) override;
    void set_phase_text(const std::string& text) override;
    void set_time_caption(const std::string& text) override;
    void set_time_text(const std::string& text) override;
    void enable_plot(bool on) override;
    void enable_start() override;
    bool rj_switch() override;
    bool rates_switch() override;
    bool freq_switch() override;
    bool pilots_switch() override;
    bool read_proposal_settings(RunSettings& settings) override;
    void show_message(const std::string& text) override;
    // In a box that the run does not wait for.
    void warning(const std::string& text) override;
    // The message and closing_line, in one box.
    void show_could_not_open(const std::string& text) override;
    // The seed label takes `seed_text`.
    void run_started() override;
    void show_report(const std::string& path) override;

    // What the seed label shows once the run starts ("Seed: n").
    QString seed_text;

    std::chrono::milliseconds events_interval{50};
    // Handles the window's waiting events; tests act on the window here.
    std::function<void()> handle_events;

  private:
    TForm1& form_;
    RunControls controls_;
    std::chrono::steady_clock::time_point next_events_{};
};

}  // namespace tarvek
