/*
 * Writes VCF text to a folder of its own for each test, reads it with read_vcf_counts and checks
 * the loci, the populations, the report and the messages. Records come from site(), whose calls
 * stand in the sample order of header_lines; popmap() assigns four of those five samples to two
 * populations and leaves x out. That lets many records give x an allele that must not affect the
 * result. Tables of cases cover allele counting, filters, frequency bounds and refusals, and
 * single tests cover file formats, undefined tags, damaged files, indexes and stop requests.
 */
#include "input/vcf_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <htslib/bgzf.h>

#include "converted_loci.h"
#include "input/popmap.h"
#include "variant_files.h"

namespace tarvek {
namespace {

using testing::TempFolder;
using testing::VariantFormat;
using testing::write_variants;

// The tests rely on what is defined here and on what is not: q10 is a known filter, while lowDP,
// DP and the contig chrUn are left out for the test of undefined tags. A new sample column would
// need one more call in every record.
const std::string header_lines =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=100000>\n"
    "##contig=<ID=2,length=100000>\n"
    "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
    "##FILTER=<ID=q10,Description=\"Low quality\">\n"
    "##ALT=<ID=DEL,Description=\"Deletion\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta1\ta2\tb1\tb2\tx\n";

// Populations A (a1, a2) and B (b1, b2); sample x is not in the popmap.
const std::string popmap_text = "a1\tA\na2\tA\nb1\tB\nb2\tB\n";

// A site: chromosome 1 at `pos`, REF and ALT as given, FILTER, then the GT of
// a1 a2 b1 b2 x.
std::string site(int pos, const std::string& ref_alt, const std::string& filter,
                 const std::string& calls, const std::string& chrom = "1") {
    // REF and ALT are split at the blank alone, so several alternatives stay joined by commas: "A
    // C,G" gives REF A and ALT C,G.
    std::istringstream alleles(ref_alt);
    std::string ref;
    std::string alt;
    alleles >> ref >> alt;
    std::string line = chrom + '\t' + std::to_string(pos) + "\t.\t" + ref + '\t' + alt + "\t.\t" +
                       filter + "\t.\tGT";
    // The number of calls is not checked here; there must be five, one for each sample column of
    // header_lines, with a lone "." for a sample without a call.
    std::istringstream gts(calls);
    std::string gt;
    while (gts >> gt) line += '\t' + gt;
    return line + '\n';
}

// `count` sites of chromosome 1, 7 bp apart, each kept by every filter.
std::string many_sites(int count) {
    // The positions have to stay within the contig length of 100000 given in the header: 4000
    // sites, the largest count used here, end at 100 + 7 * 3999 = 28093.
    std::string records;
    for (int i = 0; i < count; ++i)
        records += site(100 + 7 * i, "A C", "PASS", "0/1 0/0 0/0 0/1 .");
    return records;
}

// Built anew for each call from popmap_text. The check is an EXPECT because a gtest ASSERT returns
// without a value and so cannot stand in a function that returns a Popmap.
Popmap popmap() {
    Popmap map;
    std::string problem;
    std::istringstream in(popmap_text);
    EXPECT_TRUE(read_popmap(in, "popmap.txt", map, problem)) << problem;
    return map;
}

// Each locus as "position alleles | counts of each population ...".
std::vector<std::string> described(const ConvertedData& data) {
    // These sites have no ID, so the position names the locus; the chromosome is not shown.
    return testing::described(
        data, [](const ConvertedLocus& locus) { return std::to_string(locus.pos); });
}

// Records to append to header_lines, and the loci that default filters must leave of them.
struct CountCase {
    const char* name;
    std::string records;
    std::vector<std::string> loci;  // as described()
};

class CountsOfSites : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountsOfSites, GiveTheAlleleCountsOfEachPopulation) {
    const CountCase& c = GetParam();
    TempFolder folder;
    const std::string path =
        write_variants(folder, "sites", header_lines + c.records, VariantFormat::plain);
    ConvertedData data;
    VcfReport report;
    std::string problem;
    ASSERT_TRUE(read_vcf_counts(path, popmap(), VcfFilters{}, data, report, problem)) << problem;
    EXPECT_EQ(described(data), c.loci);
}

// The numbers of a locus are copies, not samples. In missing_and_half_missing, A has 0/1 and ./1,
// so one A and two C, and B has no copy at all but keeps its place as 0 0. In haploid_samples a
// bare 0 or 1 adds a single copy: 1 1 for A, then 1 3 from the 0/1 and 1/1 of B. In
// unused_alt_dropped the column of G goes and T moves up beside C, whereas an unused REF keeps its
// column of zeros, as unused_ref_kept shows.
INSTANTIATE_TEST_SUITE_P(
    Vcf, CountsOfSites,
    ::testing::Values(CountCase{"phased_and_unphased",
                                site(100, "A C", "PASS", "0|1 1/1 0/0 0|0 1/1"),
                                {"100 A,C | 1 3 | 4 0"}},
                      // ./1 counts one copy; a population without a call has n = 0.
                      CountCase{"missing_and_half_missing",
                                site(100, "A C", "PASS", "0/1 ./1 ./. . 1/1"),
                                {"100 A,C | 1 2 | 0 0"}},
                      // G is carried only by x, who is not in the popmap.
                      CountCase{"unused_alt_dropped",
                                site(100, "A C,G,T", "PASS", "0/1 0/3 0/0 3/3 2/2"),
                                {"100 A,C,T | 2 1 1 | 2 0 2"}},
                      CountCase{"monomorphic_dropped",
                                site(100, "A C", "PASS", "0/0 0/0 0/0 0/0 1/1") +
                                    site(200, "A C", "PASS", "0/1 0/0 0/0 0/0 0/0"),
                                {"200 A,C | 3 1 | 4 0"}},
                      CountCase{"haploid_samples",
                                site(100, "A C", "PASS", "0 1 0/1 1/1 ."),
                                {"100 A,C | 1 1 | 1 3"}},
                      CountCase{"symbolic_allele_is_missing",
                                site(100, "A <DEL>,C", "PASS", "0/1 0/2 2/2 0/0 ."),
                                {"100 A,C | 2 1 | 2 2"}},
                      CountCase{"spanning_deletion_is_missing",
                                site(100, "A *,C", "PASS", "0/1 0/2 2/2 0/0 ."),
                                {"100 A,C | 2 1 | 2 2"}},
                      CountCase{"unused_ref_kept",
                                site(100, "A C,G", "PASS", "1/2 1/1 2/2 1/2 ."),
                                {"100 A,C,G | 0 3 1 | 0 1 3"}}),
    [](const ::testing::TestParamInfo<CountCase>& p) { return std::string(p.param.name); });

// Three sites of chromosome 1 and one of chromosome 2, each with a trait for
// one filter.
const std::string filter_records =
    site(100, "A C", "PASS", "0/1 0/0 0/0 0/1 .") +      // kept by every filter
    site(150, "A C", "q10", "0/1 0/0 0/0 0/1 .") +       // FILTER q10
    site(180, "A C", ".", "0/1 ./. 0/0 0/1 .") +         // A: one of two samples called
    site(250, "A C,G", "PASS", "0/1 0/2 0/0 0/1 .") +    // three alleles
    site(120, "A C", "PASS", "0/1 0/0 0/0 0/1 .", "2");  // chromosome 2

// A filter setting with the positions it must leave of filter_records, in file order. The last
// one, 120, lies on chromosome 2, which is why it may follow 250.
struct FilterCase {
    const char* name;
    VcfFilters filters;
    std::vector<int> kept;  // positions
    // Points to the counter of the report in which this filter books its drops; null in the cases
    // that check no counter.
    int64_t VcfReport::*dropped;
    int64_t nb_dropped;
};

class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, DropTheirSitesAndCountThem) {
    const FilterCase& c = GetParam();
    TempFolder folder;
    // --regions needs an indexed file; the others read it as well.
    const std::string path = write_variants(folder, "filters", header_lines + filter_records,
                                            VariantFormat::bgzip, true);
    // write_variants returns an empty path when htslib could not write or index the file, which
    // would otherwise show up as a misleading read problem.
    ASSERT_FALSE(path.empty());
    ConvertedData data;
    VcfReport report;
    std::string problem;
    ASSERT_TRUE(read_vcf_counts(path, popmap(), c.filters, data, report, problem)) << problem;
    std::vector<int> kept;
    for (const ConvertedLocus& locus : data.loci) kept.push_back(static_cast<int>(locus.pos));
    EXPECT_EQ(kept, c.kept);
    // Calling the counter through a null member pointer is undefined, so the cases without one
    // skip this check.
    if (c.dropped) {
        EXPECT_EQ(report.*c.dropped, c.nb_dropped);
    }
    EXPECT_EQ(report.sites_kept, static_cast<int64_t>(c.kept.size()));
}

