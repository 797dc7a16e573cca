/*
 * Reads a file's last modification time through stat, following links and keeping the precision
 * system_clock offers; gives none when stat fails.
 */
#include "app/session/file_time.hpp"

#include <sys/stat.h>

namespace vx::app {

std::optional<std::chrono::system_clock::time_point> file_modified_time(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

}  // namespace vx::app
