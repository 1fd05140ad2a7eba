/*
 * Shows a run's progress on standard error and turns SIGINT and SIGTERM into a flag that the run
 * polls. The setters store the percentage, phase, caption and time, and draw() builds one line
 * from them. On a terminal that line is rewritten in place; elsewhere new lines are printed,
 * spaced by an interval. Warnings and messages first call finish_line(), so that they don't land
 * on an open progress line.
 */
#include "cli/cli_monitor.h"

#include <unistd.h>

#include <iostream>

#include "results/result_files.h"

namespace tarvek {

namespace {
// A signal handler may safely write an object of this type, so it only records the signal and the
// polling code does the rest. Nothing here sets it back to 0.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int) {
    stop_signal = 1;
}

// Without a terminal a progress line is written at most this often.
constexpr int64_t quiet_interval_ms = 10000;
}  // namespace

void install_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stop_signal_received() {
    return stop_signal != 0;
}

CliMonitor::CliMonitor(const RunSettings& settings, bool force, bool quiet)
    : settings_(settings), force_(force), quiet_(quiet), terminal_(isatty(STDERR_FILENO) != 0) {}

bool CliMonitor::ask_overwrite() {
    if (force_) return true;
    if (!isatty(STDIN_FILENO)) {
        std::cerr << "The output file "
                  << result_path(settings_.outdir, settings_.out_file, ResultFile::main_results)
                  << " already exists; not overwritten (use --force to overwrite it).\n";
        return false;
    }
    for (;;) {
        std::cerr << "The output file already exists, overwrite ? [y/n] " << std::flush;
        std::string answer;
        // End of input or a read error counts as No. Any answer outside the two lists asks again.
        if (!std::getline(std::cin, answer)) return false;
        if (answer == "y" || answer == "Y" || answer == "yes") return true;
        if (answer == "n" || answer == "N" || answer == "no") return false;
    }
}

bool CliMonitor::stop_requested() {
    return stop_signal_received();
}

void CliMonitor::set_gauge(int percent) {
    percent_ = percent;
    draw();
}

void CliMonitor::set_phase_text(const std::string& text) {
    phase_ = text;
    draw();
}

void CliMonitor::set_time_caption(const std::string& text) {
    // Not drawn at once: the new caption shows with the next draw().
    caption_ = text;
}

void CliMonitor::set_time_text(const std::string& text) {
    time_ = text;
    draw();
}

void CliMonitor::warning(const std::string& text) {
    finish_line();
    std::cerr << "Warning: " << text << '\n';
}

void CliMonitor::show_message(const std::string& text) {
    finish_line();
    std::cerr << text << '\n';
}

void CliMonitor::draw() {
    if (quiet_ || phase_.empty()) return;
    std::string line = phase_ + " " + std::to_string(percent_) + "%";
    // The time is shown only under this exact caption; with another one the line ends at the
    // percentage.
    if (!time_.empty() && caption_ == "Time left:") line += "  " + caption_ + " " + time_;
    if (terminal_) {
        // The carriage return goes back to the line's start, and the escape sequence erases what a
        // longer earlier line left behind.
        std::cerr << '\r' << line << "\x1b[K" << std::flush;
        line_open_ = true;
        return;
    }
    const int64_t now = clock_ms();
    // 0 means nothing was printed yet, so the first line goes out at once. After a line at 5000
    // ms, calls before 15000 ms print nothing.
    if (last_print_ms_ != 0 && now - last_print_ms_ < quiet_interval_ms) return;
    last_print_ms_ = now;
    std::cerr << line << '\n';
}

void CliMonitor::finish_line() {
    if (line_open_) std::cerr << '\n';
    line_open_ = false;
}

}  // namespace tarvek
