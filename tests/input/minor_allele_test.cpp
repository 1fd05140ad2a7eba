#include "input/minor_allele.h"

#include <gtest/gtest.h>

namespace tarvek {
namespace {

TEST(MinorAllele, IsWhatTheMostCommonAlleleLeaves) {
    // Two populations: 2 alleles, then 3 (the least common allele is not the minor one).
    const MinorAllele two = minor_allele({7, 1, 4, 0}, 2);
    EXPECT_EQ(two.count, 1);
    EXPECT_EQ(two.copies, 12);
    const MinorAllele three = minor_allele({5, 1, 2, 4, 0, 0}, 3);
    EXPECT_EQ(three.count, 3);
    EXPECT_DOUBLE_EQ(three.frequency(), 0.25);
}

ConvertedData loci_of(const std::vector<std::vector<int32_t>>& counts) {
    ConvertedData data;
    for (const std::vector<int32_t>& c : counts) {
        ConvertedLocus locus;
        locus.alleles = {"A", "C"};
        locus.counts = c;
        data.loci.push_back(locus);
    }
    return data;
}

TEST(RareSites, AreBelowOneInTwentyAndWarnPastHalf) {
    // 1 of 20 is not rare; 1 of 21 is.
    const ConvertedData data = loci_of({{19, 1}, {20, 1}, {10, 10}, {39, 1}});
    EXPECT_EQ(rare_sites(data), 2);
    VcfReport report;
    report.sites_kept = 4;
    report.sites_rare = 2;
    EXPECT_EQ(rare_sites_warning(report), "");  // half is not more than half
    report.sites_rare = 3;
    EXPECT_EQ(rare_sites_warning(report),
              "3 of the 4 sites kept have a minor allele frequency below 0.05; rare variants "
              "inflate F. Leave them out with --min-maf 0.05 (or --min-mac).");
}

}  // namespace
}  // namespace tarvek
