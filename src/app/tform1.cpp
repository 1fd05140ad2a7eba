// The handlers that keep the settings consistent, the browse buttons and the
// Help page.
#include "app/tform1.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include "app/form_settings.h"
#include "app/rtf_reader.h"
#include "app/up_down.h"

namespace tarvek {

void TForm1::nb_pilotChange() {
    // A nonzero count only makes the box available again; it does not restore an earlier check.
    if (leading_number(nb_pilot->text()) != 0) {
        pilots->setEnabled(true);
        return;
    }
    // Disabling a box keeps its check mark, so the mark is removed explicitly.
    pilots->setChecked(false);
    pilots->setEnabled(false);
}

void TForm1::nb_factors2Change() {
    const std::optional<int32_t> n = whole_number(nb_factors2->text());
    if (!n) {
        // The dependent controls and the arrows keep their last valid state when the text is not a
        // whole number.
        dialogs.show_message(("Factors: " + not_a_whole_number(nb_factors2->text())).toStdString());
        return;
    }
    // An interaction needs exactly two factors, while the file and reversible jump controls need
    // at least one.
    inter->setEnabled(*n == 2);
    for (QWidget* control : std::initializer_list<QWidget*>{factors, RJcheck, Browsefactors})
        control->setEnabled(*n != 0);
    nb_factors->setPosition(*n);
}

void TForm1::BrowsegenotypesClick() {
    const QString path = dialogs.open_file();
    if (!path.isEmpty()) genotypes->setText(path);
}

void TForm1::BrowsefactorsClick() {
    const QString path = dialogs.open_file();
    if (!path.isEmpty()) factors->setText(path);
}

void TForm1::BrowseoutdirClick() {
    const QString folder = dialogs.choose_folder();
    // The slash matters because file names are made by joining this text directly to the prefix.
    if (!folder.isEmpty()) outdir->setText(folder + "/");
}

// Tries the help folders in order and stops at the first file that opens.
void TForm1::FormCreate() {
    QString reason;
    for (const QString& folder : dialogs.help_folders) {
        QFile file(folder + "/help.rtf");
        if (file.open(QIODevice::ReadOnly)) {
            read_rtf(file.readAll(), *help_rich->document());
            help_rich->moveCursor(QTextCursor::Start);
            return;
        }
        // Only the first failure is reported.
        if (reason.isEmpty()) reason = file.errorString();
    }
    // Reached with no reason when the folder list is empty.
    if (reason.isEmpty()) reason = "No such file or directory";
    dialogs.show_message(
        ("Could not open help.rtf: " + reason + ".\nLooked in: " + dialogs.help_folders.join(", "))
            .toStdString());
}

}  // namespace tarvek
