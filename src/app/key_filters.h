// Key filters of the settings fields. A filter receives the character typed
// into its field and the field's current text, and returns the character to
// let through (possibly changed) or nothing, to discard the key.
#pragma once

#include <QChar>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;

namespace tarvek {

inline constexpr QChar backspace_key{u'\b'};

// Digits and backspace; everything else, control characters included.
std::optional<QChar> IntEdit(QChar key);
// Digits, backspace and the control characters of the editing shortcuts
// (Ctrl+V pastes, Ctrl+A selects all); other characters are discarded. For
// the fields a number is often pasted into: threads, chains, the seed.
std::optional<QChar> NumberEdit(QChar key);
// Digits, backspace and one decimal separator; "," is typed as ".".
std::optional<QChar> FloatEdit(const QString& text, QChar key);
// As FloatEdit, and "-" anywhere, any number of times.
std::optional<QChar> mean_alphaKeyPress(const QString& text, QChar key);

// The character a key press types, as a filter sees it: backspace, the
// control character of Ctrl+letter (Ctrl+V is 0x16), or the printable text.
// Nothing for keys that type no character or move around (arrows, Delete,
// Tab, Enter): those reach the field unfiltered.
std::optional<QChar> typed_character(const QKeyEvent& event);

using KeyFilterFunction = std::function<std::optional<QChar>(const QString&, QChar)>;

// Applies a key filter to a line edit: installs itself on `edit` (its parent).
class KeyFilter : public QObject {
    Q_OBJECT
  public:
    KeyFilter(QLineEdit* edit, KeyFilterFunction filter);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* edit_;
    KeyFilterFunction filter_;
};

}  // namespace tarvek
