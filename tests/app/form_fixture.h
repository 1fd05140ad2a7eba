// A window whose dialogs answer from the test and record what they were
// asked, in a temporary folder of its own; the messages shown are recorded.
// The window's controls are found by their object names.
#pragma once

#include <gtest/gtest.h>

#include "app/qt_print.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "run/run_settings.h"

namespace tarvek {

// The control of `window` named `name`; a name the window lacks ends the test
// with a failure.
template <typename Control>
Control* control(const QWidget& window, const char* name) {
    Control* found = window.findChild<Control*>(name);
    if (!found) throw std::logic_error(std::string("the window has no ") + name);
    return found;
}

class FormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("app_" + std::string(test->test_suite_name()) + "_" + test->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        QSettings("tarvek", "tarvek-gui").clear();  // no output folder from an earlier test
        make_window();
    }

    // A new window; what the dialogs recorded is forgotten.
    void make_window() {
        form = std::make_unique<TForm1>(recording_dialogs());
        // Every iteration of a chain waits for a round of the window's events,
        // so that what a test does in a round acts at that point of the run.
        form->run_hold.lockstep = true;
        form->monitor.events_interval = std::chrono::milliseconds(0);
        messages.clear();  // the Help page's own message, if any
        notes.clear();
        questions.clear();
        plots.clear();
        answer_yes = true;
        exit_status = -1;
    }

    void TearDown() override {
        form.reset();
        std::filesystem::remove_all(dir);
    }

    Dialogs recording_dialogs() {
        return Dialogs{
            [this](const QString& question) {
                questions << question;
                return answer_yes;
            },
            [this] { return picked_file; },
            [this] { return picked_folder; },
            [this] { return picked_record; },
            [this](const QStringList& arguments) { plots.push_back(arguments); },
            [this](int status) { exit_status = status; },
            [this](const std::string& text) { messages.push_back(text); },
            [this](const std::string& text) { notes.push_back(text); },
            [this](const std::string& file) { viewed.push_back(file); },
            help_folders,
        };
    }

    QLineEdit* edit(const char* name) const { return control<QLineEdit>(*form, name); }
    QCheckBox* box(const char* name) const { return control<QCheckBox>(*form, name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(*form, name); }
    QLabel* label(const char* name) const { return control<QLabel>(*form, name); }

    QString path(const std::string& name) const {
        return QString::fromStdString((dir / name).string());
    }

    void write_file(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    std::filesystem::path dir;
    std::unique_ptr<TForm1> form;

    bool answer_yes = true;
    QString picked_file;
    QString picked_folder;
    QString picked_record;
    QStringList help_folders;
    QStringList questions;
    std::vector<QStringList> plots;
    int exit_status = -1;
    std::vector<std::string> messages;  // shown in a box
    std::vector<std::string> notes;     // shown in a box that the run does not wait for
    std::vector<std::string> viewed;    // files handed to the desktop's viewer
};

}  // namespace tarvek
