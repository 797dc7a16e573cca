// Opens arbitrary bytes from inside a folder of documents: as the top document, whose links and imports
// are resolved against that folder, and as a linked document that the folder's documents name directly,
// through another document (a diamond) and in a cycle. Whatever the bytes, every open must end with a
// document or an error, never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "doc-model/document/document.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "persist/atomic_write.hpp"
#include "persist/document_io.hpp"
#include "persist/journal_records.hpp"

namespace {

namespace fs = std::filesystem;

fs::path folder() {
  static const fs::path path = fs::temp_directory_path() / "vx-fuzz-links";
  return path;
}

vx::doc::Part link_part(std::string name, std::string path, std::string item) {
  vx::doc::Part p = vx::doc::new_part(name);
  p.link = vx::doc::Link{std::move(path), std::move(item)};
  return p;
}

void write_document(const vx::doc::Document& d, const fs::path& path) {
  auto saved = vx::persist::save_document_file(d, {}, vx::persist::kAutosave, std::nullopt);
  if (!saved || !vx::persist::write_file_atomically(saved->text, path)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path scratch = fs::temp_directory_path() / "vx-fuzz-runtime";
  fs::create_directories(scratch);
  fs::permissions(scratch, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
  setenv("HOME", scratch.c_str(), 1);
  fs::create_directories(folder());
  // The folder's documents, written by this program's own writer so that they always open.
  vx::doc::Document mid = vx::doc::new_document();
  mid.parts.push_back(link_part("Gear", "linked.vxtl", "Gear"));
  mid.parts.push_back(link_part("Back", (folder() / "top.vxtl").string(), "Part1"));
  write_document(mid, folder() / "mid.vxtl");
  vx::doc::Document top = vx::doc::new_document();
  top.parts.push_back(link_part("Gear", "linked.vxtl", "Gear"));
  top.parts.push_back(link_part("Wheel", (folder() / "linked.vxtl").string(), "Wheel"));
  top.parts.push_back(link_part("Mid", "mid.vxtl", "Gear"));
  write_document(top, folder() / "top.vxtl");
  (void)vx::persist::write_file_atomically("ISO-10303-21;\nEND-ISO-10303-21;\n", folder() / "bracket.step");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx::persist;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool keep_history = bytes.empty() || (static_cast<unsigned char>(bytes.back()) & 1) == 0;
  if (auto opened = read_document(bytes, folder(), keep_history); !opened) (void)persist_error_text(opened.error());
  if (!write_file_atomically(bytes, folder() / "linked.vxtl")) return 0;
  // A linked part that reads but breaks the top document's checks fails the open, with a text.
  if (auto opened = read_document_file(folder() / "top.vxtl"); !opened) (void)persist_error_text(opened.error());
  return 0;
}
