// Runs the window's tests inside a QApplication, on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
QtMessageHandler qt_handler = nullptr;

// The offscreen platform cannot fix a window's size and says so each time.
void quiet_offscreen(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (qt_handler && !text.contains("propagateSizeHints")) qt_handler(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
    qt_handler = qInstallMessageHandler(quiet_offscreen);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window's remembered settings go to a folder of the tests' own, never
    // to the user's.
    QStandardPaths::setTestModeEnabled(true);
    const QTemporaryDir settings_dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
