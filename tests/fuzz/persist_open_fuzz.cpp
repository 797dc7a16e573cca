// Feeds arbitrary bytes to the document opener: whatever the text, opening must end with a document or
// an error, never a crash, a hang or a leak. A document that opens must save, and what was saved must
// open again to the same document.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "persist/document_io.hpp"
#include "persist/journal_records.hpp"
#include "persist/preferences.hpp"
#include "record/record.hpp"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

void open_bytes(std::string_view bytes) {
  using namespace vx::persist;
  bool keep_history = bytes.empty() || (static_cast<unsigned char>(bytes.back()) & 1) == 0;
  // Opened as the programs open a document to edit it: its id counters above every id in use.
  auto opened = open_for_editing(read_document(bytes, std::nullopt, keep_history));
  if (!opened) {
    (void)persist_error_text(opened.error());
    return;
  }
  for (const auto& part : opened->document.parts)
    for (const auto& feature : part.features)
      if (vx::doc::id_number(feature.id) >= part.next_id) fail("a feature id the counter would hand out again", part.name);
  // Without embedding: a restored copy is already where the document points.
  auto saved = save_document_file(opened->document, opened->history, kAutosave, std::nullopt);
  if (!saved) {
    // Refused saves are those whose text would not read back (a NaN, bad UTF-8); they must say why.
    if (persist_error_text(saved.error()).empty()) fail("save failed without a reason", "");
    return;
  }
  auto again = read_document(saved->text, std::nullopt, true);
  if (!again) fail("a saved document does not open", persist_error_text(again.error()) + "\n" + saved->text);
  if (vx::record::text_form(again->document) != vx::record::text_form(opened->document))
    fail("a saved document opens to another document", saved->text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Restored copies of embedded files go to a scratch folder, never into the user's own.
  static std::filesystem::path scratch = std::filesystem::temp_directory_path() / "vx-fuzz-runtime";
  std::filesystem::create_directories(scratch);
  std::filesystem::permissions(scratch, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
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
