#include "kernel/adapter/adapter.hpp"

#include <numbers>

#include "kernel/adapter/messages.hpp"
#include "kernel/bridge/modelling.hpp"

namespace vx::kernel::adapter {

namespace bridge = kernel::bridge;

bool is_empty_shape(const ShapeHandle& shape) {
  // The first face answers: the rest of the shape is never explored.
  bridge::ExplorerHandle explorer = bridge::explore_shapes(shape, bridge::SubShape::Face);
  return !bridge::next_face(explorer);
}

Built<ShapeWithOrigins> convert_result(std::expected<bridge::ShapeWithHistory, bridge::BindingError> result,
                                       OriginRule rule, const Message& failure) {
  if (!result) return std::unexpected(failed(failure));
  if (is_empty_shape(result->shape)) return std::unexpected(BuildError::empty_solid());
  return ShapeWithOrigins{std::move(result->shape), map_origins(rule, result->history)};
}

Built<ShapeWithOrigins> boolean_op(const ShapeHandle& body, const ShapeHandle& tool, BooleanOp kind,
                                   const std::atomic<bool>* stop) {
  if (kind == BooleanOp::NewBody) return std::unexpected(failed(msg::new_body_not_combined));
  const std::int32_t bound = kind == BooleanOp::Union ? 0 : kind == BooleanOp::Difference ? 1 : 2;
  auto result = bridge::boolean(body, tool, bound, stop);
  if (!result && stop && stop->load()) return std::unexpected(BuildError::cancelled());
  return convert_result(std::move(result), OriginRule::Boolean, msg::boolean_failed);
}

Built<ShapeWithOrigins> unify_faces(const ShapeHandle& shape, std::span<const std::int32_t> kept_edges,
                                    std::span<const std::int32_t> face_rank) {
  if (is_empty_shape(shape)) return std::unexpected(BuildError::empty_solid());
  return convert_result(bridge::unify_faces(shape, kept_edges, face_rank), OriginRule::Body, msg::faces_merge_failed);
}

Built<ShapeHandle> transform_shape(const ShapeHandle& shape, std::span<const double> matrix) {
  if (is_empty_shape(shape)) return std::unexpected(BuildError::empty_solid());
  auto result = bridge::transform(shape, matrix);
  if (!result) return std::unexpected(failed(msg::transform_failed));
  if (is_empty_shape(*result)) return std::unexpected(BuildError::empty_solid());
  return std::move(*result);
}

Built<ShapeHandle> place_shape(const ShapeHandle& shape, std::span<const double> matrix) {
  if (is_empty_shape(shape)) return std::unexpected(BuildError::empty_solid());
  return place_nonempty_shape(shape, matrix);
}

Built<ShapeHandle> place_nonempty_shape(const ShapeHandle& shape, std::span<const double> matrix) {
  if (auto placed = bridge::place(shape, matrix)) return std::move(*placed);
  return transform_shape(shape, matrix);
}

Built<void> compound_add_placed(bridge::CompoundHandle& compound, const ShapeHandle& shape,
                                std::span<const double> matrix) {
  if (bridge::compound_add_placed(compound, shape, matrix)) return {};
  auto moved = transform_shape(shape, matrix);
  if (!moved) return std::unexpected(std::move(moved.error()));
  bridge::compound_add(compound, *moved);
  return {};
}

ShapeHandle make_compound(std::span<const ShapeHandle> shapes) {
  bridge::CompoundHandle compound = bridge::new_compound();
  for (const ShapeHandle& shape : shapes) bridge::compound_add(compound, shape);
  ShapeHandle joined = bridge::compound_to_shape(std::move(compound));
  (void)bridge::as_compound(joined);  // the type is checked once more
  return joined;
}

Built<ShapeHandle> make_primitive(const Primitive& primitive, Point3 offset) {
  constexpr double tau = 2 * std::numbers::pi;
  struct Build {
    ShapeHandle operator()(const primitive::Box& b) const {
      return bridge::make_box({-b.width / 2, -b.depth / 2, -b.height / 2}, {b.width / 2, b.depth / 2, b.height / 2});
    }
    ShapeHandle operator()(const primitive::Cylinder& c) const {
      return bridge::make_cylinder({0, 0, -c.height / 2}, {0, 0, 1}, c.radius, c.height);
    }
    ShapeHandle operator()(const primitive::Sphere& s) const { return bridge::make_sphere({0, 0, 0}, s.radius, tau); }
    ShapeHandle operator()(const primitive::Cone& c) const {
      const ShapeHandle cone = bridge::make_cone({0, 0, 0}, c.height, c.bottom_radius, c.top_radius, tau);
      return bridge::translate_shape(cone, {0, 0, -c.height / 2});
    }
    ShapeHandle operator()(const primitive::Torus& t) const {
      return bridge::make_torus({0, 0, 0}, {0, 0, 1}, t.major_radius, t.minor_radius, -std::numbers::pi,
                                std::numbers::pi, tau);
    }
  };
  const ShapeHandle centred = std::visit(Build{}, primitive);
  ShapeHandle moved = bridge::translate_shape(centred, offset);
  if (is_empty_shape(moved)) return std::unexpected(BuildError::empty_solid());
  return moved;
}

}  // namespace vx::kernel::adapter
