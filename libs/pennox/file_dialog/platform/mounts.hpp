#pragma once
// The mounted volumes This PC lists, from /proc/self/mountinfo: "/" always, block devices as local
// disks, nfs/cifs/sshfs as network drives, iso9660/udf as optical, those under /media or /run/media or
// marked removable in sysfs as removable; pseudo file systems and bind mounts are left out.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pennox/file_dialog/entry.hpp"

namespace vx::file_dialog {

struct MountRow {
  std::string mount_point;
  std::string root;  // the part of the source file system mounted there ("/" unless a bind mount)
  std::string fs_type;
  std::string source;
  unsigned major = 0;
  unsigned minor = 0;
};

// The rows of a mountinfo text, with the octal escapes of its paths undone; malformed lines are skipped.
std::vector<MountRow> parse_mountinfo(std::string_view text);

struct MountSources {
  std::filesystem::path mountinfo = "/proc/self/mountinfo";
  std::filesystem::path sysfs = "/sys";
  std::filesystem::path labels = "/dev/disk/by-label";
  // Free space is asked once per volume; a network volume that does not answer within this is shown
  // without it.
  std::chrono::milliseconds network_space_wait{2000};
  bool ask_space = true;
};

// The volumes, "/" first then in mount order, each mount point once (the last mount on it wins).
std::vector<DriveInfo> list_drives(const MountSources& sources = {});
std::vector<DriveInfo> drives_of_rows(const std::vector<MountRow>& rows, const MountSources& sources);

}  // namespace vx::file_dialog
