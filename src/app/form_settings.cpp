#include "app/form_settings.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/tform1.h"
#include "app/up_down.h"
#include "run/chain_seed.h"
#include "run/threads.h"

namespace tarvek {

namespace {
// A settings field, the name its message gives it and where its value goes.
template <typename T>
struct Field {
    const QLineEdit* edit;
    QString name;
    T* value;
};

// Converts the fields in order; the message of the first that does not convert.
template <typename T, size_t N>
QString read_fields(const Field<T> (&fields)[N], std::optional<T> (*convert)(const QString&),
                    QString (*message)(const QString&)) {
    for (const Field<T>& f : fields) {
        const std::optional<T> number = convert(f.edit->text());
        if (!number) return f.name + ": " + message(f.edit->text());
        *f.value = *number;
    }
    return {};
}

std::string file_name(const QLineEdit* field) {
    return QFile::encodeName(field->text()).toStdString();
}

QString file_text(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}
}  // namespace

std::optional<int32_t> whole_number(const QString& text) {
    bool ok = false;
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
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.isEmpty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

bool TForm1::fixed_seed() const {
    return !seed_field->text().trimmed().isEmpty();
}

int32_t leading_number(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace()) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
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
    if (!std::isfinite(value)) return QString::number(value);
    char digits[400];  // the longest double in plain notation has 309 digits before the point
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
    QString text = QString::fromLatin1(digits, end - digits);
    if (!text.contains(u'.')) text += ".0";
    return text;
}

QString TForm1::read_settings(RunSettings& settings) const {
    const Field<int32_t> counts[] = {{nr_out, "Sample size", &settings.nr_out},
                                     {interval, "Thinning interval", &settings.interval},
                                     {burnin, "Additional burn in", &settings.burnin},
                                     {nb_pilot, "Pilot runs", &settings.nb_pilot},
                                     {pilot_length, "Pilot run length", &settings.pilot_length}};
    if (QString problem = read_fields(counts, whole_number, not_a_whole_number); !problem.isEmpty())
        return problem;
    // The up-down holds 0 and up; a negative count typed in its field is read
    // as typed, so that Start refuses it as it refuses one above the limit.
    const std::optional<int32_t> typed = whole_number(nb_factors2->text());
    settings.nb_factors = typed && *typed < 0 ? *typed : nb_factors->position();
    settings.inter_requested = inter->isChecked() && inter->isEnabled();
    settings.RJcheck = RJcheck->isChecked();
    settings.pilots = pilots->isChecked();
    settings.acct_rate = acct_rate->isChecked();
    settings.allele_freq = allele_freq->isChecked();
    settings.check_input = check_input->isChecked();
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
    if (fixed_seed()) {
        const std::optional<uint32_t> n = seed_number(seed_field->text());
        if (!n)
            return "Seed: \"" + seed_field->text() +
                   "\" is not a whole number from 0 to 4294967295 (leave the field empty for a "
                   "seed from the clock).";
        settings.seed = *n;
    }
    settings.genotypes = file_name(genotypes);
    settings.factors = file_name(factors);
    settings.outdir = file_name(outdir);
    settings.out_file = file_name(out_file);
    derive_settings(settings);
    return {};
}

QString TForm1::read_proposal_settings(RunSettings& settings) const {
    const Field<double> reals[] = {
        {var_prop_alpha, "Alpha proposal", &settings.var_prop_alpha},
        {var_prop_theta, "Theta proposal", &settings.var_prop_theta},
        {var_prop_sigma, "Sigma \u00b2 proposal", &settings.var_prop_sigma},
        {var_prop_p, "Allele frequency proposal", &settings.var_prop_p},
        {mean_alpha, "Reversible jump mean", &settings.mean_alpha},
        {var_alpha, "Reversible jump variance", &settings.var_alpha}};
    return read_fields(reals, decimal_number, not_a_number);
}

void TForm1::show_settings(const RunSettings& s) {
    genotypes->setText(file_text(s.genotypes));
    nb_factors2->setText(QString::number(s.nb_factors));  // sets the up-down and what depends on it
    factors->setText(file_text(s.factors));
    outdir->setText(file_text(s.outdir));
    out_file->setText(file_text(s.out_file));
    inter->setChecked(s.inter_requested);
    RJcheck->setChecked(s.RJcheck);

    nr_out->setText(QString::number(s.nr_out));
    interval->setText(QString::number(s.interval));
    nb_pilot->setText(QString::number(s.nb_pilot));  // enables or clears the pilot report box
    pilot_length->setText(QString::number(s.pilot_length));
    burnin->setText(QString::number(s.burnin));
    var_prop_alpha->setText(decimal_text(s.var_prop_alpha));
    var_prop_theta->setText(decimal_text(s.var_prop_theta));
    var_prop_sigma->setText(decimal_text(s.var_prop_sigma));
    var_prop_p->setText(decimal_text(s.var_prop_p));
    mean_alpha->setText(decimal_text(s.mean_alpha));
    var_alpha->setText(decimal_text(s.var_alpha));

    pilots->setChecked(s.pilots && pilots->isEnabled());
    acct_rate->setChecked(s.acct_rate);
    allele_freq->setChecked(s.allele_freq);
    check_input->setChecked(s.check_input);
    double_precision->setChecked(s.precision == Precision::fast);
    threads->setText(QString::number(s.threads));
    chains->setText(QString::number(s.chains));
}

}  // namespace tarvek
