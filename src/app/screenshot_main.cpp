// Renders the window to PNG for the documentation: each page at start-up
// (window-main.png, window-options.png, window-help.png) and, given the
// example data folder, the Main page during a run on it (window-run.png).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>

#include "app/dialogs.h"
#include "app/gauge.h"
#include "app/tform1.h"
#include "run/run_settings.h"

namespace {

bool save(QWidget& window, const QDir& folder, const char* name) {
    const QString path = folder.filePath(name);
    if (window.grab().save(path)) return true;
    std::cerr << "could not write " << path.toStdString() << '\n';
    return false;
}

// The window's control of that name; every one the program uses exists.
template <typename Control>
Control& control(const tarvek::TForm1& form, const char* name) {
    Control* found = form.findChild<Control*>(name);
    if (!found) {
        std::cerr << "the window has no control named " << name << '\n';
        std::exit(1);
    }
    return *found;
}

// Starts a run on the example data and grabs the window once the run is well
// into its sampling phase with an estimate of the time left, then stops it.
bool save_running(tarvek::TForm1& form, const QDir& folder, const QDir& examples) {
    const QString results = QDir::tempPath() + "/tarvek-example/";
    QDir(results).removeRecursively();
    QDir().mkpath(results);
    tarvek::RunSettings settings;
    settings.genotypes = QFile::encodeName(examples.filePath("alleles.txt")).toStdString();
    settings.factors = QFile::encodeName(examples.filePath("factors.txt")).toStdString();
    settings.outdir = QFile::encodeName(results).toStdString();
    settings.out_file = "example";
    settings.nr_out = 1000;
    settings.interval = 10;
    settings.burnin = 5000;
    settings.nb_pilot = 5;
    settings.pilot_length = 500;
    settings.check_input = false;
    form.show_settings(settings);
    control<QLineEdit>(form, "outdir").setCursorPosition(0);
    const auto& gauge = control<tarvek::Gauge>(form, "gauge");
    const auto& time_text = control<QLabel>(form, "Step");
    auto& start = control<QPushButton>(form, "start");
    bool saved = false;
    form.monitor.handle_events = [&] {
        QCoreApplication::processEvents();
        if (saved || gauge.value() < 40 || time_text.text().isEmpty()) return;
        saved = save(form, folder, "window-run.png");
        start.setEnabled(true);  // the stop request
    };
    form.startClick();
    QDir(results).removeRecursively();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QTemporaryDir kept_settings;  // the run started here leaves the user's settings alone
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, kept_settings.path());
    QApplication::setApplicationDisplayName("Tarvek v2.0");
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: tarvek-gui-screenshot FOLDER [EXAMPLES_FOLDER]\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    tarvek::Dialogs dialogs = tarvek::desktop_dialogs();
    dialogs.launch_plot = [](const QStringList&) {};
    tarvek::TForm1 form(dialogs);
    // The program's folder, as a user would see it.
    control<QLineEdit>(form, "outdir").setText("/home/user/tarvek/");
    form.show();

    auto& pages = control<QTabWidget>(form, "pages");
    const char* names[] = {"window-main.png", "window-options.png", "window-help.png"};
    for (int page = 0; page < 3; ++page) {
        pages.setCurrentIndex(page);
        QApplication::processEvents();
        if (!save(form, folder, names[page])) return 1;
    }
    if (argc == 3) {
        pages.setCurrentIndex(0);
        if (!save_running(form, folder, QDir(QString::fromLocal8Bit(argv[2])))) return 1;
    }
    return 0;
}
