/*
 * Turns a part or an assembly of a document into the shapes, meshes, names, colours and node tree
 * that the io writers take. For an assembly, parts are numbered in order of first use; that number
 * is both the item a tree node points to and the position in the mesh or body list, so the lists
 * must be built in the same order. Evaluated models come from the caller, and the cancel flag is
 * looked at just before writing.
 */
#include "app/documents/model_export.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/document/record_builders.hpp"
#include "io/model_export/model_writers.hpp"
#include "kernel/bridge/binding_error.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

// Depths 0 to 8 are expanded and depth 9 is cut. This is also what ends the recursion if an
// assembly holds itself, directly or through another.
constexpr std::size_t kDepthLimit = 9;
constexpr io::NodePlacement kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

std::string not_built(const doc::Part& part) { return fmt::format("{} n'est pas construite", part.name); }

std::string cancelled() { return std::string(i18n::model("Export annule", "Export cancelled")); }

bool is_cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// Stays empty for an uncoloured part: a mesh then falls back to the default colour, while a STEP
// or IGES body goes out without one.
std::optional<std::array<double, 3>> colour_of(const doc::Part& part) {
  if (!part.color) return std::nullopt;
  return std::array<double, 3>{(*part.color)[0], (*part.color)[1], (*part.color)[2]};
}

std::optional<double> diagonal_of(const kernel::bridge::ShapeHandle& shape) {
  const auto box = tessellate::shape_bounds(shape);
  if (!box) return std::nullopt;
  const double dx = box->max.x - box->min.x, dy = box->max.y - box->min.y, dz = box->max.z - box->min.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The model must not be null; both exporters check that first. The deflection follows the size of
// the shape, so a box diagonal of 200 is meshed at 0.2.
std::expected<io::ExportMesh, std::string> mesh_item(const doc::Part& part, const features::SharedBody& model) {
  auto mesh = tessellate::mesh_shape(model->shape, gltf_mesh_deflection(diagonal_of(model->shape)));
  if (!mesh) return std::unexpected(std::string(kernel::bridge::binding_error_text(mesh.error())));
  return io::ExportMesh{part.name, colour_of(part).value_or(kDefaultExportColour), std::move(mesh->positions),
                        std::move(mesh->normals), std::move(mesh->triangles)};
}

io::ModelExportOptions writer_options(const ExportOptions& options) {
  return {options.tolerance, options.unit == 1   ? io::ExportUnit::Metre
                             : options.unit == 2 ? io::ExportUnit::Inch
                                                 : io::ExportUnit::Millimetre};
}

std::expected<void, std::string> text_of(std::expected<void, io::ExchangeError> written) {
  if (!written) return std::unexpected(io::exchange_error_text(written.error()));
  return {};
}

// Walks depth first and adds a part where it is first met; the linear search drops repeats without
// disturbing that order, which later becomes the item numbering.
void collect_parts(const doc::Document& document, doc::Index assembly, std::size_t depth,
                   std::vector<doc::Index>& out) {
  if (assembly >= document.assemblies.size() || depth >= kDepthLimit) return;
  for (const doc::Component& component : document.assemblies[assembly].components) {
    if (const auto* part = std::get_if<doc::component_source::Part>(&component.source)) {
      if (std::find(out.begin(), out.end(), part->value) == out.end()) out.push_back(part->value);
    } else {
      collect_parts(document, std::get<doc::component_source::Assembly>(component.source).value, depth + 1, out);
    }
  }
}

// The name and colour each exported part carries, from the component entries of the assembly and of the
// sub-assemblies it holds: the mesh of an uncoloured part gets the default colour.
void collect_entries(const doc::Document& document, doc::Index assembly, std::size_t depth,
                     std::map<doc::Index, ExportComponentEntry>& out) {
  if (assembly >= document.assemblies.size() || depth >= kDepthLimit) return;
  const auto& components = document.assemblies[assembly].components;
  // try_emplace keeps the first entry found for a part. An assembly's own components come before
  // its sub-assemblies, so a part used at both levels takes its name and colour from the upper
  // one.
  for (ExportComponentEntry& entry : export_component_entries(components, document.parts))
    out.try_emplace(std::get<doc::component_source::Part>(entry.component->source).value, std::move(entry));
  for (const doc::Component& component : components)
    if (const auto* sub = std::get_if<doc::component_source::Assembly>(&component.source))
      collect_entries(document, sub->value, depth + 1, out);
}

}  // namespace

