#include "run/chain_checkpoints.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <sstream>

#include "run/run_record.h"

namespace tarvek {

namespace {

std::string working_folder() {
    std::string folder(PATH_MAX, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr) return ".";
    folder.resize(folder.find('\0'));
    return folder;
}

bool take_checkpoint(RunContext& run) {
    std::string problem;
    if (write_checkpoint(run.checkpoints.path, checkpoint_of(run), problem)) return true;
    if (!run.checkpoints.warned) {
        run.monitor.warning("Could not write the checkpoint " + problem +
                            "; the run goes on and will try again.");
        run.checkpoints.warned = true;
    }
    return false;
}

}  // namespace

bool start_checkpoints(RunContext& run) {
    CheckpointClock& c = run.checkpoints;
    const double minutes = run.settings.checkpoint_minutes;
    if (!(minutes > 0)) return true;
    c.interval_ms = std::max<int64_t>(1, std::llround(std::min(minutes, 1e9) * 60000.0));
    c.next_ms = run.monitor.clock_ms() + c.interval_ms;
    c.path = checkpoint_path(run.settings);
    std::string problem;
    if (input_hash(run.settings, c.input_hash, problem)) return true;
    run.monitor.show_message(problem);
    return false;
}

Checkpoint checkpoint_of(RunContext& run) {
    Checkpoint c;
    c.version = program_version();
    c.folder = working_folder();
    std::ostringstream record;
    write_run_record(record, run.settings);
    c.run_record = record.str();
    c.input_hash = run.checkpoints.input_hash;
    c.position = run.position;
    c.chain = chain_bytes(run.state);
    c.generator = run.generator;
    for (size_t f = 0; f < every_result_file.size(); ++f) {
        const ResultFile file = every_result_file[f];
        if (run.outputs.is_open(file)) run.outputs.sync(file);
        c.length[f] = run.outputs.length(file);
    }
    return c;
}

bool stop_here(RunContext& run) {
    CheckpointClock& c = run.checkpoints;
    if (!must_stop(run)) {
        if (c.interval_ms > 0 && run.monitor.clock_ms() >= c.next_ms) {
            take_checkpoint(run);
            c.next_ms = run.monitor.clock_ms() + c.interval_ms;
        }
        return false;
    }
    // After a failed write the files no longer match the chain.
    if (c.interval_ms > 0 && !run.outputs.write_failure() && take_checkpoint(run) &&
        !run.outputs.write_failure())
        c.written = c.path;
    return true;
}

}  // namespace tarvek
