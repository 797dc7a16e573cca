/*
 * Lists the materials of a folder tree and loads the textures of one of them. A scan walks the
 * folders, removes repeated documents, reads those that remain and sorts the result; problems on
 * the way are collected as messages and do not stop it. Loading starts again from the document on
 * disk: it picks the material by name, finds each texture file within a root folder, decodes it
 * and bakes the maps. Unlike the scan, a load ends at its first error.
 */
#include "materials/library.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "doc-model/records/record_lookups.hpp"
#include "materials/file_text.hpp"
#include "materials/picture.hpp"
#include "materials/texture_maps.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::materials {

namespace {

using i18n::model;

std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The length test also guarantees that read() can cut five characters from a found name without
// going below zero.
bool ends_with_mtlx(const std::string& name) {
  std::string l = ascii_lower(name);
  return l.size() >= 5 && l.compare(l.size() - 5, 5, ".mtlx") == 0;
}

bool regular_file_at(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A document found by the walk, before it is read.
struct Found {
  std::filesystem::path path;
  // Folder names from the library down to the document, the library itself left out; empty for a
  // document directly in it.
  std::vector<std::string> stack;
  std::string name;
  bool link = false;
  // Device and inode of the file reached through any links, which together identify it whatever
  // its path.
  dev_t device = 0;
  ino_t inode = 0;
};

// The state of one scan. visit() fills found, drop_repeats() thins it and read() turns it into
// entries, in that order; all three add to passed_over. The stack holds the folders being visited
// and is empty again once the outermost visit returns.
struct Scan {
  std::vector<std::string> stack;
  std::vector<Found> found;
  std::vector<std::string> passed_over;

  void visit(const std::filesystem::path& folder) {
    auto listing = list_folder(folder);
    if (!listing) {
      passed_over.push_back(listing.error());
      return;
    }
    for (const FolderEntry& e : *listing) {
      // The repaired name serves for matching and display; system calls keep using e.path, whose
      // bytes are untouched.
      std::string name = utf8_lossy(e.path.filename().native());
      if (name.empty()) continue;
      if (e.is_folder) {
        if (ends_with_mtlx(name))
          passed_over.push_back(path_message(e.path, model("un dossier, pas un document", "a folder, not a document")));
        // Tested before the push, so a folder six levels below the library is still visited and
        // one at the seventh is not. The dot rule applies to folders alone: a document whose name
        // starts with a dot is still listed.
        if (stack.size() < LIBRARY_MAX_DEPTH && name.front() != '.') {
          stack.push_back(name);
          visit(e.path);
          stack.pop_back();
        }
        continue;
      }
      if (!ends_with_mtlx(name)) continue;
      if (found.size() >= LIBRARY_MAX_DOCUMENTS) continue;
      // Through a link to the file it names; a link that loops or leads nowhere says why.
      struct stat st;
      if (::stat(e.path.c_str(), &st) != 0) {
        passed_over.push_back(path_message(e.path, std::strerror(errno)));
        continue;
      }
      if (!S_ISREG(st.st_mode)) {
        passed_over.push_back(path_message(
            e.path, S_ISDIR(st.st_mode)
                        ? model("lien vers un dossier, pas un document", "link to a folder, not a document")
                        : model("pas un fichier ordinaire", "not a regular file")));
        continue;
      }
      struct stat own;
      // stat above described the target; lstat describes the entry itself, which is the only way
      // to tell that it is a link.
      const bool link = ::lstat(e.path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
      found.push_back({e.path, stack, name, link, st.st_dev, st.st_ino});
    }
  }

  // A link and the document it names are one document: listed once, under the document's own place
  // when the library holds it.
  void drop_repeats() {
    std::map<std::pair<dev_t, ino_t>, std::size_t> first;
    std::vector<bool> dropped(found.size(), false);
    for (std::size_t i = 0; i < found.size(); ++i) {
      auto [at, added] = first.try_emplace({found[i].device, found[i].inode}, i);
      if (added) continue;
      // A reference into the map, so the swap below also changes which document later repeats are
      // compared with. If a link is found at index 0 and its target at index 5, 5 becomes the kept
      // one and 0 is dropped. Between two links, or two hard links, the first found stays.
      std::size_t& kept = at->second;
      std::size_t repeat = i;
      if (found[kept].link && !found[i].link) std::swap(kept, repeat);
      dropped[repeat] = true;
      passed_over.push_back(path_message(
          found[repeat].path,
          std::string(model("meme document que ", "same document as ")) + utf8_lossy(found[kept].path.native())));
    }
    std::vector<Found> kept;
    for (std::size_t i = 0; i < found.size(); ++i)
      if (!dropped[i]) kept.push_back(std::move(found[i]));
    found = std::move(kept);
  }

  MaterialLibrary read() {
    MaterialLibrary result;
    for (const Found& f : found) {
      auto mats = read_material_document(f.path);
      if (!mats) {
        passed_over.push_back(mats.error());
        continue;
      }
      // wood/oak.mtlx has one folder on its stack and goes under "MaterialX"; wood/oak/oak.mtlx
      // has two and goes under "wood".
      std::string category = f.stack.size() <= 1 ? "MaterialX" : f.stack.front();
      std::string path;
      for (const std::string& s : f.stack) path += s + "/";
      path += f.name;
      for (LibraryMaterial& m : *mats) {
        // A copy, so that only the shown name changes: an unnamed material in old_oak.mtlx is
        // shown as "old oak", while m.name stays as find_document_material compares it.
        std::string shown = m.name.empty() ? f.name.substr(0, f.name.size() - 5) : m.name;
        std::replace(shown.begin(), shown.end(), '_', ' ');
        result.push_back(LibraryEntry{shown, category, path, std::move(m)});
      }
    }
    return result;
  }
};

}  // namespace

std::expected<std::vector<FolderEntry>, std::string> list_folder(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::unexpected(path_message(folder, std::strerror(errno)));
  std::vector<FolderEntry> out;
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end;
    // clearing it before each call tells the two apart.
    errno = 0;
    dirent* d = ::readdir(dir);
    if (!d) {
      int e = errno;
      ::closedir(dir);
      if (e != 0) return std::unexpected(path_message(folder, std::strerror(e)));
      break;
    }
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry{folder / std::string(name), false};
    struct stat st;
    if (::lstat(entry.path.c_str(), &st) != 0) {
      int e = errno;
      ::closedir(dir);
      return std::unexpected(path_message(entry.path, std::strerror(e)));
    }
    entry.is_folder = S_ISDIR(st.st_mode);
    out.push_back(std::move(entry));
  }
  // The system gives entries in no fixed order. Sorting them makes the walk repeatable, and with
  // it the choice of the first document in drop_repeats.
  std::stable_sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) {
    const std::string &an = a.path.native(), &bn = b.path.native();
    if (an != bn) return an < bn;
    return !a.is_folder && b.is_folder;
  });
  return out;
}