double gltf_mesh_deflection(std::optional<double> diagonal) {
  // The negated test also catches NaN, along with zero and negative diagonals.
  if (!diagonal || !(*diagonal > 0) || !std::isfinite(*diagonal)) return 0.01;
  // A diagonal of 0.5 is raised from 0.0005 to 0.001, and one of 100000 is lowered from 100 to 50.
  return std::min(std::max(*diagonal * 0.001, 0.001), 50.0);
}

io::NodePlacement component_placement(const doc::Transform& transform) {
  auto [x, y, z, w] = transform.rotation;
  const double length = std::sqrt(x * x + y * y + z * z + w * w);
  // The matrix formula below holds for unit quaternions only. A zero or non-finite one cannot be
  // scaled to length 1 and is taken as no rotation.
  if (length > 0 && std::isfinite(length)) {
    x /= length;
    y /= length;
    z /= length;
    w /= length;
  } else {
    x = y = z = 0;
    w = 1;
  }
  const auto& t = transform.translation;
  // Example: the rotation (0, 0, 2, 2) normalises to z = w = 0.7071, which gives 0, -1, 0 in the
  // first row and 1, 0, 0 in the second, a quarter turn about Z.
  return {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),     t[0],
          2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),     t[1],
          2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y), t[2]};
}

std::vector<doc::Index> assembly_part_indices(const doc::Document& document, doc::Index assembly) {
  std::vector<doc::Index> out;
  collect_parts(document, assembly, 0, out);
  return out;
}

// Placements stay relative to the parent node: the recursion passes on the component's own
// transform without multiplying it by the one above. A sub-assembly used twice yields two subtrees
// whose part nodes carry the same item numbers.
io::ExportNode assembly_tree(const doc::Document& document, doc::Index assembly, std::string name,
                             const io::NodePlacement& placement, const std::map<doc::Index, std::uint64_t>& items,
                             std::size_t depth) {
  io::export_node::AssemblyNode node{std::move(name), {}, placement};
  if (assembly < document.assemblies.size() && depth < kDepthLimit) {
    for (const doc::Component& component : document.assemblies[assembly].components) {
      const io::NodePlacement where = component_placement(component.transform);
      if (const auto* sub = std::get_if<doc::component_source::Assembly>(&component.source)) {
        node.children.push_back(assembly_tree(document, sub->value, component.name, where, items, depth + 1));
      } else {
        const auto it = items.find(std::get<doc::component_source::Part>(component.source).value);
        if (it != items.end()) node.children.push_back({io::export_node::PartNode{component.name, it->second, where}});
      }
    }
  }
  return {std::move(node)};
}

