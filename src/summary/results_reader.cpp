#include "summary/results_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/number_format.h"
#include "input/text_scan.h"
#include "sampler/model_jump.h"
#include "summary/model_terms.h"

namespace tarvek {

namespace {

using std::to_string;

// The whole lines of `text` without their CR LF or LF; a last line without a
// line end is still being written and is left out.
std::vector<std::string_view> whole_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', start)) {
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A line of white space only, which holds no row.
bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t\r\v\f") == std::string_view::npos;
}

// The index of the first line that is not blank, lines.size() when none.
size_t first_row_line(const std::vector<std::string_view>& lines) {
    size_t i = 0;
    while (i < lines.size() && is_blank(lines[i])) ++i;
    return i;
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
        if (pos > start) fields.push_back(line.substr(start, pos - start));
    }
    return fields;
}

// "2 factors and their interaction", "1 factor", "no factors".
std::string layout_words(FactorColumns columns) {
    const int32_t n = columns.nb_factors;
    std::string text = n == 0 ? "no factors" : to_string(n) + (n == 1 ? " factor" : " factors");
    if (columns.interaction) text += " and their interaction";
    return text;
}

// A term outside the row's model has its coefficient held at 0; a row that
// breaks this was split into the wrong columns.
std::string out_of_model_problem(const ResultsTable& t,
                                 const std::vector<std::string_view>& fields) {
    const ResultLayout layout{t.nb_pop, t.factors};
    const int32_t model = t.model.back();
    for (int32_t term = 0; term < term_count(t.factors); ++term) {
        const size_t k = static_cast<size_t>(term);
        if (term_in_model(model, term, t.factors) || t.coefficient[k].back() == 0) continue;
        const ColumnAt column = coefficient_column(term, t.factors);
        const int32_t f = field_of(layout, column);
        return "field " + to_string(f + 1) + " (" + column_description(column) + ") is " +
               token_at(fields[static_cast<size_t>(f)], 0) + " but model " + to_string(model) +
               " leaves its term out, which holds it at 0";
    }
    return {};
}

// Checks and stores one row; an empty string when it fits, else what is wrong.
std::string store_row(ResultsTable& t, const std::vector<std::string_view>& fields) {
    const ResultLayout layout{t.nb_pop, t.factors};
    const int64_t models = int64_t{1} << t.factors.nb_factors;
    for (size_t f = 0; f < fields.size(); ++f) {
        const ColumnAt column = column_at(layout, static_cast<int32_t>(f));
        const bool whole = is_whole(column.kind);
        size_t pos = 0;
        int32_t count = 0;
        double value = 0;
        // Reals as the writer writes them, infinities and NaN included.
        const bool read =
            whole ? scan_int(fields[f], pos, count) == Scan::ok && pos == fields[f].size()
                  : read_general(fields[f], value);
        // Built only for a message: a row of many populations has many fields.
        const auto what = [&] {
            return "field " + to_string(f + 1) + " (" + column_description(column) + ") is " +
                   token_at(fields[f], 0);
        };
        if (!read) return what() + (whole ? ", expected a whole number" : ", expected a number");
        switch (column.kind) {
            case Column::iteration:
                t.iteration.push_back(count);
                break;
            case Column::sigma2:
                t.sigma2.push_back(value);
                break;
            case Column::log_lik:
                t.log_lik.push_back(value);
                break;
            case Column::F:
                if (!(value > 0 && value <= 1))
                    return what() + ", expected a value above 0 and at most 1";
                t.F[static_cast<size_t>(column.index)].push_back(value);
                break;
            case Column::model:
                if (!((count >= 1 && count <= models) || (t.factors.interaction && count == 5))) {
                    return what() + ", expected a model number from 1 to " +
                           to_string(t.factors.interaction ? 5 : models);
                }
                t.model.push_back(count);
                break;
            case Column::a0:
                t.a0.push_back(value);
                break;
            case Column::alpha:
                t.coefficient[static_cast<size_t>(column.index)].push_back(value);
                break;
            case Column::a_inter:
                t.coefficient[static_cast<size_t>(t.factors.nb_factors)].push_back(value);
                break;
        }
    }
    return out_of_model_problem(t, fields);
}

// What went wrong with one layout, and at which line (from 0).
struct LayoutMisfit {
    std::string problem;  // empty when every row fits
    size_t line = 0;
};

