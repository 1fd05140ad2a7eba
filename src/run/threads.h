// How many threads a run uses by default.
#pragma once

#include <cstdint>

namespace tarvek {

// The processors this process may run on (its affinity), or fewer when the
// cluster's SLURM_CPUS_PER_TASK or OMP_NUM_THREADS asks for fewer; at least 1.
int32_t available_threads();

}  // namespace tarvek
