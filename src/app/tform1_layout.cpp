// Construction of the window: its pages, controls and captions. The fields
// and boxes start from the defaults of RunSettings.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/gauge.h"
#include "app/key_filters.h"
#include "app/tform1.h"
#include "app/up_down.h"
#include "run/run_settings.h"
#include "run/threads.h"

namespace tarvek {

namespace {

// The window keeps the proportions it has with an 8-point font whose lines
// are 13 pixels high; sizes grow with the font actually in use.
int scaled(const QWidget* widget, int pixels) {
    // With a line height of 16, a width of 89 becomes 89 * 16 / 13 = 109.5, rounded to 110. At
    // height 13 the sizes are unchanged.
    return static_cast<int>(std::lround(pixels * widget->fontMetrics().height() / 13.0));
}

// Like the other makers below, this returns a control without a parent; the layout installed on a
// page later gives it one, and that page then owns it. The object name is what findChild looks up,
// so renaming it breaks callers that search by name.
QLabel* make_label(const QString& caption, const char* name) {
    auto* label = new QLabel(caption);
    label->setObjectName(name);
    return label;
}

QLineEdit* make_edit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

QToolButton* make_browse(const char* name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText("...");
    return button;
}

QCheckBox* make_check(const QString& caption, const char* name) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

// The new button has no parent yet, so its size is scaled by the font of `scale`, the window, and
// not by its own.
QPushButton* make_button(const QString& caption, const char* name, QWidget* scale) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setMinimumSize(scaled(scale, 89), scaled(scale, 41));
    return button;
}

QGroupBox* make_group(const QString& title, const char* name) {
    auto* group = new QGroupBox(title);
    group->setObjectName(name);
    return group;
}

// One line of a group box: a label and its field.
struct FieldLine {
    // `field` points to the window's own member, so add_fields can both create the control and
    // store it there.
    const char* caption;
    QLineEdit** field;
    const char* name;
    bool gap_before;  // a little space above, between groups of lines
};

// Makes the fields of a group box, `width` wide, each on the line of its label.
void add_fields(const QWidget* scale, QGridLayout* grid, int width,
                std::initializer_list<FieldLine> lines) {
    int row = 0;
    for (const FieldLine& line : lines) {
        // A gap takes a grid row of its own. For the chain parameters, sample size and thinning
        // are rows 0 and 1, row 2 is a gap, the two pilot lines are rows 3 and 4, row 5 is a gap
        // and burn in is row 6.
        if (line.gap_before) grid->setRowMinimumHeight(row++, scaled(scale, 8));
        *line.field = make_edit(line.name);
        (*line.field)->setFixedWidth(width);
        grid->addWidget(new QLabel(line.caption), row, 0);
        grid->addWidget(*line.field, row++, 1);
    }
    // The empty row after the last line takes all spare height, which keeps the lines together at
    // the top when a neighbouring box is taller.
    grid->setRowStretch(row, 1);
}

}  // namespace

