// Feeds arbitrary bytes to the STL reader as the import reads a file: the checks before the kernel,
// then the kernel's triangles sewn into solids. Whatever the bytes, the read must end promptly within
// the memory limit with a shape or a refusal; a file whose layout is refused must never be read.
#include <OSD.hxx>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/adapter/file_guard.hpp"
#include "kernel/exchange/stl_reader.hpp"

namespace {

std::filesystem::path scratch_file() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vx-fuzz-stl-" + std::to_string(::getpid()) + ".stl");
  return path;
}

bool readable(vx::kernel::exchange::StlLayout layout) {
  return layout == vx::kernel::exchange::StlLayout::Binary || layout == vx::kernel::exchange::StlLayout::Ascii;
}

}  // namespace

// As the programs do at start-up: the kernel's faults inside its guarded calls become failures.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OSD::SetSignal(OSD_SignalMode_Set, false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace exchange = vx::kernel::exchange;
  const auto path = scratch_file();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const bool acceptable = vx::kernel::adapter::model_file_acceptable(path.string(), vx::kernel::adapter::ModelFileKind::Stl);
  bool ok = false;
  exchange::StlFileLayout layout;
  const vx::kernel::model::Shape shape = exchange::read_stl_solid(path.string(), 1e-6, ok, layout);
  if (acceptable != readable(layout.layout)) {
    std::fprintf(stderr, "the check before the kernel and the reader disagree on %zu bytes\n", size);
    std::abort();
  }
  if (ok && (!readable(layout.layout) || !shape)) {
    std::fprintf(stderr, "a refused layout was read, or a read gave no shape\n");
    std::abort();
  }
  if (layout.layout == exchange::StlLayout::Binary && size < 84 + 50 * layout.announced) {
    std::fprintf(stderr, "a binary file of %zu bytes announcing %llu triangles was read\n", size,
                 static_cast<unsigned long long>(layout.announced));
    std::abort();
  }
  return 0;
}