MaterialLibrary scan_material_library(const std::filesystem::path& folder, std::vector<std::string>* passed_over) {
  Scan scan;
  scan.visit(folder);
  scan.drop_repeats();
  MaterialLibrary result = scan.read();
  // Taken after read(), which still adds the documents that failed to read.
  if (passed_over) *passed_over = std::move(scan.passed_over);
  // Indices are sorted instead of entries, so each entry with its material is moved just once at
  // the end. Entries that compare equal keep the order of the walk.
  std::vector<std::size_t> order(result.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return doc::names_less(result[a].category, result[a].name, result[b].category, result[b].name);
  });
  MaterialLibrary sorted;
  sorted.reserve(order.size());
  for (std::size_t i : order) sorted.push_back(std::move(result[i]));
  return sorted;
}

std::expected<std::vector<LibraryMaterial>, std::string> read_material_document(const std::filesystem::path& path) {
  struct stat st;
  // Spares reading a file already known to be too large. A failing stat is let through, so that
  // read_file_bytes reports the reason.
  if (::stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > MATERIALX_MAX_BYTES)
    return std::unexpected(path_message(path, model("document trop gros", "document too large")));
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(bytes.error());
  // Checked again on what was really read, since the file may have grown after the stat. Exactly
  // MATERIALX_MAX_BYTES is still accepted.
  if (bytes->size() > MATERIALX_MAX_BYTES)
    return std::unexpected(path_message(path, model("document trop gros", "document too large")));
  std::string text = utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  auto mats = read_materialx(text);
  if (!mats) return std::unexpected(path_message(path, mats.error()));
  return mats;
}

