#pragma once
// The programs' thread policy for the solver's libraries, OpenBLAS and the OpenMP runtime under CHOLMOD:
// their threads never spin while they wait, and none is started before a factorisation asks for it.
// Both libraries read their settings from the environment once, as they are loaded, and OpenBLAS starts
// its pool there. This call gives the environment to the libraries a program loads later (vextrel-cli's
// kernel module) and to the programs it starts; an OpenBLAS already loaded with the program is given the
// settings through its own calls, its pool ended, so that the threads it starts again for a large
// factorisation wait as set. CHOLMOD's OpenMP loops form no team (quorlax's linsys keeps them on the
// calling thread), so the runtime's own wait policy, fixed at its load, never comes into play.
namespace vx::posix {

// OMP_WAIT_POLICY=PASSIVE, OMP_NUM_THREADS=1, OPENBLAS_NUM_THREADS=1 and OPENBLAS_THREAD_TIMEOUT at its
// least, whatever was set before: the values are the program's. Called first thing by each program's
// main (and each benchmark's start), while no other thread runs BLAS. Safe to call twice.
void set_thread_policy() noexcept;

}  // namespace vx::posix
