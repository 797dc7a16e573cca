#include "kernel/adapter/measurement.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kernel/adapter/messages.hpp"
#include "kernel/bridge/modelling.hpp"
#include "kernel/bridge/triangulation.hpp"

namespace vx::kernel::adapter {

namespace bridge = kernel::bridge;

double mesh_volume(const bridge::ShapeMesh& mesh) {
  const std::size_t nodes = mesh.vertices.size() / 3;
  const auto at = [&](std::uint64_t i) { return &mesh.vertices[3 * bridge::checked_index(i, nodes)]; };
  double sum = 0;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const double* a = at(mesh.indices[t]);
    const double* b = at(mesh.indices[t + 1]);
    const double* c = at(mesh.indices[t + 2]);
    sum += (a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
            a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
  }
  return std::abs(sum);
}

namespace {

// The kernel's volume measurement; a zero area reference leaves the faces' areas unmeasured.
std::optional<std::vector<double>> kernel_volume_values(const ShapeHandle& shape, bool with_area) {
  if (is_empty_shape(shape)) return std::nullopt;
  auto values = bridge::mass(shape, with_area ? -1 : 0, 1);
  if (!values || values->size() != 32 || !(std::abs((*values)[0]) > 0)) return std::nullopt;
  return std::move(*values);
}

double mesh_fallback_volume(const ShapeHandle& shape) {
  if (auto meshed = bridge::mesh_shape_kernel(shape, 0.01)) {
    if (auto mesh = bridge::shape_mesh_from(std::move(*meshed))) return mesh_volume(*mesh);
  }
  return 0;
}

}  // namespace

ShapeMeasure measure_volume(const ShapeHandle& shape) {
  if (const auto values = kernel_volume_values(shape, true)) {
    const std::vector<double>& v = *values;
    return {{v[26], v[27], v[28]}, {v[29], v[30], v[31]}, v[1], std::abs(v[0]), Point3{v[2], v[3], v[4]}};
  }
  ShapeMeasure out;
  bridge::ExplorerHandle faces = bridge::explore_shapes(shape, bridge::SubShape::Face);
  while (auto face = bridge::next_face(faces)) out.area += bridge::shape_area(bridge::face_to_shape(std::move(*face)));
  out.volume = mesh_fallback_volume(shape);
  if (auto box = bridge::kernel_bounding_box(shape); box && !box->is_void) {
    out.min = box->min;
    out.max = box->max;
  }
  return out;
}

double shape_volume(const ShapeHandle& shape) {
  // A boolean's result was measured for the boolean's own check: a cut's body is measured once, not
  // again by each test of what the cut removed.
  if (const auto known = bridge::measured_volume(shape); known && *known > 0) return *known;
  if (const auto values = kernel_volume_values(shape, false)) return std::abs((*values)[0]);
  return mesh_fallback_volume(shape);
}

namespace {

// Whether the box has no extent along some axis, relative to its largest extent.
bool flat_somewhere(const BoundingBox& b) {
  const double dx = b.max.x - b.min.x, dy = b.max.y - b.min.y, dz = b.max.z - b.min.z;
  const double tiny = 1e-6 * std::max({dx, dy, dz, 1e-300});
  return dx <= tiny || dy <= tiny || dz <= tiny;
}

// The box of the shape's triangles, meshed finely against its size.
std::optional<BoundingBox> triangle_box(const ShapeHandle& shape, const BoundingBox& around) {
  const double size = std::max({around.max.x - around.min.x, around.max.y - around.min.y,
                                around.max.z - around.min.z});
  auto meshed = bridge::mesh_shape_kernel(shape, std::max(size, 1e-9) * 1e-4);
  if (!meshed) return std::nullopt;
  auto mesh = bridge::shape_mesh_from(std::move(*meshed));
  if (!mesh || mesh->vertices.size() < 3) return std::nullopt;
  const std::vector<double>& v = mesh->vertices;
  BoundingBox out{{v[0], v[1], v[2]}, {v[0], v[1], v[2]}};
  for (std::size_t i = 3; i + 2 < v.size(); i += 3) {
    out.min = {std::min(out.min.x, v[i]), std::min(out.min.y, v[i + 1]), std::min(out.min.z, v[i + 2])};
    out.max = {std::max(out.max.x, v[i]), std::max(out.max.y, v[i + 1]), std::max(out.max.z, v[i + 2])};
  }
  return out;
}

}  // namespace

BoundingBox bounding_box(const ShapeHandle& shape) {
  if (auto box = bridge::kernel_bounding_box(shape); box && !box->is_void) {
    const BoundingBox kernel_box{box->min, box->max};
    // The kernel's box of some periodic surfaces is flat (a torus whose minor angles run -pi..pi) though
    // the solid has volume: its triangles tell the real extent then. Sheets that are flat stay as they are.
    if (flat_somewhere(kernel_box) && shape_volume(shape) > 0) {
      if (auto meshed = triangle_box(shape, kernel_box); meshed && !flat_somewhere(*meshed)) return *meshed;
    }
    return kernel_box;
  }
  const ShapeMeasure measure = measure_volume(shape);
  return {measure.min, measure.max};
}

namespace {

Built<MassProperties> measured(const ShapeHandle& shape, std::optional<double> reference, std::int32_t mode,
                               const Message& wrong_length) {
  if (is_empty_shape(shape)) return std::unexpected(BuildError::empty_solid());
  const double passed = reference ? std::max(*reference, 0.0) : -1.0;
  auto values = bridge::mass(shape, passed, mode);
  if (!values) return std::unexpected(kernel_error(msg::mass_failed));
  if (values->size() != 32) return std::unexpected(kernel_error(wrong_length));
  MassProperties out{};
  std::copy(values->begin(), values->end(), out.begin());
  // A solid with reversed orientation has a negative mass and inertia.
  if (out[0] < 0) {
    out[0] = std::abs(out[0]);
    for (int i = 5; i <= 16; ++i) out[i] = -out[i];
  }
  return out;
}

}  // namespace

Built<MassProperties> mass_properties(const ShapeHandle& shape, std::optional<double> reference) {
  return measured(shape, reference, 1, msg::inconsistent_properties);
}

Built<MassProperties> surface_mass_properties(const ShapeHandle& shape, std::optional<double> reference) {
  return measured(shape, reference, 0, msg::mass_failed);
}

Built<DistanceResult> shape_distance(const ShapeHandle& shape, ElementRef first, ElementRef second) {
  if (is_empty_shape(shape)) return std::unexpected(BuildError::empty_solid());
  auto values = bridge::distance(shape, first.kind, first.index, second.kind, second.index);
  if (!values) return std::unexpected(failed(msg::distance_failed));
  if (values->size() != 7) return std::unexpected(kernel_error(msg::inconsistent_distance));
  DistanceResult out{};
  std::copy(values->begin(), values->end(), out.begin());
  return out;
}

}  // namespace vx::kernel::adapter