std::expected<LibraryMaterial, std::string> find_document_material(const std::filesystem::path& path,
                                                                   const std::string& name) {
  auto mats = read_material_document(path);
  if (!mats) return std::unexpected(mats.error());
  // Compares the name in the document, not the one shown in the library; of several materials with
  // the same name, the first is taken.
  for (LibraryMaterial& m : *mats)
    if (m.name == name) return std::move(m);
  if (mats->empty())
    return std::unexpected(std::string(model("aucune matiere dans ce document", "no material in this document")));
  return std::move(mats->front());
}

std::optional<std::filesystem::path> resolve_texture_path(const std::filesystem::path& folder,
                                                          const std::string& reference,
                                                          std::optional<std::filesystem::path> confined_to) {
  std::string ref = reference;
  std::replace(ref.begin(), ref.end(), '\\', '/');
  // A zero byte would cut the name short in system calls, so the file opened would differ from the
  // one checked.
  if (ref.empty() || ref.front() == '/' || ref.find('\0') != std::string::npos) return std::nullopt;
  // The answer must lie in the root once links are resolved: a document may share the textures of its
  // library ("../shared/wood.png"), never reach past it.
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::weakly_canonical(confined_to.value_or(folder), ec);
  if (ec) return std::nullopt;
  const std::filesystem::path start = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return std::nullopt;
  // Compared by path component, not by character: /lib is not taken for a parent of /library. The
  // folder must be the root or lie below it.
  auto [below, unused] = std::mismatch(root.begin(), root.end(), start.begin(), start.end());
  if (below != root.end()) return std::nullopt;
  // Tests the real location, with links resolved, but returns the path as it was given.
  auto inside = [&](const std::filesystem::path& p) -> std::optional<std::filesystem::path> {
    std::error_code e;
    std::filesystem::path real = std::filesystem::canonical(p, e);
    if (e || !regular_file_at(real)) return std::nullopt;
    auto [r, q] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (r != root.end()) return std::nullopt;
    return p;
  };
  if (auto direct = inside(folder / ref)) return direct;
  std::filesystem::path current = folder;
  // With root /lib and folder /lib/wood/oak the depth is 2: two ".." are accepted and a third
  // finds nothing.
  std::size_t depth = static_cast<std::size_t>(std::distance(unused, start.end()));  // levels below the root
  std::size_t i = 0;
  while (i <= ref.size()) {
    std::size_t j = ref.find('/', i);
    if (j == std::string::npos) j = ref.size();
    std::string part = ref.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (depth == 0) return std::nullopt;
      current = current.parent_path();
      --depth;
      continue;
    }
    auto listing = list_folder(current);
    if (!listing) return std::nullopt;
    const std::string want = ascii_lower(part);
    // The listing is in byte order, so if WOOD.png and Wood.png both match wood.png, WOOD.png is
    // taken.
    auto it = std::find_if(listing->begin(), listing->end(), [&](const FolderEntry& e) {
      const std::string n = e.path.filename().native();
      return n.size() == part.size() && ascii_lower(n) == want;
    });
    if (it == listing->end()) return std::nullopt;
    current = it->path;
    ++depth;
  }
  // The walk may have passed through links, so the root is checked once more on the real path.
  return inside(current);
}

std::expected<MapSet, std::string> load_library_material(const std::filesystem::path& document,
                                                         const std::string& name,
                                                         std::optional<std::filesystem::path> root) {
  auto material = find_document_material(document, name);
  if (!material) return std::unexpected(material.error());
  std::filesystem::path folder = document.parent_path();
  // A bare file name has an empty parent, which cannot be opened as a folder.
  if (folder.empty()) folder = ".";
  std::vector<Picture> pictures;
  for (const TextureRef& ref : material->textures) {
    auto file = resolve_texture_path(folder, ref.path, root);
    if (!file)
      return std::unexpected(std::string(model("image introuvable : ", "image not found: ")) + (folder / ref.path).string());
    auto pic = load_picture(*file, ref.srgb);
    if (!pic) return std::unexpected(pic.error());
    // Kept in the order of material->textures, as both are handed to the baking together.
    pictures.push_back(std::move(*pic));
  }
  return bake_map_set(*material, pictures, MAP_SIDE);
}

}  // namespace vx::materials
