#pragma once
// A file's last modification time on the system clock, as the session and the crash reports compare it.
#include <chrono>
#include <filesystem>
#include <optional>

namespace vx::app {

// The time of the file the path names (a link followed), to the nanosecond; none when it cannot be read.
std::optional<std::chrono::system_clock::time_point> file_modified_time(const std::filesystem::path& path);

}  // namespace vx::app