// Reads every line that is not blank with one layout; there is at least one.
LayoutMisfit read_with(const std::vector<std::string_view>& lines, const std::string& name,
                       FactorColumns columns, ResultsTable& t) {
    t = ResultsTable{};
    t.path = name;
    t.factors = columns;
    if (columns.nb_factors < 0 || columns.nb_factors > max_factors) {
        return {name + ": " + to_string(columns.nb_factors) + " factors are more than the " +
                to_string(max_factors) + " a model number can describe"};
    }
    const int32_t terms = term_count(columns);
    const std::string at_line = name + ", line ";
    const size_t first_row = first_row_line(lines);
    const std::string first_line = to_string(first_row + 1);
    const std::vector<std::string_view> first = fields_of(lines[first_row]);
    t.nb_pop = populations_in(static_cast<int32_t>(first.size()), columns);
    if (t.nb_pop < 1) {
        return {at_line + first_line + ": " + to_string(first.size()) +
                    " fields are too few for a row with " + to_string(columns.nb_factors) +
                    " factors" + (columns.interaction ? " and the interaction" : "") +
                    " (at least " + to_string(column_count({1, columns})) + ")",
                first_row};
    }
    t.F.resize(static_cast<size_t>(t.nb_pop));
    t.coefficient.resize(static_cast<size_t>(terms));
    for (size_t i = first_row; i < lines.size(); ++i) {
        if (i != first_row && is_blank(lines[i])) continue;
        const std::vector<std::string_view> fields = i == first_row ? first : fields_of(lines[i]);
        const std::string here = at_line + to_string(i + 1) + ": ";
        if (fields.size() != first.size()) {
            return {here + to_string(fields.size()) + " fields where line " + first_line + " has " +
                        to_string(first.size()),
                    i};
        }
        const std::string problem = store_row(t, fields);
        if (!problem.empty()) return {here + problem, i};
    }
    return {};
}

}  // namespace

ResultsRead parse_results(std::string_view text, const std::string& name,
                          const std::vector<FactorColumns>& choices, ResultsTable& table) {
    if (std::string problem = not_text_problem(text, name); !problem.empty()) {
        table = ResultsTable{};
        table.path = name;
        return {ResultsProblem::bad_rows, problem};
    }
    const std::vector<std::string_view> lines = whole_lines(text);
    if (first_row_line(lines) == lines.size()) {
        table = ResultsTable{};
        table.path = name;
        return {ResultsProblem::empty, name + " holds no complete row yet"};
    }
    // The layout that reads furthest before a misfit is the file's own: the
    // others fail on its first row. Two layouts that both read every row (3
    // factors, or 2 and their interaction, when the run never visited a model
    // that tells them apart) leave the file's own unknown.
    LayoutMisfit furthest{name + ": no column layout to read it with"};
    std::optional<FactorColumns> fit;
    ResultsTable other;
    for (const FactorColumns& columns : choices) {
        LayoutMisfit misfit = read_with(lines, name, columns, fit ? other : table);
        if (misfit.problem.empty() && !fit) {
            fit = columns;
        } else if (misfit.problem.empty()) {
            return {ResultsProblem::ambiguous,
                    name + ": its rows read both as " + layout_words(*fit) + " and as " +
                        layout_words(columns) + "; the number of factors of the run is needed"};
        } else if (&columns == &choices.front() || misfit.line > furthest.line) {
            furthest = misfit;
        }
    }
    if (fit) return {};
    return {ResultsProblem::bad_rows, furthest.problem};
}

ResultsRead read_results(const std::string& path, const std::vector<FactorColumns>& choices,
                         ResultsTable& table) {
    table = ResultsTable{};
    table.path = path;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return {ResultsProblem::missing, path + " does not exist"};
    }
    if (std::filesystem::is_directory(path, ec)) {
        return {ResultsProblem::missing, path + " is a directory, not a results file"};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {ResultsProblem::missing, path + " cannot be opened (" + std::strerror(errno) + ")"};
    }
    // Read in pieces, so that a file that is no text (a NUL byte, a line
    // without end) is refused as soon as it shows, not after filling memory.
    std::string text;
    std::vector<char> piece(size_t{1} << 20);
    size_t line_start = 0;  // where the line being read began
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const size_t got = static_cast<size_t>(in.gcount());
        if (got == 0) break;
        const size_t before = text.size();
        text.append(piece.data(), got);
        const std::string_view added = std::string_view(text).substr(before);
        const size_t last_end = added.rfind('\n');
        if (last_end != std::string_view::npos) line_start = before + last_end + 1;
        if (added.find('\0') != std::string_view::npos || text.size() - line_start > max_line_bytes)
            break;  // parse_results names the line
    }
    return parse_results(text, path, choices, table);
}

std::vector<FactorColumns> columns_exactly(int32_t nb_factors, std::optional<bool> interaction) {
    if (nb_factors != 2) return {{nb_factors, false}};
    if (interaction) return {{2, *interaction}};
    return {{2, true}, {2, false}};
}

std::vector<FactorColumns> columns_up_to(int32_t keys, std::optional<bool> interaction) {
    std::vector<FactorColumns> choices;
    for (int32_t n = std::min(keys, max_factors); n >= 0; --n) {
        for (const FactorColumns& c : columns_exactly(n, interaction)) choices.push_back(c);
    }
    return choices;
}

void drop_first_rows(ResultsTable& t, size_t rows) {
    const auto drop = [rows](auto& column) {
        column.erase(column.begin(), column.begin() + std::min(rows, column.size()));
    };
    drop(t.iteration);
    drop(t.sigma2);
    drop(t.log_lik);
    for (auto& column : t.F) drop(column);
    drop(t.model);
    drop(t.a0);
    for (auto& column : t.coefficient) drop(column);
}

std::string describe_layout(const ResultsTable& t) {
    return to_string(t.nb_pop) + (t.nb_pop == 1 ? " population, " : " populations, ") +
           layout_words(t.factors);
}

}  // namespace tarvek