std::expected<void, std::string> export_part_file(const doc::Document& document, doc::Index part_index,
                                                  const features::SharedBody& model, const std::filesystem::path& path,
                                                  ExportFormat format, const ExportOptions& options,
                                                  const std::atomic<bool>* cancel) {
  const doc::Part& part = document.parts.at(part_index);
  if (!model) return std::unexpected(not_built(part));
  switch (format) {
    case ExportFormat::Stl:
      if (is_cancelled(cancel)) return std::unexpected(cancelled());
      return text_of(io::write_stl_file(model->shape, path, writer_options(options).unit));
    case ExportFormat::Gltf: {
      auto mesh = mesh_item(part, model);
      if (!mesh) return std::unexpected(mesh.error());
      // Looked at after meshing, so a cancel that arrives while the mesh is computed still stops
      // the write.
      if (is_cancelled(cancel)) return std::unexpected(cancelled());
      const io::ExportNode node{io::export_node::PartNode{part.name, 0, kIdentity}};
      return text_of(io::write_glb_file(path, std::span(&*mesh, 1), node));
    }
    // Covers both STEP formats and IGES, whose enum values 0 to 2 are passed on as the writer's
    // format code, so renumbering ExportFormat changes what the writer is asked for. The body
    // points at the caller's shape, and no tree is given.
    default: {
      const io::ExportBody body{part.name, colour_of(part), &model->shape};
      if (is_cancelled(cancel)) return std::unexpected(cancelled());
      return text_of(io::write_xde_file(path, static_cast<std::uint8_t>(format), std::span(&body, 1), std::nullopt,
                                        writer_options(options)));
    }
  }
}

std::expected<void, std::string> export_assembly_file(const doc::Document& document, doc::Index assembly,
                                                      std::span<const features::SharedBody> results,
                                                      const std::filesystem::path& path, ExportFormat format,
                                                      const ExportOptions& options, const std::atomic<bool>* cancel) {
  const std::vector<doc::Index> parts = assembly_part_indices(document, assembly);
  std::map<doc::Index, std::uint64_t> items;
  // One part without a model fails the whole export, before any meshing or writing. The bounds
  // test comes first because the results may be shorter than the part indices used.
  for (doc::Index p : parts) {
    if (p >= results.size() || !results[p]) {
      if (p < document.parts.size()) return std::unexpected(not_built(document.parts[p]));
      return std::unexpected(fmt::format("{} n'est pas construite", p));
    }
    // The size is read before the insertion, so parts 4 and 1 in that order become items 0 and 1.
    // The map sorts by part index, but the numbers keep the order of parts.
    items.emplace(p, items.size());
  }
  const std::string name = assembly < document.assemblies.size() ? document.assemblies[assembly].name : "";
  const io::ExportNode tree = assembly_tree(document, assembly, name, kIdentity, items, 0);
  if (format == ExportFormat::Stl) return std::unexpected(std::string("STL : exportez une piece (mode Piece)"));
  std::map<doc::Index, ExportComponentEntry> entries;
  collect_entries(document, assembly, 0, entries);
  const auto entry_of = [&](doc::Index p) {
    const auto it = entries.find(p);
    return it != entries.end() ? it->second
                               : ExportComponentEntry{document.parts[p].name, kDefaultExportColour, nullptr};
  };
  if (format == ExportFormat::Gltf) {
    std::vector<io::ExportMesh> meshes;
    for (doc::Index p : parts) {
      auto mesh = mesh_item(document.parts[p], results[p]);
      if (!mesh) return std::unexpected(mesh.error());
      const ExportComponentEntry entry = entry_of(p);
      // The entry's name and colour replace the ones mesh_item took from the part.
      mesh->name = entry.name;
      mesh->colour = entry.color;
      meshes.push_back(std::move(*mesh));
    }
    if (is_cancelled(cancel)) return std::unexpected(cancelled());
    return text_of(io::write_glb_file(path, meshes, tree));
  }
  // Filled in the order of parts, to match the item numbers in the tree. Each body points into
  // results, which must stay alive until the writer returns.
  std::vector<io::ExportBody> bodies;
  for (doc::Index p : parts) {
    // A STEP or IGES body carries only the part's own colour: none for an uncoloured part.
    bodies.push_back({entry_of(p).name, colour_of(document.parts[p]), &results[p]->shape});
  }
  if (is_cancelled(cancel)) return std::unexpected(cancelled());
  return text_of(io::write_xde_file(path, static_cast<std::uint8_t>(format), bodies, tree, writer_options(options)));
}

}  // namespace vx::app
