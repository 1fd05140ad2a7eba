/*
 * Supplies the shared behaviour of run outputs: remembering a write failure, wording it for the
 * user and closing the files in every_result_file.
 */
#include "results/run_outputs.h"

#include "input/could_not_open.h"

namespace tarvek {

void RunOutputs::record_failure(ResultFile file, std::string reason) {
    // Later failures are ignored, so the reported reason is the first one.
    if (!failure_) failure_ = WriteFailure{path(file), std::move(reason)};
}

std::ostream& RunOutputs::reopen(ResultFile file, int64_t length) {
    (void)length;
    throw CouldNotOpenFile(path(file), "these outputs cannot go on with a file");
}

std::string write_failure_text(const WriteFailure& failure) {
    return "Could not write file\n" + failure.path + ": " + failure.reason +
           "\nThe run was stopped; the file keeps the whole rows written before.";
}

void close_all(RunOutputs& outputs) {
    for (ResultFile file : every_result_file) outputs.close(file);
}

}  // namespace tarvek
