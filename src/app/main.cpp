// tarvek-gui: the window. Shows the window and runs its message loop until it
// closes; each run seeds its own generator (from the clock, or the Seed field).
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <csignal>
#include <cstring>
#include <iostream>

#include "app/dialogs.h"
#include "app/tform1.h"
#include "run/run_record.h"
#include "run/threads.h"

int main(int argc, char** argv) {
    // Answered before any window, so that no screen is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "tarvek-gui " << tarvek::program_version() << '\n';
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << "Usage: tarvek-gui [--version] [--help]\n"
                         "The window of tarvek: set up, watch and stop a run, then plot its "
                         "results.\n";
            return 0;
        }
    }
    tarvek::limit_spinning_threads(argv);
    // A file-size limit makes a write fail with a reported error instead of killing the window.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName("tarvek-gui");
    QApplication::setApplicationDisplayName("Tarvek v2.0");
    QApplication::setWindowIcon(QIcon(":/tarvek.svg"));
    QGuiApplication::setDesktopFileName("tarvek");

    tarvek::TForm1 form(tarvek::desktop_dialogs());
    form.show();
    return QApplication::exec();
}
