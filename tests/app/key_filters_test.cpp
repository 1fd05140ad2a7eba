#include "app/key_filters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "app/form_fixture.h"

namespace tarvek {
namespace {

// Types `keys` into `field` as the user would: "\b" is Backspace and the
// other control characters are Ctrl+letter: "\x16" is Ctrl+V (the clipboard
// holds digits, so a paste would show), "\x01" Ctrl+A.
void type(QLineEdit* field, const QString& keys) {
    for (QChar key : keys) {
        if (key == u'\b')
            QTest::keyClick(field, Qt::Key_Backspace);
        else if (key.unicode() < 0x20)
            QTest::keyClick(field, Qt::Key(Qt::Key_A + key.unicode() - 1), Qt::ControlModifier);
        else
            QTest::keyClick(field, key.toLatin1());
    }
}

using KeyFilters = FormTest;

TEST_F(KeyFilters, EachFieldLetsThroughOnlyItsCharacters) {
    QGuiApplication::clipboard()->setText("77");
    form->show();
    struct Case {
        const char* field;
        QString text;  // before typing
        int cursor;    // where typing starts; -1 at the end
        QString keys;
        QString expected;
    };
    const QString mixed = "1a-.,2\x16\b3";  // letters, signs, separators, paste, backspace
    const Case cases[] = {
        {"nr_out", "", -1, mixed, "13"},
        {"interval", "", -1, mixed, "13"},
        {"nb_pilot", "", -1, mixed, "13"},
        {"pilot_length", "", -1, mixed, "13"},
        {"burnin", "", -1, mixed, "13"},
        {"var_prop_alpha", "", -1, mixed, "1.3"},
        {"var_prop_theta", "", -1, mixed, "1.3"},
        {"var_prop_sigma", "", -1, mixed, "1.3"},
        {"var_prop_p", "", -1, mixed, "1.3"},
        {"var_alpha", "", -1, mixed, "1.3"},
        {"mean_alpha", "", -1, mixed, "1-.3"},
        {"var_prop_theta", "0", -1, ",5,.", "0.5"},  // "," becomes "."; only one
        {"var_prop_theta", "0.5", 0, ".", "0.5"},    // also before the one there is
        {"mean_alpha", "0.5", 0, "-", "-0.5"},
        {"mean_alpha", "0.5", 2, "--", "0.--5"},  // anywhere, any number of times
        {"var_alpha", "0.1", 0, "-", "0.1"},
        // Fields a number is often pasted into take the clipboard's shortcuts.
        {"threads", "", -1, mixed, "1273"},
        {"chains", "", -1, mixed, "1273"},
        {"seed", "", -1, mixed, "1273"},
        {"seed", "123", -1, "\x01\x16", "77"},  // select all, paste over it
        {"nr_out", "123", -1, "\x01\x16", "123"},
    };
    for (const Case& c : cases) {
        QLineEdit* field = edit(c.field);
        field->setText(c.text);
        field->setCursorPosition(c.cursor < 0 ? int(c.text.size()) : c.cursor);
        type(field, c.keys);
        EXPECT_EQ(field->text(), c.expected)
            << field->objectName().toStdString() << " typing " << c.keys.toStdString();
    }
}

}  // namespace
}  // namespace tarvek
