/*
 * Decides for a key press in a line edit whether it passes, changes or is dropped. KeyFilter sees
 * the event before the edit does, has typed_character turn it into a character and gives that to
 * its filter function. Pasted text is not examined, only the shortcut that pastes it.
 */
#include "app/key_filters.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tarvek {

namespace {
constexpr QChar decimal_separator{u'.'};

bool is_digit(QChar key) {
    return key >= u'0' && key <= u'9';
}

// FloatEdit with an optional extra character let through anywhere.
std::optional<QChar> float_key(const QString& text, QChar key, std::optional<QChar> extra) {
    // Done before the tests, so a comma typed into "1.5" is refused like a second point.
    if (key == u'.' || key == u',') key = decimal_separator;
    if (is_digit(key) || key == backspace_key || (extra && key == *extra)) return key;
    if (key == decimal_separator && !text.contains(decimal_separator)) return key;
    return std::nullopt;
}
}  // namespace

std::optional<QChar> IntEdit(QChar key) {
    if (is_digit(key) || key == backspace_key) return key;
    return std::nullopt;
}

std::optional<QChar> NumberEdit(QChar key) {
    if (key.unicode() < 0x20) return key;  // backspace and the shortcuts
    return IntEdit(key);
}

std::optional<QChar> FloatEdit(const QString& text, QChar key) {
    return float_key(text, key, std::nullopt);
}

std::optional<QChar> mean_alphaKeyPress(const QString& text, QChar key) {
    return float_key(text, key, QChar(u'-'));
}

std::optional<QChar> typed_character(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Backspace) return backspace_key;
    // Ctrl+V gives 21 + 1 = 22, which is 0x16.
    if ((event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(char16_t(key - Qt::Key_A + 1));
    const QString text = event.text();
    if (text.size() != 1) return std::nullopt;
    const QChar c = text.front();
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
    return c;
}

KeyFilter::KeyFilter(QLineEdit* edit, KeyFilterFunction filter)
    : QObject(edit), edit_(edit), filter_(std::move(filter)) {
    // The edit is also the parent, so the filter is destroyed with it.
    edit->installEventFilter(this);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || event->type() != QEvent::KeyPress) return false;
    const std::optional<QChar> typed = typed_character(*static_cast<QKeyEvent*>(event));
    if (!typed) return false;
    const std::optional<QChar> passed = filter_(edit_->text(), *typed);
    if (!passed) return true;
    // An unchanged key goes on to the edit itself, which lets backspace and shortcuts do their
    // normal work; inserting them would not.
    if (*passed == *typed) return false;
    edit_->insert(QString(*passed));  // the key changed into another character
    return true;
}

}  // namespace tarvek
