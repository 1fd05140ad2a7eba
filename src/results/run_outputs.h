// Where a run's results go. The run driver never opens a file itself: it is
// handed a RunOutputs, which owns opening, writing and closing the results
// files. The programs pass FileOutputs; tests pass outputs that keep the rows
// in memory.
#pragma once

#include <ostream>
#include <string>

#include "results/result_files.h"

namespace tarvek {

class RunOutputs {
  public:
    virtual ~RunOutputs() = default;

    // The file's path, for messages and for the user.
    virtual std::string path(ResultFile file) const = 0;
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
};

// Closes every open file of `outputs`.
void close_all(RunOutputs& outputs);

}  // namespace tarvek
