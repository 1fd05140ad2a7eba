/*
 * Reads rows of individuals with whole-number alleles, in one row or two per individual, and adds
 * them to per-locus counts by population. The first row is held back until the second shows
 * whether it names the loci; the first genotype row then fixes the width that later rows must
 * have. Each row goes through read_row, which fills a buffer of two alleles per locus and passes
 * it to count_individual once the individual is complete. The coded loci are turned into the
 * converted data only after the last row, and a failure at any step ends the reading.
 */
#include "input/structure_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input/allele_codes.h"
#include "input/could_not_open.h"
#include "input/table_lines.h"
#include "input/text_scan.h"

namespace tarvek {

namespace {

// The fields are views into the line, so they must be copied before the line's buffer is read into
// again. Runs of blanks and tabs count as one separator.
void split_fields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) return;
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
}

// The whole text must be one number that fits 32 bits: "-9" is accepted, while "12a", "+3" and an
// empty text are not.
bool whole_number(std::string_view text, int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty();
}

// A row of fields kept with its line number.
struct Row {
    std::vector<std::string> fields;
    int32_t line = 0;
};

// The state of one reading, shared by the helpers below. The references are to the caller's
// objects, which must outlive it; the other members grow as rows arrive.
struct StructureReading {
    const std::string& name;
    const StructureLayout& layout;
    ConvertedData& data;
    VcfReport& report;
    std::string& problem;
    size_t per_locus = 1;  // allele columns per locus in a row
    size_t first = 2;      // the column of the first allele
    size_t width = 0;      // fields of a genotype row; 0 until known
    std::vector<std::string> locus_names = {};
    std::vector<CodedLocus> loci = {};
    std::unordered_map<std::string, size_t> population_of = {};
    Row held = {};  // the first row of an individual of two rows, while its second is read
    bool holding = false;
    // Locus l has its two alleles at 2l and 2l + 1 whichever row layout is used, so counting need
    // not know the layout.
    std::vector<int32_t> codes = {};  // the alleles of the individual being read, locus by locus

    // Returns false so that a caller can set the problem and leave in one statement.
    bool fail(int32_t line, const std::string& what) {
        problem = name + ", line " + std::to_string(line) + ": " + what;
        return false;
    }
};

// Whether `fields` can be a row of genotypes: as many fields as a row must
// have, whole numbers where the alleles go.
bool genotype_shaped(const StructureReading& r, const std::vector<std::string>& fields) {
    // The size test comes first because the subtraction is unsigned and would wrap for a short
    // row. With two leading columns and two alleles per locus, 6 fields pass as 2 loci and 5
    // fields do not.
    if (fields.size() < r.first + r.per_locus || (fields.size() - r.first) % r.per_locus != 0) {
        return false;
    }
    int32_t code = 0;
    for (size_t f = r.first; f < fields.size(); ++f) {
        if (!whole_number(fields[f], code)) return false;
    }
    return true;
}

// Sets the shape of the genotype rows from the first one (`fields`, at `line`).
bool set_width(StructureReading& r, const std::vector<std::string>& fields, int32_t line) {
    if (fields.size() < r.first + r.per_locus || (fields.size() - r.first) % r.per_locus != 0) {
        return r.fail(line, std::to_string(fields.size()) +
                                " fields; a row of genotypes holds the individual's label, its "
                                "population, " +
                                std::to_string(r.layout.extra_columns) + " extra column" +
                                (r.layout.extra_columns == 1 ? "" : "s") + " and then " +
                                (r.per_locus == 1 ? "one allele" : "two alleles") + " per locus");
    }
    r.width = fields.size();
    // With one extra column and two alleles per locus, a row of 9 fields gives (9 - 3) / 2 = 3
    // loci and 6 codes.
    const size_t nb_loci = (r.width - r.first) / r.per_locus;
    r.loci.assign(nb_loci, CodedLocus{});
    r.codes.assign(nb_loci * 2, 0);
    return true;
}

