#include "run/run_input.h"

#include <fstream>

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

}  // namespace

int32_t read_run_input(ModelState& s, const RunSettings& r, RunOutputs& outputs,
                       RunMonitor& monitor) {
    release_all(s);
    copy_settings(s, r);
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

}  // namespace tarvek
