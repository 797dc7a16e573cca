#pragma once
// The programs' thread policy for the solver's libraries, OpenBLAS and the OpenMP runtime under CHOLMOD:
// their threads never spin while they wait, and none is started before a factorisation asks for it.
// Both libraries read their settings from the environment once, as they are loaded: this call gives it
// to the libraries a program loads later (vextrel-cli's kernel module) and to the programs it starts.
// A program that links them at start-up has them initialised before its main runs; there the solver's
// own calls hold (quorlax's linsys: OpenMP kept on the calling thread, the BLAS threads sized by each
// factorisation's work and the idle cores), which every program that solves gets without this call.
namespace vx::posix {

// OMP_WAIT_POLICY=PASSIVE, OMP_NUM_THREADS=1, OPENBLAS_NUM_THREADS=1 and OPENBLAS_THREAD_TIMEOUT at its
// least, whatever was set before: the values are the program's. Called first thing by each program's
// main, before any thread. Safe to call twice.
void set_thread_policy() noexcept;

}  // namespace vx::posix
