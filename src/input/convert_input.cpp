#include "input/convert_input.h"

#include "input/environment_table.h"
#include "input/genepop_file.h"
#include "input/popmap.h"

namespace tarvek {

bool converts(const ConvertSettings& s) {
    return !s.vcf.empty() || !s.genepop.empty();
}

bool convert_input(const ConvertSettings& s, ConvertedData& data, VcfReport& report,
                   std::string& problem, const ReadingHooks& hooks) {
    report = VcfReport{};
    Popmap popmap;
    if (!s.popmap.empty() && !read_popmap_file(s.popmap, popmap, problem, hooks)) return false;
    if (!s.genepop.empty()) {
        if (!read_genepop_file(s.genepop, s.popmap.empty() ? nullptr : &popmap, data, report,
                               problem, hooks)) {
            return false;
        }
        if (data.loci.empty()) {
            problem = s.genepop + ": no locus was kept: every one of the " +
                      std::to_string(report.sites_read) +
                      " loci has fewer than two alleles in the individuals used";
            return false;
        }
    } else if (s.popmap.empty()) {
        problem = "--vcf needs --popmap: the population of each sample";
        return false;
    } else if (!read_vcf_counts(s.vcf, popmap, s.filters, data, report, problem, hooks)) {
        return false;
    }
    if (s.environment.empty()) return true;
    std::vector<std::string> labels;
    for (const ConvertedPopulation& p : data.populations) labels.push_back(p.label);
    return read_environment_file(s.environment, labels, s.factor_columns, data.factors, problem,
                                 hooks);
}

}  // namespace tarvek
