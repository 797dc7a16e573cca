/*
 * Reads from Linux how much memory this process may have and how much of it is left. Physical
 * memory or MemAvailable, the control group's files and the process's own limits each give an
 * optional byte count, and the public functions keep the lowest one known. A source that can't be
 * read drops out instead of counting as zero. Nothing is cached, so each call reads the system
 * again.
 */
#include "pennox/posix/memory.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace vx::posix {
namespace {

// The first number of a small file (/sys, /proc); none for "max", a missing file or no number.
std::optional<std::uint64_t> read_number(const char* path) {
  // The "e" opens the file close-on-exec, so a program started meanwhile doesn't inherit it.
  std::FILE* f = std::fopen(path, "re");
  if (f == nullptr) return std::nullopt;
  char buf[64] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::uint64_t v = 0;
  // Stops at the first non-digit: "1073741824\n" gives 1073741824, while "max\n" has no leading
  // digit and fails, as does a number past 64 bits.
  const auto [end, ec] = std::from_chars(buf, buf + n, v);
  if (ec != std::errc() || end == buf) return std::nullopt;
  return v;
}

// The control group (v2) this process is in, as a folder under /sys/fs/cgroup.
std::string cgroup_folder() {
  std::FILE* f = std::fopen("/proc/self/cgroup", "re");
  if (f == nullptr) return "/sys/fs/cgroup";
  char line[512];
  std::string folder = "/sys/fs/cgroup";
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string_view text(line);
    // Version 2 has the one entry with hierarchy 0 and no controllers; version 1 lines carry other
    // numbers and are passed over. "0::/app.slice/x\n" gives /sys/fs/cgroup/app.slice/x, and
    // "0::/\n" is stripped to nothing, which leaves the root folder.
    if (!text.starts_with("0::")) continue;
    text.remove_prefix(3);
    while (!text.empty() && (text.back() == '\n' || text.back() == '/')) text.remove_suffix(1);
    folder += text;
    break;
  }
  std::fclose(f);
  return folder;
}

std::optional<std::uint64_t> cgroup_value(const char* name) {
  const std::string own = cgroup_folder() + "/" + name;
  // Falls through to the root folder's file when the group's own is missing or says "max".
  if (auto v = read_number(own.c_str())) return v;
  return read_number((std::string("/sys/fs/cgroup/") + name).c_str());
}

std::optional<std::uint64_t> physical_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
  // sysconf answers -1 for an unknown value, which the casts below would turn into a huge count.
  if (pages <= 0 || page <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
}

std::optional<std::uint64_t> soft_limit(int resource) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

// A field of /proc/self/status given in kB ("VmSize:", "VmData:"), in bytes.
std::optional<std::uint64_t> own_status_bytes(std::string_view key) {
  std::FILE* f = std::fopen("/proc/self/status", "re");
  if (f == nullptr) return std::nullopt;
  std::optional<std::uint64_t> out;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string_view text(line);
    if (!text.starts_with(key)) continue;
    text.remove_prefix(key.size());
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::uint64_t kb = 0;
    // "VmSize:\t  123456 kB" gives 126418944; from_chars skips no blanks itself, hence the loop
    // before it.
    if (const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kb); ec == std::errc())
      out = kb * 1024;
    break;
  }
  std::fclose(f);
  return out;
}

// None means unknown here: it never replaces a value, and any known value replaces it.
void take_lower(std::optional<std::uint64_t>& value, std::optional<std::uint64_t> other) {
  if (other && (!value || *other < *value)) value = other;
}

}  // namespace

std::optional<std::uint64_t> memory_limit_bytes() {
  std::optional<std::uint64_t> total = physical_bytes();
  if (const auto cap = cgroup_value("memory.max"); cap && *cap > 0) take_lower(total, cap);
  // The process's own limits on its address space and its data (ulimit -v, -d).
  take_lower(total, soft_limit(RLIMIT_AS));
  take_lower(total, soft_limit(RLIMIT_DATA));
  return total;
}

std::optional<std::uint64_t> available_memory_bytes() {
  std::optional<std::uint64_t> available;
  if (std::FILE* f = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      std::string_view text(line);
      if (!text.starts_with("MemAvailable:")) continue;
      // 13 is the length of "MemAvailable:".
      text.remove_prefix(13);
      while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
      std::uint64_t kb = 0;
      if (const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kb); ec == std::errc())
        available = kb * 1024;
      break;
    }
    std::fclose(f);
  }
  const auto cap = cgroup_value("memory.max");
  const auto used = cgroup_value("memory.current");
  // The group's remainder counts only when its cap is below the physical memory, or that is
  // unknown.
  if (cap && used && (!physical_bytes() || *cap < *physical_bytes())) {
    // Usage can stand above the cap, and the unsigned difference would then wrap to a huge number.
    // With a cap of 8 GB, 6 GB used and 5 GB available, the answer drops to 2 GB.
    const std::uint64_t left = *cap > *used ? *cap - *used : 0;
    if (!available || left < *available) available = left;
  }
  // What the process's own limits leave of what it already holds.
  const auto left_of = [](std::optional<std::uint64_t> limit, std::optional<std::uint64_t> used) {
    if (!limit) return limit;
    // An unknown usage counts as 0, which leaves the whole limit.
    const std::uint64_t held = used.value_or(0);
    return std::optional<std::uint64_t>(held < *limit ? *limit - held : 0);
  };
  // Each limit is set against the figure it governs: address space against VmSize, data against
  // VmData.
  take_lower(available, left_of(soft_limit(RLIMIT_AS), own_status_bytes("VmSize:")));
  take_lower(available, left_of(soft_limit(RLIMIT_DATA), own_status_bytes("VmData:")));
  return available;
}

}  // namespace vx::posix
