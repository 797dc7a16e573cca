// Feeds arbitrary bytes to the document opener: whatever the text, opening must end with a document or
// an error, never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "persist/document_file.hpp"
#include "persist/embedded_files.hpp"
#include "persist/preferences.hpp"

namespace {

void open_bytes(std::string_view bytes) {
  using namespace vx::persist;
  bool keep_history = bytes.empty() || (static_cast<unsigned char>(bytes.back()) & 1) == 0;
  auto prepared = prepare_envelope(bytes, keep_history);
  if (!prepared) {
    (void)persist_error_text(prepared.error());
    return;
  }
  auto files = read_embedded_files(prepared->value);
  if (!files) return;
  std::vector<PathReplacement> replacements;
  for (const auto& f : *files) {
    (void)decode_embedded_file(f);
    (void)file_display_name(f.path);
    replacements.emplace_back(f.path, f.name);
  }
  replace_paths(prepared->value, replacements);
  ConvertedDocument again{prepared->value["document"], prepared->value["history"], {}, {}, 0};
  (void)write_converted_document(again, SaveOptions{.embed_imports = false}, std::nullopt);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Restored copies of embedded files go to a scratch folder, never into the user's own.
  static std::filesystem::path scratch = std::filesystem::temp_directory_path() / "vx-fuzz-runtime";
  std::filesystem::create_directories(scratch);
  setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
  setenv("HOME", scratch.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  open_bytes(bytes);
  // The preferences reader takes the text straight from the stream, without a tree.
  if (auto prefs = vx::persist::read_preferences(bytes)) (void)vx::persist::preferences_text(*prefs);
  return 0;
}
