// Reads the part of RTF that the help page uses into a rich-text document:
// paragraphs (\par, \pard, \li, \fi, \sb, \sa), line breaks and tabs, bold,
// italic, underline, superscript and subscript, font sizes (\fs in
// half-points), \plain, the escaped characters (\\ \{ \} \~ \'hh \uN) and the named punctuation
// (\bullet, \emdash, \endash, quotes). Groups keep their formatting to themselves; tables of fonts,
// colours and styles, document information and any group marked \* are skipped; other control words
// are ignored, never shown.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace tarvek {

// Replaces the content of `document` with the text of `rtf`. \'hh bytes are
// read as Latin-1; other characters come through \uN.
void read_rtf(const QByteArray& rtf, QTextDocument& document);

}  // namespace tarvek
