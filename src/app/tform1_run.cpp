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
#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>

#include "app/form_settings.h"
#include "app/plot_launcher.h"
#include "app/tform1.h"
#include "app/up_down.h"
#include "input/could_not_open.h"
#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/chain_seed.h"
#include "run/record_paths.h"
#include "run/run_chain.h"
#include "run/run_chains.h"
#include "run/run_record.h"
#include "summary/target_rule.h"

namespace tarvek {

namespace {
// What the window keeps between sessions: the last output folder that a run
// created files in, and the last chain count used.
QSettings remembered_settings() {
    return QSettings("tarvek", "tarvek-gui");
}

// Whether the run of `outputs` created any of its files.
bool created_files(const FileOutputs& outputs) {
    for (const ResultFile file : every_result_file)
        if (outputs.created(file)) return true;
    return false;
}
}  // namespace

void TForm1::remember_output_folder(const RunSettings& settings) {
    remembered_settings().setValue("outdir", QFile::decodeName(settings.outdir.c_str()));
}

QString TForm1::first_output_folder() {
    const QString last = remembered_settings().value("outdir").toString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QFileInfo current(QDir::currentPath());
    if (current.isWritable()) return current.absoluteFilePath() + "/";
    return QDir::homePath() + "/";
}

QString TForm1::first_chain_count() {
    const int32_t last = remembered_settings().value("chains", 1).toInt();
    return QString::number(last >= 1 && last <= max_chains ? last : 1);
}

std::string TForm1::checked_settings(RunSettings& settings) const {
    const QString problem = read_settings(settings);
    return problem.isEmpty() ? refusal(settings) : problem.toStdString();
}

std::string TForm1::refusal(RunSettings& settings) const {
    if (const QString problem = read_proposal_settings(settings); !problem.isEmpty())
        return problem.toStdString();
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
        resolve_record_paths(settings, name);
        // A run record holds neither the threads nor the chains.
        const QString kept_threads = threads->text();
        const QString kept_chains = chains->text();
        show_settings(settings);
        threads->setText(kept_threads);
        chains->setText(kept_chains);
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
    load_settings->setEnabled(false);  // a record loaded now would change the run's live boxes
    RunSettings settings;
    const QString problem = read_settings(settings);
    if (!problem.isEmpty()) {
        dialogs.show_message(problem.toStdString());
    } else {
        remembered_settings().setValue("chains", settings.chains);
    }
    if (problem.isEmpty() && run_all_chains(settings)) plot_if_results_exist();
    set_buttons(true, false, true);
    load_settings->setEnabled(true);
    running_ = false;
}

// The chains run on threads of their own, with a seed shown under the progress
// display from the moment the run starts until the next run starts, so that
// the run record repeats it; this thread alone drives the window, through the
// runner of chains. A file that cannot be opened ends the program; any other
// error is shown and the window goes on.
bool TForm1::run_all_chains(RunSettings& settings) {
    // Checked once, before the overwrite question. A run of one chain reads
    // its proposal fields when it reaches them, after its starting values;
    // several chains have them checked here for all of them at once.
    const std::string problem =
        settings.chains > 1 ? refusal(settings) : settings_problem(settings);
    if (!problem.empty()) {
        dialogs.show_message(problem);
        return false;
    }
    if (!fixed_seed()) settings.seed = clock_seed();
    monitor.seed_text = "Seed: " + QString::number(settings.seed);
    if (settings.chains > 1)
        monitor.seed_text += " (" + QString::number(settings.chains) + " chains)";
    ChainsOfRun run = new_run_chains(settings, ess_target_verdict);
    // The chains share one folder: checked once, before the overwrite question.
    try {
        run.outputs[0]->check_folder();
    } catch (const CouldNotOpenFile& e) {
        monitor.show_could_not_open(could_not_open_message(e.path, e.reason));
        dialogs.end_program(1);
        return false;
    }
    run_hold.held = false;
    run_hold.stop = false;
    try {
        const ChainsResult result =
            run_chains(run.jobs, monitor, run.existing.has_value(), &run_hold);
        const RunOutcome outcome = result.outcome;
        if (outcome == RunOutcome::could_not_open) {
            dialogs.end_program(1);
            return false;
        }
        if (std::any_of(run.outputs.begin(), run.outputs.end(),
                        [](const auto& chain) { return created_files(*chain); }))
            remember_output_folder(settings);
        // After a failed write or exhausted memory the message is shown; no plot follows.
        return result.chains[0].sampling_reached && outcome != RunOutcome::write_failed &&
               outcome != RunOutcome::out_of_memory;
    } catch (const std::exception& e) {
        dialogs.show_message(std::string("The run ended on an error: ") + e.what());
    }
    return false;
}

void TForm1::StopClick() {
    // The chains wait for the answer, held still at their next event point.
    hold_chains(run_hold);
    if (dialogs.ask_yes_no("Are you sure you want to stop the job ?")) {
        run_hold.stop = true;            // before the chains go on
        set_buttons(true, false, true);  // an enabled Start is the stop request
    }
    release_chains(run_hold);
}

void TForm1::closeEvent(QCloseEvent* event) {
    start->setEnabled(true);
    plot->setEnabled(true);
    event->accept();
}

// The files of a run with several chains are chain 1's first.
QString TForm1::plotted_prefix() const {
    const std::optional<int32_t> n = whole_number(chains->text());
    if (!n || *n <= 1) return out_file->text();
    return QString::fromStdString(chain_prefix(out_file->text().toStdString(), 1));
}

QStringList TForm1::plot_parameters() const {
    const std::optional<int32_t> n = whole_number(chains->text());
    return plot_arguments(outdir->text(), out_file->text(), factors->text(),
                          inter->isChecked() && inter->isEnabled(), nb_factors->position(),
                          n ? *n : 1);
}

void TForm1::plotClick() {
    dialogs.launch_plot(plot_parameters());
}

void TForm1::plot_if_results_exist() {
    if (QFileInfo::exists(outdir->text() + plotted_prefix() + ".fst"))
        dialogs.launch_plot(plot_parameters());
}

}  // namespace tarvek
