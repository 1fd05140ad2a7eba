// The same run (data, settings, seed) driven three ways: with a monitor that
// does nothing (as the command line), with the window's monitor as shipped,
// and with a window that handles its events at every call. The first two
// should differ by well under 2%.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>

#include "input/model_state.h"
#include "input/show_message.h"
#include "run/run_chain.h"
#include "run/simulation.h"
#include "tform1.h"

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
                   [](const QStringList&) {},
                   [](int) {},
                   {}};
}

void run_once(benchmark::State& state, RunMonitor& monitor) {
    MtGenerator generator;
    for (auto _ : state) {
        seed(generator, 2024);
        ModelState model;
        RunSettings settings = bench_data().settings;
        benchmark::DoNotOptimize(run_chain(model, settings, generator, monitor));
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
    int64_t calls = 0;
    int64_t handled = 0;
    form.monitor.handle_events = [&] {
        ++handled;
        QCoreApplication::processEvents();
    };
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
    };
    Counting counting(form.monitor, calls);
    RunMonitor& monitor = state.range(0) ? static_cast<RunMonitor&>(counting) : form.monitor;
    form.start->setEnabled(false);  // running: an enabled Start would be a stop request
    run_once(state, monitor);
    if (state.range(0)) {
        state.counters["calls_per_run"] = double(calls) / double(state.iterations());
        state.counters["events_per_run"] = double(handled) / double(state.iterations());
    }
}

// One call of the window's process_events as the kernels make it: mostly the
// countdown, a clock reading every few dozen calls, the events every 40 ms.
void BM_ProcessEventsCall(benchmark::State& state) {
    MtGenerator unused;
    TForm1 form(unused, quiet_dialogs());
    form.show();
    for (auto _ : state) form.monitor.process_events();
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
BENCHMARK(BM_RunSilent)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RunWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RunWindowEveryCall)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace tarvek

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tarvek::set_message_handler([](const std::string&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
