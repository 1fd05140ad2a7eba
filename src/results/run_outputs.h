// Where a run's results go. The run driver never opens a file itself: it is
// handed a RunOutputs, which owns opening, writing and closing the results
// files. The programs pass FileOutputs; tests pass outputs that keep the rows
// in memory.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "results/result_files.h"

namespace tarvek {

// A results file that could not be written after it was opened.
struct WriteFailure {
    std::string path;    // the file
    std::string reason;  // the system's reason ("No space left on device")
};

class RunOutputs {
  public:
    virtual ~RunOutputs() = default;

    // The file's path, for messages and for the user.
    virtual std::string path(ResultFile file) const = 0;
    // Throws CouldNotOpenFile, naming the main results file, when the files
    // could not be created (their folder is missing or cannot be written).
    // Creates nothing.
    virtual void check_folder() const {}
    // Whether the file exists from an earlier run.
    virtual bool exists(ResultFile file) = 0;
    // Deletes the file of an earlier run.
    virtual void remove(ResultFile file) = 0;

    // Creates the file (an old one is replaced) and returns the stream to
    // write it with. Throws CouldNotOpenFile when it cannot be created.
    virtual std::ostream& open(ResultFile file) = 0;
    virtual bool is_open(ResultFile file) const = 0;
    // The stream of a file that is open.
    virtual std::ostream& stream(ResultFile file) = 0;
    // Called after whole lines have been written: hands them on, so that a
    // reader of the growing file only ever sees whole rows.
    virtual void end_rows(ResultFile file) = 0;
    // Hands on what is written and closes the file; nothing when it is not open.
    virtual void close(ResultFile file) = 0;

    // Going on with a run that was stopped: opens the file of the run to
    // write after its first `length` bytes (what follows is cut off). Throws
    // CouldNotOpenFile when it cannot, and when the file holds fewer bytes.
    virtual std::ostream& reopen(ResultFile file, int64_t length);
    // The bytes of an open file up to its last row handed on, or -1.
    virtual int64_t length(ResultFile file) const {
        (void)file;
        return -1;
    }
    // Hands on what is written to an open file and puts it on the disk.
    virtual void sync(ResultFile file) { end_rows(file); }
    // The file beside the results files that a run locks while it writes
    // them (run/run_lock.h); empty when the files are not on disk.
    virtual std::string lock_path() const { return {}; }

    // The first write, hand-on or closing that failed, if any. A file whose
    // write failed holds the whole rows handed on before; later writes to it
    // are dropped.
    const std::optional<WriteFailure>& write_failure() const { return failure_; }

  protected:
    // Keeps the first failure.
    void record_failure(ResultFile file, std::string reason);

  private:
    std::optional<WriteFailure> failure_;
};

// "Could not write file", then the path and the reason, then what was kept.
std::string write_failure_text(const WriteFailure& failure);

// Closes every open file of `outputs`.
void close_all(RunOutputs& outputs);

}  // namespace tarvek
