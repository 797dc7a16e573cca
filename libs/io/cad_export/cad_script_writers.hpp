#pragma once
// The two script writers and the dispatch that lays out their files: a SolidWorks VBA macro (one file)
// or a Fusion 360 script folder (the Python file and its manifest).
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "io/cad_export/cad_export_model.hpp"

namespace vx::io {

// The whole macro, CR LF line ends.
std::string write_solidworks_macro(const CadExport& export_);
// The whole script, LF line ends, UTF-8.
std::string write_fusion_script(const CadExport& export_);

// The fixed routine libraries the generated code calls.
std::string_view solidworks_macro_library();
std::string_view fusion_script_library();

// A dimension expression as a SolidWorks equation literal: parameter names in double quotes, function
// names and units as they stand, then VBA-quoted.
std::string solidworks_expression_literal(std::string_view expression);

// The manifest of a Fusion 360 script folder for that part.
std::string fusion_manifest(std::string_view part_name);

// Writes the macro to `path`, or the script folder beside `path` (named after its stem, "Vextrel"
// without one); returns the path written.
std::expected<std::filesystem::path, std::error_code> write_cad_script(bool solidworks, const CadExport& export_,
                                                                       const std::filesystem::path& path);

}  // namespace vx::io
