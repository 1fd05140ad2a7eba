// Start, Stop, closing the window and the plotting program: the window's side
// of a run.
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/plot_launcher.h"
#include "app/tform1.h"
#include "app/up_down.h"
#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/run_chain.h"

namespace tarvek {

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
    if (!problem.isEmpty())
        dialogs.show_message(problem.toStdString());
    else if (run_guarded(settings))
        plot_if_results_exist();
    set_buttons(true, false, true);
    running_ = false;
}

// Runs the chain with a seed of its own, shown under the progress display
// until the next run, so that the run record repeats it; a file that cannot
// be opened ends the program, any other error is shown and the window goes on.
bool TForm1::run_guarded(RunSettings& settings) {
    ModelState state;
    FileOutputs outputs(settings.outdir, settings.out_file);
    settings.seed = clock_seed();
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
