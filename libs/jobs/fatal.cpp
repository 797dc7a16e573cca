/*
 * Ends the program on a fatal error, through an installed hook or a message on stderr, and gives
 * threads their own signal stacks. The hook and the switch for the stacks are shared atomics; the
 * error location and the stack belong to each thread.
 */
#include "jobs/fatal.hpp"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vx::jobs {
namespace {

std::atomic<CrashHook> crash_hook{nullptr};
std::atomic<bool> signal_stacks{false};
thread_local std::source_location last_location;

// A thread's signal stack, released (after the system stops using it) when the thread ends.
struct SignalStack {
  std::unique_ptr<char[]> memory;
  // Runs before the member is destroyed, so the system lets go of the stack before its memory is
  // freed.
  ~SignalStack() {
    if (!memory) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }
};
thread_local SignalStack signal_stack;

}  // namespace

CrashHook set_crash_hook(CrashHook hook) noexcept { return crash_hook.exchange(hook); }

bool crash_hook_installed() noexcept { return crash_hook.load() != nullptr; }

void fatal_error(std::string_view message, std::source_location where) noexcept {
  // Stored before the hook runs, so the hook can read it on this thread.
  last_location = where;
  if (CrashHook hook = crash_hook.load()) {
    hook(message);
  } else {
    // The precision bounds the text, as a string_view need not end in a null character.
    std::fprintf(stderr, "fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
  }
  std::abort();
}

std::source_location fatal_error_location() noexcept { return last_location; }

void use_signal_stacks() noexcept {
  // Set first, because prepare_signal_stack does nothing without it. This covers the calling
  // thread; others call prepare_signal_stack themselves.
  signal_stacks.store(true);
  prepare_signal_stack();
}

void prepare_signal_stack() noexcept {
  if (!signal_stacks.load() || signal_stack.memory) return;
  // Room for the report writer's frames above the system's minimum.
  const std::size_t size = 64 * 1024 + SIGSTKSZ;
  std::unique_ptr<char[]> memory(new (std::nothrow) char[size]);
  if (!memory) return;
  stack_t stack{};
  stack.ss_sp = memory.get();
  stack.ss_size = size;
  // The memory is kept only if the system accepted it; otherwise it is freed on return.
  if (::sigaltstack(&stack, nullptr) == 0) signal_stack.memory = std::move(memory);
}

}  // namespace vx::jobs
