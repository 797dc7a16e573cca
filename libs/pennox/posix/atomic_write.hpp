#pragma once
// Replacing a file so that a crash or a full disk never leaves a half-written file under its name.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "pennox/posix/write_target.hpp"

namespace vx::posix {

// The writes refuse a target that is not a regular file first (check_write_target, its error
// FileError::NotRegularFile); write_error_text tells any of their failures.

// Writes `text` to a new, exclusively created temporary file beside the target, flushes it to the disk,
// renames it over `target` and flushes the folder. The new file keeps the old one's permissions (and
// group where allowed). A target that is a symbolic link is followed: the file it names is replaced, the
// link stays. Other hard links to the old file keep the old content, as with any replacing save. On any
// failure the temporary file is removed, `target` keeps its previous content (or stays absent) and the
// system error is returned.
std::expected<void, std::error_code> write_file_atomically(std::string_view text,
                                                           const std::filesystem::path& target);

// The same with the new file's permissions given (e.g. 0600 for private copies), whatever the old had.
std::expected<void, std::error_code> write_file_atomically(std::string_view text,
                                                           const std::filesystem::path& target,
                                                           unsigned permissions);

// Receives the next piece of a file's content; a failure (an error code) ends the write.
using PutPiece = std::function<std::error_code(std::string_view)>;

// The same with the content given piece by piece: `fill` hands each piece to the function it is given,
// in order, and returns the first failure (of a piece's write or its own, which leaves `target` as it
// was, as above), so that a large file is never held whole in memory. Without `permissions`, the new
// file keeps the old one's, as above.
std::expected<void, std::error_code> write_file_atomically_streamed(
    const std::filesystem::path& target, std::optional<unsigned> permissions,
    const std::function<std::error_code(const PutPiece&)>& fill);

// For writers that open their file by name (the kernel's STEP and IGES writers): `write` fills a fresh,
// exclusively created temporary file beside the target, named by the path it is given; the file is then
// flushed and renamed over `target` as above, with the same permission rules. A failure of `write` (its
// error code) or of any later step removes the temporary file and leaves `target` as it was.
std::expected<void, std::error_code> write_file_atomically_by(
    const std::filesystem::path& target, const std::function<std::error_code(const std::filesystem::path&)>& write);

// All bytes of a regular file (a folder or other non-regular file is EISDIR/EINVAL).
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path);

// Failures a test can force at each step of the write above, in the order the steps run.
enum class AtomicWriteStep { Open, Write, Sync, Rename, SyncFolder };

// The same write with one step forced to fail with `code` (tests of the failure paths).
std::expected<void, std::error_code> write_file_atomically_failing(std::string_view text,
                                                                   const std::filesystem::path& target,
                                                                   AtomicWriteStep step,
                                                                   std::error_code code);

}  // namespace vx::posix
