/*
 * Turns RTF bytes into formatted text in a QTextDocument in a single forward pass. The reader
 * splits the input into braces, controls and plain characters. Braces save and restore the whole
 * formatting state, controls change that state or produce characters, and characters gather in a
 * pending run that is inserted when the format changes or the paragraph ends. Paragraph formatting
 * is applied when a paragraph ends, from the state in force at that moment. Because the skip mark
 * is part of the state, leaving a skipped group restores normal reading without further
 * bookkeeping.
 */
#include "app/rtf_reader.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cctype>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvek {

namespace {

// Formatting in force inside a group.
struct RtfState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int half_points = 0;   // font size; 0 keeps the document's default
    int raised = 0;        // 1 superscript, -1 subscript, 0 neither
    int left_indent = 0;   // twips
    int first_indent = 0;  // twips
    int space_before = 0;  // twips
    int space_after = 0;   // twips
    bool skip = false;     // inside a destination that is not text
    int unicode_skip = 1;  // fallback characters after \uN (\ucN)
};

// A control word without its backslash. The parameter is kept apart from zero because \b and \b0
// mean opposite things: a missing one is later read as 1.
struct ControlWord {
    QByteArray word;
    std::optional<int> parameter;
};

// There are 1440 twips in an inch, so at 96 pixels an inch one pixel is 15 twips; an indent of 720
// twips becomes 48 pixels.
constexpr double twips_per_pixel = 15.0;

