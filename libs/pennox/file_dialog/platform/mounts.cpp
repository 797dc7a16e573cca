#include "pennox/file_dialog/platform/mounts.hpp"

#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "jobs/thread.hpp"
#include "pennox/posix/atomic_write.hpp"

namespace vx::file_dialog {

namespace {

std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7' && s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' &&
        s[i + 3] <= '7') {
      out.push_back(static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) | (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t j = std::min(line.find(' ', i), line.size());
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::any_of(list.begin(), list.end(), [&](std::string_view p) { return s.starts_with(p); });
}

bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool is_network(std::string_view type) {
  return one_of(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs", "9p", "afs", "ceph",
                       "glusterfs", "fuse.rclone", "davfs", "fuse.davfs2"});
}

bool is_optical(std::string_view type) { return one_of(type, {"iso9660", "udf"}); }

bool under(std::string_view path, std::string_view folder) {
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool removable_in_sysfs(const MountSources& src, unsigned major, unsigned minor) {
  const auto dev = src.sysfs / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor));
  // A partition carries no flag of its own: its disk, the folder above it, does.
  for (const auto& candidate : {dev / "removable", dev / ".." / "removable"}) {
    if (auto text = posix::read_file(candidate); text && !text->empty()) return (*text)[0] == '1';
  }
  return false;
}

std::string label_of(const MountSources& src, const MountRow& row) {
  std::error_code ec;
  if (!row.source.starts_with("/dev/")) return {};
  const auto device = std::filesystem::weakly_canonical(row.source, ec);
  if (ec) return {};
  for (std::filesystem::directory_iterator it(src.labels, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (std::filesystem::weakly_canonical(it->path(), e2) == device && !e2) return unescape(it->path().filename().string());
  }
  return {};
}

struct Space {
  std::optional<std::uint64_t> free, total;
};

Space space_now(const std::string& root) {
  struct statvfs vs {};
  if (::statvfs(root.c_str(), &vs) != 0) return {};
  return {static_cast<std::uint64_t>(vs.f_bavail) * vs.f_frsize, static_cast<std::uint64_t>(vs.f_blocks) * vs.f_frsize};
}

// A network server that does not answer would hold statvfs for minutes: the call runs on a thread of
// its own and is given up on after the wait; the thread ends whenever the call returns.
Space space_within(const std::string& root, std::chrono::milliseconds wait) {
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    Space space;
  };
  auto shared = std::make_shared<Shared>();
  auto started = jobs::spawn_thread("vextrel-statvfs", [shared, root] {
    Space s = space_now(root);
    std::lock_guard lock(shared->m);
    shared->space = s;
    shared->done = true;
    shared->cv.notify_all();
  });
  if (!started) return {};
  std::unique_lock lock(shared->m);
  if (!shared->cv.wait_for(lock, wait, [&] { return shared->done; })) return {};
  return shared->space;
}

}  // namespace

std::vector<MountRow> parse_mountinfo(std::string_view text) {
  std::vector<MountRow> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const auto fields = fields_of(text.substr(start, end - start));
    start = end + 1;
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
    if (fields.size() < 7 || dash == fields.end() || dash - fields.begin() < 6 || fields.end() - dash < 3) continue;
    MountRow row;
    const std::string_view dev = fields[2];
    const auto colon = dev.find(':');
    if (colon == std::string_view::npos) continue;
    try {
      row.major = static_cast<unsigned>(std::stoul(std::string(dev.substr(0, colon))));
      row.minor = static_cast<unsigned>(std::stoul(std::string(dev.substr(colon + 1))));
    } catch (...) {
      continue;
    }
    row.root = unescape(fields[3]);
    row.mount_point = unescape(fields[4]);
    row.fs_type = std::string(*(dash + 1));
    row.source = unescape(*(dash + 2));
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<DriveInfo> drives_of_rows(const std::vector<MountRow>& rows, const MountSources& src) {
  std::vector<std::pair<DriveInfo, const MountRow*>> found;
  bool have_root = false;
  for (const auto& row : rows) {
    const std::string& mp = row.mount_point;
    const bool root = mp == "/";
    const bool network = is_network(row.fs_type);
    const bool block = row.source.starts_with("/dev/");
    if (!root) {
      if (row.root != "/") continue;  // a bind mount shows a folder that is listed elsewhere
      if (!network && !block) continue;
      if (starts_with_any(mp, {"/proc", "/sys", "/dev", "/run/credentials", "/snap/"}) || mp == "/boot/efi" ||
          row.fs_type == "squashfs")
        continue;
    }
    DriveInfo d;
    d.root = mp;
    if (network)
      d.kind = DriveKind::NetworkDrive;
    else if (is_optical(row.fs_type))
      d.kind = DriveKind::OpticalDrive;
    else if (!root && (under(mp, "/media") || under(mp, "/run/media") || removable_in_sysfs(src, row.major, row.minor)))
      d.kind = DriveKind::RemovableDisk;
    d.label = label_of(src, row);
    std::erase_if(found, [&](const auto& f) { return f.first.root == mp; });
    found.emplace_back(std::move(d), &row);
    have_root = have_root || root;
  }
  if (!have_root) {
    DriveInfo root;
    root.root = "/";
    found.emplace_back(std::move(root), nullptr);
  }
  std::stable_partition(found.begin(), found.end(), [](const auto& f) { return f.first.root == "/"; });
  std::vector<DriveInfo> out;
  for (auto& [d, row] : found) {
    if (src.ask_space) {
      const Space s = d.kind == DriveKind::NetworkDrive ? space_within(d.root, src.network_space_wait) : space_now(d.root);
      d.free = s.free;
      d.total = s.total;
    }
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<DriveInfo> list_drives(const MountSources& src) {
  auto text = posix::read_file(src.mountinfo);
  return drives_of_rows(text ? parse_mountinfo(*text) : std::vector<MountRow>{}, src);
}

}  // namespace vx::file_dialog
