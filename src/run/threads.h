// How many threads a run uses by default.
#pragma once

#include <cstdint>

namespace tarvek {

// The processors this process may run on (its affinity), or fewer when the
// cluster's SLURM_CPUS_PER_TASK or OMP_NUM_THREADS asks for fewer; at least 1.
int32_t available_threads();

// Called first thing in main: makes the threads that wait for the others
// sleep instead of spinning (OMP_WAIT_POLICY=passive), unless the user chose
// otherwise. Spinning threads make a run on a busy machine several times
// slower than with one thread; sleeping ones cost next to nothing on an idle
// one. The threads' runtime reads the setting when the program is loaded, so
// the program is started again with it; when that cannot be done, it goes on.
void prefer_sleeping_threads(char** argv);

}  // namespace tarvek
