#include "features/modify/body_transform.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "features/bodies.hpp"
#include "features/combine.hpp"
#include "features/evaluation_stop.hpp"
#include "features/modify/placed_boxes.hpp"
#include "features/modify/shell.hpp"
#include "features/naming.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

namespace {

bool is_rigid_motion(const AffineTransform& t) {
  if (is_shift(t)) return true;  // the checks below pass exactly
  const Point3 r0{t.m[0], t.m[1], t.m[2]}, r1{t.m[4], t.m[5], t.m[6]}, r2{t.m[8], t.m[9], t.m[10]};
  const double det = dot(r0, cross(r1, r2));
  if (!(std::abs(det - 1) <= 1e-9)) return false;
  const Point3 rows[] = {r0, r1, r2};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (!(std::abs(dot(rows[i], rows[j]) - (i == j ? 1.0 : 0.0)) <= 1e-9)) return false;
    }
  }
  return true;
}

Box3 box_of(const ShapeHandle& shape) {
  const kernel::adapter::BoundingBox b = kernel::adapter::bounding_box(shape);
  return {b.min, b.max};
}

// Which piece each face of a union of copies comes from: 0 the body copied, k + 1 its copy k.
using Owners = std::vector<std::uint32_t>;

// The faces of the union read, and those that continue one another across the seam between two pieces, or
// that the union cut in two, merged into one face (one surface, one face, as the pieces would be if made
// whole), named after the piece placed first: the body before its copies. Faces a piece had apart stay
// apart, so no name of the body's own is lost. A merge the kernel refuses leaves the union as it is.
Outcome<BodyData> read_union(doc::FeatureId id, ShapeHandle shape, std::vector<std::string> names, Owners& owners) {
  auto body = body_with_names(std::move(shape), std::move(names));
  if (!body) return body;
  const BodyTopology& t = body->topology;
  owners.resize(t.faces.size(), 0);
  std::vector<std::int32_t> kept;
  bool seams = false;
  for (std::size_t e = 0; e < t.edges.size(); ++e) {
    const TopologyEdge& edge = t.edges[e];
    if (!edge.face_a || !edge.face_b || *edge.face_a == *edge.face_b || *edge.face_a >= owners.size() ||
        *edge.face_b >= owners.size())
      continue;
    // Two faces of one piece under one name are a face the union cut in two; under two names they were
    // apart in the piece already, and stay so.
    const std::size_t a = *edge.face_a, b = *edge.face_b;
    if (owners[a] == owners[b] && t.names[a] != t.names[b]) kept.push_back(static_cast<std::int32_t>(e));
    else seams = true;
  }
  if (!seams) return body;
  // The merge grows with the copies: the window's Stop is read before it, as between the copies.
  if (evaluation_stop_requested()) return failure(evaluation_stopped_text());
  std::vector<std::int32_t> ranks(t.faces.size());
  const auto count = static_cast<std::int64_t>(t.faces.size());
  for (std::size_t f = 0; f < ranks.size(); ++f)
    ranks[f] = static_cast<std::int32_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(owners[f]) * count + static_cast<std::int64_t>(f), std::numeric_limits<std::int32_t>::max()));
  auto merged = kernel::adapter::unify_faces(body->shape, kept, ranks);
  if (!merged || merged->origins.empty()) return body;
  const std::vector<FaceOrigin> origins = merged->origins;
  auto named = make_named_body(id, std::move(*merged), naming::Kept{t.names});
  if (!named) return body;
  // Each merged face stays the piece's of the face it is named after.
  Owners after(named->topology.faces.size(), 0);
  for (std::size_t f = 0; f < after.size() && f < origins.size(); ++f)
    if (origins[f].tag == FaceOriginTag::FromBody && origins[f].index < owners.size()) after[f] = owners[origins[f].index];
  owners = std::move(after);
  return named;
}

}  // namespace

