/*
 * Carries the settings of a run between the window's fields and a RunSettings. The table from
 * run_setting_rows ties a setting to the name of its widget, and both directions walk it; the
 * factor count, precision, threads, chains and a few others are handled by hand. Reading converts
 * one field at a time and stops at the first that fails, returning its message, while an empty
 * string means success. The free functions at the top do the conversions and know nothing of the
 * window.
 */
#include "app/form_settings.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "app/tform1.h"
#include "app/up_down.h"
#include "run/chain_seed.h"
#include "run/setting_rows.h"
#include "run/threads.h"

namespace tarvek {

namespace {
// Encodes the name in the 8-bit form the file system uses; file_text is the inverse, so a name
// that is shown and read back stays the same.
std::string file_name(const QLineEdit* field) {
    return QFile::encodeName(field->text()).toStdString();
}

QString file_text(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// The rows of the settings that the window holds in a field of `kind`.
std::vector<const SettingRow<RunSettings>*> window_rows(SettingKind kind) {
    // The pointers lead into the table itself, so they are good only as long as the table lives.
    // Rows with an empty field name have no widget and are left out.
    std::vector<const SettingRow<RunSettings>*> rows;
    for (const SettingRow<RunSettings>& row : run_setting_rows())
        if (row.kind == kind && *row.field != '\0') rows.push_back(&row);
    return rows;
}
}  // namespace

std::optional<int32_t> whole_number(const QString& text) {
    bool ok = false;
    // The base is fixed at 10, so "010" reads as 10 and "0x10" fails. 2147483648 fails as well,
    // being one above the range.
    const int value = text.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<double> decimal_number(const QString& text) {
    QLocale c_locale = QLocale::c();
    c_locale.setNumberOptions(QLocale::RejectGroupSeparator);  // "1,5" is not 15
    bool ok = false;
    const double value = c_locale.toDouble(text, &ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<uint32_t> seed_number(const QString& text) {
    const QByteArray digits = text.trimmed().toLatin1();
    uint32_t value = 0;
    // For an unsigned type from_chars takes no sign, so "-1" fails instead of wrapping round to
    // 4294967295. 4294967296 sets the error, and "12a" stops early, which the comparison of `end`
    // catches.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.isEmpty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// A field holding only blanks counts as empty, so it asks for no fixed seed.
bool TForm1::fixed_seed() const {
    return !seed_field->text().trimmed().isEmpty();
}

// Never fails: " -12abc" gives -12, and "abc" or a lone "-" gives 0.
int32_t leading_number(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace()) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        // The limit is applied at each digit, so the 64-bit value never exceeds 21474836479 before
        // it is cut back, however long the text. The sign comes afterwards, which makes
        // -2147483647 the lowest result.
        value = std::min<int64_t>(value * 10 + (text[at].unicode() - u'0'),
                                  std::numeric_limits<int32_t>::max());
    }
    return static_cast<int32_t>(negative ? -value : value);
}

QString not_a_whole_number(const QString& text) {
    return "\"" + text + "\" is not a valid whole number.";
}

QString not_a_number(const QString& text) {
    return "\"" + text + "\" is not a valid number.";
}

QString decimal_text(double value) {
    // Infinity and NaN have no digits in plain notation, and ".0" must not be added to them.
    if (!std::isfinite(value)) return QString::number(value);
    // Small values need even more room: 5e-324 takes "0." and 324 digits after the point, 326
    // characters in all.
    char digits[400];  // the longest double in plain notation has 309 digits before the point
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
    QString text = QString::fromLatin1(digits, end - digits);
    if (!text.contains(u'.')) text += ".0";
    return text;
}

// On failure the fields before the bad one are already stored in `settings`. Settings of kind
// `number` are not read here but in read_proposal_settings.
QString TForm1::read_settings(RunSettings& settings) const {
    // The counts in the order of their rows: the message of the first that
    // does not convert.
    for (const SettingRow<RunSettings>* row : window_rows(SettingKind::whole)) {
        // Finds the widget by its object name, so the row's field must match the name given to a
        // line edit of this window.
        const QLineEdit* edit = findChild<QLineEdit*>(row->field);
        const std::optional<int32_t> n = whole_number(edit->text());
        if (!n) return QString(row->label) + ": " + not_a_whole_number(edit->text());
        // Rows take their value as text; writing the number out again drops what the user typed
        // around it, so "+7" arrives as "7".
        row->read(settings, std::to_string(*n));
    }
    // The up-down holds 0 and up; a negative count typed in its field is read
    // as typed, so that Start refuses it as it refuses one above the limit.
    const std::optional<int32_t> typed = whole_number(nb_factors2->text());
    // Text that does not convert, such as an empty field, gives the up-down's position and no
    // message.
    settings.nb_factors = typed && *typed < 0 ? *typed : nb_factors->position();
    // A box that is checked but greyed out does not count as requested.
    settings.inter_requested = inter->isChecked() && inter->isEnabled();
    for (const SettingRow<RunSettings>* row : window_rows(SettingKind::yes_no))
        row->read(settings, findChild<QCheckBox*>(row->field)->isChecked() ? "yes" : "no");
    settings.precision = double_precision->isChecked() ? Precision::fast : Precision::extended;
    if (const std::optional<int32_t> n = whole_number(threads->text()); !n || *n < 1)
        return "Threads: \"" + threads->text() + "\" is not a whole number of at least 1.";
    else
        settings.threads = *n;
    if (const std::optional<int32_t> n = whole_number(chains->text());
        !n || *n < 1 || *n > max_chains)
        return "Chains: \"" + chains->text() + "\" is not a whole number from 1 to " +
               QString::number(max_chains) + ".";
    else
        settings.chains = *n;
    // With the field empty, `settings.seed` keeps the value the caller put there.
    if (fixed_seed()) {
        const std::optional<uint32_t> n = seed_number(seed_field->text());
        if (!n)
            return "Seed: \"" + seed_field->text() +
                   "\" is not a whole number from 0 to 4294967295 (leave the field empty for a "
                   "seed from the clock).";
        settings.seed = *n;
    }
    for (const SettingRow<RunSettings>* row : window_rows(SettingKind::text))
        row->read(settings, file_name(findChild<QLineEdit*>(row->field)));
    // Comes last, when the fields above are all stored; an early return skips it.
    derive_settings(settings);
    return {};
}

// Works like the loop over the counts in read_settings, for the real numbers; it derives nothing
// afterwards.
QString TForm1::read_proposal_settings(RunSettings& settings) const {
    for (const SettingRow<RunSettings>* row : window_rows(SettingKind::number)) {
        const QLineEdit* edit = findChild<QLineEdit*>(row->field);
        const std::optional<double> value = decimal_number(edit->text());
        if (!value) return QString(row->label) + ": " + not_a_number(edit->text());
        row->read(settings, exact_text(*value));
    }
    return {};
}

void TForm1::show_settings(const RunSettings& s) {
    nb_factors2->setText(QString::number(s.nb_factors));  // sets the up-down and what depends on it
    inter->setChecked(s.inter_requested);
    // In the rows' order: the pilot runs (which enable or clear the pilot
    // report box) before that box.
    for (const SettingRow<RunSettings>& row : run_setting_rows()) {
        if (*row.field == '\0') continue;
        if (row.kind == SettingKind::yes_no) {
            QCheckBox* box = findChild<QCheckBox*>(row.field);
            // A disabled pilots box stays unchecked even if the settings say yes; the other boxes
            // are set whether enabled or not.
            box->setChecked(row.text(s) == "yes" && (box != pilots || box->isEnabled()));
        } else {
            QLineEdit* edit = findChild<QLineEdit*>(row.field);
            const std::string text = row.text(s);
            // Parsed for every row that has a line edit, but used only for kind `number`.
            double value = 0;  // "." whatever the locale Qt set
            std::from_chars(text.data(), text.data() + text.size(), value);
            // Real numbers are rewritten in plain notation, so a stored "1e-05" appears as
            // "0.00001".
            edit->setText(row.kind == SettingKind::text     ? file_text(text)
                          : row.kind == SettingKind::number ? decimal_text(value)
                                                            : QString::fromStdString(text));
        }
    }
    double_precision->setChecked(s.precision == Precision::fast);
    threads->setText(QString::number(s.threads));
    chains->setText(QString::number(s.chains));
}

}  // namespace tarvek
