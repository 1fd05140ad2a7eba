// What the window's event handling costs a run. The same run (data, settings,
// seed) is driven with a monitor that does nothing, as the command line's, and
// with the window's monitor as shipped; BM_WindowOverSilent gives the
// difference in percent, which should stay under 2. The other benchmarks take
// it apart: one call of process_events, one handling of the window's events,
// and the unthrottled window that handles its events at every call.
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

void run_once(
    benchmark::State& state, RunMonitor& monitor, const std::function<void()>& before_run = [] {}) {
    MtGenerator generator;
    for (auto _ : state) {
        before_run();
        seed(generator, 2024);
        ModelState model;
        RunSettings settings = bench_data().settings;
        FileOutputs outputs(settings.outdir, settings.out_file);
        benchmark::DoNotOptimize(run_chain(model, settings, generator, monitor, outputs));
    }
}

void BM_RunSilent(benchmark::State& state) {
    SilentMonitor monitor;
    run_once(state, monitor);
}

// `every_call`: the window handles its events at every call, unthrottled.
void run_window(benchmark::State& state, bool every_call) {
    MtGenerator unused;
    TForm1 form(unused, quiet_dialogs());
    form.show();
    QCoreApplication::processEvents();  // the first drawing of the window, before any run
    int64_t calls = 0;
    int64_t handled = 0;
    std::chrono::steady_clock::duration in_events{};
    if (state.range(0)) {
        form.monitor.handle_events = [&] {
            ++handled;
            const auto start = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            in_events += std::chrono::steady_clock::now() - start;
        };
    }
    if (every_call) {
        form.monitor.calls_per_clock_read = 1;
        form.monitor.events_interval = std::chrono::milliseconds(0);
    }
    // Counts the calls through a wrapper that adds nothing to the monitor's work.
    struct Counting : RunMonitor {
        RunMonitor& inner;
        int64_t& calls;
        Counting(RunMonitor& m, int64_t& c) : inner(m), calls(c) {}
        bool ask_overwrite() override { return inner.ask_overwrite(); }
        void process_events() override {
            ++calls;
            inner.process_events();
        }
        bool stop_requested() override { return inner.stop_requested(); }
        void set_gauge(int p) override { inner.set_gauge(p); }
        void set_phase_text(const std::string& t) override { inner.set_phase_text(t); }
        void set_time_caption(const std::string& t) override { inner.set_time_caption(t); }
        void set_time_text(const std::string& t) override { inner.set_time_text(t); }
        void enable_plot(bool on) override { inner.enable_plot(on); }
        void enable_start() override { inner.enable_start(); }
        bool rj_switch() override { return inner.rj_switch(); }
        bool rates_switch() override { return inner.rates_switch(); }
        bool freq_switch() override { return inner.freq_switch(); }
        bool pilots_switch() override { return inner.pilots_switch(); }
        bool read_proposal_settings(RunSettings& s) override {
            return inner.read_proposal_settings(s);
        }
        void show_message(const std::string& t) override { inner.show_message(t); }
    };
    Counting counting(form.monitor, calls);
    RunMonitor& monitor = state.range(0) ? static_cast<RunMonitor&>(counting) : form.monitor;
    // Running: an enabled Start is a stop request, and each run enables it at its end.
    QPushButton& start_control = start_button(form);
    run_once(state, monitor, [&] { start_control.setEnabled(false); });
    if (state.range(0)) {
        state.counters["calls_per_run"] = double(calls) / double(state.iterations());
        state.counters["events_per_run"] = double(handled) / double(state.iterations());
        state.counters["events_ms_per_run"] =
            std::chrono::duration<double, std::milli>(in_events).count() /
            double(state.iterations());
    }
}

// One call of the window's process_events as the kernels make it: mostly the
// countdown, a clock reading every few dozen calls, the events every 50 ms.
void BM_ProcessEventsCall(benchmark::State& state) {
    MtGenerator unused;
    TForm1 form(unused, quiet_dialogs());
    form.show();
    for (auto _ : state) form.monitor.process_events();
}

// One handling of the window's events after the gauge has moved: the cost of
// each handling during a run, at most one every 50 ms.
void BM_HandleEventsAfterGaugeMove(benchmark::State& state) {
    MtGenerator unused;
    TForm1 form(unused, quiet_dialogs());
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
    MtGenerator unused;
    TForm1 form(unused, quiet_dialogs());
    form.show();
    QCoreApplication::processEvents();
    QPushButton& start_control = start_button(form);
    SilentMonitor silent;
    RunSettings short_run = bench_data().settings;
    short_run.nr_out = int32_t(state.range(0));  // the length of the sampling phase
    short_run.burnin = 10;
    short_run.pilot_length = 5;
    derive_settings(short_run);
    MtGenerator generator;
    std::vector<double> extra_pct;
    for (auto _ : state) {
        double silent_time = 0;
        double window_time = 0;
        RunMonitor* const order[] = {&silent, &form.monitor, &form.monitor, &silent};
        for (RunMonitor* monitor : order) {
            seed(generator, 2024);
            ModelState model;
            RunSettings settings = short_run;
            start_control.setEnabled(false);  // running: an enabled Start is a stop request
            const double start = process_seconds();
            FileOutputs outputs(settings.outdir, settings.out_file);
            run_chain(model, settings, generator, *monitor, outputs);
            (monitor == &silent ? silent_time : window_time) += process_seconds() - start;
        }
        extra_pct.push_back(100 * (window_time / silent_time - 1));
    }
    std::sort(extra_pct.begin(), extra_pct.end());
    state.counters["overhead_pct_median"] = extra_pct[extra_pct.size() / 2];
}

void BM_RunWindow(benchmark::State& state) {
    run_window(state, false);
}
void BM_RunWindowEveryCall(benchmark::State& state) {
    run_window(state, true);
}

// Process CPU time: the machine may be shared, and the window's drawing
// happens on the run's own thread, so it counts.
BENCHMARK(BM_ProcessEventsCall);
BENCHMARK(BM_HandleEventsAfterGaugeMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunSilent)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RunWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_WindowOverSilent)->Arg(5)->Iterations(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOverSilent)->Arg(60)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunWindowEveryCall)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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
