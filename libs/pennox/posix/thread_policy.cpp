#include "pennox/posix/thread_policy.hpp"

#include <dlfcn.h>
#include <stdlib.h>

namespace vx::posix {
namespace {

// An OpenBLAS loaded before main (linked into the program or a library it links) read its environment
// and started one thread per core as it was loaded: they are ended and the environment read again, by
// the library's own calls (those its fork handler makes), so that no pool stands idle and the threads a
// large factorisation starts again (openblas_set_num_threads) poll for 2^4 cycles, not 2^28.
void settle_loaded_blas() noexcept {
  void* blas = ::dlopen("libopenblas.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (blas == nullptr) return;  // not loaded: it reads the environment when it is
  using Call = void (*)();
  using SetThreads = void (*)(int);
  using Shutdown = int (*)();
  const auto read_env = reinterpret_cast<Call>(::dlsym(blas, "openblas_read_env"));
  const auto set_threads = reinterpret_cast<SetThreads>(::dlsym(blas, "openblas_set_num_threads"));
  const auto shutdown = reinterpret_cast<Shutdown>(::dlsym(blas, "blas_thread_shutdown_"));
  if (read_env != nullptr && set_threads != nullptr && shutdown != nullptr) {
    read_env();
    // One thread first: ended afterwards, the pool is not started again until a call asks for more.
    set_threads(1);
    (void)shutdown();
  }
  (void)::dlclose(blas);
}

}  // namespace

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
  settle_loaded_blas();
}

}  // namespace vx::posix
