/*
 * Cuts a comma-separated list into regions and stops at the first item that does not fit.
 * parse_regions hands each piece to read_region, which splits it and reads its numbers through
 * read_position. A bound left out stays 0, which read_position refuses as a given value, so 0 can
 * mark an open end.
 */
#include "input/vcf_regions.h"

#include <charconv>

#include "input/text_scan.h"

namespace tarvek {

namespace {

// A position: decimal digits, from 1.
bool read_position(std::string_view text, int64_t& value) {
    if (text.empty()) return false;
    // Parsing stops at the first character that is no digit, hence the check of the end: "12x"
    // reads as 12 but is refused. A number too large for int64_t gives an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 1 &&
           text.front() != '-' && text.front() != '+';
}

bool read_region(std::string_view item, VcfRegion& region, std::string& problem) {
    const std::string expected = "--regions: " + quoted(item) +
                                 " is not a region: expected chr, chr:from or chr:from-to, "
                                 "positions from 1";
    if (item.empty()) {
        problem = "--regions: an empty region in the list (two commas, or one at either end)";
        return false;
    }
    if (item.find_first_of(" \t\r\n") != std::string_view::npos) {
        problem = expected;
        return false;
    }
    // The last colon splits, so "a:b:5-9" gives contig "a:b", from 5 and to 9.
    const size_t colon = item.rfind(':');
    region.contig = std::string(item.substr(0, colon));
    if (colon == std::string_view::npos) return true;
    const std::string_view range = item.substr(colon + 1);
    const size_t dash = range.find('-');
    const bool from_ok = read_position(range.substr(0, dash), region.from);
    // "chr:5" and "chr:5-" read alike: both leave the end at 0.
    const bool to_ok = dash == std::string_view::npos || dash + 1 == range.size() ||
                       read_position(range.substr(dash + 1), region.to);
    if (region.contig.empty() || !from_ok || !to_ok) {
        problem = expected;
        return false;
    }
    if (region.to != 0 && region.to < region.from) {
        problem = "--regions: " + quoted(item) + " ends before it starts";
        return false;
    }
    return true;
}

}  // namespace

// On failure the regions before the faulty one stay in the list. Empty text counts as one empty
// item and fails.
bool parse_regions(const std::string& text, std::vector<VcfRegion>& regions, std::string& problem) {
    regions.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string_view item = std::string_view(text).substr(
            start, comma == std::string::npos ? text.npos : comma - start);
        VcfRegion region;
        if (!read_region(item, region, problem)) return false;
        regions.push_back(std::move(region));
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

}  // namespace tarvek
