#include <fstream>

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
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(ec);
  if (auto written = persist::write_file_atomically(write_fusion_script(x), folder / (name + ".py")); !written)
    return std::unexpected(written.error());
  if (auto written = persist::write_file_atomically(fusion_manifest(x.part_name), folder / (name + ".manifest"));
      !written)
    return std::unexpected(written.error());
  return folder;
}

}  // namespace vx::io
