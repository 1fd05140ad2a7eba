/*
 * Writes a study's finished replicates as lines of tab-separated text and reads them back, so that
 * an interrupted study can go on. The head and the row are built from the same design, and columns
 * fixes the layout that replicate_row must fill and parse_replicate_table must follow, field by
 * field. The parser rebuilds the head and compares it as text before it accepts rows, then reports
 * how much of the text is whole, which tells the caller where appending can resume. Effects and
 * replicates count from 1 in the text and from 0 in memory.
 */
#include "power/replicate_table.h"

#include <cmath>
#include <sstream>

#include "input/number_format.h"
#include "power/table_fields.h"
#include "run/run_record.h"

namespace tarvek {

namespace {

constexpr std::string_view first_line = "# tarvek power: one row per finished replicate";
constexpr std::string_view design_mark = "# design:";

// The parser compares this line character by character, so a change in the order or quoting of the
// arguments makes existing tables count as another design's.
std::string design_line(const PowerDesign& d) {
    std::string line(design_mark);
    for (const std::string& a : design_arguments(d)) {
        line += ' ';
        line += shell_word(a);
    }
    return line;
}

std::string real(double v) {
    return format_general(v, 8);
}

// The names of a term's columns: alpha_1 ... and a_inter.
std::vector<std::string> term_names(const PowerDesign& d) {
    std::vector<std::string> names;
    for (int32_t k = 0; k < d.data.factors; ++k) names.push_back("alpha_" + std::to_string(k + 1));
    if (design_has_interaction(d)) names.push_back("a_inter");
    return names;
}

// The number of columns is also the parser's first test of a row. Two factors without interaction
// or calibration give 9 + 2 * 6 + 3 + 1 = 25; a calibration with 16 populations adds 1 + 2 + 1 +
// 16 = 20 ranks. A column added here needs its value at the same place in replicate_row and in
// parse_replicate_table.
std::vector<std::string> columns(const PowerDesign& d) {
    std::vector<std::string> c = {"effect",  "replicate",  "data_seed",  "run_seed",    "rows",
                                  "min_ess", "true_model", "best_model", "p_true_model"};
    for (const std::string& t : term_names(d))
        for (const char* what : {"_true", "_inclusion", "_bf", "_mean", "_low90", "_high90"})
            c.push_back(t + what);
    c.insert(c.end(), {"F_rmse", "F_coverage90", "models"});
    if (d.calibrate)
        for (const std::string& p : calibration_parameters(d)) c.push_back("rank_" + p);
    c.push_back("rerun");
    return c;
}

// "1:0.25;4:0.75" back into pairs.
bool read_models(std::string_view text, std::vector<std::pair<int32_t, double>>& models) {
    // Empty text is valid and leaves no models. An item without a colon, or with a part that does
    // not read as a number, fails the whole field.
    models.clear();
    while (!text.empty()) {
        const size_t end = text.find(';');
        const std::string_view item = text.substr(0, end);
        const size_t colon = item.find(':');
        if (colon == std::string_view::npos) return false;
        std::pair<int32_t, double> m;
        if (!read_whole(item.substr(0, colon), m.first) ||
            !read_general(item.substr(colon + 1), m.second))
            return false;
        models.push_back(m);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return true;
}

}  // namespace

std::string replicate_table_head(const PowerDesign& d) {
    std::string head = std::string(first_line) + "\n" + design_line(d) + "\n";
    const std::vector<std::string> c = columns(d);
    for (size_t i = 0; i < c.size(); ++i) head += (i ? "\t" : "") + c[i];
    return head + "\n";
}

// Repeats all of the design's arguments, since the seeds and settings of a replicate follow from
// them, and quotes each for the shell. Effect 0, replicate 4 becomes --only 1:5.
std::string rerun_command(const PowerDesign& d, int32_t e, int32_t r, const std::string& keep) {
    std::string command = "tarvek power";
    for (const std::string& a : design_arguments(d)) {
        command += ' ';
        command += shell_word(a);
    }
    return command + " --only " + std::to_string(e + 1) + ":" + std::to_string(r + 1) +
           " --keep-files " + shell_word(keep);
}

std::string replicate_row(const PowerDesign& d, const ReplicateResult& r) {
    std::ostringstream row;
    row << r.effect + 1 << '\t' << r.replicate + 1 << '\t' << r.data_seed << '\t' << r.run_seed
        << '\t' << r.rows << '\t' << real(r.min_ess) << '\t' << r.true_model << '\t' << r.best_model
        << '\t' << real(r.true_model_probability);
    // Writes as many terms as r holds, without a check against the design: r must come from the
    // same design, or the fields no longer match the head.
    for (const TermFinding& t : r.terms)
        row << '\t' << real(t.truth) << '\t' << real(t.inclusion) << '\t' << real(t.bayes_factor)
            << '\t' << real(t.mean) << '\t' << real(t.low) << '\t' << real(t.high);
    row << '\t' << real(r.f_rmse) << '\t' << real(r.f_coverage) << '\t';
    for (size_t i = 0; i < r.models.size(); ++i)
        row << (i ? ";" : "") << r.models[i].first << ':' << real(r.models[i].second);
    if (d.calibrate)
        for (int32_t rank : r.ranks) row << '\t' << rank;
    row << '\t'
        << rerun_command(
               d, r.effect, r.replicate,
               "replicate_" + std::to_string(r.effect + 1) + "_" + std::to_string(r.replicate + 1))
        << '\n';
    return row.str();
}

bool parse_replicate_table(std::string_view text, const std::string& name, const PowerDesign& d,
                           std::vector<ReplicateResult>& rows, size_t& whole,
                           std::string& problem) {
    rows.clear();
    whole = 0;
    const std::string head = replicate_table_head(d);
    // These are views into head, which must therefore stay alive and unchanged while they are
    // used. Each of the three lines in head ends in a line feed, so the search below always finds
    // one.
    std::vector<std::string_view> head_lines;
    for (size_t p = 0; p < head.size();) {
        const size_t e = head.find('\n', p);
        head_lines.push_back(std::string_view(head).substr(p, e - p));
        p = e + 1;
    }
    const auto at_line = [&name](int64_t line) { return name + ", line " + std::to_string(line); };
    size_t pos = 0;
    int64_t line_no = 0;
    const int32_t nb_terms = d.data.factors + (design_has_interaction(d) ? 1 : 0);
    const size_t nb_columns = columns(d).size();
    const size_t nb_ranks = d.calibrate ? calibration_parameters(d).size() : 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) break;  // cut by a kill: left out
        const std::string_view line = text.substr(pos, end - pos);
        ++line_no;
        if (line_no <= 3) {
            if (line != head_lines[static_cast<size_t>(line_no - 1)]) {
                problem = at_line(line_no) +
                          (line_no == 2 ? ": the table was made for another design"
                                        : ": this is not the replicates table of this study");
                return false;
            }
            pos = end + 1;
            whole = pos;
            continue;
        }
        const std::vector<std::string_view> f = tab_fields(line);
        ReplicateResult r;
        bool ok = f.size() == nb_columns;
        // c is the next field to read. The two helpers advance it only while ok holds, so after
        // the first failure the remaining calls do nothing, and the column count checked above
        // keeps c within f.
        size_t c = 0;
        const auto real_at = [&](double& v) { ok = ok && read_general(f[c++], v); };
        const auto whole_at = [&](auto& v) { ok = ok && read_whole(f[c++], v); };
        if (ok) {
            whole_at(r.effect);
            whole_at(r.replicate);
            whole_at(r.data_seed);
            whole_at(r.run_seed);
            whole_at(r.rows);
            real_at(r.min_ess);
            whole_at(r.true_model);
            whole_at(r.best_model);
            real_at(r.true_model_probability);
            r.terms.resize(static_cast<size_t>(nb_terms));
            for (TermFinding& t : r.terms) {
                real_at(t.truth);
                real_at(t.inclusion);
                real_at(t.bayes_factor);
                real_at(t.mean);
                real_at(t.low);
                real_at(t.high);
            }
            real_at(r.f_rmse);
            real_at(r.f_coverage);
            // The same short circuit guards this field. The rerun command, the last column, is
            // counted but not read.
            ok = ok && read_models(f[c++], r.models);
            r.ranks.resize(nb_ranks);
            for (int32_t& rank : r.ranks) whole_at(rank);
            r.effect -= 1;
            r.replicate -= 1;
            const int32_t effects = d.calibrate ? 1 : static_cast<int32_t>(d.effects.size());
            // The range tests come first so that the seed is computed only for a valid effect and
            // replicate. The seed must match the one the design gives, which ties the row to this
            // study. A replicate number has no upper limit here: a row numbered past d.replicates
            // still reads.
            ok = ok && r.effect >= 0 && r.effect < effects && r.replicate >= 0 &&
                 r.data_seed == replicate_data_seed(d.seed, r.effect, r.replicate);
        }
        if (!ok) {
            problem =
                at_line(line_no) + ": the row does not read back as a replicate of this study";
            // Rows accepted before the bad one stay in rows, so the caller must look at the return
            // value before using them.
            return false;
        }
        rows.push_back(std::move(r));
        pos = end + 1;
        // Moves only past lines that were accepted, so a last line without its line end stays
        // outside and can be cut off before new rows are appended.
        whole = pos;
    }
    // If only two of the head's three lines were complete, whole would point behind the second; 0
    // tells the caller to begin the table afresh. This still returns true, with no rows.
    if (line_no < 3) whole = 0;  // the head itself was cut: nothing is kept
    return true;
}

}  // namespace tarvek
