#include "app/form_settings.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <limits>

#include "app/tform1.h"
#include "app/up_down.h"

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

QString read_run_settings(const TForm1& form, RunSettings& settings) {
    const Field<int32_t> counts[] = {
        {form.nr_out, "Sample size", &settings.nr_out},
        {form.interval, "Thinning interval", &settings.interval},
        {form.burnin, "Additional burn in", &settings.burnin},
        {form.nb_pilot, "Pilot runs", &settings.nb_pilot},
        {form.pilot_length, "Pilot run length", &settings.pilot_length}};
    if (QString problem = read_fields(counts, whole_number, not_a_whole_number); !problem.isEmpty())
        return problem;
    settings.nb_factors = form.nb_factors->position();
    settings.inter_requested = form.inter->isChecked() && form.inter->isEnabled();
    settings.RJcheck = form.RJcheck->isChecked();
    settings.pilots = form.pilots->isChecked();
    settings.acct_rate = form.acct_rate->isChecked();
    settings.allele_freq = form.allele_freq->isChecked();
    settings.check_input = form.check_input->isChecked();
    settings.genotypes = file_name(form.genotypes);
    settings.factors = file_name(form.factors);
    settings.outdir = file_name(form.outdir);
    settings.out_file = file_name(form.out_file);
    derive_settings(settings);
    return {};
}

QString read_proposal_fields(const TForm1& form, RunSettings& settings) {
    const Field<double> reals[] = {
        {form.var_prop_alpha, "Alpha proposal", &settings.var_prop_alpha},
        {form.var_prop_theta, "Theta proposal", &settings.var_prop_theta},
        {form.var_prop_sigma, "Sigma \u00b2 proposal", &settings.var_prop_sigma},
        {form.var_prop_p, "Allele frequency proposal", &settings.var_prop_p},
        {form.mean_alpha, "Reversible jump mean", &settings.mean_alpha},
        {form.var_alpha, "Reversible jump variance", &settings.var_alpha}};
    return read_fields(reals, decimal_number, not_a_number);
}

}  // namespace tarvek