// Lets a case set one filter inside an expression and leave the rest at their defaults. The
// parameter is a plain function pointer, so the lambdas passed to it cannot capture anything.
VcfFilters with(void (*set)(VcfFilters&)) {
    VcfFilters f;
    set(f);
    return f;
}

// min_called applies to each population by itself: at 180, A has one of two samples called, 0.5,
// and fails 0.75, although three of the four samples together would reach it. A value equal to the
// bound passes, as the case with 0.5 shows. Thinning by 100 keeps 100, drops 150 and 180, which
// lie 50 and 80 bp after it, and keeps 250; it starts afresh on chromosome 2, so 120 stays there.
// Regions include their end points and may name a whole chromosome.
INSTANTIATE_TEST_SUITE_P(
    Vcf, Filters,
    ::testing::Values(
        FilterCase{"none", with([](VcfFilters&) {}), {100, 150, 180, 250, 120}, nullptr, 0},
        FilterCase{"pass_only",
                   with([](VcfFilters& f) { f.pass_only = true; }),
                   {100, 180, 250, 120},
                   &VcfReport::dropped_filter,
                   1},
        FilterCase{"min_called",
                   with([](VcfFilters& f) { f.min_called = 0.75; }),
                   {100, 150, 250, 120},
                   &VcfReport::dropped_min_called,
                   1},
        FilterCase{"min_called_half_passes",
                   with([](VcfFilters& f) { f.min_called = 0.5; }),
                   {100, 150, 180, 250, 120},
                   &VcfReport::dropped_min_called,
                   0},
        FilterCase{"max_alleles",
                   with([](VcfFilters& f) { f.max_alleles = 2; }),
                   {100, 150, 180, 120},
                   &VcfReport::dropped_max_alleles,
                   1},
        FilterCase{"thin",
                   with([](VcfFilters& f) { f.thin = 100; }),
                   {100, 250, 120},
                   &VcfReport::dropped_thin,
                   2},
        FilterCase{"regions",
                   with([](VcfFilters& f) { f.regions = "1:150-200"; }),
                   {150, 180},
                   nullptr,
                   0},
        FilterCase{"two_regions",
                   with([](VcfFilters& f) { f.regions = "1:240-260,2"; }),
                   {250, 120},
                   nullptr,
                   0}),
    [](const ::testing::TestParamInfo<FilterCase>& p) { return std::string(p.param.name); });

