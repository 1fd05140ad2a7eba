/*
 * Checks parse_regions from both sides: lists it must split into contigs with from and to bounds,
 * and lists it must refuse with a message. Both tests hand it a new vector and string, look at the
 * returned flag and then at what was filled in.
 */
#include "input/vcf_regions.h"

#include <gtest/gtest.h>

namespace tarvek {
namespace {

TEST(VcfRegions, ReadsContigsAndRanges) {
    std::vector<VcfRegion> regions;
    std::string problem;
    ASSERT_TRUE(parse_regions("chr1,chr2:100,chr3:5-,chrX:10-20,HLA-A*01:01:7-7", regions, problem))
        << problem;
    // Stops the test here on a wrong count, because the loop below indexes expected by the size of
    // regions and a sixth region would read past the array.
    ASSERT_EQ(regions.size(), 5u);
    // A bound that was not given is expected as 0, so chr2:100 and chr3:5- both have a to of 0. In
    // HLA-A*01:01:7-7 the range follows the last colon and the earlier colon stays in the contig
    // name.
    const std::pair<const char*, std::pair<int64_t, int64_t>> expected[] = {
        {"chr1", {0, 0}},
        {"chr2", {100, 0}},
        {"chr3", {5, 0}},
        {"chrX", {10, 20}},
        {"HLA-A*01:01", {7, 7}}};
    for (size_t i = 0; i < regions.size(); ++i) {
        EXPECT_EQ(regions[i].contig, expected[i].first);
        EXPECT_EQ(regions[i].from, expected[i].second.first);
        EXPECT_EQ(regions[i].to, expected[i].second.second);
    }
}

// Each of these ended the process inside htslib, or would have been read as
// something else; each is refused with the region at fault.
TEST(VcfRegions, RefusesWhatIsNoRegion) {
    const std::pair<const char*, const char*> cases[] = {
        {"chr1:-5", "\"chr1:-5\" is not a region"},
        {",,,", "an empty region in the list"},
        {"chr1,", "an empty region in the list"},
        {"", "an empty region in the list"},
        {"chr1:0-5", "\"chr1:0-5\" is not a region"},
        {"chr1:5-x", "\"chr1:5-x\" is not a region"},
        {"chr1:", "\"chr1:\" is not a region"},
        {":5-9", "\":5-9\" is not a region"},
        {"chr1:1-99999999999999999999", "is not a region"},
        {"chr 1", "\"chr 1\" is not a region"},
        {"chr1:20-10", "\"chr1:20-10\" ends before it starts"},
    };
    for (const auto& [text, fragment] : cases) {
        std::vector<VcfRegion> regions;
        std::string problem;
        EXPECT_FALSE(parse_regions(text, regions, problem)) << text;
        EXPECT_NE(problem.find(fragment), std::string::npos) << text << ": " << problem;
        // rfind from position 0 can match only at the very start, so the option name must be a
        // prefix, while the fragment above may stand anywhere.
        EXPECT_EQ(problem.rfind("--regions: ", 0), 0u) << problem;
    }
}

}  // namespace
}  // namespace tarvek
