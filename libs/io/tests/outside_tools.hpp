#pragma once
// Running the real readers (ezdxf, qpdf, poppler, librsvg) on files the writers made, and reading back
// the pictures they render.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/file_size_limit.hpp"

namespace vx::io::test {

struct ToolRun {
  int status = -1;     // exit status, -1 when the program could not be run
  std::string output;  // standard output and standard error together
};

// Runs an argument list without a shell.
ToolRun run_tool(const std::vector<std::string>& args);

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// An 8-bit grey picture, rows from the top.
struct GreyImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
  // The darkest pixel in a square window around (x, y), clamped to the picture.
  std::uint8_t darkest_near(std::uint32_t x, std::uint32_t y, std::uint32_t radius) const;
};

using vx::testing::FileSizeLimit;

// All bytes of a file; empty when it cannot be read.
std::string read_bytes(const std::filesystem::path& path);

GreyImage read_png_grey(const std::filesystem::path& path);  // empty on failure
GreyImage read_pgm(const std::filesystem::path& path);       // binary P5 only; empty on failure

}  // namespace vx::io::test