// Sites of known minor allele counts over the 8 copies of a1 a2 b1 b2 (x, not
// in the popmap, carries the alternative allele everywhere).
const std::string frequency_records =
    site(100, "A C", "PASS", "0/1 0/0 0/0 0/0 1/1") +    // MAC 1, MAF 1/8
    site(200, "A C", "PASS", "0/1 0/1 0/0 0/0 1/1") +    // MAC 2, MAF 2/8
    site(300, "A C", "PASS", "0/1 0/1 0/1 0/0 1/1") +    // MAC 3, MAF 3/8
    site(400, "A C", "PASS", "1/1 0/1 0/1 0/0 1/1") +    // MAC 4, MAF 4/8
    site(500, "A C,G", "PASS", "0/1 0/2 0/0 0/0 1/1") +  // MAC 2 (C and G), MAF 2/8
    site(600, "A C", "PASS", "0/1 ./. ./. ./. 1/1");     // MAC 1 of 2 copies, MAF 1/2

// One pair of bounds, where 0 leaves a bound off, with the positions kept and the sites dropped
// under each of the two counters.
struct FrequencyCase {
    const char* name;
    double min_maf;
    int64_t min_mac;
    std::vector<int> kept;  // positions
    int64_t dropped_maf;
    int64_t dropped_mac;
};

