// The window's contacts with the user and the desktop that block or start
// other programs. The program uses the desktop ones; tests put in their own so
// that nothing waits for a click and nothing is started.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace tarvek {

struct Dialogs {
    std::function<bool(const QString&)> ask_yes_no;       // Yes/No box without icon; true on Yes
    std::function<QString()> open_file;                   // an existing file, or empty if cancelled
    std::function<QString()> choose_folder;               // a folder, or empty if cancelled
    std::function<QString()> open_run_record;             // a *_run.txt file, or empty if cancelled
    std::function<void(const QStringList&)> launch_plot;  // starts the plotting program
    std::function<void(int)> end_program;                 // ends the program with this status
    std::function<void(const std::string&)> show_message;    // modal box with OK
    std::function<void(const std::string&)> show_note;       // box with OK, no waiting
    std::function<void(const std::string&)> open_text_file;  // the desktop's viewer, no waiting
    QStringList help_folders;  // where help.rtf is looked for, in order
};

// Modal boxes and dialogs over the active window, notes in boxes that let
// the run go on, the plotting program found
// beside the program or on the PATH, text files in the desktop's viewer,
// help.rtf from the current folder, beside the program or in the installed
// data folder.
Dialogs desktop_dialogs();

}  // namespace tarvek
