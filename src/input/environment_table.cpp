#include "input/environment_table.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "input/could_not_open.h"
#include "input/text_scan.h"

namespace tarvek {

namespace {

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    std::string cell(text.substr(first, last - first + 1));
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
        cell = cell.substr(1, cell.size() - 2);
    }
    return cell;
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
        const size_t end = line.find(separator, start);
        cells.push_back(trimmed(std::string_view(line).substr(
            start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) return cells;
        start = end + 1;
    }
}

bool blank(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

}  // namespace

bool read_environment_table(std::istream& in, const std::string& name,
                            const std::vector<std::string>& labels,
                            const std::vector<std::string>& columns, FactorTable& table,
                            std::string& problem) {
    table = FactorTable{};
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!blank(line)) break;
    }
    if (blank(line)) {
        problem = name + ": the table is empty (expected a header row)";
        return false;
    }
    const char separator = line.find('\t') != std::string::npos ? '\t' : ',';
    const std::vector<std::string> header = split(line, separator);
    // The header's column of each factor, in the order asked for.
    std::vector<size_t> picked;
    if (columns.empty()) {
        for (size_t c = 1; c < header.size(); ++c) picked.push_back(c);
    } else {
        for (const std::string& column : columns) {
            size_t c = 1;
            while (c < header.size() && header[c] != column) ++c;
            if (c == header.size()) {
                problem = name + ", line " + std::to_string(number) + ": no column named \"" +
                          column + "\" (--factors-columns)";
                return false;
            }
            picked.push_back(c);
        }
    }
    if (picked.empty()) {
        problem = name + ", line " + std::to_string(number) +
                  ": the header has no factor column after the population label";
        return false;
    }
    for (const size_t c : picked) table.names.push_back(header[c]);
    std::unordered_map<std::string, size_t> index;
    for (size_t j = 0; j < labels.size(); ++j) index.emplace(labels[j], j);
    table.values.assign(picked.size(), std::vector<double>(labels.size(), 0.0));
    std::vector<int32_t> row_of(labels.size(), 0);
    while (std::getline(in, line)) {
        ++number;
        if (blank(line)) continue;
        const std::string place = name + ", line " + std::to_string(number);
        const std::vector<std::string> cells = split(line, separator);
        const auto found = index.find(cells[0]);
        if (found == index.end()) {
            problem = place + ", column " + header[0] + ": population \"" + cells[0] +
                      "\" is not among the populations of the genotype data";
            return false;
        }
        const size_t j = found->second;
        if (row_of[j] != 0) {
            problem = place + ", column " + header[0] + ": population \"" + cells[0] +
                      "\" was given already on line " + std::to_string(row_of[j]);
            return false;
        }
        row_of[j] = number;
        for (size_t k = 0; k < picked.size(); ++k) {
            const size_t c = picked[k];
            const std::string column = place + ", column " + header[c] + ": ";
            if (c >= cells.size()) {
                problem = column + "the row has only " + std::to_string(cells.size()) + " cells";
                return false;
            }
            size_t pos = 0;
            double value = 0;
            const Scan scan = scan_real(cells[c], pos, value);
            if (scan != Scan::ok || pos != cells[c].size()) {
                problem = column + "not a number: \"" + cells[c] + "\"";
                return false;
            }
            table.values[k][j] = value;
        }
    }
    for (size_t j = 0; j < labels.size(); ++j) {
        if (row_of[j] == 0) {
            problem = name + ": no row for population \"" + labels[j] + "\"";
            return false;
        }
    }
    return true;
}

std::vector<std::string> environment_factor_names(const std::string& path,
                                                  const std::vector<std::string>& columns) {
    if (!columns.empty()) return columns;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line) && blank(line)) {
    }
    if (blank(line)) return {};
    std::vector<std::string> header =
        split(line, line.find('\t') != std::string::npos ? '\t' : ',');
    header.erase(header.begin());
    return header;
}

bool read_environment_file(const std::string& path, const std::vector<std::string>& labels,
                           const std::vector<std::string>& columns, FactorTable& table,
                           std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = could_not_open_message(path, std::strerror(errno));
        return false;
    }
    return read_environment_table(in, path, labels, columns, table, problem);
}

}  // namespace tarvek
