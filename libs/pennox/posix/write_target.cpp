/*
 * Decides whether a path may be written to and turns a failed write into a French and English pair
 * of texts. Our own refusals travel as std::error_code beside the system's errors, under a
 * category of their own. The text functions test for those two first and leave the rest to one
 * table of errno values. A writer can check the target, follow its link, write, then hand
 * whichever code came back to the same text functions.
 */
#include "pennox/posix/write_target.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "pennox/i18n/text.hpp"

namespace vx::posix {
namespace {

class FileErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "vextrel-file"; }
  std::string message(int value) const override {
    if (value == static_cast<int>(FileError::NotRegularFile)) return "not a regular file";
    if (value == static_cast<int>(FileError::NulByteInPath)) return "NUL byte in the path";
    return "file error";
  }
};

// The system's failure in words of both languages; the number for the rare others.
i18n::TextPair failure_words(std::error_code error) {
  // Only in these two categories is the value an errno; another category's numbers mean something
  // else, so its own message serves for both languages.
  if (error.category() != std::generic_category() && error.category() != std::system_category())
    return i18n::TextPair::same(error.message());
  switch (error.value()) {
    case ENOSPC: return {"disque plein", "no space left on the disk"};
    case EDQUOT: return {"quota disque depasse", "disk quota exceeded"};
    case EACCES:
    case EPERM: return {"permission refusee", "permission denied"};
    case EROFS: return {"systeme de fichiers en lecture seule", "read-only file system"};
    case ENOENT: return {"dossier introuvable", "folder not found"};
    case ENOTDIR: return {"un element du chemin n'est pas un dossier", "a part of the path is not a folder"};
    case EISDIR: return {"c'est un dossier", "it is a folder"};
    case ENAMETOOLONG: return {"nom trop long", "name too long"};
    case ELOOP: return {"trop de liens symboliques", "too many symbolic links"};
    case EIO: return {"erreur d'entree-sortie du disque", "disk input/output error"};
    case EFBIG: return {"fichier trop grand", "file too large"};
    case EMFILE:
    case ENFILE: return {"trop de fichiers ouverts", "too many open files"};
    case EBUSY:
    case ETXTBSY: return {"fichier occupe", "file busy"};
    default: {
      const std::string number = std::to_string(error.value());
      return {"erreur systeme " + number, "system error " + number};
    }
  }
}

}  // namespace

const std::error_category& file_error_category() {
  // Error codes hold a pointer to their category and compare it by address, so there is one
  // object, which outlives them.
  static const FileErrorCategory category;
  return category;
}

// The enumerators start at 1 because a std::error_code of value 0 tests as success.
std::error_code make_error_code(FileError error) { return {static_cast<int>(error), file_error_category()}; }

std::expected<void, std::error_code> check_write_target(const std::filesystem::path& target) {
  // Done before stat, which takes a C string: "/tmp/a\0b.stl" would be looked up as "/tmp/a".
  if (target.native().find('\0') != std::string::npos)
    return std::unexpected(make_error_code(FileError::NulByteInPath));
  struct stat st {};
  // Absent (or a link to nothing): the writer makes the file. Other failures to look are the write's.
  if (::stat(target.c_str(), &st) != 0) return {};
  // stat follows links, so a link to a regular file passes and a link to a folder is refused.
  if (!S_ISREG(st.st_mode)) return std::unexpected(make_error_code(FileError::NotRegularFile));
  return {};
}

std::filesystem::path followed_link(const std::filesystem::path& target) {
  std::error_code ec;
  // A failed look also gives false, so the path comes back unchanged.
  if (!std::filesystem::is_symlink(target, ec)) return target;
  // For a link to an existing file the result is absolute, with links in the parent folders
  // resolved too.
  std::filesystem::path real = std::filesystem::weakly_canonical(target, ec);
  return ec ? target : real;
}

i18n::TextPair write_error_pair(const std::filesystem::path& path, std::error_code error) {
  std::string shown;
  // Each NUL becomes two visible characters, a backslash and a 0; other bytes are kept as they
  // are.
  for (const char c : path.native()) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  // The comparison covers category and value, so ENOENT, also 2 on Linux, is not taken for
  // NulByteInPath.
  if (error == FileError::NulByteInPath)
    return {shown + " : chemin refuse, il contient un octet nul", shown + ": path refused, it holds a NUL byte"};
  if (error == FileError::NotRegularFile)
    return {shown + " n'est pas un fichier ordinaire", shown + " is not a regular file"};
  const i18n::TextPair what = failure_words(error);
  return {"ecriture de " + shown + " impossible : " + what.fr, "cannot write " + shown + ": " + what.en};
}

i18n::TextPair write_failure_words(std::error_code error) {
  // Tested here because failure_words would give our own codes their English message in both
  // halves.
  if (error == FileError::NulByteInPath)
    return {"chemin refuse, il contient un octet nul", "path refused, it holds a NUL byte"};
  if (error == FileError::NotRegularFile)
    return {"ce n'est pas un fichier ordinaire", "not a regular file"};
  return failure_words(error);
}

std::string write_error_text(const std::filesystem::path& path, std::error_code error) {
  return std::string(write_error_pair(path, error).model());
}

}  // namespace vx::posix
