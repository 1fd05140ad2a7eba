// Start, Stop, closing the window and the plotting program: the window's side
// of a run.
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <fstream>

#include "app/plot_launcher.h"
#include "app/tform1.h"
#include "app/up_down.h"
#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/run_chain.h"
#include "run/run_record.h"

namespace tarvek {

namespace {
// What the window keeps between sessions: the last output folder used.
QSettings remembered_settings() {
    return QSettings("tarvek", "tarvek-gui");
}
}  // namespace

QString TForm1::first_output_folder() {
    const QString last = remembered_settings().value("outdir").toString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QFileInfo current(QDir::currentPath());
    if (current.isWritable()) return current.absoluteFilePath() + "/";
    return QDir::homePath() + "/";
}

std::string TForm1::checked_settings(RunSettings& settings) const {
    QString problem = read_settings(settings);
    if (problem.isEmpty()) problem = read_proposal_settings(settings);
    if (!problem.isEmpty()) return problem.toStdString();
    if (std::string check = settings_problem(settings); !check.empty()) return check;
    return proposal_problem(settings);
}

void TForm1::copyCommandClick() {
    RunSettings settings;
    if (const std::string problem = checked_settings(settings); !problem.empty()) {
        dialogs.show_message(problem);
        return;
    }
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(equivalent_command(settings, fixed_seed())));
}

void TForm1::loadSettingsClick() {
    const QString file = dialogs.open_run_record();
    if (file.isEmpty()) return;
    const std::string name = QFile::encodeName(file).toStdString();
    std::ifstream in(name, std::ios::binary);
    RunSettings settings;
    std::string problem;
    if (!in) {
        problem = name + ": the file cannot be opened";
    } else if (read_run_record(in, name, settings, problem)) {
        const QString kept_threads = threads->text();  // a run record does not hold them
        show_settings(settings);
        threads->setText(kept_threads);
        seed_field->setText(QString::number(settings.seed));
        return;
    }
    dialogs.show_message(problem);
}

void TForm1::set_buttons(bool start_on, bool stop_on, bool plot_on) {
    start->setEnabled(start_on);
    Stop->setEnabled(stop_on);
    plot->setEnabled(plot_on);
}

void TForm1::startClick() {
    if (running_) return;  // a stopped run is still winding down
    running_ = true;
    set_buttons(false, true, false);
    RunSettings settings;
    const QString problem = read_settings(settings);
    if (!problem.isEmpty()) {
        dialogs.show_message(problem.toStdString());
    } else {
        remembered_settings().setValue("outdir", outdir->text());
    }
    if (problem.isEmpty() && run_guarded(settings)) plot_if_results_exist();
    set_buttons(true, false, true);
    running_ = false;
}

// Runs the chain with a seed of its own, shown under the progress display
// until the next run, so that the run record repeats it; a file that cannot
// be opened ends the program, any other error is shown and the window goes on.
bool TForm1::run_guarded(RunSettings& settings) {
    ModelState state;
    FileOutputs outputs(settings.outdir, settings.out_file);
    if (!fixed_seed()) settings.seed = clock_seed();
    seed(generator_, settings.seed);
    seed_label->setText("Seed: " + QString::number(settings.seed));
    try {
        const RunResult result = run_chain(state, settings, generator_, monitor, outputs);
        if (result.outcome == RunOutcome::could_not_open) dialogs.end_program(1);
        // After a failed write or exhausted memory the message is shown; no plot follows.
        return result.sampling_reached && result.outcome != RunOutcome::write_failed &&
               result.outcome != RunOutcome::out_of_memory;
    } catch (const std::exception& e) {
        dialogs.show_message(std::string("The run ended on an error: ") + e.what());
    }
    return false;
}

void TForm1::StopClick() {
    if (!dialogs.ask_yes_no("Are you sure you want to stop the job ?")) return;
    set_buttons(true, false, true);  // an enabled Start is the stop request
}

void TForm1::closeEvent(QCloseEvent* event) {
    start->setEnabled(true);
    plot->setEnabled(true);
    event->accept();
}

QStringList TForm1::plot_parameters() const {
    return plot_arguments(outdir->text(), out_file->text(), factors->text(),
                          inter->isChecked() && inter->isEnabled(), nb_factors->position());
}

void TForm1::plotClick() {
    dialogs.launch_plot(plot_parameters());
}

void TForm1::plot_if_results_exist() {
    if (QFileInfo::exists(outdir->text() + out_file->text() + ".fst"))
        dialogs.launch_plot(plot_parameters());
}

}  // namespace tarvek
