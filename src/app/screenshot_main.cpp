// Renders the window to PNG for the documentation: each page at start-up
// (window-main.png, window-options.png, window-help.png) and, given the
// example data folder, the Main page during a run on it (window-run.png).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <iostream>

#include "app/dialogs.h"
#include "app/gauge.h"
#include "app/tform1.h"

namespace {

bool save(QWidget& window, const QDir& folder, const char* name) {
    const QString path = folder.filePath(name);
    if (window.grab().save(path)) return true;
    std::cerr << "could not write " << path.toStdString() << '\n';
    return false;
}

// Starts a run on the example data and grabs the window once the run is well
// into its sampling phase with an estimate of the time left, then stops it.
bool save_running(tarvek::TForm1& form, const QDir& folder, const QDir& examples) {
    const QString results = QDir::tempPath() + "/tarvek-example/";
    QDir(results).removeRecursively();
    QDir().mkpath(results);
    form.genotypes->setText(examples.filePath("alleles.txt"));
    form.factors->setText(examples.filePath("factors.txt"));
    form.outdir->setText(results);
    form.outdir->setCursorPosition(0);
    form.out_file->setText("example");
    form.nr_out->setText("1000");
    form.interval->setText("10");
    form.burnin->setText("5000");
    form.nb_pilot->setText("5");
    form.pilot_length->setText("500");
    form.check_input->setChecked(false);
    bool saved = false;
    form.monitor.handle_events = [&] {
        QCoreApplication::processEvents();
        if (saved || form.gauge->value() < 40 || form.Step->text().isEmpty()) return;
        saved = save(form, folder, "window-run.png");
        form.start->setEnabled(true);  // the stop request
    };
    form.startClick();
    QDir(results).removeRecursively();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Tarvek v2.0");
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: tarvek-gui-screenshot FOLDER [EXAMPLES_FOLDER]\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    tarvek::MtGenerator generator;
    tarvek::seed(generator, 1);
    tarvek::Dialogs dialogs = tarvek::desktop_dialogs();
    dialogs.launch_plot = [](const QStringList&) {};
    tarvek::TForm1 form(generator, dialogs);
    form.outdir->setText("/home/user/tarvek/");  // the program's folder, as a user would see it
    form.show();

    const char* names[] = {"window-main.png", "window-options.png", "window-help.png"};
    for (int page = 0; page < 3; ++page) {
        form.pages->setCurrentIndex(page);
        QApplication::processEvents();
        if (!save(form, folder, names[page])) return 1;
    }
    if (argc == 3) {
        form.pages->setCurrentIndex(0);
        if (!save_running(form, folder, QDir(QString::fromLocal8Bit(argv[2])))) return 1;
    }
    return 0;
}
