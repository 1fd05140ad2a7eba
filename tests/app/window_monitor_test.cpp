/*
 * Runs the same chain twice, first with a silent monitor and then with the monitor of the test
 * form, and compares the result files of the two passes byte for byte. The first pass stores each
 * file's text in a map under its suffix and the second looks it up there, so the silent pass must
 * come first. Each pass starts from a new model state and the same seed; the output name and the
 * monitor differ.
 */
#include "app/window_monitor.h"

#include <map>
#include <sstream>

#include "app/form_fixture.h"
#include "input/model_state.h"
#include "results/file_outputs.h"
#include "run/run_chain.h"

namespace tarvek {
namespace {

const char* genotypes_text =
    "[loci]=2\n[populations]=4\n"
    "[pop]=1\n1 30 3 10 12 8\n2 30 2 25 5\n[pop]=2\n1 30 3 2 20 8\n2 30 2 14 16\n"
    "[pop]=3\n1 30 3 9 9 12\n2 30 2 6 24\n[pop]=4\n1 30 3 15 5 10\n2 30 2 20 10\n";
const char* factors_text = "[depth]= 3 15 8 40\n[salinity]= 0.2 1.5 0.9 0.4\n";

// A file that cannot be opened gives an empty string, which the test's check for non-empty text
// then reports.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using WindowMonitorTest = FormTest;

// The window is only another way to answer the run's questions: with the same
// settings and random stream it writes the same files as a run without it.
TEST_F(WindowMonitorTest, RunWritesWhatARunWithoutWindowWrites) {
    write_file("alleles.txt", genotypes_text);
    write_file("factors.txt", factors_text);
    RunSettings settings;
    settings.genotypes = (dir / "alleles.txt").string();
    settings.factors = (dir / "factors.txt").string();
    settings.outdir = dir.string() + "/";
    settings.nr_out = 20;
    settings.interval = 3;
    settings.burnin = 30;
    settings.nb_pilot = 2;
    settings.pilot_length = 40;
    settings.check_input = false;
    settings.acct_rate = settings.allele_freq = settings.pilots = true;
    // The boxes repeat the three flags just set in the settings, and the silent monitor gets them
    // too, so both passes ask for the same outputs.
    for (const char* name : {"acct_rate", "allele_freq", "pilots"}) box(name)->setChecked(true);
    const char* suffixes[] = {".fst", "_AccRte.txt", "_prop.txt", ".frq"};

    std::map<std::string, std::string> without_window;
    for (const bool window : {false, true}) {
        settings.out_file = window ? "window" : "silent";
        // A new copy for each pass keeps anything changed in it from reaching the next pass.
        RunSettings run = settings;
        run.seed = 77;
        ModelState state;
        SilentMonitor silent;
        silent.rates = silent.freq = silent.pilots = true;
        button("start")->setEnabled(false);  // a run is going
        FileOutputs outputs(run.outdir, run.out_file);
        // The cast gives both branches a common type, so the result refers to one of the monitors
        // and copies neither.
        run_chain(state, run, window ? static_cast<RunMonitor&>(form->monitor) : silent, outputs);
        for (const char* suffix : suffixes) {
            const std::string text = file_text(dir / (settings.out_file + suffix));
            EXPECT_FALSE(text.empty()) << suffix;
            if (window)
                EXPECT_EQ(text, without_window[suffix]) << suffix;
            else
                without_window[suffix] = text;
        }
    }
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace tarvek
