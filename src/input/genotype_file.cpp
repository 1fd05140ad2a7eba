#include "input/genotype_file.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "input/check_report.h"
#include "input/text_scan.h"

namespace tarvek {

namespace {

using std::to_string;

// What reading has met so far.
struct GenotypeReading {
    ModelState& state;
    TextCursor cursor;
    std::ostream* report;
    MemoryBudget& budget;
    bool loci_seen = false;
    bool populations_seen = false;
    bool block_seen = false;
    std::vector<char> has_block{};  // per population: its block has been read
    int32_t first_block = -1;       // two populations with a block, to compare K with
    int32_t second_block = -1;
};

// The fewest bytes a locus line or a [pop] line can take: four numbers with
// three blanks between them, or "[pop]=" and a digit; line ends not counted.
constexpr int64_t min_line_bytes = 7;

// Takes the count of a [loci] or [populations] key (`what`) from the rest of
// its line. A count must be a number of at least 0: a data set without loci
// is valid (its likelihood is 0, so a run samples the prior).
bool read_key_count(GenotypeReading& r, int32_t key_line, const std::string& what, int32_t& count) {
    std::string rest;
    if (!read_rest_of_line(r.cursor, rest)) return false;
    size_t pos = 0;
    int32_t value = 0;
    const Scan scan = scan_int(rest, pos, value);
    const std::string number = "the number of " + what;
    if (scan == Scan::none) {
        return fail_at(r.cursor, key_line, number + " cannot be read: " + token_at(rest, pos));
    }
    if (scan == Scan::out_of_range) return fail_at(r.cursor, key_line, number + " is out of range");
    if (value < 0) {
        return fail_at(r.cursor, key_line, number + " cannot be negative: " + to_string(value));
    }
    count = value;
    return true;
}

// Arrays this large are made only for counts the file can hold.
constexpr uint64_t large_allocation = uint64_t{64} << 20;

// Whether the rest of the file can hold a [pop] block with a line for each
// locus for every population (a count not given yet taken as 1); else shows
// why not at `key_line`. `counted` names the count being read. Counts whose
// arrays are small are left to the reading itself, which tells where the data
// stops; the bound keeps a few bytes from claiming gigabytes.
bool fits_in_file(GenotypeReading& r, int32_t key_line, int32_t loci, int32_t populations,
                  const std::string& counted) {
    // Each population's record, its chain values (theta, mu, accepted moves)
    // and factors, and the sample size and at least one count at each locus.
    const uint64_t per_population =
        sizeof(PopData) +
        (3 + static_cast<uint64_t>(std::max(r.state.nb_factors, 0))) * sizeof(double) +
        static_cast<uint64_t>(loci) * 2 * sizeof(int32_t);
    // Each locus's frequencies and where its counts start.
    const uint64_t needed = static_cast<uint64_t>(populations) * per_population +
                            static_cast<uint64_t>(loci) * (sizeof(FreqLocus) + sizeof(int64_t));
    const uint64_t room = r.budget.limit > r.budget.used ? r.budget.limit - r.budget.used : 0;
    if (needed <= large_allocation && needed <= room) return true;
    const int64_t left = bytes_left(r.cursor);
    if (left < 0) return true;  // a pipe: the allocation guard alone applies
    const int64_t block = min_line_bytes * (int64_t{loci} + 1);
    // Loci without any population are refused at the end of the file: until
    // then they are bounded as if for one.
    populations = std::max(populations, 1);
    if (populations <= left / block) return true;
    const std::string blocks = populations == 1
                                   ? "a [pop] block with a line for every locus takes"
                                   : "each of the " + to_string(populations) +
                                         " [pop] blocks, with a line for every locus, takes";
    return fail_at(r.cursor, key_line,
                   "the file has only " + to_string(left) + " bytes left, too few for " + counted +
                       ": " + blocks + " at least " + to_string(block) + " bytes");
}

bool read_loci_key(GenotypeReading& r, int32_t key_line) {
    if (r.block_seen) {
        return fail_at(r.cursor, key_line, "[loci] is given again after a [pop] block");
    }
    ModelState& s = r.state;
    int32_t loci = 0;
    if (!read_key_count(r, key_line, "loci", loci) ||
        !fits_in_file(r, key_line, loci, r.populations_seen ? s.nb_pop : 1,
                      to_string(loci) + (loci == 1 ? " locus" : " loci"))) {
        return false;
    }
    s.nb_locus = loci;
    r.loci_seen = true;
    r.budget.line = key_line;
    if (r.report) write_loci_line(*r.report, s.nb_locus);
    return create_array(s.allele_freq, s.nb_locus, r.budget, [] { return "allele_freq "; }) &&
           create_array(s.count_offset, int64_t{s.nb_locus} + 1, r.budget,
                        [] { return "count_offset "; });
}

bool read_populations_key(GenotypeReading& r, int32_t key_line) {
    if (r.block_seen) {
        return fail_at(r.cursor, key_line, "[populations] is given again after a [pop] block");
    }
    ModelState& s = r.state;
    int32_t populations = 0;
    if (!read_key_count(r, key_line, "populations", populations) ||
        !fits_in_file(
            r, key_line, r.loci_seen ? s.nb_locus : 1, populations,
            to_string(populations) + (populations == 1 ? " population" : " populations"))) {
        return false;
    }
    s.nb_pop = populations;
    r.populations_seen = true;
    r.budget.line = key_line;
    if (r.report) write_populations_line(*r.report, s.nb_pop);
    const bool created = create_array(s.pop_data, s.nb_pop, r.budget, [] { return "pop_data "; }) &&
                         create_array(s.theta, s.nb_pop, r.budget, [] { return "theta "; }) &&
                         create_array(s.mu, s.nb_pop, r.budget, [] { return "mu "; }) &&
                         create_array(s.acc_theta, s.nb_pop, r.budget, [] { return "acc_theta "; });
    if (created) r.has_block.assign(static_cast<size_t>(s.nb_pop), 0);
    return created;
}

// "population p, locus l: ", the place of a locus line in messages.
std::string locus_place(int32_t p, int32_t l) {
    return "population " + to_string(p) + ", locus " + to_string(l) + ": ";
}

// Reads the K allele counts that follow n and K on a locus line into
// `counts`; with `counts` null only checks that they can be read.
bool read_allele_counts(GenotypeReading& r, std::string_view text, size_t pos, int32_t k,
                        int32_t* counts, int32_t p, int32_t l, int32_t line) {
    for (int32_t a = 0; a < k; ++a) {
        int32_t count = 0;
        const Scan scan = scan_int(text, pos, count);
        if (counts != nullptr) counts[a] = count;
        if (scan == Scan::ok && count >= 0) continue;
        const std::string allele = locus_place(p, l) + "allele count " + to_string(a + 1);
        if (scan == Scan::none && pos == text.size()) {
            return fail_at(r.cursor, line,
                           locus_place(p, l) + "only " + to_string(a) + " of " + to_string(k) +
                               " allele counts are given");
        }
        if (scan == Scan::none) {
            return fail_at(r.cursor, line, allele + " is not an integer: " + token_at(text, pos));
        }
        if (scan == Scan::out_of_range) return fail_at(r.cursor, line, allele + " is out of range");
        return fail_at(r.cursor, line, allele + " is negative (" + to_string(count) + ")");
    }
    return true;
}

// n and K of a locus line.
struct LocusSizes {
    int32_t total = 0;
    int32_t alleles = 0;
};

// Reads n and K of a locus line.
bool read_locus_sizes(GenotypeReading& r, std::string_view text, size_t& pos, LocusSizes& locus,
                      int32_t p, int32_t l, int32_t line) {
    const Scan n_scan = scan_int(text, pos, locus.total);
    if (n_scan == Scan::out_of_range) {
        return fail_at(r.cursor, line,
                       locus_place(p, l) + "the number of gene copies is out of range");
    }
    if (n_scan == Scan::none) {
        return fail_at(
            r.cursor, line,
            locus_place(p, l) + "the number of gene copies cannot be read: " + token_at(text, pos));
    }
    // A K beyond the 32-bit range is kept clamped: its array cannot be made.
    if (scan_int(text, pos, locus.alleles) == Scan::none) {
        return fail_at(
            r.cursor, line,
            locus_place(p, l) + "the number of alleles cannot be read: " + token_at(text, pos));
    }
    return true;
}

// Whether the blocks read so far have fixed K at every locus (count_offset):
// the first whole block does.
bool loci_shaped(const GenotypeReading& r) {
    return r.first_block >= 0;
}

// Makes room for the counts of a locus line of the first block at the end of
// its population's counts, then checks K against the other populations and n.
// Room is made only when the rest of the line, from `pos`, has a character
// for each count: a line claiming more counts than it holds gets the message
// of its missing counts instead.
bool check_locus_sizes(GenotypeReading& r, std::string_view text, size_t pos,
                       const LocusSizes& locus, int32_t p, int32_t l, int32_t reference,
                       int32_t line) {
    const int32_t k = locus.alleles;
    if (k > 0 && static_cast<uint64_t>(k) > text.size() - pos &&
        !read_allele_counts(r, text, pos, k, nullptr, p, l, line)) {
        return false;
    }
    ModelState& s = r.state;
    // Once K is fixed, the counts have their room already: a negative K still
    // gets the message of a count array that cannot be made.
    bool made = loci_shaped(r) && k >= 0;
    if (!loci_shaped(r) && reserve_bytes(r.budget, k, sizeof(int32_t))) {
        std::vector<int32_t>& counts = s.pop_data[p - 1].allele_count;
        try {
            counts.resize(counts.size() + static_cast<size_t>(k));
            made = true;
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
    }
    if (!made) {
        show_allocation_failure(
            r.budget, "pop[" + to_string(p) + "locus[" + to_string(l) + "].data_allele_count");
        return false;
    }
    if (k == 0) return fail_at(r.cursor, line, locus_place(p, l) + "the number of alleles is 0");
    // Once K is fixed, a block given again for the first population is held
    // to it too.
    if (reference < 0 && loci_shaped(r)) reference = r.first_block;
    const int32_t other =
        reference >= 0 ? static_cast<int32_t>(s.count_offset[l] - s.count_offset[l - 1]) : k;
    if (other != k) {
        return fail_at(r.cursor, line,
                       locus_place(p, l) + to_string(k) + " alleles, but population " +
                           to_string(reference + 1) + " has " + to_string(other));
    }
    if (locus.total < 0) {
        return fail_at(r.cursor, line,
                       locus_place(p, l) + "the number of gene copies is negative (" +
                           to_string(locus.total) + ")");
    }
    if (!loci_shaped(r)) s.count_offset[l] = s.count_offset[l - 1] + k;
    return true;
}

bool read_locus_line(GenotypeReading& r, int32_t p, int32_t l, int32_t reference) {
    const int32_t line = r.cursor.line;
    std::string text;
    size_t pos = 0;
    int32_t number = 0;
    const bool read = read_whole_line(r.cursor, text);
    if (r.cursor.failed) return false;
    if (!read || scan_int(text, pos, number) != Scan::ok || number != l) {
        r.cursor.messages.show_message("Could not find allele count for population " +
                                       to_string(p) + " at locus " + to_string(l) + "\n" +
                                       place_of(r.cursor.name, line));
        return false;
    }
    r.budget.line = line;
    LocusSizes locus;
    if (!read_locus_sizes(r, text, pos, locus, p, l, line) ||
        !check_locus_sizes(r, text, pos, locus, p, l, reference, line)) {
        return false;
    }
    ModelState& s = r.state;
    s.pop_data[p - 1].allele_total[l - 1] = locus.total;
    FreqLocus& freq = s.allele_freq[l - 1];
    freq.nb_alleles = locus.alleles;
    if (p == 1 && !create_array(freq.allele, locus.alleles, r.budget,
                                [&] { return "freq_locus[" + to_string(l) + "].allele"; })) {
        return false;
    }
    return read_allele_counts(r, text, pos, locus.alleles, counts_at(s, p - 1, l - 1), p, l, line);
}

// Checks the order of the keys and reads the population number of a block.
bool read_block_number(GenotypeReading& r, int32_t key_line, int32_t& p) {
    if (!r.loci_seen) return fail_at(r.cursor, key_line, "[pop] block before the [loci] key");
    if (!r.populations_seen) {
        return fail_at(r.cursor, key_line, "[pop] block before the [populations] key");
    }
    std::string rest;
    if (!read_rest_of_line(r.cursor, rest)) return false;
    size_t pos = 0;
    if (scan_int(rest, pos, p) == Scan::none) {
        return fail_at(r.cursor, key_line,
                       "the population number after [pop]= cannot be read: " + token_at(rest, pos));
    }
    if (p < 1 || p > r.state.nb_pop) {
        return fail_at(
            r.cursor, key_line,
            "population number " + to_string(p) + " is outside 1 to " + to_string(r.state.nb_pop));
    }
    return true;
}

bool read_pop_block(GenotypeReading& r, int32_t key_line) {
    int32_t p = 0;
    if (!read_block_number(r, key_line, p)) return false;
    r.block_seen = true;
    r.budget.line = key_line;
    ModelState& s = r.state;
    PopData& pop = s.pop_data[p - 1];
    if (!create_array(pop.allele_total, s.nb_locus, r.budget,
                      [&] { return "pop[" + to_string(p) + "].locus "; })) {
        return false;
    }
    // The first block's counts grow line by line; the others take the size
    // the first one fixed.
    if (!loci_shaped(r)) {
        release_array(pop.allele_count, r.budget);
    } else if (!create_array(pop.allele_count, s.count_offset[s.nb_locus], r.budget,
                             [&] { return "pop[" + to_string(p) + "].allele_count "; })) {
        return false;
    }
    if (s.nb_factors >= 1 && !create_array(pop.factor, s.nb_factors, r.budget,
                                           [&] { return "pop[" + to_string(p) + "].factor "; })) {
        return false;
    }
    // Every other population read so far gives the same K at each locus.
    const int32_t reference = r.first_block != p - 1 ? r.first_block : r.second_block;
    for (int32_t l = 1; l <= s.nb_locus; ++l) {
        if (!read_locus_line(r, p, l, reference)) return false;
    }
    r.has_block[p - 1] = 1;
    if (r.first_block < 0) {
        r.first_block = p - 1;
    } else if (r.second_block < 0 && r.first_block != p - 1) {
        r.second_block = p - 1;
    }
    return true;
}

// Every population needs a block with a line for each locus. Without loci
// (no [loci] key, or [loci]=0) there are no lines to give: the populations
// without a block get their empty arrays here.
bool every_population_has_block(GenotypeReading& r) {
    ModelState& s = r.state;
    if (s.nb_locus > 0 && s.nb_pop == 0) {
        return fail_at(r.cursor, r.cursor.line,
                       r.populations_seen
                           ? "there are " + to_string(s.nb_locus) + " loci but no population"
                           : "the file ends without a [populations] key");
    }
    for (int32_t j = 0; j < s.nb_pop; ++j) {
        if (r.has_block[j]) continue;
        if (s.nb_locus > 0) {
            return fail_at(
                r.cursor, r.cursor.line,
                "the file ends without a [pop] block for population " + to_string(j + 1));
        }
        PopData& pop = s.pop_data[j];
        if (s.nb_factors >= 1 && !create_array(pop.factor, s.nb_factors, r.budget, [&] {
                return "pop[" + to_string(j + 1) + "].factor ";
            })) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool read_genotype_file(ModelState& state, std::istream& genotype, const std::string& name,
                        std::ostream* report, MemoryBudget& budget) {
    GenotypeReading r{state, TextCursor{genotype, name, budget.messages}, report, budget};
    budget.file = &r.cursor.name;
    std::string key;
    int32_t key_line = 0;
    bool ok = true;
    while (ok && read_key_text(r.cursor, key, key_line)) {
        const std::string_view text = key;
        if (text.ends_with("[loci]")) {
            ok = read_loci_key(r, key_line);
        } else if (text.ends_with("[populations]")) {
            ok = read_populations_key(r, key_line);
        } else if (text.ends_with("[pop]")) {
            ok = read_pop_block(r, key_line);
        }
    }
    ok = ok && !r.cursor.failed && every_population_has_block(r);
    if (ok && state.count_offset.empty()) state.count_offset.assign(1, 0);  // no [loci] key
    budget.file = nullptr;  // the name lives in this reading only
    return ok;
}

}  // namespace tarvek
