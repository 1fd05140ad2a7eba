#include "results/run_outputs.h"

namespace tarvek {

void close_all(RunOutputs& outputs) {
    for (ResultFile file : every_result_file) outputs.close(file);
}

}  // namespace tarvek
