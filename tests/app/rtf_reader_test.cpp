/*
 * Feeds short RTF texts to read_rtf and looks at the QTextDocument it fills: first the text, then
 * the character formats, then the paragraph formats. Each call gets an empty document. The
 * expected numbers follow from RTF's own units, half points for font sizes and twips for lengths.
 */
#include "app/rtf_reader.h"

#include <gtest/gtest.h>

#include "app/qt_print.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace tarvek {
namespace {

// Raw text keeps the separators U+2029 and U+2028 and the no-break space, which toPlainText would
// turn into newlines and plain spaces.
QString read(const QByteArray& rtf) {
    QTextDocument document;
    read_rtf(rtf, document);
    return document.toRawText();
}

TEST(RtfReader, TextParagraphsAndEscapes) {
    struct Case {
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Sans;}}{\colortbl;\red0\green0\blue0;}Hello})",
         "Hello"},
        {"{\\rtf1 one\\par two\\par}", "one\u2029two\u2029"},
        {"{\\rtf1 a\\line b\\tab c}", "a\u2028b\tc"},
        {"{\\rtf1 \\\\ \\{ \\} \\'e9\\~x}", "\\ { } \u00e9\u00a0x"},
        {"{\\rtf1 x\\u215?y\\uc2\\u8212--z}", "x\u00d7y\u2014z"},  // fallbacks skipped
        {"{\\rtf1 \\bullet\\emdash\\ldblquote q\\rdblquote}", "\u2022\u2014\u201cq\u201d"},
        {"{\\rtf1 {\\*\\generator Writer 1.0;}{\\info{\\title T}}kept}", "kept"},
        {"{\\rtf1 \\unknownword12 \\qc shown\\-\n\r}", "shown"},  // never shown, raw breaks ignored
        {"{\\rtf1 \\fs-2x}", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.rtf), c.text) << c.rtf.toStdString();
}

TEST(RtfReader, FormattingFollowsGroupsAndSwitches) {
    QTextDocument document;
    read_rtf(
        "{\\rtf1\\fs20 a{\\b b\\i c}d\\ul e\\ulnone f\\b g\\b0 h{\\fs40 i}\\plain j"
        "{\\super k}l}",
        document);
    ASSERT_EQ(document.toPlainText(), "abcdefghijkl");
    struct Expected {
        char letter;
        bool bold, italic, underline;
        double points;
        bool super;
    };
    // \fs40 gives 20 points inside its group only. \plain drops the size as well, and 0 is what Qt
    // returns when none is set.
    const Expected expected[] = {
        {'a', false, false, false, 10, false}, {'b', true, false, false, 10, false},
        {'c', true, true, false, 10, false},   {'d', false, false, false, 10, false},
        {'e', false, false, true, 10, false},  {'f', false, false, false, 10, false},
        {'g', true, false, false, 10, false},  {'h', false, false, false, 10, false},
        {'i', false, false, false, 20, false}, {'j', false, false, false, 0, false},
        {'k', false, false, false, 0, true},   {'l', false, false, false, 0, false},
    };
    for (int at = 0; at < int(std::size(expected)); ++at) {
        const Expected& e = expected[at];
        QTextCursor cursor(&document);
        // A cursor reports the format of the character before it, hence at + 1.
        cursor.setPosition(at + 1);
        const QTextCharFormat f = cursor.charFormat();
        SCOPED_TRACE(std::string(1, e.letter));
        EXPECT_EQ(f.fontWeight() == QFont::Bold, e.bold);
        EXPECT_EQ(f.fontItalic(), e.italic);
        EXPECT_EQ(f.fontUnderline(), e.underline);
        EXPECT_EQ(f.fontPointSize(), e.points);
        EXPECT_EQ(f.verticalAlignment() == QTextCharFormat::AlignSuperScript, e.super);
    }
}

TEST(RtfReader, ParagraphIndentAndSpacing) {
    QTextDocument document;
    read_rtf("{\\rtf1\\li360\\fi-240\\sb120\\sa60 one\\par\\pard two\\par}", document);
    const QTextBlockFormat first = document.firstBlock().blockFormat();
    // At 1440 twips and 96 pixels to the inch a pixel is 15 twips: 360 / 15 = 24, -240 / 15 = -16,
    // 120 / 15 = 8 and 60 / 15 = 4.
    EXPECT_EQ(first.leftMargin(), 24);
    EXPECT_EQ(first.textIndent(), -16);
    EXPECT_EQ(first.topMargin(), 8);
    EXPECT_EQ(first.bottomMargin(), 4);
    // \pard resets the paragraph format, so the indent does not carry over.
    EXPECT_EQ(document.firstBlock().next().blockFormat().leftMargin(), 0);
}

}  // namespace
}  // namespace tarvek
