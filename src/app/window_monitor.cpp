/*
 * Passes a run's questions and progress to the window's controls and dialogs, and reads the live
 * boxes back for the run. The control pointers are null until drive has been called, so that call
 * has to come before any method that touches a control. Events are handled on the thread that
 * calls process_events, so a click or a changed box shows in stop_requested and the switch methods
 * only after such a call has handled it.
 */
#include "app/window_monitor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "app/gauge.h"
#include "app/tform1.h"

namespace tarvek {

WindowMonitor::WindowMonitor(TForm1& form)
    : handle_events([] { QCoreApplication::processEvents(); }), form_(form) {}

bool WindowMonitor::ask_overwrite() {
    return form_.dialogs.ask_yes_no("The output file already exists, overwrite ?");
}

void WindowMonitor::process_events() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_events_) return;
    handle_events();
    // The clock is read again, so the interval counts from the end of the handling. If a question
    // held it for ten seconds, the run still gets its full interval before the next handling.
    next_events_ = std::chrono::steady_clock::now() + events_interval;
}

bool WindowMonitor::stop_requested() {
    // startClick disables Start before the run begins. A confirmed Stop, closing the window and
    // enable_start each turn it on again, and all three read as true here.
    return controls_.start->isEnabled();
}

void WindowMonitor::set_gauge(int percent) {
    controls_.gauge->setPercent(percent);
}

void WindowMonitor::set_phase_text(const std::string& text) {
    controls_.pilot->setText(QString::fromStdString(text));
}

void WindowMonitor::set_time_caption(const std::string& text) {
    controls_.Time->setText(QString::fromStdString(text));
}

void WindowMonitor::set_time_text(const std::string& text) {
    controls_.Step->setText(QString::fromStdString(text));
}

void WindowMonitor::enable_plot(bool on) {
    controls_.plot->setEnabled(on);
}

void WindowMonitor::enable_start() {
    controls_.start->setEnabled(true);
}

bool WindowMonitor::rj_switch() {
    return controls_.RJcheck->isChecked();
}

bool WindowMonitor::rates_switch() {
    return controls_.acct_rate->isChecked();
}

bool WindowMonitor::freq_switch() {
    return controls_.allele_freq->isChecked();
}

bool WindowMonitor::pilots_switch() {
    return controls_.pilots->isChecked();
}

bool WindowMonitor::read_proposal_settings(RunSettings& settings) {
    const QString problem = form_.read_proposal_settings(settings);
    if (problem.isEmpty()) return true;
    show_message(problem.toStdString());
    return false;
}

void WindowMonitor::show_message(const std::string& text) {
    form_.dialogs.show_message(text);
}

void WindowMonitor::warning(const std::string& text) {
    form_.dialogs.show_note(text);
}

void WindowMonitor::show_could_not_open(const std::string& text) {
    show_message(text + "\n" + closing_line);
}

void WindowMonitor::run_started() {
    controls_.seed_label->setText(seed_text);
}

void WindowMonitor::show_report(const std::string& path) {
    form_.dialogs.open_text_file(path);
}

}  // namespace tarvek
