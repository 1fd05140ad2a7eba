/*
 * Parses a delimited table into one column of doubles per factor, indexed by the caller's
 * population order rather than by the order of the rows. The header is read first, because it
 * settles the separator and the positions of the wanted columns for every later row. Rows are then
 * placed by label, and a final pass finds populations that got none. Two lighter entry points read
 * just the row labels or just the factor names, through the same header and cell splitting. Line
 * reading is shared through TableLines, whose failed flag tells a broken read from the end of the
 * input.
 */
#include "input/environment_table.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "input/could_not_open.h"
#include "input/table_lines.h"

namespace tarvek {

namespace {

// A tab counts as blank even when it is the separator, so code that skips blanks going forward
// must test for the separator first; otherwise empty cells of a TSV line would vanish.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The cells of a CSV or TSV line: blanks around a cell are dropped; a cell in
// double quotes may hold the separator, and "" stands for one quote in it.
// False with `problem` when a quoted cell is not closed on its line.
bool split_cells(const std::string& line, char separator, std::vector<std::string>& cells,
                 std::string& problem) {
    cells.clear();
    size_t at = 0;
    // Each pass reads one cell and stops on a separator or at the end of the line. A separator at
    // the very end still starts another pass, so "a," gives "a" and an empty cell. Success
    // therefore leaves at least one cell, and callers use cells[0] without a check.
    for (;;) {
        while (at < line.size() && line[at] != separator && is_blank(line[at])) ++at;
        std::string cell;
        if (at < line.size() && line[at] == '"') {
            // The position of the opening quote is kept so that the message can show the unclosed
            // cell from there on.
            const size_t open = at++;
            for (;; ++at) {
                if (at == line.size()) {
                    problem = "the quoted cell " + quoted(line.substr(open)) +
                              " has no closing quote on its line";
                    return false;
                }
                if (line[at] != '"') {
                    cell += line[at];
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    // A doubled quote adds one quote and skips its twin, so "a ""b""" in quotes
                    // reads as a "b".
                    cell += '"';
                    ++at;
                } else {
                    break;
                }
            }
            ++at;
            while (at < line.size() && line[at] != separator) ++at;  // blanks after the quote
        } else {
            const size_t start = at;
            while (at < line.size() && line[at] != separator) ++at;
            // Trims from the right, never past the start, so a cell of blanks becomes empty.
            size_t end = at;
            while (end > start && is_blank(line[end - 1])) --end;
            cell = line.substr(start, end - start);
        }
        cells.push_back(std::move(cell));
        if (at == line.size()) return true;
        ++at;  // the separator
    }
}

bool blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Reads up to the header row: its cells and the separator. False with
// `problem` set when there is none or it cannot be read.
bool read_header(TableLines& lines, std::vector<std::string>& header, char& separator,
                 std::string& problem) {
    std::string line;
    bool found = false;
    while (!found && next_table_line(lines, line)) found = !blank(line);
    // Tested before `found`, so that a failed read is not reported as an empty table. No text is
    // set here: TableLines was given `problem` when it was built.
    if (lines.cursor.failed) return false;
    if (!found) {
        problem = lines.cursor.name + ": the table is empty (expected a header row)";
        return false;
    }
    // Decided once from the whole header line and then used for every row; a tab inside a quoted
    // header cell counts too.
    separator = line.find('\t') != std::string::npos ? '\t' : ',';
    if (!split_cells(line, separator, header, problem)) {
        problem = place_of(lines.cursor.name, lines.number) + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace

bool environment_row_labels(const std::string& path, std::vector<std::string>& labels,
                            std::string& problem) {
    labels.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = path + ": cannot be opened";
        return false;
    }
    TableLines lines(in, path, problem, {});
    std::vector<std::string> header, cells;
    char separator = ',';
    if (!read_header(lines, header, separator, problem)) return false;
    std::string line;
    while (next_table_line(lines, line)) {
        if (blank(line)) continue;
        if (!split_cells(line, separator, cells, problem)) {
            problem = place_of(path, lines.number) + ": " + problem;
            return false;
        }
        // The linear search keeps the labels in file order. A repeated label is merely skipped
        // here, whereas read_environment_table refuses it.
        if (std::find(labels.begin(), labels.end(), cells[0]) == labels.end())
            labels.push_back(cells[0]);
    }
    return !lines.cursor.failed;
}

bool read_environment_table(std::istream& in, const std::string& name,
                            const std::vector<std::string>& labels,
                            const std::vector<std::string>& columns, FactorTable& table,
                            std::string& problem, const ReadingHooks& hooks) {
    // Cleared first, so factors from an earlier call do not survive a failure. A failure further
    // on can still leave the table partly filled.
    table = FactorTable{};
    TableLines lines(in, name, problem, hooks);
    std::vector<std::string> header;
    char separator = ',';
    if (!read_header(lines, header, separator, problem)) return false;
    const int32_t header_line = lines.number;
    // The header's column of each factor, in the order asked for.
    std::vector<size_t> picked;
    // Column 0 holds the population label, so factors start at column 1.
    if (columns.empty()) {
        for (size_t c = 1; c < header.size(); ++c) picked.push_back(c);
    } else {
        for (const std::string& column : columns) {
            // Starting at 1 means the label column cannot be picked by name. When two columns
            // share a name, the first one is taken.
            size_t c = 1;
            while (c < header.size() && header[c] != column) ++c;
            if (c == header.size()) {
                problem = place_of(name, header_line) + ": no column named " + quoted(column) +
                          " (--factors-columns)";
                return false;
            }
            picked.push_back(c);
        }
    }
    if (picked.empty()) {
        problem = place_of(name, header_line) +
                  ": the header has no factor column after the population label";
        return false;
    }
    for (const size_t c : picked) table.names.push_back(header[c]);
    std::unordered_map<std::string, size_t> index;
    // emplace keeps the first position of a repeated label, so the later one can get no row and
    // the check at the end fails.
    for (size_t j = 0; j < labels.size(); ++j) index.emplace(labels[j], j);
    // Sized in full beforehand because rows may come in any order; values[k][j] is written
    // straight into place.
    table.values.assign(picked.size(), std::vector<double>(labels.size(), 0.0));
    // The line on which each population was found, with 0 for not yet. It serves both the
    // duplicate check and the check for missing rows.
    std::vector<int32_t> row_of(labels.size(), 0);
    std::string line;
    std::vector<std::string> cells;
    while (next_table_line(lines, line)) {
        if (blank(line)) continue;
        const std::string place = place_of(name, lines.number);
        if (!split_cells(line, separator, cells, problem)) {
            problem = place + ": " + problem;
            return false;
        }
        const std::string label_column = place + ", column " + printable(header[0]) + ": ";
        const auto found = index.find(cells[0]);
        if (found == index.end()) {
            problem = label_column + "population " + quoted(cells[0]) +
                      " is not among the populations of the genotype data";
            return false;
        }
        const size_t j = found->second;
        if (row_of[j] != 0) {
            problem = label_column + "population " + quoted(cells[0]) +
                      " was given already on line " + std::to_string(row_of[j]);
            return false;
        }
        row_of[j] = lines.number;
        for (size_t k = 0; k < picked.size(); ++k) {
            const size_t c = picked[k];
            const std::string column = place + ", column " + printable(header[c]) + ": ";
            // `c` is a position in the header, and a row may be shorter: for the fourth column (c
            // = 3) a row of 3 cells stops here instead of being indexed past its end. Cells beyond
            // the picked columns are not looked at.
            if (c >= cells.size()) {
                problem = column + "the row has only " + std::to_string(cells.size()) + " cells";
                return false;
            }
            size_t pos = 0;
            double value = 0;
            // The scan must also stop exactly at the end of the cell, so a number followed by
            // other text is refused.
            const Scan scan = scan_real(cells[c], pos, value);
            if (scan != Scan::ok || pos != cells[c].size()) {
                problem = column + "not a number: " + quoted(cells[c]);
                return false;
            }
            table.values[k][j] = value;
        }
    }
    // The loop ends on a failed read as well as at the end of the input. Without this test a read
    // that was cut short would be blamed on a missing population.
    if (lines.cursor.failed) return false;
    for (size_t j = 0; j < labels.size(); ++j) {
        if (row_of[j] == 0) {
            problem = name + ": no row for population " + quoted(labels[j]);
            return false;
        }
    }
    return true;
}

std::vector<std::string> environment_factor_names(const std::string& path,
                                                  const std::vector<std::string>& columns) {
    // Names given by the caller are returned without opening the file, so they are not checked
    // against its header here.
    if (!columns.empty()) return columns;
    std::ifstream in(path, std::ios::binary);
    std::string problem;
    TableLines lines(in, path, problem, {});
    std::vector<std::string> header;
    char separator = ',';
    if (!read_header(lines, header, separator, problem)) return {};
    // Drops the label column; a header that was read has at least one cell, so there is one to
    // erase.
    header.erase(header.begin());
    return header;
}

bool read_environment_file(const std::string& path, const std::vector<std::string>& labels,
                           const std::vector<std::string>& columns, FactorTable& table,
                           std::string& problem, const ReadingHooks& hooks) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = could_not_open_message(path, std::strerror(errno));
        return false;
    }
    return read_environment_table(in, path, labels, columns, table, problem, hooks);
}

}  // namespace tarvek