class FrequencyFilters : public ::testing::TestWithParam<FrequencyCase> {};

// Both counters are checked in every case, so a site booked under the wrong bound fails the test
// even when the right positions are kept.
TEST_P(FrequencyFilters, KeepTheBoundAndCountWhatTheyDrop) {
    const FrequencyCase& c = GetParam();
    TempFolder folder;
    const std::string path = write_variants(folder, "frequencies", header_lines + frequency_records,
                                            VariantFormat::plain);
    VcfFilters filters;
    filters.min_maf = c.min_maf;
    filters.min_mac = c.min_mac;
    ConvertedData data;
    VcfReport report;
    std::string problem;
    ASSERT_TRUE(read_vcf_counts(path, popmap(), filters, data, report, problem)) << problem;
    std::vector<int> kept;
    for (const ConvertedLocus& locus : data.loci) kept.push_back(static_cast<int>(locus.pos));
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(report.dropped_min_maf, c.dropped_maf);
    EXPECT_EQ(report.dropped_min_mac, c.dropped_mac);
    EXPECT_EQ(report.sites_kept, static_cast<int64_t>(c.kept.size()));
}

// The minor count takes in all copies but those of the commonest allele, so site 500 with one C
// and one G has 2 of 8, the same as site 200. At 0.25 just site 100 (1/8) falls; at 0.26 sites 200
// and 500 fall with it. Site 600 tells the two bounds apart: with 1 of 2 copies it passes any MAF
// up to one half but fails a MAC of 3. With both bounds set, MAF takes site 100 first, which
// leaves 200, 500 and 600 to MAC.
INSTANTIATE_TEST_SUITE_P(
    Vcf, FrequencyFilters,
    ::testing::Values(FrequencyCase{"none", 0, 0, {100, 200, 300, 400, 500, 600}, 0, 0},
                      FrequencyCase{
                          "maf_at_the_bound_kept", 0.25, 0, {200, 300, 400, 500, 600}, 1, 0},
                      FrequencyCase{"maf_just_above", 0.26, 0, {300, 400, 600}, 3, 0},
                      FrequencyCase{"maf_one_half", 0.5, 0, {400, 600}, 4, 0},
                      FrequencyCase{"mac_at_the_bound_kept", 0, 3, {300, 400}, 0, 4},
                      FrequencyCase{"mac_of_one", 0, 1, {100, 200, 300, 400, 500, 600}, 0, 0},
                      // --min-maf applies first; a site both take counts once.
                      FrequencyCase{"both", 0.25, 3, {300, 400}, 1, 3}),
    [](const ::testing::TestParamInfo<FrequencyCase>& p) { return std::string(p.param.name); });

