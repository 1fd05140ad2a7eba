#include "run/run_input.h"

#include <fstream>
#include <sstream>

#include "input/convert_input.h"
#include "input/converted_text.h"
#include "input/could_not_open.h"
#include "input/input_reading.h"

namespace tarvek {

namespace {

void copy_settings(ModelState& s, const RunSettings& r) {
    s.nb_factors = r.nb_factors;
    s.nr_out = r.nr_out;
    s.interval = r.interval;
    s.burnin = r.burnin;
    s.nb_iterations = r.nb_iterations;
    s.nb_pilot = r.nb_pilot;
    s.pilot_length = r.pilot_length;
    s.inter_requested = r.inter_requested;
    s.RJcheck = r.RJcheck;
}

// Converts the run's VCF or GENEPOP file and environment table and reads the
// genotype and factor text that `tarvek convert` would write.
int32_t read_converted_input(ModelState& s, const RunSettings& r, RunOutputs& outputs,
                             RunMonitor& monitor) {
    ConvertedData data;
    VcfReport converted;
    std::string problem;
    ReadingHooks hooks;
    hooks.stop_requested = [&monitor] { return monitor.stop_requested(); };
    if (!convert_input(r.source, data, converted, problem, hooks)) {
        monitor.show_message(problem);
        return 1;
    }
    const ConvertSettings& c = r.source;
    const auto tables = static_cast<int32_t>(data.factors.names.size());
    if (!c.environment.empty() && r.nb_factors > tables) {
        monitor.show_message(c.environment + ": the table has " + std::to_string(tables) +
                             " factor column" + (tables == 1 ? "" : "s") +
                             (c.factor_columns.empty() ? "" : " chosen by --factors-columns") +
                             ", fewer than the " + std::to_string(r.nb_factors) +
                             " factors the run reads");
        return 1;
    }
    if (converted.sites_undefined > 0) {
        monitor.warning(std::to_string(converted.sites_undefined) + " site" +
                        (converted.sites_undefined == 1 ? " names" : "s name") +
                        " contigs or tags that the header of " + c.vcf +
                        " does not define; they were read as other VCF tools read them.");
    }
    std::stringstream genotype;
    write_genotype_text(genotype, data);
    std::stringstream factors;
    write_factor_text(factors, data);
    data = ConvertedData{};  // only the text is read from here on
    // A problem found in the converted text is one of the conversion, not of a
    // line of the user's file.
    const std::string genotype_name =
        "the genotype data converted from " + (c.vcf.empty() ? c.genepop : c.vcf);
    const std::string factors_name = c.environment.empty()
                                         ? "(no --environment table)"
                                         : "the factors converted from " + c.environment;
    std::ostream* report = r.check_input ? &outputs.open(ResultFile::check_report) : nullptr;
    const int32_t result =
        read_input(s, genotype, genotype_name, r.nb_factors > 0 ? &factors : nullptr, factors_name,
                   report, monitor);
    if (report) {
        outputs.close(ResultFile::check_report);
        if (result == 0) monitor.show_report(outputs.path(ResultFile::check_report));
    }
    return result;
}

// Reads the files the settings name, converting a VCF or GENEPOP source.
int32_t read_input_files(ModelState& s, const RunSettings& r, RunOutputs& outputs,
                         RunMonitor& monitor) {
    release_all(s);
    copy_settings(s, r);
    if (converts(r.source)) return read_converted_input(s, r, outputs, monitor);
    std::ifstream genotype(r.genotypes, std::ios::binary);
    if (!genotype) throw_could_not_open(r.genotypes);
    std::ifstream factors;
    if (r.nb_factors > 0) {
        factors.open(r.factors, std::ios::binary);
        if (!factors) throw_could_not_open(r.factors);
    }
    std::ostream* report = r.check_input ? &outputs.open(ResultFile::check_report) : nullptr;
    const int32_t result =
        read_input(s, genotype, r.genotypes, r.nb_factors > 0 ? &factors : nullptr, r.factors,
                   report, monitor);
    if (report) {
        outputs.close(ResultFile::check_report);
        if (result == 0) monitor.show_report(outputs.path(ResultFile::check_report));
    }
    return result;
}

}  // namespace

int32_t read_run_input(ModelState& s, const RunSettings& r, RunOutputs& outputs,
                       RunMonitor& monitor) {
    const int32_t result = read_input_files(s, r, outputs, monitor);
    if (result == 0 && s.nb_locus == 0) {
        monitor.warning("The data set has no loci: the run samples the prior.");
    }
    return result;
}

}  // namespace tarvek
