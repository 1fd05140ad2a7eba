// The STRUCTURE-format reader on any bytes. The first byte chooses the layout
// and the filters: bit 0 one row per individual (else two), bits 1-2 the
// extra columns, bit 3 the missing code 0 (else -9), bit 4 --min-maf 0.1,
// bit 5 --min-mac 2; the rest is the file. The reader reads the text or
// refuses it with one message naming the file, and what it reads holds
// together.
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "fuzz_messages.h"
#include "input/minor_allele.h"
#include "input/structure_file.h"

using namespace tarvek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = bytes[0];
    StructureLayout layout;
    layout.rows = (choice & 1) ? 1 : 2;
    layout.extra_columns = (choice >> 1) & 3;
    layout.missing = (choice & 8) ? 0 : -9;
    VcfFilters filters;
    if (choice & 16) filters.min_maf = 0.1;
    if (choice & 32) filters.min_mac = 2;
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes) + 1, size - 1));
    ConvertedData data;
    VcfReport report;
    std::string problem;
    const bool ok = read_structure(in, "data.str", layout, data, report, problem, {}, filters);
    fuzz::require(ok == problem.empty(), "a problem exactly when the file is refused");
    if (!ok) {
        fuzz::require(problem.rfind("data.str, line ", 0) == 0,
                      "the problem names the file and the line");
        return 0;
    }
    std::set<std::string> labels;
    int64_t samples = 0;
    for (const ConvertedPopulation& p : data.populations) {
        labels.insert(p.label);
        samples += p.samples;
        fuzz::require(p.samples > 0, "a population has an individual");
        fuzz::require(p.called_fraction >= 0 &&
                          p.called_fraction <= static_cast<double>(data.loci.size()) + 1e-9,
                      "a population is called at most at every locus");
    }
    fuzz::require(labels.size() == data.populations.size(), "population labels are unique");
    fuzz::require(samples == report.samples_used && samples == report.samples_read,
                  "the report counts every individual");
    for (const ConvertedLocus& locus : data.loci) {
        const size_t k = locus.alleles.size();
        fuzz::require(k >= 2, "a locus kept has two alleles at least");
        fuzz::require(locus.counts.size() == k * data.populations.size(),
                      "a count per population and allele");
        for (size_t a = 1; a < k; ++a) {
            fuzz::require(std::stoll(locus.alleles[a - 1]) < std::stoll(locus.alleles[a]),
                          "the alleles are the codes in ascending order");
        }
        for (const int32_t c : locus.counts) fuzz::require(c >= 0, "counts are not negative");
        const MinorAllele m = minor_allele(locus.counts, k);
        fuzz::require(m.count > 0 && m.count >= filters.min_mac && m.frequency() >= filters.min_maf,
                      "a locus kept passes the filters");
    }
    fuzz::require(report.sites_kept == static_cast<int64_t>(data.loci.size()) &&
                      report.sites_read == report.sites_kept + report.dropped_monomorphic +
                                               report.dropped_min_maf + report.dropped_min_mac,
                  "the report counts every locus once");
    return 0;
}
