#pragma once
// Exporting a part or an assembly of a document: the shapes to write with their names and colours, the
// assembly structure with every component's placement, the display meshes glTF needs, and one error
// text for every failure. The files themselves are written by io's model writers, whole or not at all.
#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc-model/document/document.hpp"
#include "features/topology.hpp"
#include "io/exchange_glue.hpp"

namespace vx::app {

enum class ExportFormat : std::uint8_t { StepAp214 = 0, StepAp242 = 1, Iges = 2, Stl = 3, Gltf = 4 };

struct ExportOptions {
  double tolerance = 1e-6;
  std::uint8_t unit = 0;  // 0 millimetre, 1 metre, 2 inch
};

// The colour of a part without one in glTF files.
inline constexpr std::array<double, 3> kDefaultExportColour{0.72, 0.75, 0.80};

// A thousandth of the box diagonal, within 0.001 .. 50; 0.01 without a usable box.
double gltf_mesh_deflection(std::optional<double> diagonal);

// Rows (r00 r01 r02 t0 / ...) of the component's placement; the quaternion is normalised first.
io::NodePlacement component_placement(const doc::Transform& transform);

// The parts an assembly uses, in the order of first use, through sub-assemblies nine levels deep.
std::vector<doc::Index> assembly_part_indices(const doc::Document& document, doc::Index assembly);

// The structure of an assembly over the items' positions (part index -> item); components whose part has
// no item are left out; below nine levels, or for an unknown assembly, a node without children.
io::ExportNode assembly_tree(const doc::Document& document, doc::Index assembly, std::string name,
                             const io::NodePlacement& placement, const std::map<doc::Index, std::uint64_t>& items,
                             std::size_t depth);

// `cancel` is looked at before the file is written: a cancelled export writes nothing.
std::expected<void, std::string> export_part_file(const doc::Document& document, doc::Index part,
                                                  const features::SharedBody& model, const std::filesystem::path& path,
                                                  ExportFormat format, const ExportOptions& options,
                                                  const std::atomic<bool>* cancel = nullptr);

// `results`: one evaluated model per part index, null where a part has none.
std::expected<void, std::string> export_assembly_file(const doc::Document& document, doc::Index assembly,
                                                      std::span<const features::SharedBody> results,
                                                      const std::filesystem::path& path, ExportFormat format,
                                                      const ExportOptions& options,
                                                      const std::atomic<bool>* cancel = nullptr);

}  // namespace vx::app
