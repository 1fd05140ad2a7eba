/*
 * Turns GENEPOP text into per-population allele counts in one pass, holding one line at a time.
 * read_genepop drives it as a small state machine: title first, then locus names, then individuals
 * once a Pop line has been met. A GenepopReading carries the shared state, and read_individual
 * passes each token through split_genotype before adding its codes to the loci. Labels are made
 * unique and popmap samples checked for absence after the last line, and only then does
 * finish_coded_loci fill the output from the collected loci.
 */
#include "input/genepop_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "input/allele_codes.h"
#include "input/could_not_open.h"
#include "input/table_lines.h"

namespace tarvek {

namespace {

// Returns a copy, empty when the text is all blanks. Carriage returns count as blanks, so files
// with CRLF line ends read the same.
std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Expects text already trimmed. Case is ignored, so a locus named "pop" on a line of its own
// cannot be told from the start of a block.
bool is_pop_line(const std::string& text) {
    if (text.size() != 3) return false;
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "pop";
}

// Built by position in read_genepop, so the order of the first members matters. The references
// belong to the caller and must outlive the reading.
struct GenepopReading {
    const std::string& name;
    const Popmap* popmap;
    ConvertedData& data;
    VcfReport& report;
    std::string& problem;
    std::vector<std::string> locus_names;
    std::vector<CodedLocus> loci;
    int32_t line = 0;
    int32_t block = -1;           // population of the current Pop block without a popmap
    size_t code_width = 0;        // digits of every allele code of the file (2 or 3), 0 until seen
    int32_t code_width_line = 0;  // the line where that width was first seen

