/*
 * Decides at save which imported files are copied into the document, and at open finds each
 * imported path again or writes its embedded copy back to disk. A process-wide table from path
 * text to device and inode, guarded by a mutex, ties the two together: resolve_imported_paths
 * notes the files whose bytes match the document's copy, and embed_files takes only paths that are
 * noted. Resolving changes no document itself; it returns pairs of old and new path text for
 * replace_paths to apply to a JSON value.
 */
#include "persist/embedded_files.hpp"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "persist/atomic_write.hpp"
#include "persist/config.hpp"

namespace vx::persist {
namespace {

namespace fs = std::filesystem;

std::error_code errno_code(int e) { return {e, std::generic_category()}; }

// Creates `dir` (its parent must exist) as a private folder, or checks the one that is there.
std::expected<void, std::error_code> private_folder(const fs::path& dir) {
  // Creating first and accepting EEXIST leaves no gap between a test and the creation; whatever
  // already stands there is judged by the checks below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno_code(errno));
  struct stat st {};
  // lstat, not stat: a symbolic link must show up as a link and fail the folder test, even when it
  // leads to a real folder.
  if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(errno_code(errno));
  // A link or another user's folder here could hand our restored files to someone else, or theirs to us.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return std::unexpected(errno_code(EPERM));
  // Masks the group and other bits: an existing 0755 folder gives 055 and is tightened to 0700,
  // while 0700 gives 0 and is left alone.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return std::unexpected(errno_code(errno));
  return {};
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::string with_name(std::string_view name, const std::string& text) {
  return fmt::format("{}{}{}", name, i18n::model(" : ", ": "), text);
}

PersistError unreadable_copy(const EmbeddedFile& file) {
  return persist_error::Inconsistent{{fmt::format("fichier integre {} illisible", file.path),
                                      fmt::format("embedded file {} is unreadable", file.path)}};
}

}  // namespace

std::string file_display_name(std::string_view path) {
  fs::path name = fs::path(std::string(path)).filename();
  if (name.empty() || name == "." || name == "..") return "fichier";
  return path_text(name);
}

std::uint64_t fnv1a_64(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // Read as unsigned char so that bytes from 0x80 up are not sign-extended into the high bits; the
  // product wraps modulo 2^64, as the hash expects.
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
  std::string out;
  out.reserve(2 * n);
  // Two digits for each byte, zero-padded: 0x0a must give "0a", or the text would lose its fixed
  // length.
  for (unsigned int i = 0; i < n; ++i) out += fmt::format("{:02x}", digest[i]);
  return out;
}

namespace {

// Identity of a file on disk. An inode number is unique only within its device, so both are
// compared; a file put in place by a rename has another inode and no longer matches.
struct FileKey {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileKey&) const = default;
};

std::optional<FileKey> regular_file_key(const std::string& path) {
  struct stat st {};
  // stat follows links, so the key is that of the file finally reached.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileKey{st.st_dev, st.st_ino};
}

// Guards noted_files(). Callers take the file's key before locking, so no thread waits here on
// another's disk access.
std::mutex noted_mutex;
std::map<std::string, FileKey>& noted_files() {
  static std::map<std::string, FileKey> files;
  return files;
}

}  // namespace

void note_imported_file(const std::string& path) {
  auto key = regular_file_key(path);
  if (!key) return;
  std::lock_guard lock(noted_mutex);
  // By operator[]: g++ 12 at -O3 takes insert_or_assign's key for a dangling pointer.
  noted_files()[path] = *key;
}

bool is_noted_import(const std::string& path) {
  auto key = regular_file_key(path);
  if (!key) return false;
  std::lock_guard lock(noted_mutex);
  auto it = noted_files().find(path);
  // Both the spelling of the path and the file behind it must match: another spelling of the same
  // file is a separate entry.
  return it != noted_files().end() && it->second == *key;
}

std::string not_imported_warning(std::string_view path) {
  return fmt::format(fmt::runtime(i18n::model("{} : fichier garde en reference, il n'a pas ete importe par ce document",
                                              "{}: file kept as a reference, it was not imported by this document")),
                     file_display_name(path));
}

std::expected<fs::path, std::error_code> restore_root() {
  fs::path root;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value is ignored as if the variable were unset, and the configuration folder is
  // used.
  if (runtime != nullptr && fs::path(runtime).is_absolute()) {
    root = fs::path(runtime) / "vextrel";
    if (auto r = private_folder(root); !r) return std::unexpected(r.error());
  } else if (auto dir = config_dir()) {
    root = *dir;
    std::error_code ec;
    // The error is not read here: if the parent is still absent, private_folder fails in mkdir and
    // reports it.
    if (root.has_parent_path()) fs::create_directories(root.parent_path(), ec);
    if (auto r = private_folder(root); !r) return std::unexpected(r.error());
  } else {
    return std::unexpected(errno_code(ENOENT));
  }
  root /= "fichiers";
  if (auto r = private_folder(root); !r) return std::unexpected(r.error());
  return root;
}

EmbeddingResult embed_files(const std::vector<std::string>& paths, std::uint64_t limit) {
  EmbeddingResult out;
  std::uint64_t total = 0;
  for (const auto& path : paths) {
    std::error_code ec;
    const auto status = fs::status(fs::path(path), ec);
    if (ec || !fs::is_regular_file(status)) {
      out.unreadable.push_back(path);
      continue;
    }
    if (!is_noted_import(path)) {
      out.not_imported.push_back(path);
      continue;
    }
    const std::uint64_t stated = fs::file_size(fs::path(path), ec);
    // Compared by subtraction because total + stated could wrap; testing stated > limit first
    // keeps limit - stated from going below zero. With limit 100 and total 70, a file of 40 is
    // refused (70 > 60), and a later one of 30 still fits (70 > 70 is false).
    if (!ec && (stated > limit || total > limit - stated)) {
      out.too_large.push_back(path);
      continue;
    }
    auto bytes = read_file(fs::path(path));
    if (!bytes) {
      out.unreadable.push_back(path);
      continue;
    }
    // The budget is checked again on the bytes actually read, since the file may have grown after
    // its size was taken, or that size may have been unavailable.
    std::uint64_t size = bytes->size();
    if (size > limit || total > limit - size) {
      out.too_large.push_back(path);
      continue;
    }
    auto [encoding, content] = encode_content(*bytes);
    out.files.push_back({path, file_display_name(path), size, encoding, std::move(content)});
    out.embedded.push_back(path);
    // Counts the file's own bytes, not the length of the encoded content.
    total += size;
  }
  return out;
}

std::expected<std::string, PersistError> decode_embedded_file(const EmbeddedFile& file) {
  if (file.encoding == Encoding::Text) return file.content;
  auto bytes = doc::decode_base64(file.content);
  if (!bytes) return std::unexpected(unreadable_copy(file));
  return std::string(bytes->begin(), bytes->end());
}

// Tries the sources in a fixed order for each path: the absolute path as given, the path under the
// document's folder, a file of that name beside the document, the embedded copy. A path missing
// from the result keeps its old text, either because it is still good or because nothing was
// found, which adds a warning.
std::vector<PathReplacement> resolve_imported_paths(const std::vector<std::string>& paths,
                                                    const std::vector<EmbeddedFile>& files,
                                                    const std::optional<fs::path>& base_folder,
                                                    std::vector<std::string>& warnings) {
  std::vector<PathReplacement> out;
  const auto copy_of = [&](const std::string& path) {
    return std::find_if(files.begin(), files.end(), [&](const EmbeddedFile& f) { return f.path == path; });
  };
  // A file on the disk that holds exactly the document's own copy may be embedded again by the next save.
  const auto note_if_same = [&](const std::string& path, const std::string& on_disk) {
    auto copy = copy_of(path);
    // With no embedded copy to compare, the file is not noted, and its mere presence does not make
    // it eligible for embedding.
    if (copy == files.end()) return;
    auto bytes = decode_embedded_file(*copy);
    auto disk = read_file(fs::path(on_disk));
    if (bytes && disk && *bytes == *disk) note_imported_file(on_disk);
  };
  for (const auto& path : paths) {
    const fs::path given(path);
    if (given.is_absolute() && is_file(given)) {
      note_if_same(path, path);
      continue;
    }
    // A relative path is relative to the document's folder, never to the process's working folder; the
    // import then reads the file by its full path.
    if (given.is_relative() && base_folder && !given.empty()) {
      // With the document in /home/u/docs, "../parts/a.step" becomes /home/u/parts/a.step. The
      // same text is noted and returned, so the next save looks the file up under the spelling
      // that was noted.
      const fs::path inside = fs::absolute(*base_folder / given).lexically_normal();
      if (is_file(inside)) {
        note_if_same(path, path_text(inside));
        out.emplace_back(path, path_text(inside));
        continue;
      }
    }
    std::string name = file_display_name(path);

    if (base_folder) {
      fs::path beside = *base_folder / fs::path(path).filename();
      if (name != "fichier" && is_file(beside)) {
        note_if_same(path, path_text(beside));
        std::string beside_text = path_text(beside);
        warnings.push_back(fmt::format(
            fmt::runtime(i18n::model("{} : fichier retrouve a cote du document ({})", "{}: file found next to the document ({})")),
            name, beside_text));
        out.emplace_back(path, beside_text);
        continue;
      }
    }

    auto copy = copy_of(path);
    if (copy == files.end()) {
      warnings.push_back(fmt::format(
          fmt::runtime(i18n::model("{} : fichier importe introuvable ({})", "{}: imported file not found ({})")), name,
          path));
      continue;
    }

    auto bytes = decode_embedded_file(*copy);
    // The record states the length it was saved with; a copy of another length is damaged, and writing
    // it would hand the importer a wrong file.
    if (bytes && bytes->size() != copy->size) bytes = std::unexpected(unreadable_copy(*copy));
    if (!bytes) {
      warnings.push_back(with_name(name, persist_error_text(bytes.error())));
      continue;
    }
    auto root = restore_root();
    // Holds the path or the first error met; each later step runs only while it holds a path.
    std::expected<fs::path, std::error_code> target = root;
    if (root) {
      // Named after the content, so two different files both called "part.step" do not overwrite
      // each other, and equal copies share one folder.
      fs::path folder = *root / sha256_hex(*bytes);
      if (auto r = private_folder(folder); !r) target = std::unexpected(r.error());
      else target = folder / fs::path(file_display_name(copy->name));
    }
    if (target) {
      // Reused only when it holds the very bytes: a file of the same size is not the same file.
      auto existing = is_file(*target) ? read_file(*target) : std::unexpected(std::error_code());
      if (!existing || *existing != *bytes) {
        if (auto w = write_file_atomically(*bytes, *target, 0600); !w) target = std::unexpected(w.error());
      }
    }
    // Noted so that the next save can embed the restored file again.
    if (target) note_imported_file(path_text(*target));
    if (!target) {
      warnings.push_back(with_name(name, persist_error_text(persist_error::Io{target.error()})));
      continue;
    }
    warnings.push_back(fmt::format(fmt::runtime(i18n::model("{} : restaure depuis la copie integree au document",
                                                            "{}: restored from the copy embedded in the document")),
                                   name));
    out.emplace_back(path, path_text(*target));
  }
  return out;
}

// Walks the whole value depth-first. A replaced path is not looked up again, so with the pairs A
// to B and B to C, an A ends as B.
void replace_paths(nlohmann::json& value, const std::vector<PathReplacement>& replacements) {
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      // A "path" member that is not a string falls through to the recursion, as it may hold
      // further objects.
      if (key == "path" && member.is_string()) {
        const auto& text = member.get_ref<const std::string&>();
        auto hit = std::find_if(replacements.begin(), replacements.end(),
                                [&](const PathReplacement& r) { return r.first == text; });
        if (hit != replacements.end()) member = hit->second;
      } else {
        replace_paths(member, replacements);
      }
    }
  } else if (value.is_array()) {
    for (auto& e : value) replace_paths(e, replacements);
  }
}

}  // namespace vx::persist