// Takes the first row as locus names, given the first genotype row's width.
bool read_header(StructureReading& r, const Row& header) {
    const size_t nb_loci = r.loci.size();
    // Names may stand alone or be laid out like a genotype row. In the second form each name is
    // taken from the column of its locus's first allele: columns 2 and 4 for two loci after two
    // leading columns, when a row has both alleles.
    if (header.fields.size() == nb_loci) {
        r.locus_names = header.fields;
    } else if (header.fields.size() == r.width) {
        for (size_t l = 0; l < nb_loci; ++l)
            r.locus_names.push_back(header.fields[r.first + l * r.per_locus]);
    } else {
        return r.fail(header.line, "a first row of locus names has one name per locus (" +
                                       std::to_string(nb_loci) + "), not " +
                                       std::to_string(header.fields.size()) +
                                       " (the genotype rows have " + std::to_string(r.width) +
                                       " fields)");
    }
    return true;
}

// Reads the alleles of `row` into r.codes, the `copy`th of each locus.
bool read_alleles(StructureReading& r, const Row& row, size_t copy) {
    // The field indexes below rest on this width, and so do the callers' uses of fields 0 and 1,
    // as the width exceeds the two leading columns.
    if (row.fields.size() != r.width) {
        return r.fail(row.line, std::to_string(row.fields.size()) +
                                    " fields; the rows before have " + std::to_string(r.width));
    }
    for (size_t l = 0; l < r.loci.size(); ++l) {
        for (size_t c = 0; c < r.per_locus; ++c) {
            const std::string& text = row.fields[r.first + l * r.per_locus + c];
            int32_t code = 0;
            if (!whole_number(text, code)) {
                return r.fail(row.line, "allele " + quoted(text) + " of locus " +
                                            printable(r.locus_names[l]) + " is not a whole number");
            }
            // A row with both alleles uses copy 0 and c = 0, 1; with two rows c stays 0 and copy
            // picks the slot. Either way both slots of the locus are filled before it is counted.
            r.codes[l * 2 + copy + c] = code;
        }
    }
    return true;
}

// Counts the individual whose alleles r.codes holds, of population `label`.
void count_individual(StructureReading& r, const std::string& label) {
    // The index offered is the present number of populations, which is right only because the
    // label is appended afterwards. The loci are extended for a new population before anything is
    // counted for it.
    auto [found, added] = r.population_of.emplace(label, r.data.populations.size());
    if (added) {
        r.data.populations.push_back(ConvertedPopulation{label, 0, 0.0});
        add_population(r.loci);
    }
    const size_t p = found->second;
    const size_t nb_pop = r.data.populations.size();
    for (size_t l = 0; l < r.loci.size(); ++l) {
        CodedLocus& locus = r.loci[l];
        bool called = true;
        for (size_t c = 0; c < 2; ++c) {
            const int32_t code = r.codes[l * 2 + c];
            // A missing allele is left out by itself: with -9 as the missing code, alleles 3 and
            // -9 still count the 3, but the individual is not called at this locus.
            if (code == r.layout.missing) {
                called = false;
                continue;
            }
            count_code(locus, code, p, nb_pop);
        }
        if (called) ++locus.called[p];
    }
    ++r.data.populations[p].samples;
    // Raised once per individual, not per row, since this is reached only when both alleles of
    // each locus are in.
    ++r.report.samples_read;
    ++r.report.samples_used;
}

// Reads a genotype row: an individual of its own, or one of its two rows.
bool read_row(StructureReading& r, Row& row) {
    if (r.layout.rows == 1) {
        if (!read_alleles(r, row, 0)) return false;
        count_individual(r, row.fields[1]);
        return true;
    }
    if (!r.holding) {
        if (!read_alleles(r, row, 0)) return false;
        // The alleles are already in the codes; the row itself is kept for its label, population
        // and line number, to be compared with the second row. The caller's row is emptied by the
        // move and must not be used afterwards.
        r.held = std::move(row);
        r.holding = true;
        return true;
    }
    // Fills the second slot of each locus and leaves the first row's alleles in place, so nothing
    // may reset the codes between the two rows.
    if (!read_alleles(r, row, 1)) return false;
    r.holding = false;
    const std::string& label = r.held.fields[0];
    if (row.fields[0] != label) {
        return r.fail(row.line, "the second row of individual " + quoted(label) + " (line " +
                                    std::to_string(r.held.line) + ") is labelled " +
                                    quoted(row.fields[0]) + "; with two rows per individual " +
                                    "(--structure-rows 2) both rows give its label");
    }
    // The individual is counted once, under one population, so the rows have to agree on it.
    if (row.fields[1] != r.held.fields[1]) {
        return r.fail(row.line, "the two rows of individual " + quoted(label) +
                                    " give the populations " + quoted(r.held.fields[1]) + " and " +
                                    quoted(row.fields[1]));
    }
    count_individual(r, row.fields[1]);
    return true;
}

}  // namespace

