/*
 * Meshes a shape and writes its triangles as binary STL. The shape's bounding box sets the meshing
 * deflection, the resulting positions are scaled to the requested unit, and the bytes are
 * assembled in memory before the atomic write. Facet normals are computed from the corners at the
 * end, so they follow whatever positions are passed in.
 */
#include <algorithm>
#include <cmath>

#include "io/model_export/little_endian.hpp"
#include "io/model_export/model_writers.hpp"
#include "persist/atomic_write.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::io {

using little_endian::put_f32;
using little_endian::put_u32;

double stl_deflection(std::optional<double> diagonal) {
  // Written as a negated comparison so that NaN is caught along with zero and negative values.
  if (!diagonal || !(*diagonal > 0) || !std::isfinite(*diagonal)) return 0.002;
  // A thousandth of the diagonal, held between 0.001 and 50, then a fifth of that, with 0.001 as
  // the floor. A diagonal of 100 gives 0.02, 1 gives 0.001 through the floor, and 100000 gives 10.
  return std::max(0.2 * std::min(std::max(0.001 * *diagonal, 0.001), 50.0), 0.001);
}

std::string stl_bytes(std::span<const std::array<float, 3>> positions, std::span<const std::uint32_t> triangles) {
  // One or two indices left over after the last full triangle are dropped.
  const std::size_t count = triangles.size() / 3;
  std::string out;
  // 80 header bytes and a 4-byte count, then 50 per triangle: twelve floats and two closing bytes.
  // Two triangles make 184.
  out.reserve(84 + 50 * count);
  std::string header = "Vextrel";
  header.resize(80, ' ');
  out += header;
  put_u32(out, static_cast<std::uint32_t>(count));
  const std::array<float, 3> none{0, 0, 0};
  // An index past the end reads as the origin instead of reaching outside the span. Both branches
  // are const lvalues of one type, so the reference is to a lasting object and not to a temporary.
  auto at = [&](std::uint32_t i) -> const std::array<float, 3>& { return i < positions.size() ? positions[i] : none; };
  for (std::size_t t = 0; t < count; ++t) {
    const auto& a = at(triangles[3 * t]);
    const auto& b = at(triangles[3 * t + 1]);
    const auto& c = at(triangles[3 * t + 2]);
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A triangle with no area has a zero cross product and gets the normal 0 0 0 rather than a
    // division by zero.
    for (double& x : n) x = length > 0 ? x / length : 0.0;
    for (double x : n) put_f32(out, static_cast<float>(x));
    for (const auto* p : {&a, &b, &c})
      for (float x : *p) put_f32(out, x);
    out.append(2, '\0');
  }
  return out;
}

std::expected<void, ExchangeError> write_stl_file(const kernel::bridge::ShapeHandle& shape,
                                                  const std::filesystem::path& path, ExportUnit unit) {
  std::optional<double> diagonal;
  if (auto box = tessellate::shape_bounds(shape)) {
    const double dx = box->max.x - box->min.x, dy = box->max.y - box->min.y, dz = box->max.z - box->min.z;
    diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  // Meshing a copy leaves the caller's shape without our triangulation.
  const kernel::bridge::ShapeHandle copy = kernel::bridge::copy_shape(shape);
  auto mesh = tessellate::mesh_shape(copy, stl_deflection(diagonal));
  if (!mesh) return std::unexpected(exchange_error::Kernel{mesh.error()});
  // STL carries no unit: the numbers are written in the one asked for; the mesh is made in millimetres.
  if (unit != ExportUnit::Millimetre) {
    // Scaling comes after meshing, so the deflection stays in millimetres; for inches, 25.4 is
    // written as 1.
    const double scale = unit_scale(unit);
    for (auto& p : mesh->positions)
      for (float& x : p) x = static_cast<float>(x * scale);
  }
  auto written = persist::write_file_atomically(stl_bytes(mesh->positions, mesh->triangles), path);
  if (!written) return std::unexpected(exchange_error::Io{written.error(), path.string()});
  return {};
}

}  // namespace vx::io
