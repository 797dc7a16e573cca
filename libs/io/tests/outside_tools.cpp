/*
 * Runs external programs and turns their results into values a test can compare. run_tool spawns a
 * process and gathers what it prints, ScratchDir holds the files passed to and from it, and the
 * readers load such files as bytes or grey pixels. A failed picture read gives zero width, for
 * which darkest_near answers 255, the same as white paper.
 */
#include "outside_tools.hpp"

#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vx::io::test {

ToolRun run_tool(const std::vector<std::string>& args) {
  ToolRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end, or the read loop below would never see the end of the
  // output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return run;
  }
  // The pipe is drained before waitpid: a child that fills it blocks until someone reads, so
  // waiting first could hang both.
  char buf[4096];
  ssize_t n = 0;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) run.output.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and is reported as -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ScratchDir::ScratchDir() {
  // Process id and counter together keep folders apart, between objects as well as between test
  // processes running at once.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("vx-io-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path ScratchDir::write(std::string_view name, std::string_view bytes) const {
  const auto p = path_ / std::string(name);
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::uint8_t GreyImage::darkest_near(std::uint32_t x, std::uint32_t y, std::uint32_t radius) const {
  std::uint8_t best = 255;
  if (width == 0 || height == 0) return best;
  // Unsigned subtraction would wrap, hence the guard: x = 0 with radius 1 starts at column 0,
  // while x = 5 covers 4 to 6.
  const std::uint32_t x0 = x > radius ? x - radius : 0, y0 = y > radius ? y - radius : 0;
  const std::uint32_t x1 = std::min(width - 1, x + radius), y1 = std::min(height - 1, y + radius);
  for (std::uint32_t j = y0; j <= y1; ++j)
    for (std::uint32_t i = x0; i <= x1; ++i) best = std::min(best, at(i, j));
  return best;
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

GreyImage read_png_grey(const std::filesystem::path& path) {
  GreyImage out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_GRAY;  // alpha composed over white by the background below
  // The size macro reads image.format, so the format has to be set first.
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  png_color background{255, 255, 255};
  if (!png_image_finish_read(&image, &background, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return out;
  }
  out.width = image.width;
  out.height = image.height;
  out.pixels = std::move(pixels);
  return out;
}

GreyImage read_pgm(const std::filesystem::path& path) {
  GreyImage out;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  unsigned w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  if (magic != "P5" || maxval != 255) return out;
  // Skips the one whitespace byte after maxval; otherwise every pixel would shift by one.
  in.get();
  std::vector<std::uint8_t> pixels(std::size_t(w) * h);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  if (!in) return out;
  out.width = w;
  out.height = h;
  out.pixels = std::move(pixels);
  return out;
}

}  // namespace vx::io::test
