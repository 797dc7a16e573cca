#include <fstream>
#include <vector>

#include "io/cad_export/cad_script_writers.hpp"
#include "io/cad_export/script_text.hpp"
#include "persist/atomic_write.hpp"

namespace vx::io {

std::string fusion_manifest(std::string_view part_name) {
  std::string name;
  for (char c : part_name) {
    if (c == '\\')
      name += "\\\\";
    else if (c == '"')
      name += "\\\"";
    else
      name += c;
  }
  return "{\n"
         "  \"autodeskProduct\": \"Fusion\",\n"
         "  \"type\": \"script\",\n"
         "  \"author\": \"Vextrel\",\n"
         "  \"description\": {\n"
         "    \"\": \"Reconstruit la piece " + name + " et son historique (export Vextrel).\"\n"
         "  },\n"
         "  \"supportedOS\": \"windows|mac\",\n"
         "  \"editEnabled\": true\n"
         "}\n";
}

std::expected<std::filesystem::path, std::error_code> write_cad_script(bool solidworks, const CadExport& x,
                                                                       const std::filesystem::path& path) {
  if (solidworks) {
    if (auto written = persist::write_file_atomically(write_solidworks_macro(x), path); !written)
      return std::unexpected(written.error());
    return path;
  }
  // Fusion runs a script from a folder holding a Python file and a manifest named after the folder.
  const std::filesystem::path file_name = path.filename();
  std::string stem = file_name.empty() || file_name == ".." || file_name == "." ? "" : path.stem().string();
  const std::string name = script_folder_name(stem.empty() ? "Vextrel" : stem);
  std::filesystem::path parent = path.parent_path();
  if (parent.empty()) parent = ".";
  const std::filesystem::path folder = parent / name;
  // The folders this export makes, deepest first: a failed write (a full disk) takes them away again,
  // with what was written in them, so that nothing half made is left behind.
  std::vector<std::filesystem::path> made;
  std::error_code ec;
  for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
    made.push_back(p);
    if (p == p.parent_path()) break;
  }
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(ec);
  const std::filesystem::path script = folder / (name + ".py"), manifest = folder / (name + ".manifest");
  const auto undo = [&](std::error_code error) {
    std::error_code ignored;
    if (!made.empty()) {
      std::filesystem::remove(script, ignored);
      std::filesystem::remove(manifest, ignored);
    }
    for (const std::filesystem::path& p : made) std::filesystem::remove(p, ignored);  // only when empty
    return std::unexpected(error);
  };
  if (auto written = persist::write_file_atomically(write_fusion_script(x), script); !written)
    return undo(written.error());
  if (auto written = persist::write_file_atomically(fusion_manifest(x.part_name), manifest); !written)
    return undo(written.error());
  return folder;
}

}  // namespace vx::io
