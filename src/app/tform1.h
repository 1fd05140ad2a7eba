// The program's one window: the settings of a run on the Main and Options
// pages, the Start, Stop and Plot results buttons, the progress display and
// the Help page. Its controls are its own; the rest of the program reads and
// fills the settings through the functions below, and finds a control by the
// object name the help text uses when it must act on it as the user would.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "app/dialogs.h"
#include "app/window_monitor.h"
#include "run/run_chains.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace tarvek {

class Gauge;
class UpDown;
struct RunSettings;

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    // `generator` is the program's random generator, used by every run.
    explicit TForm1(Dialogs dialogs, QWidget* parent = nullptr);

    // Fills every setting but the six real proposal ones from the fields and
    // boxes, reading the integer fields in the order nr_out, interval, burnin,
    // nb_pilot, pilot_length. Returns the conversion error, or an empty text.
    QString read_settings(RunSettings& settings) const;
    // Fills the six real proposal settings from their fields as they now
    // stand. Returns the conversion error, or an empty text.
    QString read_proposal_settings(RunSettings& settings) const;
    // Fills every field and box from `settings`; the controls that depend on
    // the factor count and the pilot runs follow as if the user had typed.
    void show_settings(const RunSettings& settings);

    // Runs one whole run, as a press of Start does, and leaves the window idle.
    void startClick();
    // Puts the `tarvek run` command of the settings on the clipboard, or shows
    // what Start would refuse them for.
    void copyCommandClick();
    // Fills the fields from a run record that the user picks, its relative
    // names taken in the folder its run was started in. Disabled during a run.
    void loadSettingsClick();

    Dialogs dialogs;
    WindowMonitor monitor;
    // Holds and stops the chains of a run from the window's thread; in
    // lockstep (the tests) each chain waits for each round of its events.
    ChainsHold run_hold;

  protected:
    // FormCloseQuery: a running job takes the close as a stop request.
    void closeEvent(QCloseEvent* event) override;

  private:
    // Handlers of the controls.
    void nb_pilotChange();
    void nb_factors2Change();
    void BrowsegenotypesClick();
    void BrowsefactorsClick();
    void BrowseoutdirClick();
    // Asks for confirmation, with every chain held still meanwhile, then
    // requests the stop.
    void StopClick();
    void plotClick();
    // Loads the Help page from help.rtf.
    void FormCreate();

    void build_main_page();
    void build_options_page();
    void build_help_page();
    void connect_handlers();
    void set_buttons(bool start_on, bool stop_on, bool plot_on);
    // Runs the settings' chains (one, or several side by side with files and
    // seeds of their own); true when chain 1 has results to plot. The settings
    // are checked once for them all, before the overwrite question.
    bool run_all_chains(RunSettings& settings);
    // Reads every setting, the proposal ones too, and checks them as a run
    // would; the message Start would show, or an empty text.
    std::string checked_settings(RunSettings& settings) const;
    // The same once read_settings has filled `settings`.
    std::string refusal(RunSettings& settings) const;
    // Keeps the output folder of a run for the next start-up, once the run
    // has created files in it and the program goes on.
    static void remember_output_folder(const RunSettings& settings);
    // True when the Seed field holds a seed for the runs, false for a seed
    // from the clock.
    bool fixed_seed() const;
    // The output folder at start-up: the last one a run created files in
    // while it exists, else the current folder when it may be written in,
    // else home.
    static QString first_output_folder();
    // The chain count at start-up: the last one used at Start, else 1.
    static QString first_chain_count();
    // The prefix of the files the plot shows: chain 1's with several chains.
    QString plotted_prefix() const;
    QStringList plot_parameters() const;
    void plot_if_results_exist();

    // Pages.
    QTabWidget* pages;
    QWidget* Main;
    QWidget* Options;
    QWidget* Help;

    // Main page.
    QLabel* Lgenotypes;
    QLineEdit* genotypes;
    QToolButton* Browsegenotypes;
    QLabel* Lfactors2;
    QLineEdit* nb_factors2;
    UpDown* nb_factors;
    QLabel* Lfactors;
    QLineEdit* factors;
    QToolButton* Browsefactors;
    QLabel* Loutdir;
    QLineEdit* outdir;
    QToolButton* Browseoutdir;
    QLabel* Lout_file;
    QLineEdit* out_file;
    QCheckBox* inter;
    QCheckBox* RJcheck;
    QPushButton* start;
    QPushButton* Stop;
    QPushButton* plot;
    QPushButton* copy_command;   // "Copy command line"
    QPushButton* load_settings;  // "Load settings of a run..."
    QLabel* Time;
    QLabel* Step;
    Gauge* gauge;
    QLabel* pilot;
    QLabel* seed_label;  // "Seed: <n>" of the current or last run

    // Options page.
    QGroupBox* param;
    QLineEdit* nr_out;
    QLineEdit* interval;
    QLineEdit* nb_pilot;
    QLineEdit* pilot_length;
    QLineEdit* burnin;
    QGroupBox* Proposal;
    QLineEdit* var_prop_alpha;
    QLineEdit* var_prop_theta;
    QLineEdit* var_prop_sigma;
    QLineEdit* var_prop_p;
    QLineEdit* mean_alpha;
    QLineEdit* var_alpha;
    QGroupBox* outfiles;
    QCheckBox* main_res;
    QCheckBox* pilots;
    QCheckBox* acct_rate;
    QCheckBox* allele_freq;
    QCheckBox* check_input;
    QGroupBox* computation;
    QCheckBox* double_precision;  // "Faster arithmetic (double precision)"
    QLineEdit* seed_field;        // "Seed": empty for a seed from the clock
    QLineEdit* threads;           // threads of a run
    QLineEdit* chains;            // independent chains of a run, side by side
    QLineEdit* target_ess;        // the bulk ESS at which sampling ends; 0: none

    // Help page.
    QTextEdit* help_rich;

    bool running_ = false;  // a press of Start has not ended yet
};

}  // namespace tarvek