Outcome<BodyData> transform_body(const BodyData& body, const AffineTransform& t, std::string_view suffix, bool rigid) {
  auto shape = rigid && is_rigid_motion(t) ? kernel::adapter::place_shape(body.shape, t.m)
                                           : kernel::adapter::transform_shape(body.shape, t.m);
  if (!shape) return failure(shape.error());
  std::vector<std::string> names;
  names.reserve(body.topology.names.size());
  for (const std::string& name : body.topology.names) names.push_back(name + std::string(suffix));
  if (std::optional<BodyTopology> moved = transform_topology(body.topology, t)) {
    moved->names = std::move(names);
    return BodyData{std::move(*moved), std::move(*shape)};
  }
  return body_with_names(std::move(*shape), std::move(names));
}

Outcome<SharedBody> push_faces_by_slab(doc::FeatureId id, const SharedBody& target,
                                       const std::vector<std::uint64_t>& faces, double distance) {
  if (!(std::abs(distance) >= 1e-9)) return failure(std::string(i18n::model("distance nulle", "zero distance")));
  std::vector<std::string> names;
  for (const std::uint64_t f : faces) names.push_back(target->topology.names[f]);
  auto slab = thicken_faces_one_side(id, *target, faces, distance, names);
  if (!slab) return std::unexpected(std::move(slab.error()));
  return combine_with_target(id, target, share(std::move(*slab)),
                             distance > 0 ? doc::BooleanOp::Union : doc::BooleanOp::Difference);
}