// The title bar buttons are listed one by one so that maximize can be left out. `monitor` gets the
// window before any control exists; it receives the controls through drive, further down.
TForm1::TForm1(Dialogs dialogs_in, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dialogs(std::move(dialogs_in)),
      monitor(*this) {
    setObjectName("Form1");
    setWindowTitle("Tarvek v2.0");
    setLocale(QLocale::c());  // "." is the decimal separator whatever the user's locale

    pages = new QTabWidget(this);
    pages->setObjectName("pages");
    // The pages must be built before anything below: until then the control pointers hold no valid
    // address, and the handlers, the settings and the monitor all use them.
    build_main_page();
    build_options_page();
    build_help_page();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // fixed size, no maximize

    // Connected before the defaults are shown, so that filling in the factor count and the pilot
    // runs also enables or disables the controls that depend on them.
    connect_handlers();
    show_settings(RunSettings{});
    // These three fields come after show_settings, which fills every field and would otherwise
    // overwrite them.
    outdir->setText(first_output_folder());                  // not a setting's default
    threads->setText(QString::number(available_threads()));  // as the command line has it
    chains->setText(first_chain_count());
    monitor.drive({gauge, pilot, Time, Step, start, plot, RJcheck, acct_rate, allele_freq, pilots,
                   seed_label});
    // Comes last because it needs the Help page's text box. If the help file can't be opened, the
    // message appears while the window is still being constructed.
    FormCreate();
}

void TForm1::build_main_page() {
    Main = new QWidget;
    Main->setObjectName("Main");
    pages->addTab(Main, "Main");

    Lgenotypes = make_label("Genotypes data:", "Lgenotypes");
    genotypes = make_edit("genotypes");
    Browsegenotypes = make_browse("Browsegenotypes");
    Lfactors2 = make_label("Factors:", "Lfactors2");
    nb_factors2 = make_edit("nb_factors2");
    nb_factors2->setFixedWidth(scaled(this, 27));
    // The arrows are tied to the edit field and given the bounds 0 and 1000. The field is
    // nb_factors2 and the arrows are nb_factors; typing in the field moves the arrows through
    // nb_factors2Change.
    nb_factors = new UpDown(nb_factors2, 0, 1000);
    nb_factors->setObjectName("nb_factors");
    Lfactors = make_label("file:", "Lfactors");
    factors = make_edit("factors");
    factors->setMinimumWidth(scaled(this, 153));
    Browsefactors = make_browse("Browsefactors");
    Loutdir = make_label("Output files directory: ", "Loutdir");
    outdir = make_edit("outdir");
    outdir->setMinimumWidth(scaled(this, 153));
    Browseoutdir = make_browse("Browseoutdir");
    Lout_file = make_label("Output files prefix: ", "Lout_file");
    out_file = make_edit("out_file");

    auto* count = new QHBoxLayout;
    // No spacing, so that the arrows touch their field and look like one control.
    count->setSpacing(0);
    count->addWidget(nb_factors2);
    count->addWidget(nb_factors);
    count->addStretch();

    // Inputs take columns 0 to 4 and outputs columns 6 to 8, over two rows. The genotype label and
    // field each span two columns, because the factor row below needs four cells for its label,
    // count, file label and file name.
    auto* files = new QGridLayout;
    files->addWidget(Lgenotypes, 0, 0, 1, 2);
    files->addWidget(genotypes, 0, 2, 1, 2);
    files->addWidget(Browsegenotypes, 0, 4);
    files->addWidget(Lfactors2, 1, 0);
    files->addLayout(count, 1, 1);
    files->addWidget(Lfactors, 1, 2);
    files->addWidget(factors, 1, 3);
    files->addWidget(Browsefactors, 1, 4);
    // Column 5 holds no control; it only separates the input half from the output half.
    files->setColumnMinimumWidth(5, scaled(this, 8));
    files->addWidget(Loutdir, 0, 6, Qt::AlignRight);
    files->addWidget(outdir, 0, 7);
    files->addWidget(Browseoutdir, 0, 8);
    files->addWidget(Lout_file, 1, 6, Qt::AlignRight);
    files->addWidget(out_file, 1, 7);

    inter = make_check("Add interaction", "inter");
    RJcheck = make_check("Reversible Jump", "RJcheck");
    start = make_button("Start", "start", this);
    Stop = make_button("Stop", "Stop", this);
    // There is nothing to stop until a run starts.
    Stop->setEnabled(false);
    plot = make_button("Plot results", "plot", this);
    copy_command = new QPushButton("Copy command line");
    copy_command->setObjectName("copy_command");
    copy_command->setToolTip("Puts the tarvek run command with these settings on the clipboard.");
    load_settings = new QPushButton("Load settings of a run...");
    load_settings->setObjectName("load_settings");
    load_settings->setToolTip("Fills the fields from the run record <prefix>_run.txt of a run.");

    auto* checks = new QVBoxLayout;
    checks->addWidget(inter);
    checks->addWidget(RJcheck);
    auto* buttons = new QHBoxLayout;
    buttons->addLayout(checks);
    // Stretches on both sides of the three large buttons keep them between the check boxes on the
    // left and the two settings buttons on the right.
    buttons->addStretch();
    for (QPushButton* b : {start, Stop, plot}) buttons->addWidget(b);
    buttons->addStretch();
    auto* actions = new QVBoxLayout;
    actions->addWidget(copy_command);
    actions->addWidget(load_settings);
    buttons->addLayout(actions);

    Time = make_label("Time left:", "Time");
    Step = make_label("", "Step");
    gauge = new Gauge;
    gauge->setObjectName("gauge");
    gauge->setMinimumWidth(scaled(this, 433));
    gauge->setFixedHeight(scaled(this, 41));
    pilot = make_label("", "pilot");
    // Room for the longest expected caption is reserved now. The window's size follows its layout,
    // so a label that grew during a run would shift the gauge or resize the window.
    pilot->setMinimumWidth(fontMetrics().horizontalAdvance("Calculation...") + 4);

    auto* times = new QVBoxLayout;
    times->addWidget(Time);
    times->addWidget(Step);
    // Reserves the width of a very long time for the same reason, so the gauge stays in place as
    // the remaining time changes.
    const int time_width = fontMetrics().horizontalAdvance("9999h59m59s");
    Time->setMinimumWidth(time_width);
    auto* progress = new QHBoxLayout;
    progress->addSpacing(scaled(this, 18));
    progress->addLayout(times);
    // The stretch factor gives the gauge whatever width the other items leave over.
    progress->addWidget(gauge, 1);
    progress->addWidget(pilot);
    seed_label = make_label("", "seed_label");
    seed_label->setTextInteractionFlags(Qt::TextSelectableByMouse);  // to copy it

    // Installing this layout on the page makes the page the parent of the controls in the nested
    // layouts added to it. A control left out of every layout would stay without a parent, and a
    // search from the window would not find it.
    auto* page = new QVBoxLayout(Main);
    page->addLayout(files);
    page->addSpacing(scaled(this, 4));
    page->addLayout(buttons);
    page->addSpacing(scaled(this, 8));
    page->addLayout(progress);
    page->addSpacing(scaled(this, 4));
    // Indented by the same 18 units as the progress line, so that the seed lines up with the time
    // texts above it.
    auto* seed_line = new QHBoxLayout;
    seed_line->addSpacing(scaled(this, 18));
    seed_line->addWidget(seed_label);
    page->addLayout(seed_line);
    // Spare height goes below the last line, since the tab widget gives every page the height of
    // the tallest one.
    page->addStretch();
}

void TForm1::build_options_page() {
    Options = new QWidget;
    Options->setObjectName("Options");
    pages->addTab(Options, "Options");

    param = make_group("Parameters of the chain", "param");
    // Each entry names the member that receives the new field. The members are unset before this
    // call, so nothing may use them earlier.
    add_fields(this, new QGridLayout(param), scaled(this, 59),
               {{"Sample size:", &nr_out, "nr_out", false},
                {"Thinning interval:", &interval, "interval", false},
                {"Pilot runs:", &nb_pilot, "nb_pilot", true},
                {"Pilot run length:", &pilot_length, "pilot_length", false},
                {"Additional burn in:", &burnin, "burnin", true}});

    Proposal = make_group("Proposal distributions (modified by pilot runs)", "Proposal");
    // The width is the larger of the scaled size and the width of "0.000" plus 12 pixels, so a
    // value with three decimals stays readable in fonts with wide digits.
    add_fields(this, new QGridLayout(Proposal),
               std::max(scaled(this, 34), fontMetrics().horizontalAdvance("0.000") + 12),
               {{"Alpha (normal variance):", &var_prop_alpha, "var_prop_alpha", false},
                {"Theta (lognormal variance):", &var_prop_theta, "var_prop_theta", false},
                {"Sigma \u00b2 (lognormal variance):", &var_prop_sigma, "var_prop_sigma", false},
                {"Allele frequencies (uniform steps):", &var_prop_p, "var_prop_p", false},
                {"Reversible jumps (normal):  Mean:", &mean_alpha, "mean_alpha", true},
                {"Variance:", &var_alpha, "var_alpha", false}});

    outfiles = make_group("Output files", "outfiles");
    main_res = make_check("Main results", "main_res");
    main_res->setChecked(true);  // always written
    main_res->setEnabled(false);
    pilots = make_check("Pilot runs results", "pilots");
    acct_rate = make_check("Acceptance rates", "acct_rate");
    allele_freq = make_check("Allele frequencies", "allele_freq");
    check_input = make_check("Input files checking", "check_input");
    auto* boxes = new QVBoxLayout(outfiles);
    // A stretch after each box spreads the five boxes over the height of the group.
    for (QCheckBox* box : {main_res, pilots, acct_rate, allele_freq, check_input}) {
        boxes->addWidget(box);
        boxes->addStretch();
    }

    computation = make_group("Computation", "computation");
    double_precision = make_check("Faster arithmetic (double precision)", "double_precision");
    double_precision->setToolTip(
        "The same model in double precision: several times faster, with other rounding than "
        "the exact arithmetic. Runs use every processor available either way.");
    // These fields are built by hand because each one has a tooltip, which add_fields does not
    // handle. Their text is set later: the constructor fills threads and chains itself, after the
    // defaults.
    threads = make_edit("threads");
    threads->setFixedWidth(scaled(this, 59));
    threads->setToolTip(
        "Threads of a run (default: the processors available to it); the "
        "results do not depend on how many.");
    chains = make_edit("chains");
    chains->setFixedWidth(scaled(this, 59));
    chains->setToolTip(
        "Independent chains run side by side, from 1 to 64, to judge convergence; with more "
        "than 1, chain k writes its files as <prefix>_chain<k> and the run's threads are "
        "shared out among the chains.");
    target_ess = make_edit("target_ess");
    target_ess->setFixedWidth(scaled(this, 59));
    target_ess->setToolTip(
        "End the sampling once the bulk effective sample size of a0, every coefficient, sigma2 "
        "and every F is at least this (and, with several chains, every R-hat is at most 1.01); "
        "0: the whole sample size. The files are then the first rows of the full run's.");
    // The object name is "seed" although the member is seed_field, so a search by name must use
    // "seed".
    seed_field = make_edit("seed");
    seed_field->setFixedWidth(scaled(this, 89));
    seed_field->setToolTip(
        "Seed of the random generator, from 0 to 4294967295; empty: from the "
        "clock.");
    auto* computing = new QGridLayout(computation);
    // The check box spans both columns; the lines below it put a label in column 0 and its field
    // in column 1.
    computing->addWidget(double_precision, 0, 0, 1, 2);
    computing->addWidget(new QLabel("Threads:"), 1, 0);
    computing->addWidget(threads, 1, 1);
    computing->addWidget(new QLabel("Chains:"), 2, 0);
    computing->addWidget(chains, 2, 1);
    computing->addWidget(new QLabel("Seed:"), 3, 0);
    computing->addWidget(seed_field, 3, 1);
    computing->addWidget(new QLabel("Target ESS:"), 4, 0);
    computing->addWidget(target_ess, 4, 1);

    auto* right = new QVBoxLayout;
    // The output group takes the spare height, while the computation group keeps its natural one.
    right->addWidget(outfiles, 1);
    right->addWidget(computation);
    auto* page = new QHBoxLayout(Options);
    page->addWidget(param);
    page->addWidget(Proposal);
    page->addLayout(right);
}

void TForm1::build_help_page() {
    Help = new QWidget;
    Help->setObjectName("Help");
    pages->addTab(Help, "Help");
    help_rich = new QTextEdit;
    help_rich->setObjectName("help_rich");
    // The text is filled in by FormCreate; the user can scroll and select it but not edit it.
    help_rich->setReadOnly(true);
    help_rich->setFrameStyle(QFrame::NoFrame);
    // A vertical bar that is always there keeps the text width constant, and since lines wrap to
    // that width no horizontal bar is needed.
    help_rich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    help_rich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QVBoxLayout(Help);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(help_rich);
}

// Adds the key filters, then connects the controls. It must run once, after all pages are built; a
// second call would connect each handler twice, so one click would act twice.
void TForm1::connect_handlers() {
    // These two lambdas ignore the field's text and judge the key alone, whereas FloatEdit and
    // mean_alphaKeyPress are passed directly and get both the text and the key.
    for (QLineEdit* field : {nr_out, interval, nb_pilot, pilot_length, burnin})
        new KeyFilter(field, [](const QString&, QChar key) { return IntEdit(key); });
    for (QLineEdit* field : {threads, chains, seed_field, target_ess})
        new KeyFilter(field, [](const QString&, QChar key) { return NumberEdit(key); });
    for (QLineEdit* field : {var_prop_alpha, var_prop_theta, var_prop_sigma, var_prop_p, var_alpha})
        new KeyFilter(field, FloatEdit);
    // The mean has a rule of its own, apart from the variances.
    new KeyFilter(mean_alpha, mean_alphaKeyPress);

    // textChanged is sent for text set by the program as well as for typing, which lets
    // show_settings update the dependent controls; textEdited would report typing only. Setting a
    // text equal to the present one sends nothing.
    connect(nb_pilot, &QLineEdit::textChanged, this, &TForm1::nb_pilotChange);
    connect(nb_factors2, &QLineEdit::textChanged, this, &TForm1::nb_factors2Change);
    connect(Browsegenotypes, &QToolButton::clicked, this, &TForm1::BrowsegenotypesClick);
    connect(Browsefactors, &QToolButton::clicked, this, &TForm1::BrowsefactorsClick);
    connect(Browseoutdir, &QToolButton::clicked, this, &TForm1::BrowseoutdirClick);
    connect(start, &QPushButton::clicked, this, &TForm1::startClick);
    connect(Stop, &QPushButton::clicked, this, &TForm1::StopClick);
    connect(plot, &QPushButton::clicked, this, &TForm1::plotClick);
    connect(copy_command, &QPushButton::clicked, this, &TForm1::copyCommandClick);
    connect(load_settings, &QPushButton::clicked, this, &TForm1::loadSettingsClick);
}

}  // namespace tarvek
