#include "input/convert_input.h"

#include "input/environment_table.h"
#include "input/popmap.h"

namespace tarvek {

bool converts(const ConvertSettings& s) {
    return !s.vcf.empty() || !s.genepop.empty();
}

bool convert_input(const ConvertSettings& s, ConvertedData& data, VcfReport& report,
                   std::string& problem, const ProgressCall& progress) {
    report = VcfReport{};
    if (s.vcf.empty()) {
        problem = "no VCF file was given";
        return false;
    }
    if (s.popmap.empty()) {
        problem = "--vcf needs --popmap: the population of each sample";
        return false;
    }
    Popmap popmap;
    if (!read_popmap_file(s.popmap, popmap, problem)) return false;
    if (!read_vcf_counts(s.vcf, popmap, s.filters, data, report, problem, progress)) return false;
    if (s.environment.empty()) return true;
    std::vector<std::string> labels;
    for (const ConvertedPopulation& p : data.populations) labels.push_back(p.label);
    return read_environment_file(s.environment, labels, s.factor_columns, data.factors, problem);
}

}  // namespace tarvek
