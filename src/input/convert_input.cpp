/*
 * Loads the input in dependency order: the popmap, then one genotype source, then the environment
 * table, whose rows are matched against the population labels that the source produced. A step
 * that fails returns false at once with the problem text, so later steps can rely on what earlier
 * ones filled in. A GENEPOP or STRUCTURE source that reads well but keeps nothing is turned into a
 * failure, explained from the counts in the report.
 */
#include "input/convert_input.h"

#include "input/environment_table.h"
#include "input/genepop_file.h"
#include "input/minor_allele.h"
#include "input/popmap.h"

namespace tarvek {

bool converts(const ConvertSettings& s) {
    return !s.vcf.empty() || !s.genepop.empty() || !s.structure.empty();
}

// With no source set this yields the empty STRUCTURE path. The reference points into `s`, so it
// must not outlive it.
const std::string& source_file(const ConvertSettings& s) {
    return !s.vcf.empty() ? s.vcf : !s.genepop.empty() ? s.genepop : s.structure;
}

namespace {

// Why a GENEPOP or STRUCTURE file (`path`) kept no locus.
std::string no_locus_kept(const std::string& path, const VcfReport& r) {
    if (r.dropped_min_maf == 0 && r.dropped_min_mac == 0) {
        return path + ": no locus was kept: every one of the " + std::to_string(r.sites_read) +
               " loci has fewer than two alleles in the individuals used";
    }
    std::string problem =
        path + ": no locus was kept: of the " + std::to_string(r.sites_read) + " loci read,";
    const std::pair<int64_t, const char*> reasons[] = {
        {r.dropped_monomorphic, "have fewer than two alleles in the individuals used"},
        {r.dropped_min_maf, "have a minor allele frequency below --min-maf"},
        {r.dropped_min_mac, "have a minor allele count below --min-mac"}};
    // Empty only before the first reason shown: 7 monomorphic loci and 3 under --min-maf out of 10
    // give "of the 10 loci read, 7 have ...; 3 have ...".
    const char* separator = "";
    for (const auto& [count, why] : reasons) {
        if (count == 0) continue;
        problem += separator;
        problem += ' ' + std::to_string(count) + ' ' + why;
        separator = ";";
    }
    return problem;
}

}  // namespace

bool convert_input(const ConvertSettings& s, ConvertedData& data, VcfReport& report,
                   std::string& problem, const ReadingHooks& hooks) {
    report = VcfReport{};
    Popmap popmap;
    if (!s.popmap.empty() && !read_popmap_file(s.popmap, popmap, problem, hooks)) return false;
    if (!s.genepop.empty() || !s.structure.empty()) {
        // GENEPOP goes before STRUCTURE when both are set. The null pointer tells the reader that
        // no popmap was named.
        const bool read = !s.genepop.empty()
                              ? read_genepop_file(s.genepop, s.popmap.empty() ? nullptr : &popmap,
                                                  data, report, problem, hooks, s.filters)
                              : read_structure_file(s.structure, s.structure_layout, data, report,
                                                    problem, hooks, s.filters);
        if (!read) return false;
        if (data.loci.empty()) {
            problem = no_locus_kept(source_file(s), report);
            return false;
        }
    } else if (s.popmap.empty()) {
        problem = "--vcf needs --popmap: the population of each sample";
        return false;
    } else if (!read_vcf_counts(s.vcf, popmap, s.filters, data, report, problem, hooks)) {
        return false;
    }
    report.sites_rare = rare_sites(data);
    if (s.environment.empty()) return true;
    std::vector<std::string> labels;
    // The order of these labels fixes index j of the factor values, so factors and allele counts
    // number the populations alike.
    for (const ConvertedPopulation& p : data.populations) labels.push_back(p.label);
    return read_environment_file(s.environment, labels, s.factor_columns, data.factors, problem,
                                 hooks);
}

}  // namespace tarvek
