// Feeds arbitrary bytes to the STEP and IGES import as it reads a file (the first byte chooses): the
// checks before the kernel, then the kernel's reader and our walk of its document, over the installed
// kernel libraries (not instrumented). Whatever the bytes, the read must end promptly within the memory
// limit with bodies or a refusal; a file the checks refuse must never reach the kernel.
#include <OSD.hxx>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/adapter/file_guard.hpp"
#include "kernel/exchange/xde_reader.hpp"

namespace {

std::filesystem::path scratch_file(bool iges) {
  // Never destroyed: the files are removed at exit, after the statics are gone.
  static const std::string& stem =
      *new std::string((std::filesystem::temp_directory_path() / ("vx-fuzz-model-" + std::to_string(::getpid()))).string());
  return stem + (iges ? ".igs" : ".step");
}

void remove_scratch_files() {
  std::error_code ignored;
  std::filesystem::remove(scratch_file(false), ignored);
  std::filesystem::remove(scratch_file(true), ignored);
}

// The kernel's handler, which turns a fault inside its guarded calls into a failure, as in the programs.
struct sigaction kernel_segv {};

// A fault just below the stack pointer: the stack is exhausted (the kernel recursing without end).
bool stack_exhausted(const siginfo_t* info, const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
  std::uintptr_t sp = 0;
#if defined(__x86_64__)
  sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  sp = static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
  (void)uc;
  return false;
#endif
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  return address + 512 > sp && address < sp + 0xFFFF;
}

// The kernel's handler runs on the faulting thread's stack, so a stack overflow killed the process
// with no word and no input kept. Run on the signal stack, an overflow is said and ends the run through
// abort(), which the fuzzer reports with the input; any other fault goes on to the kernel's handler.
void on_segv(int signal, siginfo_t* info, void* context) {
  if (stack_exhausted(info, context)) {
    static const char said[] = "model_reader_fuzz: stack overflow in the kernel's reader\n";
    (void)!::write(STDERR_FILENO, said, sizeof said - 1);
    std::abort();
  }
  if (kernel_segv.sa_flags & SA_SIGINFO) {
    kernel_segv.sa_sigaction(signal, info, context);
  } else if (kernel_segv.sa_handler != SIG_DFL && kernel_segv.sa_handler != SIG_IGN) {
    kernel_segv.sa_handler(signal);
  } else {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

}  // namespace

// As the programs do at start-up: the kernel's faults inside its guarded calls become failures.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OSD::SetSignal(OSD_SignalMode_Set, false);
  struct sigaction ours {};
  ours.sa_sigaction = &on_segv;
  ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&ours.sa_mask);
  ::sigaction(SIGSEGV, &ours, &kernel_segv);
  std::atexit(&remove_scratch_files);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace adapter = vx::kernel::adapter;
  if (size == 0) return 0;
  const bool iges = (data[0] & 1) != 0;
  const auto path = scratch_file(iges);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  }
  // The import's own order: the one pass over the file (its shape, numbers and references), and only
  // then the kernel.
  const auto scan = adapter::scan_model_file(path.string(), iges ? adapter::ModelFileKind::Iges : adapter::ModelFileKind::Step);
  if (scan.non_finite && (scan.non_finite->line == 0 || scan.non_finite->text.empty())) {
    std::fprintf(stderr, "a number that is not finite without its line or text\n");
    std::abort();
  }
  if (scan.cycle && scan.cycle->line == 0) {
    std::fprintf(stderr, "a cycle of references without its line\n");
    std::abort();
  }
  if (!scan.acceptable()) return 0;
  auto reader = vx::kernel::exchange::new_xde_reader();
  bool read = false;
  adapter::run_on_reader_stack([&] { read = reader->read(path.string(), iges, false, 1e-6, nullptr, nullptr); });
  if (read && reader->body_count() == 0) {
    std::fprintf(stderr, "a read that succeeded gave no body\n");
    std::abort();
  }
  for (std::int32_t i = 0; i < reader->instance_count(); ++i) {
    const std::int32_t body = reader->instance_body(i), parent = reader->instance_parent(i);
    if (body >= reader->body_count() || parent >= reader->instance_count()) {
      std::fprintf(stderr, "instance %d names body %d or parent %d out of range\n", i, body, parent);
      std::abort();
    }
  }
  return 0;
}
