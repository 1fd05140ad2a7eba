// How a run ended. The programs map it to what they do next: the command line
// to its exit code, the window to plotting the results or ending.
#pragma once

#include <string>
#include <utility>

namespace tarvek {

enum class RunOutcome {
    completed,        // every iteration ran
    stopped,          // a stop request ended the run early; the rows written are whole
    not_overwritten,  // No to the overwrite question: no file was touched
    bad_settings,     // the settings were refused (message shown)
    bad_input,        // an input file could not be read (message shown)
    could_not_open,   // a file could not be opened or created (message shown)
    write_failed,     // a results file could not be written; the run stopped (message shown)
    out_of_memory,    // the run could not get the memory it needs (message shown)
    busy,             // another run holds the lock on the files (message shown): none touched
};

struct RunResult {
    RunResult() = default;
    RunResult(RunOutcome o, bool reached = false, std::string written = {})
        : outcome(o), sampling_reached(reached), checkpoint(std::move(written)) {}

    RunOutcome outcome = RunOutcome::completed;
    bool sampling_reached = false;  // an iteration above the burn-in began
    std::string checkpoint;         // a stopped run: the checkpoint it wrote, if any
    std::string sampling_ended;     // why sampling ended before the sample size; empty if not
};

}  // namespace tarvek