    // The result is always false, so a caller can report and leave in one statement.
    bool fail(const std::string& what) {
        problem = name + ", line " + std::to_string(line) + ": " + what;
        return false;
    }
};

// The allele codes of one genotype token: 2 or 3 digits (haploid), 4 or 6
// (diploid); a code 0 is missing.
bool split_genotype(GenepopReading& r, const std::string& token, size_t locus,
                    std::vector<int>& codes, size_t& width) {
    codes.clear();
    const bool digits = !token.empty() && std::all_of(token.begin(), token.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    const size_t n = token.size();
    const std::string genotype =
        "genotype " + quoted(token) + " of locus " + printable(r.locus_names[locus]);
    // A single digit is accepted only as "0", a missing genotype; "5" is refused because a
    // one-digit code has no valid width.
    if (!digits || (n != 1 && n != 2 && n != 3 && n != 4 && n != 6) || (n == 1 && token != "0")) {
        return r.fail(genotype + ": expected 2 or 3 digits (haploid) or 4 or 6 digits (diploid)");
    }
    if (n == 1) {
        codes.push_back(0);
        return true;
    }
    // Lengths 2 and 3 are one code, 4 and 6 are two: "0102" gives width 2, "120124" gives width 3.
    width = n <= 3 ? n : n / 2;
    // Codes of 2 and 3 digits cannot be told apart in one file: 0101 could be
    // alleles 01 and 01 or a haploid 101 written with a leading zero. A missing
    // genotype (only zeros) holds no code.
    const bool holds_codes = token.find_first_not_of('0') != std::string::npos;
    // The first genotype with a nonzero digit fixes the width for the whole file. After "0102",
    // "001002" is refused, while "000000" still passes.
    if (holds_codes && r.code_width == 0) {
        r.code_width = width;
        r.code_width_line = r.line;
    } else if (holds_codes && width != r.code_width) {
        return r.fail(genotype + ": allele codes of " + std::to_string(width) +
                      " digits, but those on line " + std::to_string(r.code_width_line) + " have " +
                      std::to_string(r.code_width) +
                      "; a GENEPOP file writes every code with the same number of digits");
    }
    // Runs once for a haploid token and twice for a diploid one: "120124" gives 120 and 124. At
    // most three digits reach stoi, so it cannot overflow, and leading zeros are read as decimal.
    for (size_t start = 0; start < n; start += width) {
        codes.push_back(std::stoi(token.substr(start, width)));
    }
    return true;
}

// With a popmap the individual's name decides and the Pop blocks have no say. The -1 returned with
// `skip` set must not be used as an index.
int32_t population_of(GenepopReading& r, const std::string& individual, bool& skip) {
    skip = false;
    if (!r.popmap) return r.block;
    const auto found = r.popmap->sample_population.find(individual);
    if (found == r.popmap->sample_population.end()) {
        skip = true;
        return -1;
    }
    return found->second;
}

bool read_individual(GenepopReading& r, const std::string& text, std::vector<char>& seen) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return r.fail("expected an individual: name , genotype genotype ... (no comma in " +
                      quoted(text) + ")");
    }
    // The first comma ends the name, so a name can hold inner blanks but no comma.
    const std::string individual = trimmed(std::string_view(text).substr(0, comma));
    std::istringstream fields(text.substr(comma + 1));
    std::vector<std::string> tokens;
    for (std::string token; fields >> token;) tokens.push_back(token);
    if (tokens.size() != r.locus_names.size()) {
        return r.fail("individual " + quoted(individual) + " has " + std::to_string(tokens.size()) +
                      " genotypes; there are " + std::to_string(r.locus_names.size()) + " loci");
    }
    // Must run before the sample count is raised below, since a count of 0 is what marks the
    // block's first individual.
    if (!r.popmap && r.data.populations[static_cast<size_t>(r.block)].samples == 0) {
        r.data.populations[static_cast<size_t>(r.block)].label = individual;
    }
    ++r.report.samples_read;
    bool skip = false;
    const int32_t p = population_of(r, individual, skip);
    std::vector<int> codes;
    for (size_t l = 0; l < tokens.size(); ++l) {
        size_t width = 2;
        if (!split_genotype(r, tokens[l], l, codes, width)) return false;
        // Individuals outside the popmap are dropped only after the token is checked: a malformed
        // genotype of theirs still fails the file, and their codes can fix the code width.
        if (skip) continue;
        CodedLocus& locus = r.loci[l];
        bool missing = false;
        for (const int code : codes) {
            if (code == 0) {
                missing = true;
                continue;
            }
            locus.width = std::max(locus.width, width);
            count_code(locus, code, static_cast<size_t>(p), r.data.populations.size());
        }
        // A half-missing genotype such as "0100" adds its known allele to the counts but does not
        // count as called.
        if (!missing) ++locus.called[static_cast<size_t>(p)];
    }
    if (skip) return true;
    if (r.popmap) {
        const auto order =
            std::find(r.popmap->samples.begin(), r.popmap->samples.end(), individual);
        // Relies on `samples` listing every name that sample_population holds; the position found
        // indexes `seen`.
        const size_t i = static_cast<size_t>(order - r.popmap->samples.begin());
        if (seen[i]) return r.fail("individual " + quoted(individual) + " is given a second time");
        seen[i] = 1;
    }
    ++r.data.populations[static_cast<size_t>(p)].samples;
    ++r.report.samples_used;
    return true;
}

void read_locus_names(const std::string& text, std::vector<std::string>& names) {
    size_t start = 0;
    // The bound includes text.size() so that a piece after the last comma is handled too. For
    // "a,b" the pieces end at 1 and 3, and start = 4 stops the loop. Empty pieces, as in "a,,b",
    // give no locus.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string locus = trimmed(std::string_view(text).substr(start, comma - start));
        if (!locus.empty()) names.push_back(locus);
        start = comma + 1;
    }
}