TEST(VcfFormats, PlainBgzippedAndBcfGiveTheSameCounts) {
    TempFolder folder;
    const std::string text = header_lines + filter_records;
    std::vector<std::vector<std::string>> results;
    for (const VariantFormat format :
         {VariantFormat::plain, VariantFormat::bgzip, VariantFormat::bcf}) {
        // The same stem serves the three formats because the ending differs. The .vcf is written
        // each time, as it is the source from which htslib makes the other two.
        const std::string path = write_variants(folder, "formats", text, format);
        ASSERT_FALSE(path.empty());
        ConvertedData data;
        VcfReport report;
        std::string problem;
        ASSERT_TRUE(read_vcf_counts(path, popmap(), VcfFilters{}, data, report, problem))
            << path << ": " << problem;
        // All five sample columns count as read, x among them, but just the four in the popmap as
        // used.
        EXPECT_EQ(report.samples_read, 5);
        EXPECT_EQ(report.samples_used, 4);
        EXPECT_EQ(report.sites_read, 5);
        results.push_back(described(data));
    }
    // The plain file is the reference for the other two, and the size check below makes sure that
    // the lists being compared are not empty.
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
    EXPECT_EQ(results[0].size(), 5u);
}

TEST(VcfSamples, PopulationsFollowThePopmapWithTheirSamplesAndCalls) {
    TempFolder folder;
    const std::string path = write_variants(
        folder, "samples", header_lines + site(100, "A C", "PASS", "0/1 ./. 0/0 0/1 ."),
        VariantFormat::plain);
    ConvertedData data;
    VcfReport report;
    std::string problem;
    ASSERT_TRUE(read_vcf_counts(path, popmap(), VcfFilters{}, data, report, problem));
    // An ASSERT, since the lines below index both populations.
    ASSERT_EQ(data.populations.size(), 2u);
    EXPECT_EQ(data.populations[0].label, "A");
    EXPECT_EQ(data.populations[0].samples, 2);
    // At the single site a1 is called and a2 is not, so A has 1/2, while both samples of B are
    // called.
    EXPECT_DOUBLE_EQ(data.populations[0].called_fraction, 0.5);
    EXPECT_DOUBLE_EQ(data.populations[1].called_fraction, 1.0);
}

// Input that must be refused, with a part of the message. The popmap is given as text because one
// case needs samples that the file does not hold.
struct ProblemCase {
    const char* name;
    std::string popmap;
    VariantFormat format;
    VcfFilters filters;
    std::string fragment;
};

// The plain TESTs further down use the same suite name but not this fixture: TEST builds on
// ::testing::Test, and the cases here run under the prefix Vcf/.
class VcfProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(VcfProblems, AreToldWithTheFile) {
    const ProblemCase& c = GetParam();
    TempFolder folder;
    const std::string path =
        write_variants(folder, "problem", header_lines + filter_records, c.format);
    Popmap map;
    std::string problem;
    std::istringstream in(c.popmap);
    // The popmap itself must be readable, so that the refusal below comes from read_vcf_counts.
    ASSERT_TRUE(read_popmap(in, "popmap.txt", map, problem)) << problem;
    ConvertedData data;
    VcfReport report;
    EXPECT_FALSE(read_vcf_counts(path, map, c.filters, data, report, problem));
    EXPECT_NE(problem.find(c.fragment), std::string::npos) << problem;
}

// None of these files gets an index, as write_variants makes one only when asked. In the first
// case both unknown samples must be named, not just the first one met.
INSTANTIATE_TEST_SUITE_P(
    Vcf, VcfProblems,
    ::testing::Values(ProblemCase{"popmap_sample_missing", popmap_text + "c7\tC\nc9\tC\n",
                                  VariantFormat::plain, with([](VcfFilters&) {}),
                                  "2 samples of the popmap are not in the file: c7, c9"},
                      ProblemCase{"regions_without_index", popmap_text, VariantFormat::bgzip,
                                  with([](VcfFilters& f) { f.regions = "1:100-200"; }),
                                  "--regions needs an index"},
                      ProblemCase{"regions_of_a_plain_file", popmap_text, VariantFormat::plain,
                                  with([](VcfFilters& f) { f.regions = "1:100-200"; }),
                                  "--regions needs an index"}),
    [](const ::testing::TestParamInfo<ProblemCase>& p) { return std::string(p.param.name); });

