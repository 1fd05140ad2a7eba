// The readers of the tables users bring for a conversion, on any bytes: the
// popmap, the environment table, the GENEPOP file (alone and with a popmap)
// and the --regions list. The first byte chooses the reader (b % 5); the rest
// is its text. Each reads its text or refuses it with one message naming the
// file, and what it reads holds together.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_messages.h"
#include "input/environment_table.h"
#include "input/genepop_file.h"
#include "input/popmap.h"
#include "input/vcf_regions.h"

using namespace tarvek;

namespace {

// A refusal ends the checks early, because a popmap that was refused need not be complete.
void check_popmap(const std::string& text) {
    std::istringstream in(text);
    Popmap map;
    std::string problem;
    const bool ok = read_popmap(in, "pops.txt", map, problem);
    fuzz::require(ok == problem.empty(), "a problem exactly when the popmap is refused");
    if (!ok) {
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        fuzz::require(problem.rfind("pops.txt", 0) == 0, "the problem names the file");
        return;
    }
    fuzz::require(!map.samples.empty() && map.samples.size() == map.sample_population.size(),
                  "every sample listed once, with its population");
    for (const auto& [sample, p] : map.sample_population) {
        // The sign is tested first: a population of -1 would become a huge number in the cast to
        // size_t.
        fuzz::require(p >= 0 && static_cast<size_t>(p) < map.labels.size(),
                      "a sample's population is one of the labels");
    }
}

void check_environment(const std::string& text) {
    std::istringstream in(text);
    // These three labels fix the height of the table: each factor that is read must bring exactly
    // three values.
    const std::vector<std::string> labels = {"lake", "river", "sea"};
    FactorTable table;
    std::string problem;
    const bool ok = read_environment_table(in, "env.csv", labels, {}, table, problem);
    fuzz::require(ok == problem.empty(), "a problem exactly when the table is refused");
    if (!ok) {
        fuzz::require(problem.rfind("env.csv", 0) == 0, "the problem names the file");
        return;
    }
    fuzz::require(!table.names.empty() && table.values.size() == table.names.size(),
                  "one column of values per factor");
    for (const std::vector<double>& column : table.values) {
        fuzz::require(column.size() == labels.size(), "a value for every population");
        // Number parsers commonly accept words such as nan and inf, so a value that was read can
        // still fail to be finite.
        for (const double v : column) fuzz::require(std::isfinite(v), "values are finite");
    }
}

// Runs the GENEPOP reader in both its modes. The popmap is read either way, but is handed on only
// when with_popmap is set; otherwise the reader gets a null pointer and has just the file to go
// by.
void check_genepop(const std::string& text, bool with_popmap) {
    // Two populations, cold with A1 and B1 and warm with A2, so the popmap's grouping cuts across
    // the first letters of the names.
    std::istringstream popmap_text("A1\tcold\nA2\twarm\nB1\tcold\n");
    Popmap map;
    std::string problem;
    // This text is fixed, so a failure here points at the popmap reader and not at the fuzzer's
    // bytes.
    fuzz::require(read_popmap(popmap_text, "pops.txt", map, problem), "the popmap reads");
    std::istringstream in(text);
    ConvertedData data;
    VcfReport report;
    const bool ok =
        read_genepop(in, "micro.gen", with_popmap ? &map : nullptr, data, report, problem);
    fuzz::require(ok == problem.empty(), "a problem exactly when the file is refused");
    if (!ok) {
        fuzz::require(problem.rfind("micro.gen", 0) == 0, "the problem names the file");
        return;
    }
    std::set<std::string> labels;
    for (const ConvertedPopulation& p : data.populations) labels.insert(p.label);
    // The set drops repeats: two populations both called cold would leave one label against two
    // records.
    fuzz::require(labels.size() == data.populations.size(), "population labels are unique");
    for (const ConvertedLocus& locus : data.loci) {
        fuzz::require(locus.alleles.size() >= 2, "a locus kept has two alleles at least");
        // The counts lie in one flat array, so 3 alleles in 2 populations must give 6 entries.
        fuzz::require(locus.counts.size() == locus.alleles.size() * data.populations.size(),
                      "a count per population and allele");
        for (const int32_t c : locus.counts) fuzz::require(c >= 0, "counts are not negative");
    }
    fuzz::require(report.sites_kept == static_cast<int64_t>(data.loci.size()),
                  "the report counts the loci kept");
}

// Unlike the other readers, this one is given no file name, so only the presence of a problem is
// checked and not how its text begins.
void check_regions(const std::string& text) {
    std::vector<VcfRegion> regions;
    std::string problem;
    const bool ok = parse_regions(text, regions, problem);
    fuzz::require(ok == problem.empty(), "a problem exactly when the regions are refused");
    if (!ok) return;
    for (const VcfRegion& r : regions) {
        // An end of 0 is accepted with any start, while other ends may not lie before the start:
        // 500 to 0 and 500 to 500 pass, 500 to 400 does not.
        fuzz::require(!r.contig.empty() && r.from >= 0 && (r.to == 0 || r.to >= r.from),
                      "a region names a contig and a range in order");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no reader to choose, and data[0] must not be read.
    if (size == 0) return 0;
    // The explicit length keeps zero bytes inside the text. An input of one byte gives the chosen
    // reader an empty text.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // For a seed typed as text the character's code counts: "2" is 50 and goes to the popmap, "4"
    // is 52 and goes to GENEPOP without a popmap.
    switch (data[0] % 5) {
        case 0:
            check_popmap(text);
            break;
        case 1:
            check_environment(text);
            break;
        case 2:
            check_genepop(text, false);
            break;
        case 3:
            check_genepop(text, true);
            break;
        default:
            check_regions(text);
            break;
    }
    return 0;
}
