/*
 * Decides from the file name alone, without touching the disk, whether a save path stays as it is
 * or gets ".vxtl" appended.
 */
#include "app/document/document_files.hpp"

#include <string>

namespace vx::app {

namespace {

// `word` must be given in lower case: only `text` is folded, and only its letters A to Z.
bool equals_ascii_nocase(const std::string& text, const char* word) {
  std::size_t i = 0;
  for (; i < text.size() && word[i] != '\0'; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return i == text.size() && word[i] == '\0';
}

}  // namespace

std::filesystem::path with_document_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  const auto dot = name.rfind('.');
  // ".." and a name whose only dot is its first character have no extension.
  if (name != ".." && dot != std::string::npos && dot != 0) {
    // A trailing dot leaves an empty extension, which matches neither word: "a." becomes
    // "a..vxtl".
    const std::string extension = name.substr(dot + 1);
    if (equals_ascii_nocase(extension, "json") || equals_ascii_nocase(extension, "vxtl")) return path;
  }
  return std::filesystem::path(path.native() + ".vxtl");
}

}  // namespace vx::app
