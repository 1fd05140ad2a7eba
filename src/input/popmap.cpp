/*
 * Turns lines of two fields into population labels, a list of samples and a lookup from sample to
 * population index. A label gets its index the first time it is met, through a map that lives only
 * as long as the reading. Reading stops at the first bad line, with the reason in the problem
 * text; the popmap then still holds the lines before it.
 */
#include "input/popmap.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "input/could_not_open.h"
#include "input/table_lines.h"

namespace tarvek {

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool read_popmap(std::istream& in, const std::string& name, Popmap& popmap, std::string& problem,
                 const ReadingHooks& hooks) {
    popmap = Popmap{};
    std::unordered_map<std::string, int32_t> label_index;
    TableLines lines(in, name, problem, hooks);
    std::string line;
    while (next_table_line(lines, line)) {
        const std::string text = trimmed(line);
        // The text is trimmed by now, so a "#" after leading blanks also starts a comment.
        if (text.empty() || text.front() == '#') continue;
        const std::string place = place_of(name, lines.number) + ": ";
        std::istringstream fields(text);
        std::string sample;
        std::string label;
        std::string extra;
        fields >> sample >> label;
        if (label.empty()) {
            problem = place + "expected a sample and its population, separated by a tab";
            return false;
        }
        if (fields >> extra) {
            problem = place + "more than two fields (" + quoted(extra) + "): sample TAB population";
            return false;
        }
        // A new label takes the present number of labels as its index, and a known one keeps its
        // own: labels B, A, B give 0, 1, 0.
        auto [where, inserted] =
            label_index.try_emplace(label, static_cast<int32_t>(popmap.labels.size()));
        if (inserted) popmap.labels.push_back(label);
        // try_emplace leaves an existing entry alone, so a repeated sample is detected without a
        // separate lookup.
        if (!popmap.sample_population.try_emplace(sample, where->second).second) {
            problem = place + "sample " + quoted(sample) + " is given a second time";
            return false;
        }
        popmap.samples.push_back(sample);
    }
    // The loop also ends when reading fails, so this must come before the empty check, which would
    // otherwise replace the message.
    if (lines.cursor.failed) return false;
    if (popmap.samples.empty()) {
        problem = name + ": no sample is listed";
        return false;
    }
    return true;
}

bool read_popmap_file(const std::string& path, Popmap& popmap, std::string& problem,
                      const ReadingHooks& hooks) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = could_not_open_message(path, std::strerror(errno));
        return false;
    }
    return read_popmap(in, path, popmap, problem, hooks);
}

}  // namespace tarvek
