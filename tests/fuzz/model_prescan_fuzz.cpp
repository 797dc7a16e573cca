// Feeds arbitrary bytes to the checks that stand before the kernel's model readers: they read every
// imported file, however made, and must end promptly with an answer; what they let through must hold
// the promises the kernel's readers rely on.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "kernel/adapter/file_guard.hpp"

namespace {

std::filesystem::path scratch_file() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vx-fuzz-prescan-" + std::to_string(::getpid()));
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx::kernel::adapter;
  const auto path = scratch_file();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const bool stl = model_file_acceptable(path.string(), ModelFileKind::Stl);
  if (stl && size < 84) {
    std::fprintf(stderr, "an STL of %zu bytes passed the check\n", size);
    std::abort();
  }
  // A binary count is only let through when the file holds its triangles ("solid" files of another
  // size are text).
  if (stl) {
    const std::uint64_t announced =
        std::uint64_t{data[80]} | std::uint64_t{data[81]} << 8 | std::uint64_t{data[82]} << 16 |
        std::uint64_t{data[83]} << 24;
    const bool text = std::string_view(reinterpret_cast<const char*>(data), 5) == "solid";
    if (!text && 84 + 50 * announced > size) {
      std::fprintf(stderr, "a binary STL of %zu bytes announcing %llu triangles passed the check\n", size,
                   static_cast<unsigned long long>(announced));
      std::abort();
    }
  }
  (void)model_file_acceptable(path.string(), ModelFileKind::Step);
  (void)model_file_acceptable(path.string(), ModelFileKind::Iges);
  return 0;
}
