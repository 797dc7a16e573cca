#pragma once
// What every writer of a file at a path checks first, and how its failures are told.
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

#include "pennox/i18n/text.hpp"

namespace vx::posix {

// Failures of our own, beside the system's error numbers.
enum class FileError { NotRegularFile = 1, NulByteInPath = 2 };
const std::error_category& file_error_category();
std::error_code make_error_code(FileError error);

// Whether a writer may put a file at `target`: absent, or a regular file once symbolic links are
// followed. Anything else (a FIFO, a device, a folder, a socket) is NotRegularFile, to be refused before
// anything is written: replacing it would swap a device node or a pipe for a plain file. Other failures
// to look at the target are left to the write itself. A path holding a NUL byte is NulByteInPath: the
// system would take it cut short at that byte and write elsewhere.
std::expected<void, std::error_code> check_write_target(const std::filesystem::path& target);

// Where a write to `target` lands: a symbolic link is followed, so that the file it names is replaced
// and the link stays; any other path is itself.
std::filesystem::path followed_link(const std::filesystem::path& target);

// What failed when writing `path`, in the user's language, naming the path: "{path} n'est pas un
// fichier ordinaire" / "{path} is not a regular file", or "ecriture de {path} impossible : {what}" /
// "cannot write {path}: {what}" with the system's failure told in words. A NUL byte is shown as \0 in
// "{path} : chemin refuse, il contient un octet nul" / "{path}: path refused, it holds a NUL byte".
std::string write_error_text(const std::filesystem::path& path, std::error_code error);
// Both halves, for texts kept as a pair until shown.
i18n::TextPair write_error_pair(const std::filesystem::path& path, std::error_code error);
// The failure alone, in words of both languages, for a message that says which write failed itself.
i18n::TextPair write_failure_words(std::error_code error);

}  // namespace vx::posix

template <>
struct std::is_error_code_enum<vx::posix::FileError> : std::true_type {};
