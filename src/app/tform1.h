// The program's one window: the settings of a run on the Main and Options
// pages, the Start, Stop and Plot results buttons, the progress display and
// the Help page. Its controls keep the names the rest of the program and the
// help text use.
#pragma once

#include <QWidget>

#include "app/dialogs.h"
#include "app/window_monitor.h"
#include "sampler/mt_generator.h"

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
    TForm1(MtGenerator& generator, Dialogs dialogs, QWidget* parent = nullptr);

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
    QLabel* Time;
    QLabel* Step;
    Gauge* gauge;
    QLabel* pilot;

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

    // Help page.
    QTextEdit* help_rich;

    Dialogs dialogs;
    WindowMonitor monitor;

    // Handlers of the controls.
    void nb_pilotChange();
    void nb_factors2Change();
    void BrowsegenotypesClick();
    void BrowsefactorsClick();
    void BrowseoutdirClick();
    // Runs one whole run and leaves the window idle.
    void startClick();
    // Asks for confirmation, then requests the stop.
    void StopClick();
    void plotClick();
    // Loads the Help page from help.rtf.
    void FormCreate();

  protected:
    // FormCloseQuery: a running job takes the close as a stop request.
    void closeEvent(QCloseEvent* event) override;

  private:
    void build_main_page();
    void build_options_page();
    void build_help_page();
    void connect_handlers();
    void set_buttons(bool start_on, bool stop_on, bool plot_on);
    bool run_guarded(RunSettings& settings);
    QStringList plot_parameters() const;
    void plot_if_results_exist();

    MtGenerator& generator_;
    bool running_ = false;  // a press of Start has not ended yet
};

}  // namespace tarvek