// Each site left out is counted under its own reason; a file that keeps none
// is refused with those reasons.
TEST(VcfSites, DroppedSitesAreCountedByReason) {
    TempFolder folder;
    const std::string kept = site(500, "A C", "PASS", "0/1 0/0 0/0 0/1 .");
    // A record with a depth per sample but no GT in its FORMAT column. It is written by hand
    // because site() puts GT in every record.
    const std::string no_gt = "1\t100\t.\tA\tC\t.\tPASS\t.\tDP\t3\t3\t3\t3\t3\n";
    // In both of these sites x carries the alternative allele. It must neither count as a call at
    // 200 nor make 300 polymorphic.
    const std::string records = no_gt + site(200, "A C", "PASS", "./. . ./. ./. 0/1") +
                                site(300, "A C", "PASS", "0/0 0/0 ./. 0/0 1/1");
    ConvertedData data;
    VcfReport report;
    std::string problem;
    // DP has to be defined for the record without genotypes, and its line has to stand before
    // #CHROM, which ends the header.
    const std::string header = header_lines.substr(0, header_lines.find("#CHROM")) +
                               "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n" +
                               header_lines.substr(header_lines.find("#CHROM"));
    const std::string path =
        write_variants(folder, "some", header + records + kept, VariantFormat::bgzip);
    ASSERT_TRUE(read_vcf_counts(path, popmap(), VcfFilters{}, data, report, problem)) << problem;
    EXPECT_EQ(report.dropped_no_genotypes, 1);
    EXPECT_EQ(report.dropped_no_calls, 1);
    EXPECT_EQ(report.dropped_monomorphic, 1);
    EXPECT_EQ(report.sites_kept, 1);

    // The report still holds the four sites of the run before, yet the message must speak of 3
    // read, so a second reading may not add to the first.
    const std::string none = write_variants(folder, "none", header + records, VariantFormat::plain);
    EXPECT_FALSE(read_vcf_counts(none, popmap(), VcfFilters{}, data, report, problem));
    EXPECT_NE(problem.find("no site was kept: of 3 read, 1 no GT field; 1 no call in any sample "
                           "of the popmap; 1 monomorphic in the samples used"),
              std::string::npos)
        << problem;
    // A header without records gets a message of its own, apart from that for a file whose sites
    // were all dropped.
    const std::string empty = write_variants(folder, "empty", header, VariantFormat::bgzip);
    EXPECT_FALSE(read_vcf_counts(empty, popmap(), VcfFilters{}, data, report, problem));
    EXPECT_NE(problem.find("holds no site (only a header)"), std::string::npos) << problem;
}

// A contig, FILTER or INFO tag the header does not define is read wherever its
// record stands (as other VCF tools read it), counted and named.
TEST(VcfSites, UndefinedTagsAreAcceptedInAnyRecord) {
    const std::string plain = site(100, "A C", "PASS", "0/1 0/0 0/0 0/1 .");
    const std::string undefined_filter = site(200, "A C", "lowDP", "0/1 0/0 0/0 0/1 .");
    std::string undefined_info = site(300, "A C", "PASS", "0/1 0/0 0/0 0/1 .");
    // Puts a DP value in place of the empty INFO field. The pattern finds that field and not the
    // empty ID or QUAL, because it is the one followed by GT.
    undefined_info.replace(undefined_info.find("\t.\tGT"), 5, "\tDP=7\tGT");
    const std::string undefined_contig = site(400, "A C", "PASS", "0/1 0/0 0/0 0/1 .", "chrUn");
    // The undefined tags stand before, after and on both sides of the record that has none, so
    // that the result cannot depend on a good record having come first.
    const std::vector<std::string> orders = {
        undefined_filter + undefined_info + undefined_contig + plain,
        plain + undefined_filter + undefined_info + undefined_contig,
        undefined_contig + plain + undefined_info + undefined_filter,
    };
    for (const VariantFormat format : {VariantFormat::plain, VariantFormat::bgzip}) {
        for (const std::string& records : orders) {
            TempFolder folder;
            std::string path = folder.file("tags.vcf");
            testing::write_text(path, header_lines + records);
            if (format == VariantFormat::bgzip) {
                path = folder.file("tags.vcf.gz");
                // The text is compressed as it stands. write_variants would pass each record
                // through htslib's parser and write it out again, so the file would no longer be
                // the plain text under test.
                BGZF* out = bgzf_open(path.c_str(), "w");
                const std::string text = header_lines + records;
                ASSERT_EQ(bgzf_write(out, text.data(), text.size()), ssize_t(text.size()));
                // Closing writes out what is still buffered, so it must succeed before the file is
                // read.
                ASSERT_EQ(bgzf_close(out), 0);
            }
            ConvertedData data;
            VcfReport report;
            std::string problem;
            ASSERT_TRUE(read_vcf_counts(path, popmap(), VcfFilters{}, data, report, problem))
                << problem << "\n"
                << records;
            // The three odd records are kept as well as counted: the default filters do not ask
            // for PASS, so the undefined lowDP drops nothing.
            EXPECT_EQ(report.sites_kept, 4);
            EXPECT_EQ(report.sites_undefined, 3);
            EXPECT_EQ(report.undefined_contigs, std::vector<std::string>{"chrUn"});
            // The tags are sorted because their order may follow the records, which changes from
            // one round to the next.
            std::vector<std::string> tags = report.undefined_tags;
            std::sort(tags.begin(), tags.end());
            EXPECT_EQ(tags, (std::vector<std::string>{"DP", "lowDP"}));
        }
    }
}

