#include "kernel/adapter/adapter_display.hpp"

#include "kernel/model/mesh/discrete_brep.hpp"

namespace vx::kernel::adapter {

namespace model = kernel::model;

namespace {

template <class T, std::size_t N, class Source>
std::vector<std::array<T, N>> grouped(const std::vector<Source>& flat) {
  std::vector<std::array<T, N>> out;
  out.reserve(flat.size() / N);
  for (std::size_t i = 0; i + N <= flat.size(); i += N) {
    std::array<T, N> item{};
    for (std::size_t k = 0; k < N; ++k) item[k] = static_cast<T>(flat[i + k]);
    out.push_back(item);
  }
  return out;
}

std::vector<std::uint32_t> unsigned_copy(const std::vector<std::int32_t>& values) {
  return {values.begin(), values.end()};
}

std::expected<RefinerHandle, BindingError> checked(model::Refiner refiner) {
  RefinerHandle handle(std::move(refiner));
  if (!handle.full() || !model::refiner_valid(*handle.read())) {
    delete_refiner(handle);
    return std::unexpected(BindingError::OperationFailed);
  }
  return handle;
}

}  // namespace

MeshArrays mesh_arrays(const model::MeshBuffers& record) {
  MeshArrays out;
  out.positions = grouped<float, 3>(record.positions);
  out.normals = grouped<float, 3>(record.normals);
  out.triangles = unsigned_copy(record.triangles);
  out.triangle_faces = unsigned_copy(record.triangle_faces);
  out.pairs = grouped<std::uint32_t, 2>(record.edge_segments);
  out.quads = grouped<std::uint32_t, 4>(record.adjacency_quads);
  return out;
}

std::expected<RefinerHandle, BindingError> new_refiner(const kernel::bridge::ShapeHandle& shape) {
  return checked(model::create_refiner(shape.read()));
}

std::expected<RefinerHandle, BindingError> new_refiner_with(const RefinerHandle& refiner, std::uint64_t count,
                                                            const RefinerHandle* second) {
  if (!refiner.full() || count >= (std::uint64_t{1} << 31)) return std::unexpected(BindingError::OperationFailed);
  const model::VextrelRefiner* other = second != nullptr && second->full() ? second->read().get() : nullptr;
  return checked(model::combine_refiners(*refiner.read(), static_cast<std::int32_t>(count), other));
}

std::expected<MeshArrays, BindingError> shape_mesh_arrays(const kernel::bridge::ShapeHandle& shape,
                                                          double deflection) {
  bool ok = false;
  MeshRecordHandle record(model::triangulate_for_display(shape.read(), deflection, ok));
  if (!ok || !record.full()) {
    delete_mesh_record(record);
    return std::unexpected(BindingError::TriangulationFailed);
  }
  MeshArrays out = mesh_arrays(*record.read());
  delete_mesh_record(record);
  return out;
}

std::expected<RefinedArrays, BindingError> refine_mesh(const RefinerHandle& refiner,
                                                       std::span<const std::int32_t> faces, double deflection,
                                                       double angle) {
  bool ok = false;
  MeshRecordHandle record(model::mesh_refiner_faces(*refiner.read(), faces, deflection, angle, ok));
  if (!ok || !record.full()) {
    delete_mesh_record(record);
    return std::unexpected(BindingError::TriangulationFailed);
  }
  RefinedArrays out{mesh_arrays(*record.read()), grouped<std::uint32_t, 4>(record.read()->face_counts)};
  delete_mesh_record(record);
  return out;
}

std::uint64_t refiner_face_count(const RefinerHandle& refiner) {
  if (!refiner.full()) return 0;
  const std::int32_t count = model::refiner_face_count(*refiner.read());
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

std::expected<std::vector<double>, BindingError> discretise_shape(const kernel::bridge::ShapeHandle& shape,
                                                                  double deflection, double angle) {
  std::vector<double> stream;
  if (!model::export_discrete_brep(shape.read(), deflection, angle, stream))
    return std::unexpected(BindingError::TriangulationFailed);
  return stream;
}

void delete_refiner(RefinerHandle& refiner) { refiner.reset(); }
void delete_mesh_record(MeshRecordHandle& record) { record.reset(); }

}  // namespace vx::kernel::adapter
