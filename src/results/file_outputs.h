// The results files of a run on disk: <outdir><prefix><suffix>, written as
// they are (CR LF line ends included). A failing write is recorded as the
// run's write failure and cuts the file back to its whole rows.
#pragma once

#include <array>
#include <string>

#include "results/result_file_buf.h"
#include "results/run_outputs.h"

namespace tarvek {

class FileOutputs : public RunOutputs {
  public:
    FileOutputs(std::string outdir, std::string prefix);

    std::string path(ResultFile file) const override;
    void check_folder() const override;
    bool exists(ResultFile file) override;
    void remove(ResultFile file) override;
    std::ostream& open(ResultFile file) override;
    bool is_open(ResultFile file) const override;
    std::ostream& stream(ResultFile file) override;
    void end_rows(ResultFile file) override;
    void close(ResultFile file) override;
    std::ostream& reopen(ResultFile file, int64_t length) override;
    int64_t length(ResultFile file) const override;
    void sync(ResultFile file) override;
    // <outdir><prefix>.lock
    std::string lock_path() const override;

    // Whether this run created the file (a file of the same name may be older).
    bool created(ResultFile file) const;

  private:
    std::string outdir_;
    std::string prefix_;
    struct Slot {
        ResultFileBuf buffer;
        std::ostream out{&buffer};
    };
    void check(ResultFile file, bool written);

    std::array<Slot, result_file_kinds> files_;
    std::array<bool, result_file_kinds> created_{};
};

}  // namespace tarvek
