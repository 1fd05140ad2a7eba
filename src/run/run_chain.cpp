#include "run/run_chain.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "input/could_not_open.h"
#include "input/input_reading.h"
#include "input/show_message.h"
#include "results/freq_row.h"
#include "results/rate_file.h"
#include "results/result_row.h"
#include "run/pilot_phase.h"
#include "run/progress.h"
#include "run/starting_values.h"
#include "sampler/allele_freq_update.h"
#include "sampler/likelihood.h"
#include "sampler/model_jump.h"
#include "sampler/regression_update.h"
#include "sampler/theta_update.h"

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

void place_proposals(ModelState& s, const RunSettings& r) {
    s.var_prop_alpha = r.var_prop_alpha;
    s.var_prop_theta = r.var_prop_theta;
    s.var_prop_sigma = r.var_prop_sigma;
    s.var_prop_p = r.var_prop_p;
    s.mean_alpha_inter = r.mean_alpha;
    s.var_alpha_inter = r.var_alpha;
    for (int32_t k = 0; k < s.nb_factors; ++k) {
        s.mean_alpha[k] = r.mean_alpha;
        s.var_alpha[k] = r.var_alpha;
    }
}

std::ofstream open_for_writing(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw_could_not_open(path);
    return out;
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The open results files of the main phase and when rows go to them.
struct MainFiles {
    std::ofstream rates;
    std::ofstream results;
    std::ofstream freqs;
};

void main_iteration(ModelState& s, const RunSettings& r, MtGenerator& g, RunMonitor& monitor,
                    Progress& progress, MainFiles& files, bool& sampling_reached) {
    const int32_t t = s.iteration;
    update_gauge(progress, monitor, int64_t{r.pilot_total} + t);
    if (t > r.burnin && !sampling_reached) {
        monitor.set_phase_text("Calculation...");
        sampling_reached = true;
        monitor.enable_plot(true);
    }
    monitor.process_events();

    update_sigma2(s, g);
    update_coefficients(s, g);
    update_theta(s, g, monitor);
    update_allele_freq(s, g, monitor);
    if (s.nb_factors > 0 && monitor.rj_switch()) jump_model(s, g);

    // The moves carry log_lik forward incrementally; a full sum now and then
    // removes the rounding drift.
    if (t % 10000 == 0) s.log_lik = log_likelihood(s, monitor);

    if (t % r.interval == 0 && t > r.burnin && files.results.is_open()) {
        write_result_row(files.results, s);
        if (monitor.freq_switch() && files.freqs.is_open()) write_freq_row(files.freqs, s);
    }
    if (files.rates.is_open() && monitor.rates_switch() && r.rate_step > 0 && t > 0 &&
        t % r.rate_step == 0) {
        write_rate_row(files.rates, s, t);
    }
    ++progress.iterations_since_refresh;
    refresh_time_left(progress, monitor, int64_t{r.nb_iterations} - t - 1);
}

// Ends a run that did not reach its main phase: close what is open, release
// the arrays and hand the window back.
bool end_early(ModelState& s, RunMonitor& monitor) {
    release_all(s);
    monitor.enable_start();
    return false;
}

}  // namespace

int32_t read_run_input(ModelState& s, const RunSettings& r) {
    release_all(s);
    copy_settings(s, r);
    std::ifstream genotype(r.genotypes, std::ios::binary);
    if (!genotype) throw_could_not_open(r.genotypes);
    std::ifstream factors;
    if (r.nb_factors > 0) {
        factors.open(r.factors, std::ios::binary);
        if (!factors) throw_could_not_open(r.factors);
    }
    return read_input(s, genotype, r.genotypes, r.nb_factors > 0 ? &factors : nullptr, r.factors,
                      report_path(r), r.check_input);
}

bool run_chain(ModelState& s, RunSettings& r, MtGenerator& g, RunMonitor& monitor) {
    release_all(s);
    if (const std::string problem = settings_problem(r); !problem.empty()) {
        show_message(problem);
        return end_early(s, monitor);
    }
    derive_settings(r);

    const std::string main_path = main_results_path(r);
    if (file_exists(main_path)) {
        if (!monitor.ask_overwrite()) return end_early(s, monitor);
        std::remove(main_path.c_str());
    }
    if (read_run_input(s, r) != 0) return end_early(s, monitor);

    MainFiles files;
    if (monitor.rates_switch()) {
        files.rates = open_for_writing(rates_path(r));
        write_rate_header(files.rates, s);
    }

    draw_starting_values(s, g, monitor);

    Progress progress;
    start_progress(progress, monitor, int64_t{r.pilot_total} + r.nb_iterations);
    monitor.set_gauge(0);
    monitor.set_phase_text("Pilot runs...");
    monitor.set_time_caption("Time left:");
    monitor.enable_plot(false);

    if (!monitor.read_proposal_settings(r)) return end_early(s, monitor);
    if (const std::string problem = proposal_problem(r); !problem.empty()) {
        show_message(problem);
        return end_early(s, monitor);
    }
    place_proposals(s, r);

    run_pilot_phase(s, r, g, monitor, progress);
    restart_refresh(progress, monitor);

    if (!monitor.stop_requested()) {
        files.results = open_for_writing(main_results_path(r));
        if (monitor.freq_switch()) files.freqs = open_for_writing(freq_path(r));
    }
    if (r.burnin > 0) monitor.set_phase_text("Burn in...");

    bool sampling_reached = false;
    for (int32_t t = 0; t < r.nb_iterations; ++t) {
        if (monitor.stop_requested()) break;
        s.iteration = t;
        main_iteration(s, r, g, monitor, progress, files, sampling_reached);
    }

    monitor.set_phase_text("");
    monitor.set_time_caption("Total time:");
    files = MainFiles{};  // flushes and closes every results file
    if (!monitor.stop_requested()) monitor.set_gauge(100);
    show_total_time(progress, monitor);
    monitor.enable_start();
    release_all(s);
    return sampling_reached;
}

}  // namespace tarvek
