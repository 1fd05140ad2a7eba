// The VCF/BCF reader on any bytes, written to a file as they come (plain VCF,
// bgzipped VCF or BCF: htslib tells them apart by their content), with a
// popmap of the samples a1, a2 (population A) and b1, b2 (B). It reads the
// file or refuses it with one message, and what it reads holds together.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_messages.h"
#include "input/vcf_counts.h"

using namespace tarvek;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/tarvek-fuzz-" + std::to_string(::getpid()) + ".vcf";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::istringstream popmap_text("a1\tA\na2\tA\nb1\tB\nb2\tB\n");
    Popmap popmap;
    std::string problem;
    fuzz::require(read_popmap(popmap_text, "pops.txt", popmap, problem), "the popmap reads");
    ConvertedData converted;
    VcfReport report;
    const bool ok = read_vcf_counts(path, popmap, VcfFilters{}, converted, report, problem);
    ::unlink(path.c_str());
    fuzz::require(ok == problem.empty(), "a problem exactly when the file is refused");
    if (!ok) return 0;
    fuzz::require(!converted.loci.empty(), "a file read keeps a site");
    fuzz::require(converted.populations.size() == 2, "the popmap's populations");
    for (const ConvertedLocus& locus : converted.loci) {
        fuzz::require(locus.alleles.size() >= 2, "a site kept has two alleles at least");
        fuzz::require(locus.counts.size() == locus.alleles.size() * 2,
                      "a count per population and allele");
        for (const int32_t c : locus.counts) fuzz::require(c >= 0, "counts are not negative");
    }
    fuzz::require(report.sites_kept == static_cast<int64_t>(converted.loci.size()) &&
                      report.sites_kept <= report.sites_read,
                  "the report counts the sites read and kept");
    return 0;
}