// Two Pop blocks whose first individuals share a name would share a label,
// and no environment table could tell them apart: the later ones get "_2",
// "_3", ... (the first number that makes the label new).
void make_labels_unique(std::vector<ConvertedPopulation>& populations) {
    // Holds every original label up front, so a new label cannot clash with one a later block
    // already has: A, A, A_2 becomes A, A_3, A_2.
    std::set<std::string> taken;
    for (const ConvertedPopulation& p : populations) taken.insert(p.label);
    std::set<std::string> given;
    for (ConvertedPopulation& p : populations) {
        if (given.insert(p.label).second) continue;
        for (int32_t k = 2;; ++k) {
            const std::string label = p.label + "_" + std::to_string(k);
            if (taken.insert(label).second) {
                p.label = label;
                given.insert(label);
                break;
            }
        }
    }
}

}  // namespace

bool read_genepop(std::istream& in, const std::string& name, const Popmap* popmap,
                  ConvertedData& data, VcfReport& report, std::string& problem,
                  const ReadingHooks& hooks, const VcfFilters& filters) {
    data = ConvertedData{};
    report = VcfReport{};
    GenepopReading r{name, popmap, data, report, problem, {}, {}};
    // Populations are created in label order before any line is read, because the numbers in
    // sample_population index this list.
    if (popmap) {
        for (const std::string& label : popmap->labels) {
            data.populations.push_back(ConvertedPopulation{label, 0, 0.0});
        }
    }
    std::vector<char> seen(popmap ? popmap->samples.size() : 0, 0);
    std::string text;
    bool title = true;
    bool in_pops = false;
    TableLines lines(in, name, problem, hooks);
    while (next_table_line(lines, text)) {
        r.line = lines.number;
        // The first line is skipped whatever it holds, even when it is blank or reads "Pop".
        if (title) {
            title = false;
            continue;
        }
        const std::string line = trimmed(text);
        if (line.empty()) continue;
        if (is_pop_line(line)) {
            // The first Pop line closes the list of loci, so their counters can be sized here.
            // Without a popmap `called` starts empty and grows with each block.
            if (!in_pops) {
                if (r.locus_names.empty()) return r.fail("Pop before any locus name");
                CodedLocus empty;
                empty.width = 2;
                empty.called.assign(data.populations.size(), 0);
                r.loci.assign(r.locus_names.size(), empty);
            } else if (!popmap && data.populations[static_cast<size_t>(r.block)].samples == 0) {
                return r.fail("Pop block without any individual before it");
            }
            in_pops = true;
            // With a popmap, Pop lines after the first change nothing, and blocks may be empty.
            if (!popmap) {
                data.populations.push_back(ConvertedPopulation{});
                r.block = static_cast<int32_t>(data.populations.size() - 1);
                add_population(r.loci);
            }
            continue;
        }
        if (!in_pops) {
            read_locus_names(line, r.locus_names);
            continue;
        }
        if (!read_individual(r, line, seen)) return false;
    }
    // The loop also ends when reading a line fails, so this test must come before the end-of-file
    // checks, which would replace the message.
    if (lines.cursor.failed) return false;
    if (!in_pops) {
        r.line = std::max(r.line, 1);
        return r.fail("no Pop line: the file has no population");
    }
    if (!popmap && data.populations.back().samples == 0) {
        return r.fail("the last Pop block has no individual");
    }
    if (!popmap) make_labels_unique(data.populations);
    if (popmap) {
        // Reports the first absent sample in popmap order, without a line number because no single
        // line is at fault.
        for (size_t i = 0; i < seen.size(); ++i) {
            if (!seen[i]) {
                problem = name + ": individual " + quoted(popmap->samples[i]) +
                          " of the popmap is not in the file";
                return false;
            }
        }
    }
    finish_coded_loci(r.locus_names, r.loci, filters, data, report);
    return true;
}

bool read_genepop_file(const std::string& path, const Popmap* popmap, ConvertedData& data,
                       VcfReport& report, std::string& problem, const ReadingHooks& hooks,
                       const VcfFilters& filters) {
    // Binary mode leaves line ends untranslated; stray carriage returns go when lines are trimmed.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = could_not_open_message(path, std::strerror(errno));
        return false;
    }
    return read_genepop(in, path, popmap, data, report, problem, hooks, filters);
}

}  // namespace tarvek
