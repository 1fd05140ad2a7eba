// Renders each page of the window to PNG for the documentation:
// window-main.png, window-options.png and window-help.png in the given folder.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <iostream>

#include "dialogs.h"
#include "tform1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Tarvek v2.0");
    if (argc != 2) {
        std::cerr << "usage: tarvek-gui-screenshot FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    tarvek::MtGenerator generator;
    tarvek::seed(generator, 1);
    tarvek::TForm1 form(generator, tarvek::desktop_dialogs());
    form.outdir->setText("/home/user/tarvek/");  // the program's folder, as a user would see it
    form.show();

    const char* names[] = {"window-main.png", "window-options.png", "window-help.png"};
    for (int page = 0; page < 3; ++page) {
        form.pages->setCurrentIndex(page);
        QApplication::processEvents();
        const QString path = folder.filePath(names[page]);
        if (!form.grab().save(path)) {
            std::cerr << "could not write " << path.toStdString() << '\n';
            return 1;
        }
    }
    return 0;
}