// A copy cut short is refused, however it was cut, with nothing converted.
TEST(VcfProblems, AFileCutShortIsRefused) {
    TempFolder folder;
    const std::string records = many_sites(850);
    const std::string whole =
        write_variants(folder, "whole", header_lines + records, VariantFormat::bgzip);
    const std::string bcf =
        write_variants(folder, "whole", header_lines + records, VariantFormat::bcf);
    // The files are read as raw bytes so that they can be cut at any length, at places where
    // htslib itself would not end a file.
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream bcf_in(bcf, std::ios::binary);
    const std::string bcf_bytes((std::istreambuf_iterator<char>(bcf_in)),
                                std::istreambuf_iterator<char>());
    const std::string plain = header_lines + records;
    struct Cut {
        const char* what;
        std::string name;
        std::string bytes;
    };
    // The end-of-file block of BGZF is an empty block of 28 bytes, so the first and third cuts
    // lose no record and can be told by its absence alone. The plain text has no such mark: taking
    // 9 bytes off leaves the last record with "0" for b1 and no column for b2 or x, so the cut
    // shows in the record itself.
    const Cut cuts[] = {
        {"without its end-of-file block", "a.vcf.gz", bytes.substr(0, bytes.size() - 28)},
        {"inside a block", "b.vcf.gz", bytes.substr(0, bytes.size() / 2)},
        {"a BCF without its end-of-file block", "c.bcf",
         bcf_bytes.substr(0, bcf_bytes.size() - 28)},
        {"a plain VCF inside its last line", "d.vcf", plain.substr(0, plain.size() - 9)},
    };
    for (const Cut& cut : cuts) {
        const std::string path = folder.file(cut.name);
        testing::write_text(path, cut.bytes);
        ConvertedData data;
        VcfReport report;
        std::string problem;
        EXPECT_FALSE(read_vcf_counts(path, popmap(), VcfFilters{}, data, report, problem))
            << cut.what;
        EXPECT_TRUE(problem.find("cut short") != std::string::npos) << cut.what << ": " << problem;
    }
}

