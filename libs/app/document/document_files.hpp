#pragma once
// The path under which a document is saved.
#include <filesystem>

namespace vx::app {

// Unchanged when the file name's extension is "json" or "vxtl" in any case; otherwise ".vxtl" is
// appended to the whole path ("model.step" becomes "model.step.vxtl").
std::filesystem::path with_document_extension(const std::filesystem::path& path);

}  // namespace vx::app
