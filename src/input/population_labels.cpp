/*
 * Reads population labels in one of two forms, chosen by the first line: a numbered map if it
 * starts with the word population and a tab, otherwise a plain list. In both, a label's position
 * in the vector is its population number less one, so gaps and misnumbered rows are refused. A
 * file without labels gives an empty vector and success.
 */
#include "input/population_labels.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "input/could_not_open.h"
#include "input/table_lines.h"

namespace tarvek {

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool read_population_labels(const std::string& path, std::vector<std::string>& labels,
                            std::string& problem) {
    labels.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = could_not_open_message(path, std::strerror(errno));
        return false;
    }
    TableLines lines(in, path, problem, {});
    std::string line;
    bool map = false;
    // Blank lines are only counted here, since they do no harm at the end of the file; a later
    // label makes them an error because its number would be in doubt.
    size_t blanks = 0;  // blank lines not yet followed by a label
    while (next_table_line(lines, line)) {
        if (lines.number == 1 && line.starts_with("population\t")) {
            map = true;
            continue;
        }
        if (trimmed(line).empty()) {
            ++blanks;
            continue;
        }
        const std::string place = place_of(path, lines.number) + ": ";
        if (blanks > 0) {
            problem = place + "a label after a blank line: give one label per line, in order";
            return false;
        }
        if (!map) {
            labels.push_back(trimmed(line));
            continue;
        }
        const size_t tab = line.find('\t');
        const std::string number = line.substr(0, tab);
        // Compared as text, so population 2 must be written "2"; "02" or " 2" is refused.
        const std::string expected = std::to_string(labels.size() + 1);
        if (tab == std::string::npos || number != expected) {
            problem = place + "expected population " + expected + ", a tab and its label";
            return false;
        }
        // Columns after the label are ignored: "2", "North" and "30" separated by tabs give North.
        // Without a second tab the label runs to the end of the line.
        const size_t end = line.find('\t', tab + 1);
        labels.push_back(line.substr(tab + 1, end == std::string::npos ? end : end - tab - 1));
    }
    return !lines.cursor.failed;
}

}  // namespace tarvek