// Destinations whose content is not text.
bool is_skipped_destination(const QByteArray& word) {
    static const char* const words[] = {"fonttbl", "colortbl",  "stylesheet",       "info",
                                        "pict",    "header",    "footer",           "headerl",
                                        "headerr", "footerl",   "footerr",          "footnote",
                                        "object",  "listtable", "listoverridetable"};
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

// Gives nothing for an unknown word, which the caller then drops. \line maps to the Unicode line
// separator, which breaks the line without starting a new block.
std::optional<QChar> named_character(const QByteArray& word) {
    static const std::unordered_map<std::string, char16_t> names = {
        {"bullet", u'\u2022'},    {"emdash", u'\u2014'}, {"endash", u'\u2013'},
        {"lquote", u'\u2018'},    {"rquote", u'\u2019'}, {"ldblquote", u'\u201c'},
        {"rdblquote", u'\u201d'}, {"tab", u'\t'},        {"line", u'\u2028'},
        {"emspace", u'\u2003'},   {"enspace", u'\u2002'}};
    const auto found = names.find(word.toStdString());
    if (found == names.end()) return std::nullopt;
    return QChar(found->second);
}

// One reader serves one pass over one input. It keeps a reference to the bytes, so they must
// outlive it.
class RtfReader {
  public:
    RtfReader(const QByteArray& rtf, QTextDocument& document) : rtf_(rtf), cursor_(&document) {}

    void read() {
        while (at_ < rtf_.size()) {
            const char c = rtf_[at_++];
            if (c == '{') {
                open_group();
            } else if (c == '}') {
                close_group();
            } else if (c == '\\') {
                control();
            } else if (c != '\r' && c != '\n') {
                // Raw line breaks in RTF source only wrap the file and carry no text, so they
                // never reach this point.
                text(QChar::fromLatin1(c));
            }
        }
        // The last paragraph may have no \par after it, so its pending text and its block format
        // are applied here. The flush comes first so that no characters are lost.
        flush();
        cursor_.setBlockFormat(block_format());
    }

  private:
    // The inner group starts with a copy of the outer state, so a group nested in a skipped one is
    // skipped too.
    void open_group() {
        stack_.push_back(state_);
        group_start_ = true;
    }

    void close_group() {
        // A closing brace with no matching opening one leaves the state as it is instead of
        // reading an empty stack.
        if (!stack_.empty()) {
            state_ = stack_.back();
            stack_.pop_back();
        }
        group_start_ = false;
    }

    // Called with the position just after the backslash. A backslash that ends the input is
    // ignored.
    void control() {
        if (at_ >= rtf_.size()) return;
        const char c = rtf_[at_];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            control_word(read_word());
        } else {
            ++at_;
            control_symbol(c);
        }
        // Cleared only after the control was handled, because both \* and the destination words
        // need to know that they come first in their group.
        group_start_ = false;
    }

    // Reads letters, then an optional signed number, then one delimiting space. For "\fi-360 Text"
    // it gives the word fi and the parameter -360, and leaves the position on the T.
    ControlWord read_word() {
        ControlWord w;
        while (at_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[at_])))
            w.word += rtf_[at_++];
        const qsizetype digits = at_;
        if (at_ < rtf_.size() && rtf_[at_] == '-') ++at_;
        while (at_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[at_]))) ++at_;
        // The slice includes the minus sign. A number too large for an int makes toInt return 0.
        if (at_ > digits) w.parameter = rtf_.mid(digits, at_ - digits).toInt();
        if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;  // the delimiter belongs to the word
        return w;
    }

    void control_symbol(char c) {
        switch (c) {
            case '\\':
            case '{':
            case '}':
                text(QChar::fromLatin1(c));
                break;
            case '~':
                text(QChar(QChar::Nbsp));
                break;
            case '_':
                text(QChar(u'\u2011'));
                break;
            case '\'':
                hex_character();
                break;
            case '*':
                // \* marks a destination only at the start of a group; elsewhere it has no effect.
                if (group_start_) state_.skip = true;
                break;
            case '\r':
            case '\n':
                // A backslash right before a line break means the same as \par.
                paragraph();
                break;
            default:
                break;  // \- (optional hyphen) and unknown symbols
        }
    }

    void hex_character() {
        bool ok = false;
        // Two hexadecimal digits give one Latin-1 character: \'e9 is 0xE9, an e with an acute
        // accent. Other content is dropped, but its two positions are still consumed.
        const int code = rtf_.mid(at_, 2).toInt(&ok, 16);
        at_ += 2;
        if (ok) text(QChar::fromLatin1(char(code)));
    }

    void control_word(const ControlWord& w) {
        // A missing parameter counts as 1, so plain \b switches bold on and \b0 switches it off.
        const int p = w.parameter.value_or(1);
        // The destination test comes first and only at the start of a group, so the same word
        // further inside a group does not hide text.
        if (group_start_ && is_skipped_destination(w.word)) {
            state_.skip = true;
        } else if (w.word == "par") {
            paragraph();
        } else if (w.word == "pard") {
            state_.left_indent = state_.first_indent = 0;
            state_.space_before = state_.space_after = 0;
        } else if (w.word == "plain") {
            // \plain resets character formatting only; indents and spacing wait for \pard.
            state_.bold = state_.italic = state_.underline = false;
            state_.half_points = state_.raised = 0;
        } else if (w.word == "b") {
            state_.bold = p != 0;
        } else if (w.word == "i") {
            state_.italic = p != 0;
        } else if (w.word == "ul") {
            state_.underline = p != 0;
        } else if (w.word == "ulnone") {
            state_.underline = false;
        } else if (w.word == "super" || w.word == "sub" || w.word == "nosupersub") {
            state_.raised = w.word == "super" ? 1 : w.word == "sub" ? -1 : 0;
        } else if (w.word == "fs") {
            state_.half_points = p;
        } else if (w.word == "u") {
            unicode_character(p);
        } else {
            paragraph_word(w.word, p);
        }
    }

    // The second half of the word table. Formatting words are tried before named characters, and a
    // word that matches neither changes nothing.
    void paragraph_word(const QByteArray& word, int p) {
        if (word == "li")
            state_.left_indent = p;
        else if (word == "fi")
            state_.first_indent = p;
        else if (word == "sb")
            state_.space_before = p;
        else if (word == "sa")
            state_.space_after = p;
        else if (word == "uc")
            state_.unicode_skip = p;
        else if (const std::optional<QChar> c = named_character(word))
            text(*c);
    }

    void unicode_character(int code) {
        // RTF writes the code as a signed 16-bit number, so larger codes arrive negative: -3913 +
        // 65536 = 61623, which is 0xF0B7.
        text(QChar(char16_t(code < 0 ? code + 65536 : code)));
        // The reader of plain RTF would see the fallback characters instead.
        for (int n = 0; n < state_.unicode_skip && at_ < rtf_.size(); ++n) {
            // An escaped byte such as \'97 is four bytes long but counts as one fallback
            // character. A brace or any other control ends the skipping early, so that groups stay
            // balanced and the control is still obeyed.
            if (rtf_[at_] == '\\' && at_ + 1 < rtf_.size() && rtf_[at_ + 1] == '\'')
                at_ += 4;
            else if (rtf_[at_] == '{' || rtf_[at_] == '}' || rtf_[at_] == '\\')
                break;
            else
                ++at_;
        }
    }

    // Collects characters of one format and inserts them together.
    void text(QChar c) {
        // Dropping characters here covers every source of text: plain, escaped, named and Unicode.
        if (state_.skip) return;
        const QTextCharFormat format = char_format();
        // The old run must go in under its own format before the new format is recorded.
        if (!pending_.isEmpty() && format != pending_format_) flush();
        if (pending_.isEmpty()) pending_format_ = format;
        pending_ += c;
    }

    void flush() {
        if (pending_.isEmpty()) return;
        cursor_.insertText(pending_, pending_format_);
        pending_.clear();
    }

    void paragraph() {
        if (state_.skip) return;
        // The text has to be in the block before the next one is inserted, or it would land in the
        // following paragraph. The new block gets its own format when it ends.
        flush();
        cursor_.setBlockFormat(block_format());
        cursor_.insertBlock();
    }

    QTextCharFormat char_format() const {
        QTextCharFormat format;
        format.setFontWeight(state_.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(state_.italic);
        format.setFontUnderline(state_.underline);
        // \fs counts half-points, so \fs24 is 12 points. With 0 the size is left unset and the
        // document's default applies.
        if (state_.half_points > 0) format.setFontPointSize(state_.half_points / 2.0);
        if (state_.raised != 0)
            format.setVerticalAlignment(state_.raised > 0 ? QTextCharFormat::AlignSuperScript
                                                          : QTextCharFormat::AlignSubScript);
        return format;
    }

    QTextBlockFormat block_format() const {
        QTextBlockFormat format;
        format.setLeftMargin(state_.left_indent / twips_per_pixel);
        format.setTextIndent(state_.first_indent / twips_per_pixel);
        format.setTopMargin(state_.space_before / twips_per_pixel);
        format.setBottomMargin(state_.space_after / twips_per_pixel);
        return format;
    }

    const QByteArray& rtf_;
    qsizetype at_ = 0;
    QTextCursor cursor_;
    RtfState state_;
    std::vector<RtfState> stack_;
    // True from an opening brace until the first control after it has been handled.
    bool group_start_ = false;
    QString pending_;
    QTextCharFormat pending_format_;
};

}  // namespace

void read_rtf(const QByteArray& rtf, QTextDocument& document) {
    // Cleared before the reader exists, so its cursor starts in an empty document.
    document.clear();
    RtfReader(rtf, document).read();
}

}  // namespace tarvek
