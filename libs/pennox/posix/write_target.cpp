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
    return value == static_cast<int>(FileError::NotRegularFile) ? "not a regular file" : "file error";
  }
};

// The system's failure in words of the user's language; the number for the rare others.
std::string failure_words(std::error_code error) {
  if (error.category() != std::generic_category() && error.category() != std::system_category())
    return error.message();
  const auto pair = [](std::string_view fr, std::string_view en) { return std::string(i18n::model(fr, en)); };
  switch (error.value()) {
    case ENOSPC: return pair("disque plein", "no space left on the disk");
    case EDQUOT: return pair("quota disque depasse", "disk quota exceeded");
    case EACCES:
    case EPERM: return pair("permission refusee", "permission denied");
    case EROFS: return pair("systeme de fichiers en lecture seule", "read-only file system");
    case ENOENT: return pair("dossier introuvable", "folder not found");
    case ENOTDIR: return pair("un element du chemin n'est pas un dossier", "a part of the path is not a folder");
    case EISDIR: return pair("c'est un dossier", "it is a folder");
    case ENAMETOOLONG: return pair("nom trop long", "name too long");
    case ELOOP: return pair("trop de liens symboliques", "too many symbolic links");
    case EIO: return pair("erreur d'entree-sortie du disque", "disk input/output error");
    case EFBIG: return pair("fichier trop grand", "file too large");
    case EMFILE:
    case ENFILE: return pair("trop de fichiers ouverts", "too many open files");
    case EBUSY:
    case ETXTBSY: return pair("fichier occupe", "file busy");
    default: return pair("erreur systeme ", "system error ") + std::to_string(error.value());
  }
}

}  // namespace

const std::error_category& file_error_category() {
  static const FileErrorCategory category;
  return category;
}

std::error_code make_error_code(FileError error) { return {static_cast<int>(error), file_error_category()}; }

std::expected<void, std::error_code> check_write_target(const std::filesystem::path& target) {
  struct stat st {};
  // Absent (or a link to nothing): the writer makes the file. Other failures to look are the write's.
  if (::stat(target.c_str(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) return std::unexpected(make_error_code(FileError::NotRegularFile));
  return {};
}

std::filesystem::path followed_link(const std::filesystem::path& target) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(target, ec)) return target;
  std::filesystem::path real = std::filesystem::weakly_canonical(target, ec);
  return ec ? target : real;
}

std::string write_error_text(const std::filesystem::path& path, std::error_code error) {
  const std::string shown = path.string();
  if (error == FileError::NotRegularFile)
    return shown + std::string(i18n::model(" n'est pas un fichier ordinaire", " is not a regular file"));
  if (i18n::model_english()) return "cannot write " + shown + ": " + failure_words(error);
  return "ecriture de " + shown + " impossible : " + failure_words(error);
}

}  // namespace vx::posix
