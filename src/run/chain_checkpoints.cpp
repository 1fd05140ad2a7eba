/*
 * Writes checkpoints between the iterations of a run, decides when it must stop, and checks the
 * results files before a run goes on from a checkpoint. The functions share run.checkpoints: the
 * path, the interval with its next due time, and for each results file the hash of its beginning
 * and how many bytes that covers, so that a checkpoint reads only what was added since the last.
 * start_checkpoints sets the clock before stop_here uses it; an interval_ms of 0 keeps stop_here
 * from writing. stop_here goes through take_checkpoint, which gathers the checkpoint with
 * checkpoint_of and hands it to write_checkpoint.
 */
#include "run/chain_checkpoints.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>

#include "input/could_not_open.h"
#include "run/file_hash.h"
#include "run/run_input.h"
#include "run/run_record.h"

namespace tarvek {

namespace {

// getcwd ends the path with a zero byte somewhere in the buffer, so the string is cut there. If it
// fails, "." leaves relative paths to start from the folder of whichever process resumes.
std::string working_folder() {
    std::string folder(PATH_MAX, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr) return ".";
    folder.resize(folder.find('\0'));
    return folder;
}

// A checkpoint is taken when a stop has been asked for: its reading of the
// results files must not be cut short by it.
class NeverStop final : public MessageSink {
  public:
    void show_message(const std::string&) override {}
};

// A checkpoint that could not be gathered is not written, so the last one on disk stays. `problem`
// comes from whichever step failed.
bool take_checkpoint(RunContext& run) {
    std::string problem;
    Checkpoint c;
    if (checkpoint_of(run, c, problem) && write_checkpoint(run.checkpoints.path, c, problem))
        return true;
    if (!run.checkpoints.warned) {
        run.monitor.warning("Could not write the checkpoint " + problem +
                            "; the run goes on and will try again.");
        run.checkpoints.warned = true;
    }
    return false;
}

// The first of the run's input files that is not a regular file, or "".
std::string unreadable_again(const RunSettings& s) {
    for (const std::string& file : input_files(s)) {
        struct stat info {};
        // A file that stat cannot reach is passed over here; only one that exists and is not
        // regular counts.
        if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return file;
    }
    return {};
}

}  // namespace

void start_checkpoints(RunContext& run) {
    CheckpointClock& c = run.checkpoints;
    c.path = checkpoint_path(run.settings);
    const double minutes = run.settings.checkpoint_minutes;
    // Negated so that NaN, like 0 and negative values, leaves the clock unset.
    if (!(minutes > 0)) return;
    if (const std::string file = unreadable_again(run.settings); !file.empty()) {
        run.monitor.warning(file +
                            " is not a regular file (a pipe?): a stopped run could not read it "
                            "again, so this run takes no checkpoints.");
        return;
    }
    // The cap of 1e9 minutes keeps the product within int64_t, and the floor of 1 keeps a tiny
    // setting from rounding to 0, which would switch checkpoints off. Half a minute gives 30000
    // ms.
    c.interval_ms = std::max<int64_t>(1, std::llround(std::min(minutes, 1e9) * 60000.0));
    c.next_ms = run.monitor.clock_ms() + c.interval_ms;
}

bool check_results_files(RunContext& run, const Checkpoint& from, const std::string& name) {
    if (const std::string problem = position_problem(from.position, run.settings);
        !problem.empty()) {
        run.monitor.show_message(name + ": the checkpoint is damaged (" + problem +
                                 "); it cannot be used");
        return false;
    }
    CheckpointClock& clock = run.checkpoints;
    for (size_t f = 0; f < every_result_file.size(); ++f) {
        const int64_t length = from.length[f];
        if (length < 0) continue;
        const std::string path = run.outputs.path(every_result_file[f]);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            run.monitor.show_message(could_not_open_message(path, std::strerror(errno)));
            return false;
        }
        // A longer file is accepted, since the run may have written on after its checkpoint; only
        // the first `length` bytes are compared.
        if (info.st_size < length) {
            run.monitor.show_message(path + " holds " + std::to_string(info.st_size) +
                                     " bytes, fewer than the " + std::to_string(length) +
                                     " it held at the checkpoint: the run cannot go on from it.");
            return false;
        }
        uint64_t h = fnv_offset;
        int64_t count = 0;
        std::string problem;
        if (!hash_file_bytes(path, 0, length, h, count, run.monitor, problem)) {
            run.monitor.show_message(problem);
            return false;
        }
        if (from.format >= 2 && h != from.content[f]) {
            run.monitor.show_message(
                path + ": its first " + std::to_string(length) +
                " bytes are not those the run had written at the checkpoint (the file has been "
                "changed or replaced since, by another run of the same prefix?): the run cannot "
                "go on from it.");
            return false;
        }
        // The next checkpoint_of goes on from this hash instead of reading the file from its
        // start.
        clock.hashed[f] = length;
        clock.content[f] = h;
    }
    return true;
}

bool checkpoint_of(RunContext& run, Checkpoint& c, std::string& problem) {
    c = Checkpoint{};
    c.version = program_version();
    c.folder = working_folder();
    std::ostringstream record;
    write_run_record(record, run.settings);
    c.run_record = record.str();
    c.input_hash = run.checkpoints.input_hash;
    c.position = run.position;
    c.chain = chain_bytes(run.state);
    c.generator = run.generator;
    CheckpointClock& clock = run.checkpoints;
    NeverStop never;
    for (size_t f = 0; f < every_result_file.size(); ++f) {
        const ResultFile file = every_result_file[f];
        // Sync, length and hash follow in this order so that the recorded length and hash describe
        // the same stretch of the file.
        if (run.outputs.is_open(file)) run.outputs.sync(file);
        const int64_t length = run.outputs.length(file);
        c.length[f] = length;
        if (length < 0) continue;
        // Only what was written since the last checkpoint is read; a file
        // made anew since is read from its start.
        if (length < clock.hashed[f] || clock.hashed[f] == 0) {
            // With 5000 bytes hashed and a file now 7000 long, only the last 2000 are read; if it
            // is now 300 long, hashing restarts at byte 0.
            clock.hashed[f] = 0;
            clock.content[f] = fnv_offset;
        }
        int64_t count = 0;
        std::string unread;
        if (!hash_file_bytes(run.outputs.path(file), clock.hashed[f], length, clock.content[f],
                             count, never, unread)) {
            // The hash is no longer of a known stretch: the next one starts over.
            clock.hashed[f] = 0;
            // The text ends up inside the one-line warning of take_checkpoint, so line breaks
            // become spaces.
            std::replace(unread.begin(), unread.end(), '\n', ' ');
            problem = clock.path + " (a results file could not be read back: " + unread + ")";
            return false;
        }
        clock.hashed[f] = length;
        c.content[f] = clock.content[f];
    }
    return true;
}

bool stop_here(RunContext& run) {
    CheckpointClock& c = run.checkpoints;
    if (!must_stop(run)) {
        if (c.interval_ms > 0 && run.monitor.clock_ms() >= c.next_ms) {
            take_checkpoint(run);
            // Counted from the end of the attempt, failed or not, so that slow writing does not
            // make the next checkpoint due at once.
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
