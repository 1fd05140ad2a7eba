#include "run/run_input.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "input/convert_input.h"
#include "input/converted_text.h"
#include "input/could_not_open.h"
#include "input/input_reading.h"
#include "input/minor_allele.h"
#include "input/population_labels.h"
#include "run/file_hash.h"
#include "run/hashing_buf.h"

namespace tarvek {

namespace {

// The settings the input check report shows.
ReportSettings report_settings(const RunSettings& r) {
    return {r.nr_out, r.interval, r.burnin, r.nb_iterations, r.nb_pilot, r.pilot_length, r.RJcheck};
}

// The hash of the genotype text and, when the run has factors, of the factor
// text (each as fnv_end makes it).
uint64_t combine(uint64_t genotype, std::optional<uint64_t> factors) {
    uint64_t h = fnv_offset;
    fnv_add(h, reinterpret_cast<const char*>(&genotype), sizeof genotype);
    if (factors) fnv_add(h, reinterpret_cast<const char*>(&*factors), sizeof *factors);
    return h;
}

uint64_t text_digest(std::string_view text) {
    uint64_t h = fnv_offset;
    fnv_add(h, text.data(), text.size());
    return fnv_end(h, text.size());
}

// read_input with the input check report going to `outputs` when asked, and
// handed to the user when written whole.
int32_t read_with_report(ModelState& s, const RunSettings& r, RunOutputs& outputs,
                         RunMonitor& monitor, std::istream& genotype,
                         const std::string& genotype_name, std::istream* factors,
                         const std::string& factors_name) {
    std::optional<CheckReport> report;
    if (r.check_input)
        report.emplace(CheckReport{outputs.open(ResultFile::check_report), report_settings(r)});
    const int32_t result =
        read_input(s, genotype, genotype_name, r.nb_factors > 0 ? factors : nullptr, factors_name,
                   report ? &*report : nullptr, monitor);
    if (report) {
        outputs.close(ResultFile::check_report);
        if (result == 0) monitor.show_report(outputs.path(ResultFile::check_report));
    }
    return result;
}

// Writes the whole of `file` with `write`.
template <typename Write>
void write_whole(RunOutputs& outputs, ResultFile file, Write write) {
    write(outputs.open(file));
    outputs.close(file);
}

// Converts the run's VCF, GENEPOP or STRUCTURE file and environment table and reads the
// genotype and factor text that `tarvek convert` would write.
int32_t read_converted_input(ModelState& s, const RunSettings& r, RunOutputs& outputs,
                             RunMonitor& monitor, uint64_t* digest) {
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
    if (const std::string rare = rare_sites_warning(converted); !rare.empty()) {
        monitor.warning(rare);
    }
    // The maps back from numbers to labels and sites, as `tarvek convert` writes them.
    write_whole(outputs, ResultFile::populations_map,
                [&](std::ostream& out) { write_populations_map(out, data); });
    write_whole(outputs, ResultFile::loci_map,
                [&](std::ostream& out) { write_loci_map(out, data); });
    std::stringstream genotype;
    write_genotype_text(genotype, data);
    std::stringstream factors;
    write_factor_text(factors, data);
    data = ConvertedData{};  // only the text is read from here on
    // A problem found in the converted text is one of the conversion, not of a
    // line of the user's file.
    const std::string genotype_name = "the genotype data converted from " + source_file(c);
    const std::string factors_name = c.environment.empty()
                                         ? "(no --environment table)"
                                         : "the factors converted from " + c.environment;
    // What the run reads is the converted text: its hash says whether the
    // data are the same, however the source files reached the program.
    if (digest) {
        std::optional<uint64_t> factors_digest;
        if (r.nb_factors > 0) factors_digest = text_digest(factors.view());
        *digest = combine(text_digest(genotype.view()), factors_digest);
    }
    return read_with_report(s, r, outputs, monitor, genotype, genotype_name, &factors,
                            factors_name);
}

// Hashes the rest of `buffer` after a successful reading; 1 after the
// message when a stop ended it.
int32_t finish_digest(HashingBuf& buffer, const std::string& name, RunMonitor& monitor) {
    if (buffer.finish(monitor)) return 0;
    monitor.show_message(name + ": reading was stopped before the end of the file");
    return 1;
}

// Reads the files the settings name, converting a VCF, GENEPOP or STRUCTURE source.
int32_t read_input_files(ModelState& s, const RunSettings& r, RunOutputs& outputs,
                         RunMonitor& monitor, uint64_t* digest) {
    release_all(s);
    // The model: its factors and whether the interaction is in it.
    s.nb_factors = r.nb_factors;
    s.inter_requested = r.inter_requested;
    if (converts(r.source)) return read_converted_input(s, r, outputs, monitor, digest);
    std::ifstream genotype_file(r.genotypes, std::ios::binary);
    if (!genotype_file) throw_could_not_open(r.genotypes);
    std::ifstream factors_file;
    if (r.nb_factors > 0) {
        factors_file.open(r.factors, std::ios::binary);
        if (!factors_file) throw_could_not_open(r.factors);
    }
    if (!digest) {
        return read_with_report(s, r, outputs, monitor, genotype_file, r.genotypes, &factors_file,
                                r.factors);
    }
    // Each byte is hashed as the readers take it, then what they left.
    HashingBuf genotype_buffer(*genotype_file.rdbuf());
    HashingBuf factors_buffer(*factors_file.rdbuf());
    std::istream genotype(&genotype_buffer);
    std::istream factors(&factors_buffer);
    int32_t result =
        read_with_report(s, r, outputs, monitor, genotype, r.genotypes, &factors, r.factors);
    if (result == 0) result = finish_digest(genotype_buffer, r.genotypes, monitor);
    if (result == 0 && r.nb_factors > 0) result = finish_digest(factors_buffer, r.factors, monitor);
    if (result != 0) {
        release_all(s);
        return result;
    }
    std::optional<uint64_t> factors_digest;
    if (r.nb_factors > 0) factors_digest = factors_buffer.digest();
    *digest = combine(genotype_buffer.digest(), factors_digest);
    return 0;
}

}  // namespace

int32_t read_run_input(ModelState& s, const RunSettings& r, RunOutputs& outputs,
                       RunMonitor& monitor, uint64_t* digest) {
    const int32_t result = read_input_files(s, r, outputs, monitor, digest);
    if (result != 0) return result;
    if (s.nb_locus == 0) monitor.warning("The data set has no loci: the run samples the prior.");
    if (!converts(r.source) && !r.populations.empty()) {
        std::vector<std::string> labels;
        std::string problem;
        if (!read_population_labels(r.populations, labels, problem)) {
            monitor.show_message(problem);
            return 1;
        }
        if (static_cast<int32_t>(labels.size()) != s.nb_pop) {
            monitor.show_message(r.populations + ": " + std::to_string(labels.size()) +
                                 (labels.size() == 1 ? " label" : " labels") +
                                 ", but the genotype file has " + std::to_string(s.nb_pop) +
                                 " populations");
            return 1;
        }
    }
    return 0;
}

std::vector<std::string> input_files(const RunSettings& s) {
    std::vector<std::string> files;
    if (converts(s.source)) {
        const ConvertSettings& c = s.source;
        for (const std::string* f : {&c.vcf, &c.genepop, &c.structure, &c.popmap, &c.environment})
            if (!f->empty()) files.push_back(*f);
    } else {
        files.push_back(s.genotypes);
        if (s.nb_factors > 0) files.push_back(s.factors);
    }
    return files;
}

}  // namespace tarvek
