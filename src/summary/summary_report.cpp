/*
 * Renders a finished PosteriorSummary to a stream as aligned text for people, or as TSV or JSON
 * for programs, without changing it. The text form prints a heading, then models, terms and
 * parameters as tables, and ends with warnings it works out itself from the ESS and R-hat values;
 * the JSON form copies the summary's ready-made warnings, and the TSV form has none. Each text
 * table first measures its longest label and then writes heading and rows from that one width, so
 * a change to a column has to be made in both places.
 */
#include "summary/summary_report.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>

#include "input/number_format.h"
#include "summary/model_terms.h"
#include "summary/table_text.h"

namespace tarvek {

namespace {

using std::to_string;

// A number for people: 4 significant digits, "-" when unknown, infinities
// in the notation of the results files ("+INF", "-INF").
std::string shown(double v) {
    if (std::isnan(v)) return "-";
    return format_general(v, 4);
}

// R-hat keeps its trailing zeros: 1.000 next to 1.012.
std::string shown_rhat(double v) {
    return std::isfinite(v) ? format_general(v, 4, true) : shown(v);
}

// A count-like number for people, rounded to a whole number.
std::string whole(double v) {
    // llround gives no usable result for NaN or an infinity, so those go through shown() instead.
    return std::isfinite(v) ? std::to_string(std::llround(v)) : shown(v);
}

// Each file counts as one chain. Headings and rows must both ask this question, or the R-hat
// column would shift the columns after it.
bool several_chains(const PosteriorSummary& s) {
    return s.files.size() > 1;
}

// A lower bound carries its sign in the text, so 12.5 is written "> 12.5" when the flag is set.
std::string bayes_factor_text(const ModelShare& m) {
    return (m.bayes_factor_bound ? "> " : "") + shown(m.bayes_factor);
}

void write_models_text(std::ostream& out, const PosteriorSummary& s) {
    size_t width = 10;
    for (const ModelShare& m : s.models) width = std::max(width, m.label.size());
    // The heading covers the whole start of a row: 2 spaces, 4 for the model number, 2 spaces and
    // the label, hence width + 8. A longest label of 14 characters gives 22.
    out << std::setw(static_cast<int>(width) + 8) << std::left << "Models visited" << std::right
        << std::setw(13) << "probability"
        << "  Bayes factor vs model 1\n";
    // setw lasts for one item while left and right persist, so each left-aligned cell is followed
    // by std::right for the numbers after it.
    for (const ModelShare& m : s.models) {
        out << "  " << std::setw(4) << std::left << m.model << std::right << "  "
            << std::setw(static_cast<int>(width)) << std::left << m.label << std::right
            << std::setw(13) << shown(m.probability) << "  " << std::setw(10)
            << bayes_factor_text(m) << '\n';
    }
    // The first entry's flag decides the note for the whole table; the test for an empty list has
    // to come first because it protects the index.
    if (!s.models.empty() && s.models[0].bayes_factor_bound) {
        out << "  (model 1 was never visited: each Bayes factor is at least about the value "
               "shown)\n";
    }
}

void write_terms_text(std::ostream& out, const PosteriorSummary& s) {
    // With no terms nothing is written, not even the blank line that sets this section apart.
    if (s.terms.empty()) return;
    size_t width = 12;
    // The added 2 keeps a gap after the longest label, since the next column may fill its own
    // width.
    for (const TermShare& t : s.terms) width = std::max(width, t.label.size() + 2);
    out << '\n'
        << std::setw(static_cast<int>(width) + 2) << std::left << "Terms" << std::right
        << std::setw(9) << "inclusion" << std::setw(10) << "ESS";
    out << (several_chains(s) ? "     R-hat\n" : "\n");
    for (const TermShare& t : s.terms) {
        out << "  " << std::setw(static_cast<int>(width)) << std::left << t.label << std::right
            << std::setw(9) << shown(t.inclusion) << std::setw(10) << whole(t.ess);
        if (several_chains(s)) out << std::setw(10) << shown_rhat(t.rhat);
        out << '\n';
    }
}

void write_quantities_text(std::ostream& out, const PosteriorSummary& s) {
    // Built once and indexed like s.quantities, so that the table and the notes below it name a
    // quantity in the same way.
    std::vector<std::string> names;
    size_t width = 10;
    for (const QuantitySummary& q : s.quantities) {
        names.push_back(q.label.empty() ? q.name : q.name + " (" + q.label + ")");
        width = std::max(width, names.back().size() + 2);
    }
    out << '\n'
        << std::setw(static_cast<int>(width) + 2) << std::left << "Parameters" << std::right
        << std::setw(11) << "mean" << std::setw(11) << "sd"
        << "   " << std::setw(22) << std::left << "95% HPD interval" << std::right << std::setw(7)
        << "ESS";
    // Both headings are 10 characters long, padding included, to match the setw(10) of their cells
    // in the rows.
    out << (several_chains(s) ? "     R-hat" : "") << "      rows\n";
    for (size_t i = 0; i < s.quantities.size(); ++i) {
        const QuantitySummary& q = s.quantities[i];
        // A thin coefficient has no interval; its note below says why.
        std::string hpd(1, '-');
        if (q.note.empty()) {
            hpd.assign(1, '[');
            hpd += shown(q.hpd.low);
            hpd += ", ";
            hpd += shown(q.hpd.high);
            hpd += ']';
        }
        out << "  " << std::setw(static_cast<int>(width)) << std::left << names[i] << std::right
            << std::setw(11) << shown(q.mean) << std::setw(11) << shown(q.sd) << "   "
            << std::setw(22) << std::left << hpd << std::right << std::setw(7) << whole(q.ess);
        if (several_chains(s)) out << std::setw(10) << shown_rhat(q.rhat);
        out << std::setw(10) << q.draws << '\n';
    }
    out << "  (a coefficient is summarised over the rows whose model holds its term)\n";
    // Notes wait for a second pass so that they do not break up the table; each repeats the row's
    // name to link the two.
    for (size_t i = 0; i < s.quantities.size(); ++i) {
        if (!s.quantities[i].note.empty())
            out << "  (" << names[i] << ": " << s.quantities[i].note << ")\n";
    }
}

// The quantity or term the worst value belongs to, and how many others pass
// the same bound.
struct WorstCase {
    std::string name;
    // Means nothing while count is 0.
    double value = 0;
    int64_t count = 0;  // every case past the bound, the worst included
};

// Keeps `name` as the worst case when `worse` says its value is worse.
template <typename Worse>
void count_case(WorstCase& w, const std::string& name, double value, Worse worse) {
    // The first case is taken without a comparison, because the initial 0 is no real value: an ESS
    // of 150 would never be less than it. Equal values keep the earlier name. ESS values of 350,
    // 120 and 200 leave 120 as the worst with a count of 3.
    if (w.count == 0 || worse(value, w.value)) {
        w.name = name;
        w.value = value;
    }
    ++w.count;
}

// Starts with a space because it continues a sentence. With the bound "below 400", 1 gives " 1
// other is below 400 too." and 2 gives " 2 others are below 400 too."
std::string others_text(int64_t others, const char* bound) {
    if (others == 0) return {};
    std::string text(1, ' ');
    text += to_string(others);
    text += others == 1 ? " other is " : " others are ";
    text += bound;
    text += " too.";
    return text;
}

// Ends the report with one line per kind of warning: R-hat above rhat_limit,
// effective sample size below ess_limit, each naming the worst case.
void write_warnings_text(std::ostream& out, const PosteriorSummary& s) {
    WorstCase rhat, ess;
    // A NaN fails both comparisons, so an unknown ESS or R-hat raises no warning. One case can
    // count towards both kinds.
    const auto check = [&](const std::string& name, double e, double r) {
        if (r > rhat_limit) count_case(rhat, name, r, std::greater<double>());
        if (e < ess_limit) count_case(ess, name, e, std::less<double>());
    };
    for (const TermShare& t : s.terms) check("the inclusion of " + t.label, t.ess, t.rhat);
    for (const QuantitySummary& q : s.quantities)
        check(q.label.empty() ? q.name : q.name + " (" + q.label + ")", q.ess, q.rhat);
    if (rhat.count == 0 && ess.count == 0) return;
    out << '\n';
    // The messages spell out 1.01 and 400 as text, so a change to rhat_limit or ess_limit has to
    // be carried into them by hand. The count passed on leaves out the worst case, which is
    // already named.
    if (rhat.count > 0) {
        out << "Warning: R-hat of " << rhat.name << " is " << shown_rhat(rhat.value)
            << ", above 1.01: the chains have not converged; run longer."
            << others_text(rhat.count - 1, "above 1.01") << '\n';
    }
    if (ess.count > 0) {
        out << "Warning: the effective sample size of " << ess.name << " is " << whole(ess.value)
            << ", below 400: the estimates are rough; run longer or thin less."
            << others_text(ess.count - 1, "below 400") << '\n';
    }
}

}  // namespace

// Matches the exact lower-case names; on any other name it returns false and leaves `format` as it
// was.
bool parse_summary_format(const std::string& name, SummaryFormat& format) {
    if (name == "text")
        format = SummaryFormat::text;
    else if (name == "tsv")
        format = SummaryFormat::tsv;
    else if (name == "json")
        format = SummaryFormat::json;
    else
        return false;
    return true;
}

void write_summary(std::ostream& out, const PosteriorSummary& s, SummaryFormat format) {
    switch (format) {
        case SummaryFormat::text:
            return write_summary_text(out, s);
        case SummaryFormat::tsv:
            return write_summary_tsv(out, s);
        case SummaryFormat::json:
            return write_summary_json(out, s);
    }
}

void write_summary_text(std::ostream& out, const PosteriorSummary& s) {
    out << "Posterior summary of ";
    for (size_t i = 0; i < s.files.size(); ++i) out << (i ? ", " : "") << s.files[i];
    out << '\n' << s.rows << " rows";
    if (several_chains(s)) out << " in " << s.files.size() << " chains";
    out << "; " << s.nb_pop << (s.nb_pop == 1 ? " population, " : " populations, ")
        << s.factors.nb_factors << (s.factors.nb_factors == 1 ? " factor" : " factors")
        << (s.factors.interaction ? " and their interaction" : "") << "\n\n";
    // The heading ends with the blank line that comes before the models. Later sections write
    // their own leading blank line, so one that prints nothing leaves no double gap.
    write_models_text(out, s);
    write_terms_text(out, s);
    write_quantities_text(out, s);
    write_warnings_text(out, s);
}

// Three kinds of row share one header of 13 columns, and every row must fill all of them, with NA
// where a column does not apply. A new column means changing the header and all three loops.
void write_summary_tsv(std::ostream& out, const PosteriorSummary& s) {
    const std::string na = "NA";
    out << "kind\tname\tlabel\tdraws\tprobability\tbayes_factor\tmean\tsd\thpd_low\thpd_high\tess"
           "\trhat\tnote\n";
    for (const ModelShare& m : s.models) {
        // A Bayes factor that is only a bound becomes NA, as no column here could mark it as one.
        out << "model\tmodel_" << m.model << '\t' << tsv_text(m.label) << '\t' << m.count << '\t'
            << tsv_number(m.probability) << '\t'
            << (m.bayes_factor_bound ? na : tsv_number(m.bayes_factor));
        // Six fields are written above, so seven NA fields bring the row to 13.
        for (int i = 0; i < 7; ++i) out << '\t' << na;
        out << '\n';
    }
    for (const TermShare& t : s.terms) {
        // The draws field of a term is the total number of rows, whereas a parameter below gives
        // its own count.
        out << "inclusion\t" << t.coefficient << '\t' << tsv_text(t.label) << '\t' << s.rows << '\t'
            << tsv_number(t.inclusion) << '\t' << na;
        // Fills mean, sd and the two interval bounds, so that ess and rhat land under their
        // headings.
        for (int i = 0; i < 4; ++i) out << '\t' << na;
        out << '\t' << tsv_number(t.ess) << '\t' << tsv_number(t.rhat) << '\t' << na << '\n';
    }
    for (const QuantitySummary& q : s.quantities) {
        out << "parameter\t" << q.name << '\t' << (q.label.empty() ? na : tsv_text(q.label)) << '\t'
            << q.draws << '\t' << na << '\t' << na << '\t' << tsv_number(q.mean) << '\t'
            << tsv_number(q.sd) << '\t' << tsv_number(q.hpd.low) << '\t' << tsv_number(q.hpd.high)
            << '\t' << tsv_number(q.ess) << '\t' << tsv_number(q.rhat) << '\t'
            << (q.note.empty() ? na : tsv_text(q.note)) << '\n';
    }
}

// Written by hand, with the separator placed before each element except the first. No comma can
// trail, and an empty list still gives a valid array.
void write_summary_json(std::ostream& out, const PosteriorSummary& s) {
    out << "{\n  \"files\": [";
    for (size_t i = 0; i < s.files.size(); ++i) out << (i ? ", " : "") << json_string(s.files[i]);
    out << "],\n  \"rows\": " << s.rows << ",\n  \"populations\": " << s.nb_pop
        << ",\n  \"factors\": [";
    for (int32_t k = 0; k < s.factors.nb_factors; ++k) {
        out << (k ? ", " : "") << json_string(factor_label(s.factor_names, k));
    }
    out << "],\n  \"interaction\": " << (s.factors.interaction ? "true" : "false")
        << ",\n  \"models\": [";
    for (size_t i = 0; i < s.models.size(); ++i) {
        const ModelShare& m = s.models[i];
        // The value goes under bayes_factor when it is exact and under bayes_factor_at_least when
        // it is a bound; the other key is null, so a reader cannot take a bound for an estimate.
        out << (i ? ",\n" : "\n") << "    {\"model\": " << m.model
            << ", \"label\": " << json_string(m.label) << ", \"count\": " << m.count
            << ", \"probability\": " << json_number(m.probability) << ", \"bayes_factor\": "
            << (m.bayes_factor_bound ? "null" : json_number(m.bayes_factor))
            << ", \"bayes_factor_at_least\": "
            << (m.bayes_factor_bound ? json_number(m.bayes_factor) : "null") << '}';
    }
    out << "\n  ],\n  \"terms\": [";
    for (size_t i = 0; i < s.terms.size(); ++i) {
        const TermShare& t = s.terms[i];
        out << (i ? ",\n" : "\n") << "    {\"label\": " << json_string(t.label)
            << ", \"coefficient\": " << json_string(t.coefficient)
            << ", \"inclusion\": " << json_number(t.inclusion)
            << ", \"ess\": " << json_number(t.ess) << ", \"rhat\": " << json_number(t.rhat) << '}';
    }
    out << "\n  ],\n  \"parameters\": [";
    for (size_t i = 0; i < s.quantities.size(); ++i) {
        const QuantitySummary& q = s.quantities[i];
        // An empty label or note becomes null, not an empty string. The interval bounds are
        // written even when there is a note, unlike in the text table, which then shows "-".
        out << (i ? ",\n" : "\n") << "    {\"name\": " << json_string(q.name)
            << ", \"label\": " << (q.label.empty() ? "null" : json_string(q.label))
            << ", \"draws\": " << q.draws << ", \"mean\": " << json_number(q.mean)
            << ", \"sd\": " << json_number(q.sd) << ", \"hpd95\": [" << json_number(q.hpd.low)
            << ", " << json_number(q.hpd.high) << "], \"ess\": " << json_number(q.ess)
            << ", \"rhat\": " << json_number(q.rhat)
            << ", \"note\": " << (q.note.empty() ? "null" : json_string(q.note)) << '}';
    }
    out << "\n  ],\n  \"warnings\": [";
    for (size_t i = 0; i < s.warnings.size(); ++i) {
        out << (i ? ", " : "") << json_string(s.warnings[i]);
    }
    out << "]\n}\n";
}

}  // namespace tarvek
