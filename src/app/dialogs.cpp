/*
 * Supplies the desktop side of Dialogs from Qt's message boxes, file dialogs and desktop services.
 * The helpers are plain functions without state of their own, and desktop_dialogs hands them out
 * as the fields of one struct. Boxes and file dialogs take the window that is active at the moment
 * of the call as their parent, so no window pointer is kept.
 */
#include "app/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "app/plot_launcher.h"

namespace tarvek {

namespace {
bool yes_no_box(const QString& question) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), question,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // Enter answers Yes; Escape or closing the box counts as No.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void ok_box(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                    QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

// A box like ok_box that the run does not wait for: it closes itself on OK.
void note_box(const std::string& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                                QString::fromStdString(text), QMessageBox::Ok,
                                QApplication::activeWindow());
    // The box must outlive this function, since show() returns at once; closing it frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

QString open_existing_file() {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString());
}

QString open_run_record_file() {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), "Load settings of a run",
                                        QString(), "Run records (*_run.txt);;All files (*)");
}

QString choose_output_folder() {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                             "Select output directory:", QString(),
                                             QFileDialog::ShowDirsOnly);
}
}  // namespace

// The initialisers go by position and must follow the field order of Dialogs. Several fields share
// a type, so two swapped functions would still compile.
Dialogs desktop_dialogs() {
    // With the program in /usr/bin, cleanPath below turns the third help folder into
    // /usr/share/tarvek.
    const QString program_dir = QCoreApplication::applicationDirPath();
    return Dialogs{
        yes_no_box,
        open_existing_file,
        choose_output_folder,
        open_run_record_file,
        [](const QStringList& arguments) { launch_plot(arguments); },
        [](int status) { QCoreApplication::exit(status); },
        ok_box,
        note_box,
        [](const std::string& path) {
            // A relative path is resolved here against the current folder, because the viewer is
            // another program.
            const QString file = QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath();
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        },
        {QDir::currentPath(), program_dir, QDir::cleanPath(program_dir + "/../share/tarvek"),
         TARVEK_DATA_DIR},
    };
}

}  // namespace tarvek
