// What the window costs a run. The same run (data, settings, seed) goes through
// the runner of chains with a monitor that does nothing, as a script's, and
// with the window's monitor as shipped, whose thread handles the window's
// events while the chain works on its own; BM_WindowOverSilent gives the
// difference in percent of process time, which should stay under 2. The other
// benchmarks take it apart: one handling of the window's events, and one
// round of the runner in lockstep (each iteration of the chain waiting for
// the window's thread).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <vector>

#include "app/tform1.h"
#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/run_chain.h"
#include "run/run_chains.h"
#include "simulate/simulation.h"

namespace tarvek {
namespace {

// A data set of 20 populations and 400 loci drawn from the model, and short
// chain settings on it; written once, in a temporary folder.
struct BenchData {
    QTemporaryDir dir;
    RunSettings settings;

    BenchData() {
        SimulationSettings sim;
        sim.populations = 20;
        sim.loci = 400;
        sim.alpha = {0.5, 0.0};
        MtGenerator g;
        seed(g, 99);
        const SimulatedData data = simulate(sim, g);
        const std::string folder = dir.path().toStdString() + "/";
        std::ofstream genotypes(folder + "alleles.txt", std::ios::binary);
        write_simulated_genotypes(genotypes, data);
        std::ofstream factors(folder + "factors.txt", std::ios::binary);
        write_simulated_factors(factors, data);
        settings.genotypes = folder + "alleles.txt";
        settings.factors = folder + "factors.txt";
        settings.outdir = folder;
        settings.out_file = "bench";
        settings.nr_out = 25;
        settings.interval = 2;
        settings.burnin = 25;
        settings.nb_pilot = 2;
        settings.pilot_length = 25;
        settings.check_input = false;
        derive_settings(settings);
    }
};

BenchData& bench_data() {
    static BenchData data;
    return data;
}

Dialogs quiet_dialogs() {
    return Dialogs{[](const QString&) { return true; },
                   [] { return QString(); },
                   [] { return QString(); },
                   [] { return QString(); },
                   [](const QStringList&) {},
                   [](int) {},
                   [](const std::string&) {},
                   [](const std::string&) {},
                   [](const std::string&) {},
                   {}};
}

// Start, whose enabled state is the stop request during a run.
QPushButton& start_button(const TForm1& form) {
    return *form.findChild<QPushButton*>("start");
}

// One run of the bench data through the runner, with `monitor` on this thread.
void run_once(RunMonitor& monitor, ChainsHold* hold = nullptr) {
    RunSettings settings = bench_data().settings;
    settings.seed = 2024;
    ChainsOfRun run = new_run_chains(settings);
    benchmark::DoNotOptimize(run_chains(run.jobs, monitor, false, hold));
}

void BM_RunSilent(benchmark::State& state) {
    SilentMonitor monitor;
    for (auto _ : state) run_once(monitor);
}

// The window's run; `lockstep`: each iteration waits for a round of its thread.
void run_window(benchmark::State& state, bool lockstep) {
    TForm1 form(quiet_dialogs());
    form.show();
    QCoreApplication::processEvents();  // the first drawing of the window, before any run
    int64_t handled = 0;
    form.monitor.handle_events = [&] {
        ++handled;
        QCoreApplication::processEvents();
    };
    form.run_hold.lockstep = lockstep;
    QPushButton& start_control = start_button(form);
    for (auto _ : state) {
        start_control.setEnabled(false);  // running: an enabled Start is a stop request
        run_once(form.monitor, &form.run_hold);
    }
    state.counters["events_per_run"] = double(handled) / double(state.iterations());
}

void BM_RunWindow(benchmark::State& state) {
    run_window(state, false);
}
void BM_RunWindowLockstep(benchmark::State& state) {
    run_window(state, true);
}

// One handling of the window's events after the gauge has moved: the cost of
// each round of the runner during a run, at most one every 50 ms.
void BM_HandleEventsAfterGaugeMove(benchmark::State& state) {
    TForm1 form(quiet_dialogs());
    form.show();
    int percent = 0;
    for (auto _ : state) {
        form.monitor.set_gauge(percent = (percent + 1) % 100);
        QCoreApplication::processEvents();
    }
}

double process_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Runs side by side, in quartets silent, window, window, silent, so that
// a machine growing busier or quieter weighs on both alike; the median over
// the quartets of the window's extra time, in percent of the silent runs',
// shrugs off the bursts of other programs on a shared machine.
void BM_WindowOverSilent(benchmark::State& state) {
    TForm1 form(quiet_dialogs());
    form.show();
    QCoreApplication::processEvents();
    QPushButton& start_control = start_button(form);
    SilentMonitor silent;
    RunSettings short_run = bench_data().settings;
    short_run.nr_out = int32_t(state.range(0));  // the length of the sampling phase
    short_run.burnin = 10;
    short_run.pilot_length = 5;
    short_run.seed = 2024;
    derive_settings(short_run);
    std::vector<double> extra_pct;
    for (auto _ : state) {
        double silent_time = 0;
        double window_time = 0;
        RunMonitor* const order[] = {&silent, &form.monitor, &form.monitor, &silent};
        for (RunMonitor* monitor : order) {
            start_control.setEnabled(false);  // running: an enabled Start is a stop request
            const double start = process_seconds();
            ChainsOfRun run = new_run_chains(short_run);
            run_chains(run.jobs, *monitor, false);
            (monitor == &silent ? silent_time : window_time) += process_seconds() - start;
        }
        extra_pct.push_back(100 * (window_time / silent_time - 1));
    }
    std::sort(extra_pct.begin(), extra_pct.end());
    state.counters["overhead_pct_median"] = extra_pct[extra_pct.size() / 2];
}

// Process CPU time: the machine may be shared, and the window's thread works
// beside the chain's, so it counts.
BENCHMARK(BM_HandleEventsAfterGaugeMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunSilent)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RunWindow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RunWindowLockstep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_WindowOverSilent)->Arg(5)->Iterations(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOverSilent)->Arg(60)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvek

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
