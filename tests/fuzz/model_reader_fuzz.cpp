// Feeds arbitrary bytes to the STEP and IGES import as it reads a file (the first byte chooses): the
// checks before the kernel, then the kernel's reader and our walk of its document, over the installed
// kernel libraries (not instrumented). Whatever the bytes, the read must end promptly within the memory
// limit with bodies or a refusal; a file the checks refuse must never reach the kernel.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/adapter/file_guard.hpp"
#include "kernel/exchange/xde_reader.hpp"
#include "kernel/model/base/model_common.hpp"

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

}  // namespace

// As the programs do at start-up: the kernel's faults inside its guarded calls become failures, the
// reader's stack overflowing (the kernel recursing without end) too.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vx::kernel::model::install_kernel_signals();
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
  for (const auto& entity : {scan.iges_loop, scan.iges_too_deep, scan.iges_too_many})
    if (entity && (entity->line == 0 || entity->number % 2 == 0)) {
      std::fprintf(stderr, "an IGES entity refused without its line or directory entry\n");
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
