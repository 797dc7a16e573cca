#pragma once
// One listed item of a folder or of This PC, and the texts, icons, name rules and file types the dialog
// shows and checks them with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::file_dialog {

enum class DriveKind : std::uint8_t { LocalDisk = 0, RemovableDisk = 1, NetworkDrive = 2, OpticalDrive = 3 };

// One mounted volume: its mount point is its root.
struct DriveInfo {
  std::optional<std::uint64_t> free;
  std::optional<std::uint64_t> total;
  std::string root;
  std::string label;
  DriveKind kind = DriveKind::LocalDisk;
  bool operator==(const DriveInfo&) const = default;
};

// A file time: 100-nanosecond ticks since 1601-01-01 UTC.
using FileTime = std::int64_t;
inline constexpr FileTime kUnixEpochTicks = 116444736000000000;

struct ListEntry {
  std::string name;
  std::optional<std::uint64_t> size;
  std::optional<FileTime> modified;
  bool is_dir = false;
  bool hidden = false;
  std::optional<DriveInfo> drive;
  bool operator==(const ListEntry&) const = default;
};

// A drive as the entry This PC lists for it.
ListEntry drive_entry(const DriveInfo& drive);

std::string_view drive_kind_text(DriveKind kind);
// "Disque local (/)", "Data (/media/data)".
std::string drive_text(const DriveInfo& drive);

// Full Unicode lower-casing, quick for ASCII.
std::string lower_text(std::string_view text);
// Lower-cased text after the last "." when that dot is neither the first nor the last character.
std::optional<std::string> name_extension(std::string_view name);

std::string_view entry_icon(const ListEntry& entry);
std::string type_text(std::string_view name, bool is_dir);
std::string size_text(std::uint64_t bytes);
std::string date_text(FileTime time);
bool is_previewable_image(std::string_view name);

// The message of the first name rule `name` breaks, or none.
std::optional<std::string> validate_file_name(std::string_view name);
// `base`, or "base (2)", "base (3)", ... : the first not among `names` (compared without case).
std::string unique_name(std::string_view base, const std::vector<std::string>& names);

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;
  bool operator==(const FileFilter&) const = default;
};

FileFilter make_file_filter(std::string_view name, std::vector<std::string> patterns);
FileFilter default_file_filter();
bool filter_matches(const FileFilter& filter, std::string_view name);
std::optional<std::string> filter_default_extension(const FileFilter& filter);
std::string with_filter_extension(std::string_view name, const FileFilter& filter);
// "STEP (*.step, *.stp)": the name, then the patterns between parentheses.
std::string filter_display_text(const FileFilter& filter);
// The name with the first plain extension of `from` at its end (exactly, case kept) turned into that of `to`;
// unchanged when either has none or the name does not end so.
std::string swap_filter_extension(std::string_view name, const FileFilter& from, const FileFilter& to);
// "*.step" gives "step"; "*", "*.*" and patterns with wildcards after "*." give nothing.
std::vector<std::string> filter_extensions(const std::vector<std::string>& patterns);

// The text preview of a file: at most its first 8192 bytes, when they read as text.
std::optional<std::string> preview_text(const std::string& path);
// The same rule over bytes already read.
std::optional<std::string> text_of_bytes(std::string_view bytes);

}  // namespace vx::file_dialog
