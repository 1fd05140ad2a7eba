// How many threads a run uses by default.
#pragma once

#include <cstdint>

namespace tarvek {

// The processors this process may run on (its affinity), or fewer when the
// cluster's SLURM_CPUS_PER_TASK or OMP_NUM_THREADS asks for fewer; at least 1.
int32_t available_threads();

// Called first thing in main: makes the threads that wait for the others
// spin only briefly, about ten microseconds, and then sleep
// (OMP_WAIT_POLICY=passive, GOMP_SPINCOUNT=1500), unless the user set either.
// Threads that spin long make a run on a busy machine several times slower
// than with one thread; threads that sleep at once must be woken at each of
// the moves' parallel parts, which cost double-precision runs on 2 idle cores
// about a tenth of their speed. The brief spin keeps the threads awake from
// one parallel part to the next and costs nothing measurable on a busy
// machine. The threads' runtime reads the settings when the program is
// loaded, so the program is started again with them; when that cannot be
// done, it goes on.
void limit_spinning_threads(char** argv);

}  // namespace tarvek
