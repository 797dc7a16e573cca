#include "pennox/posix/thread_policy.hpp"

#include <stdlib.h>

namespace vx::posix {

void set_thread_policy() noexcept {
  // An OpenMP thread with nothing to do sleeps at once instead of spinning first; CHOLMOD's OpenMP loops
  // are small scatters between the BLAS calls, faster on the calling thread than shared out.
  (void)setenv("OMP_WAIT_POLICY", "PASSIVE", 1);
  (void)setenv("OMP_NUM_THREADS", "1", 1);
  // No BLAS pool at load: a factorisation that is worth more threads starts them when it sets its count.
  (void)setenv("OPENBLAS_NUM_THREADS", "1", 1);
  // A BLAS worker done with a job polls for the next with sched_yield for 2^n cycles before it sleeps
  // (2^28 by default, about a tenth of a second); 4 is the least OpenBLAS takes. The caller wakes a
  // sleeping worker itself: a large factorisation loses a wake-up per parallel call, and nothing spins.
  (void)setenv("OPENBLAS_THREAD_TIMEOUT", "4", 1);
}

}  // namespace vx::posix
