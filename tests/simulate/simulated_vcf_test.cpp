/*
 * Checks that simulated data survive the way through a VCF and a popmap back to allele counts.
 * read_back writes both and converts them again, with the VCF in a folder that exists just for
 * that call. The first test compares the result with the simulator's counts after kept_counts has
 * applied the converter's rule for dropping alleles; the second looks at how many copies are left
 * when genotypes are missing.
 */
#include "simulate/simulated_vcf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <sstream>

#include "input/popmap.h"
#include "input/vcf_counts.h"

namespace tarvek {
namespace {

struct TempPath {
    std::filesystem::path path;
    TempPath() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvek-simulated-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer it is given, so pattern must be a writable
        // string; path takes its own copy of the result.
        path = mkdtemp(pattern.data());
    }
    // Two owners of one folder would each remove it, the first while the other may still need it.
    TempPath(const TempPath&) = delete;
    TempPath& operator=(const TempPath&) = delete;
    ~TempPath() {
        // With ec, file system errors are reported there and not thrown, as an exception leaving a
        // destructor ends the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Reads back the VCF and popmap written for `d`.
ConvertedData read_back(const SimulatedData& d, MtGenerator& g) {
    TempPath folder;
    const std::string vcf = (folder.path / "sim.vcf.gz").string();
    std::string problem;
    EXPECT_TRUE(write_simulated_vcf(vcf, d, g, problem)) << problem;
    std::stringstream popmap_text;
    write_simulated_popmap(popmap_text, d);
    Popmap popmap;
    EXPECT_TRUE(read_popmap(popmap_text, "popmap", popmap, problem)) << problem;
    ConvertedData data;
    VcfReport report;
    EXPECT_TRUE(read_vcf_counts(vcf, popmap, VcfFilters{}, data, report, problem)) << problem;
    return data;
}

// The simulated counts of locus l as the converter keeps them: alleles no
// population carries dropped (but the first), [pop][allele].
std::vector<std::vector<int32_t>> kept_counts(const SimulatedData& d, size_t l, int32_t& carried) {
    const size_t k = d.counts[0][l].size();
    std::vector<std::vector<int32_t>> kept(d.counts.size());
    carried = 0;
    for (size_t a = 0; a < k; ++a) {
        int32_t total = 0;
        for (const auto& pop : d.counts) total += pop[l][a];
        if (total > 0) ++carried;
        // Allele totals of 0, 5, 0 and 3 keep columns 0, 1 and 3 but give carried = 2: the first
        // allele keeps its column even when nobody carries it.
        if (a > 0 && total == 0) continue;
        for (size_t j = 0; j < d.counts.size(); ++j) kept[j].push_back(d.counts[j][l][a]);
    }
    return kept;
}

// With missing genotypes and populations without calls the VCF holds the
// simulation's own calls: the converter gives back the genotype file's counts.
TEST(SimulatedVcf, ConvertedCountsAreTheCountsTheSimulatorDrew) {
    struct Case {
        double missing, missing_populations;
    };
    for (const Case c : {Case{0, 0}, Case{0.3, 0}, Case{0.2, 0.25}}) {
        SCOPED_TRACE("missing " + std::to_string(c.missing) + ", populations " +
                     std::to_string(c.missing_populations));
        SimulationSettings s;
        s.populations = 5;
        s.loci = 40;
        s.min_alleles = 2;
        s.max_alleles = 6;
        s.sample_size = 11;  // odd: the last sample of each population is haploid
        s.missing = c.missing;
        s.missing_populations = c.missing_populations;
        MtGenerator g;
        seed(g, 17);
        const SimulatedData d = simulate(s, g);
        const ConvertedData data = read_back(d, g);
        size_t converted = 0;
        for (size_t l = 0; l < d.counts[0].size(); ++l) {
            int32_t carried = 0;
            const auto expected = kept_counts(d, l, carried);
            if (carried < 2) continue;  // monomorphic: dropped
            ASSERT_LT(converted, data.loci.size());
            // converted falls behind l by one for each dropped locus, so the two indices must not
            // be swapped.
            const ConvertedLocus& locus = data.loci[converted++];
            // The position comes from the simulated index, which shows that the right loci were
            // dropped: l = 4 must be at 5000 whatever came before it.
            EXPECT_EQ(locus.pos, static_cast<int64_t>((l + 1) * 1000));
            const size_t k = locus.alleles.size();
            ASSERT_EQ(k, expected[0].size()) << "locus " << l + 1;
            for (size_t j = 0; j < expected.size(); ++j) {
                // The counts are one flat array, population after population: with k = 3,
                // population j = 2 has entries 6 to 8.
                const std::vector<int32_t> got(
                    locus.counts.begin() + static_cast<ptrdiff_t>(j * k),
                    locus.counts.begin() + static_cast<ptrdiff_t>(j * k + k));
                EXPECT_EQ(got, expected[j]) << "locus " << l + 1 << ", population " << j + 1;
            }
        }
        EXPECT_EQ(converted, data.loci.size());
        // Without this the test would also pass if nearly all of the 40 loci were dropped.
        EXPECT_GT(converted, 30u);
        // 11 copies make five diploid samples and one haploid.
        EXPECT_EQ(data.populations[0].samples, 6);
    }
}

TEST(SimulatedVcf, MissingGenotypesLowerTheCopiesCounted) {
    SimulationSettings s;
    s.populations = 3;
    s.loci = 20;
    s.min_alleles = s.max_alleles = 2;
    s.sample_size = 40;
    s.missing = 0.3;
    MtGenerator g;
    seed(g, 5);
    const SimulatedData d = simulate(s, g);
    const ConvertedData data = read_back(d, g);
    int64_t counted = 0;
    for (const ConvertedLocus& locus : data.loci) {
        for (size_t j = 0; j < data.populations.size(); ++j) {
            const int32_t n = copies_counted(locus, j);
            EXPECT_LE(n, 40);
            // 40 copies are 20 diploids, and a missing genotype takes both of its copies.
            EXPECT_EQ(n % 2, 0);
            counted += n;
        }
    }
    // Full data would hold 3 x 40 = 120 copies at each converted locus; a missing rate of 0.3
    // leaves about 0.7 of them, well inside the bounds of 0.5 and 0.9.
    const auto all = static_cast<int64_t>(data.loci.size()) * 3 * 40;
    EXPECT_LT(counted, all * 9 / 10);
    EXPECT_GT(counted, all * 5 / 10);
}

}  // namespace
}  // namespace tarvek