Outcome<SharedBody> combine_instances(doc::FeatureId id, const SharedBody& source,
                                      const std::vector<Instance>& instances) {
  const Box3 s = box_of(source->shape);
  SharedBody result = source;
  Owners owners(source->topology.faces.size(), 0);
  // After a union only the shape and its names are kept; the topology is read once the result is needed.
  std::optional<ShapeWithOrigins> fused;
  std::vector<std::string> fused_names;
  Owners fused_owners;
  // Where each copy would lie, moved as a whole box.
  std::vector<Box3> predicted;
  predicted.reserve(instances.size());
  for (const Instance& instance : instances) predicted.push_back(transformed_box(s, instance.transform));
  // The boxes of the pieces placed so far: a copy apart from each of them is set beside the result, which
  // a test against the result's overall box would send to a boolean for every copy of a grid. Copies
  // set beside wait to be joined in one compound.
  PlacedBoxes placed(placed_box(s), predicted);
  // A copy set beside goes into the compound at once; its records are the source's, moved by its
  // transform when they are joined (`instance` set), or were read from the kernel.
  struct Beside {
    const Instance* instance = nullptr;
    BodyTopology topology;
    std::uint32_t owner = 0;
  };
  std::vector<Beside> beside;
  beside.reserve(instances.size());
  // The compound of the piece the copies are set beside (the result, or the union that will be read as
  // it), then the copies in turn, each placed without a handle of its own.
  std::optional<kernel::bridge::CompoundHandle> compound;
  const auto compound_for_copy = [&]() -> kernel::bridge::CompoundHandle& {
    if (!compound) {
      compound = kernel::bridge::new_compound();
      kernel::bridge::compound_add(*compound, fused ? fused->shape : result->shape);
    }
    return *compound;
  };
  const auto apart_from_all = [&](const PlacedBox& b) { return placed.apart_from_all(b); };
  const auto read_fused = [&]() -> Outcome<void> {
    if (!fused) return {};
    auto body = read_union(id, std::move(fused->shape), std::move(fused_names), fused_owners);
    fused.reset();
    if (!body) return std::unexpected(std::move(body.error()));
    result = share(std::move(*body));
    owners = std::move(fused_owners);
    return {};
  };
  // The copies set beside are this call's own: their shapes and records move into the joined body.
  const auto join_beside = [&]() -> Outcome<void> {
    if (beside.empty()) return {};
    if (auto read = read_fused(); !read) return read;
    BodyData joined;
    std::size_t faces = result->topology.faces.size(), edges = result->topology.edges.size(), moved = 0;
    for (const Beside& b : beside) {
      const BodyTopology& t = b.instance ? source->topology : b.topology;
      faces += t.faces.size();
      edges += t.edges.size();
      moved += b.instance ? 1 : 0;
    }
    // The moved copies' points in one allocation rather than one each.
    std::size_t points = 0;
    for (const TopologyEdge& e : source->topology.edges) points += e.points.size();
    kernel::adapter::PolylineBlock block(points * moved);
    joined.topology.faces.reserve(faces);
    joined.topology.names.reserve(faces);
    joined.topology.edges.reserve(edges);
    std::uint64_t solids = 0;
    append_topology(joined.topology, result->topology, solids);
    owners.resize(result->topology.faces.size(), 0);
    for (const Beside& b : beside)
      owners.resize(owners.size() + (b.instance ? source->topology.faces.size() : b.topology.faces.size()), b.owner);
    for (Beside& b : beside) {
      if (b.instance) {
        append_transformed_topology(joined.topology, source->topology, b.instance->transform, b.instance->suffix,
                                    solids, block);
      } else {
        append_topology(joined.topology, std::move(b.topology), solids);
      }
    }
    joined.shape = kernel::bridge::compound_to_shape(std::move(*compound));
    compound.reset();
    result = share(std::move(joined));
    beside.clear();
    return {};
  };
  // Checked once for all the copies placed anew; an empty source fails as transform_body fails it.
  const bool source_placeable = !kernel::adapter::is_empty_shape(source->shape);
  for (std::size_t k = 0; k < instances.size(); ++k) {
    // The window's Stop, read between copies: a large pattern is the longest feature of most histories.
    if (evaluation_stop_requested()) return failure(evaluation_stopped_text());
    const Instance& instance = instances[k];
    const PlacedBox expected = placed_box(predicted[k]);
    if (apart_from_all(expected)) {
      if (source_placeable && is_rigid_motion(instance.transform) && is_similarity(instance.transform)) {
        auto added = kernel::adapter::compound_add_placed(compound_for_copy(), source->shape, instance.transform.m);
        if (!added) return failure(added.error());
        placed.add(expected);
        beside.push_back(Beside{&instance, {}, static_cast<std::uint32_t>(k + 1)});
        continue;
      }
      auto copy = transform_body(*source, instance.transform, instance.suffix, true);
      if (!copy) return std::unexpected(std::move(copy.error()));
      kernel::bridge::compound_add(compound_for_copy(), copy->shape);
      placed.add(expected);
      beside.push_back(Beside{nullptr, std::move(copy->topology), static_cast<std::uint32_t>(k + 1)});
      continue;
    }
    auto copy = transform_body(*source, instance.transform, instance.suffix, false);
    if (!copy) return std::unexpected(std::move(copy.error()));
    const PlacedBox b = placed_box(box_of(copy->shape));
    if (!apart_from_all(b)) {
      if (auto joined = join_beside(); !joined) return std::unexpected(std::move(joined.error()));
      const ShapeHandle& current = fused ? fused->shape : result->shape;
      auto united = kernel::adapter::boolean_op(current, copy->shape, kernel::adapter::BooleanOp::Union);
      if (!united) return failure(united.error());
      const std::vector<std::string>& before = fused ? fused_names : result->topology.names;
      fused_names =
          name_faces(id, united->origins.size(), united->origins, naming::TwoInputs{before, copy->topology.names});
      const Owners& owned = fused ? fused_owners : owners;
      Owners united_owners(united->origins.size(), static_cast<std::uint32_t>(k + 1));
      for (std::size_t f = 0; f < united->origins.size(); ++f)
        if (united->origins[f].tag == FaceOriginTag::FromBody && united->origins[f].index < owned.size())
          united_owners[f] = owned[united->origins[f].index];
      fused_owners = std::move(united_owners);
      fused = std::move(*united);
      placed.add(b);
      continue;
    }
    kernel::bridge::compound_add(compound_for_copy(), copy->shape);
    placed.add(b);
    beside.push_back(Beside{nullptr, std::move(copy->topology), static_cast<std::uint32_t>(k + 1)});
  }
  if (auto joined = join_beside(); !joined) return std::unexpected(std::move(joined.error()));
  if (auto read = read_fused(); !read) return std::unexpected(std::move(read.error()));
  return result;
}

}  // namespace vx::features