bool read_structure(std::istream& in, const std::string& name, const StructureLayout& layout,
                    ConvertedData& data, VcfReport& report, std::string& problem,
                    const ReadingHooks& hooks, const VcfFilters& filters) {
    data = ConvertedData{};
    report = VcfReport{};
    StructureReading r{name, layout, data, report, problem};
    // Two rows per individual carry one allele per locus each; a single row carries both side by
    // side.
    r.per_locus = layout.rows == 1 ? 2 : 1;
    // The label and population come first; a negative number of extra columns is taken as none.
    r.first = 2 + static_cast<size_t>(std::max(layout.extra_columns, 0));
    TableLines lines(in, name, problem, hooks);
    std::string text;
    std::vector<std::string_view> views;
    Row first;  // the first row, until the second tells whether it names the loci
    bool has_first = false;
    int32_t last_line = 0;
    while (next_table_line(lines, text)) {
        split_fields(text, views);
        // Blank lines are skipped before any pairing, so one between the two rows of an individual
        // does not matter.
        if (views.empty()) continue;
        last_line = lines.number;
        Row row{std::vector<std::string>(views.begin(), views.end()), lines.number};
        // Only the first row that is not blank is held back; once the width is known this is not
        // entered again.
        if (!has_first && r.width == 0) {
            first = std::move(row);
            has_first = true;
            continue;
        }
        if (r.width == 0) {
            // The second row is one of genotypes: the first names the loci
            // when it has another width or cannot be one of genotypes.
            const bool header =
                first.fields.size() != row.fields.size() || !genotype_shaped(r, first.fields);
            // Must come before the names are read, because it sets the number of loci they are
            // checked against.
            if (!set_width(r, row.fields, row.line)) return false;
            if (header) {
                if (!read_header(r, first)) return false;
            } else {
                for (size_t l = 0; l < r.loci.size(); ++l)
                    r.locus_names.push_back("locus" + std::to_string(l + 1));
                // Counted before the current row, which keeps file order: it pairs the rows of an
                // individual correctly and numbers populations by first appearance.
                if (!read_row(r, first)) return false;
            }
            // Keeps the branch for a file of one row, after the loop, from handling the first row
            // again.
            has_first = false;
        }
        if (!read_row(r, row)) return false;
    }
    // Checked before the tests for incomplete files, so that a reading that broke off is not
    // reported as a file that is too short.
    if (lines.cursor.failed) return false;
    if (has_first) {
        // A file of one row: an individual when it can be one.
        if (!genotype_shaped(r, first.fields) || layout.rows == 2) {
            return r.fail(first.line, layout.rows == 2 && genotype_shaped(r, first.fields)
                                          ? "one row alone: with two rows per individual "
                                            "(--structure-rows 2) every individual has two"
                                          : "no row of genotypes after it");
        }
        // A lone row passes through the same steps as a longer file without names: width, numbered
        // locus names, then the row itself.
        if (!set_width(r, first.fields, first.line)) return false;
        for (size_t l = 0; l < r.loci.size(); ++l)
            r.locus_names.push_back("locus" + std::to_string(l + 1));
        if (!read_row(r, first)) return false;
    }
    if (r.width == 0) return r.fail(std::max(last_line, 1), "the file holds no individual");
    // A row still held means its partner never came, so the number of genotype rows is odd.
    if (r.holding) {
        return r.fail(r.held.line, "individual " + quoted(r.held.fields[0]) +
                                       " has one row; with two rows per individual "
                                       "(--structure-rows 2) the file has an even number of "
                                       "rows of genotypes");
    }
    // Needs the counts of all individuals, since the filters apply to whole loci; the names and
    // the loci match one to one by now.
    finish_coded_loci(r.locus_names, r.loci, filters, data, report);
    return true;
}

bool read_structure_file(const std::string& path, const StructureLayout& layout,
                         ConvertedData& data, VcfReport& report, std::string& problem,
                         const ReadingHooks& hooks, const VcfFilters& filters) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // errno is read at once, before another call can change it.
        problem = could_not_open_message(path, std::strerror(errno));
        return false;
    }
    return read_structure(in, path, layout, data, report, problem, hooks, filters);
}

}  // namespace tarvek