// Regions that find no site, and an index older than its file, say why
// nothing was converted.
TEST(VcfProblems, RegionsThatFindNothingAreTold) {
    TempFolder folder;
    // One indexed file serves the three refusals below, which differ just in the region asked for
    // and, at the end, in the time of the file.
    const std::string path = write_variants(folder, "indexed", header_lines + filter_records,
                                            VariantFormat::bgzip, true);
    ASSERT_FALSE(path.empty());
    ConvertedData data;
    VcfReport report;
    std::string problem;
    VcfFilters filters;
    // The contigs are named 1 and 2 without "chr", so this region matches nothing, and the message
    // lists the names that would.
    filters.regions = "chr7:1-500";
    EXPECT_FALSE(read_vcf_counts(path, popmap(), filters, data, report, problem));
    EXPECT_NE(problem.find("no site lies in --regions \"chr7:1-500\" (the contigs of its index: "
                           "1, 2)"),
              std::string::npos)
        << problem;
    filters.regions = "1:300-200";
    EXPECT_FALSE(read_vcf_counts(path, popmap(), filters, data, report, problem));
    EXPECT_NE(problem.find("ends before it starts"), std::string::npos) << problem;

    // The file written again after its index.
    const std::filesystem::file_time_type indexed = std::filesystem::last_write_time(path + ".csi");
    // The time is set relative to that of the index rather than to now, so the outcome does not
    // depend on how fast the test runs or how finely the file system keeps times.
    std::filesystem::last_write_time(path, indexed + std::chrono::seconds(5));
    // A region that would find sites, so that the age of the index is the one reason left for a
    // refusal.
    filters.regions = "1";
    EXPECT_FALSE(read_vcf_counts(path, popmap(), filters, data, report, problem));
    EXPECT_NE(problem.find(".csi is older than"), std::string::npos) << problem;
}

// htslib ends the process when asked for the genotypes of a GT field it kept
// as text (a FORMAT of ":GT" does it): such a record is refused instead.
TEST(VcfProblems, AGtFieldThatHoldsNoGenotypesIsRefused) {
    TempFolder folder;
    std::string record = site(120, "T A", "PASS", "0/1 0/1 1/1 0/0 .");
    // The FORMAT column now has an empty key before GT while the samples keep a single value each.
    // The tabs in the pattern make sure that the whole column is replaced.
    record.replace(record.find("\tGT\t"), 4, "\t:GT\t");
    const std::string path =
        write_variants(folder, "gt", header_lines + record, VariantFormat::plain);
    ConvertedData data;
    VcfReport report;
    std::string problem;
    EXPECT_FALSE(read_vcf_counts(path, popmap(), VcfFilters{}, data, report, problem));
    EXPECT_NE(
        problem.find("the GT field of the record at 1:120 holds no genotypes htslib can read"),
        std::string::npos)
        << problem;
}

TEST(VcfReading, AStopRequestEndsTheReading) {
    TempFolder folder;
    const std::string records = many_sites(4000);
    const std::string path =
        write_variants(folder, "long", header_lines + records, VariantFormat::plain);
    ReadingHooks hooks;
    int asked = 0;
    // The first three asks are answered no and the fourth yes, so the reading is under way when it
    // is stopped.
    hooks.stop_requested = [&asked] { return ++asked > 3; };
    ConvertedData data;
    VcfReport report;
    std::string problem;
    EXPECT_FALSE(read_vcf_counts(path, popmap(), VcfFilters{}, data, report, problem, hooks));
    EXPECT_NE(problem.find("reading was stopped before the end of the file"), std::string::npos)
        << problem;
    // Of 4000 sites fewer than 1000 may have been read, so the fourth ask has to come before the
    // thousandth site; asking more rarely would make a stop slow to take effect.
    EXPECT_LT(report.sites_read, 1000);
}

TEST(VcfProblems, AFileThatIsNoVariantFileIsTold) {
    TempFolder folder;
    // The name ends in .vcf but the text has no header, so the refusal has to come from the
    // content.
    testing::write_text(folder.file("text.vcf"), "just some text\n");
    ConvertedData data;
    VcfReport report;
    std::string problem;
    EXPECT_FALSE(
        read_vcf_counts(folder.file("text.vcf"), popmap(), VcfFilters{}, data, report, problem));
    // Just the file name is looked for, which leaves the rest of the wording free.
    EXPECT_NE(problem.find("text.vcf"), std::string::npos) << problem;
}

}  // namespace
}  // namespace tarvek
