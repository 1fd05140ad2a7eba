// The results files of a run on disk: <outdir><prefix><suffix>, written in
// binary mode so that the CR LF line ends are written as they are.
#pragma once

#include <array>
#include <fstream>
#include <string>

#include "results/run_outputs.h"

namespace tarvek {

class FileOutputs : public RunOutputs {
  public:
    FileOutputs(std::string outdir, std::string prefix);

    std::string path(ResultFile file) const override;
    bool exists(ResultFile file) override;
    void remove(ResultFile file) override;
    std::ostream& open(ResultFile file) override;
    bool is_open(ResultFile file) const override;
    std::ostream& stream(ResultFile file) override;
    void end_rows(ResultFile file) override;
    void close(ResultFile file) override;

    // Whether this run created the file (a file of the same name may be older).
    bool created(ResultFile file) const;

  private:
    std::string outdir_;
    std::string prefix_;
    std::array<std::ofstream, every_result_file.size()> files_;
    std::array<bool, every_result_file.size()> created_{};
};

}  // namespace tarvek
