/*
 * Picks an icon name for a feature from the alternative its variant holds, and for a few kinds
 * from what lies inside it. feature_icon answers directly for kinds with one picture, reads a flag
 * for ribs and patterns, and passes the value of construction and surface features to
 * construction_icon and surface_icon, which open a second variant. Nothing is kept between calls.
 * The views returned point at string literals, so they stay valid for the whole run and need no
 * copy.
 */
#include "app/base/feature_icon.hpp"

#include "doc-model/records/feature_records.hpp"
#include "record/overloaded.hpp"

namespace vx::app {
namespace {

namespace fk = doc::feature_kind;
namespace c = doc::construction;
namespace s = doc::surface_op;
using Icon = std::string_view;

// External geometry and coordinate systems have lambdas of their own; the remaining classes are
// sorted by their index in the variant. Both routes share three names, so an external axis and a
// constructed one both give "minus".
Icon construction_icon(const doc::Construction& construction) {
  // Overload resolution prefers a lambda that names the exact type to the const auto& one, so
  // External and CoordinateSystem never reach the index test, wherever they stand in the variant.
  return std::visit(record::overloaded{
                        [](const c::External& e) -> Icon {
                          // The outer index cannot tell an external plane from an axis or a point,
                          // so the choice is made on the nested variant. With no generic lambda
                          // here, a further geometry type stops the build until it has an icon.
                          return std::visit(
                              record::overloaded{
                                  [](const doc::external_geometry::Plane&) -> Icon { return "square"; },
                                  [](const doc::external_geometry::Axis&) -> Icon { return "minus"; },
                                  [](const doc::external_geometry::Point&) -> Icon { return "crosshair"; },
                              },
                              e.value.geometry);
                        },
                        [](const c::CoordinateSystem&) -> Icon { return "axis-3d"; },
                        [&](const auto&) -> Icon {
                          // The variants run planes (0-7), axes (8-12), then points.
                          const std::size_t i = construction.index();
                          // Index 7 gives "square", 8 and 12 give "minus", 13 gives "crosshair".
                          // An alternative inserted earlier shifts those after it without a
                          // compile error, so the bounds must move with it.
                          return i <= 7 ? "square" : i <= 12 ? "minus" : "crosshair";
                        },
                    },
                    construction);
}

// Has no generic lambda, so a new surface operation does not compile until it is listed. Names may
// be shared: Extend and ExtendEdges both give "extend".
Icon surface_icon(const doc::SurfaceOp& op) {
  return std::visit(record::overloaded{
                        [](const s::Extrude&) -> Icon { return "arrow-up"; },
                        [](const s::Revolve&) -> Icon { return "rotate-cw"; },
                        [](const s::Sweep&) -> Icon { return "sweep"; },
                        [](const s::Loft&) -> Icon { return "loft"; },
                        [](const s::Patch&) -> Icon { return "patch"; },
                        [](const s::Ruled&) -> Icon { return "ruled"; },
                        [](const s::Offset&) -> Icon { return "surface-offset"; },
                        [](const s::Extract&) -> Icon { return "copy"; },
                        [](const s::Trim&) -> Icon { return "trim"; },
                        [](const s::Untrim&) -> Icon { return "untrim"; },
                        [](const s::Extend&) -> Icon { return "extend"; },
                        [](const s::Stitch&) -> Icon { return "stitch"; },
                        [](const s::Unstitch&) -> Icon { return "unstitch"; },
                        [](const s::ExtendEdges&) -> Icon { return "extend"; },
                        [](const s::Remove&) -> Icon { return "trash-2"; },
                        [](const s::Split&) -> Icon { return "split"; },
                        [](const s::Mirror&) -> Icon { return "mirror"; },
                        [](const s::UnstitchSurfaces&) -> Icon { return "unstitch"; },
                        [](const s::Reverse&) -> Icon { return "reverse-normal"; },
                    },
                    op);
}

}  // namespace

// The icon does not identify the kind: Thread and Coil both give "coil", and a solid and a surface
// extrusion both give "arrow-up". The closing generic lambda lets a new kind compile without an
// entry of its own.
std::string_view feature_icon(const doc::FeatureKind& kind) {
  // std::visit needs one return type from all the lambdas. Two return the Icon of a helper, so
  // those returning literals must say Icon as well, or they would yield const char*.
  return std::visit(record::overloaded{
                        [](const fk::Sketch&) -> Icon { return "pencil-ruler"; },
                        [](const fk::Extrude&) -> Icon { return "arrow-up"; },
                        [](const fk::Revolve&) -> Icon { return "rotate-cw"; },
                        [](const fk::Fillet&) -> Icon { return "fillet"; },
                        [](const fk::Chamfer&) -> Icon { return "chamfer"; },
                        [](const fk::Shell&) -> Icon { return "square-dashed"; },
                        [](const fk::DeleteFace&) -> Icon { return "eraser"; },
                        [](const fk::Thread&) -> Icon { return "coil"; },
                        [](const fk::Rib& r) -> Icon { return r.value.web ? "grid-3x3" : "thicken"; },
                        [](const fk::RemoveBody&) -> Icon { return "trash-2"; },
                        [](const fk::Combine&) -> Icon { return "merge"; },
                        [](const fk::Import&) -> Icon { return "folder-open"; },
                        [](const fk::Construction& c) { return construction_icon(c.value); },
                        [](const fk::Sweep&) -> Icon { return "sweep"; },
                        [](const fk::Loft&) -> Icon { return "loft"; },
                        [](const fk::Pipe&) -> Icon { return "pipe"; },
                        [](const fk::Coil&) -> Icon { return "coil"; },
                        [](const fk::Hole&) -> Icon { return "hole"; },
                        [](const fk::Thicken&) -> Icon { return "thicken"; },
                        [](const fk::PressPull&) -> Icon { return "press-pull"; },
                        [](const fk::Draft&) -> Icon { return "draft"; },
                        [](const fk::Split&) -> Icon { return "split"; },
                        [](const fk::Scale&) -> Icon { return "scale"; },
                        [](const fk::Move&) -> Icon { return "move"; },
                        [](const fk::Mirror&) -> Icon { return "mirror"; },
                        [](const fk::Pattern& p) -> Icon { return p.value.circular ? "pattern-circ" : "pattern-rect"; },
                        [](const fk::Surface& s) { return surface_icon(s.value); },
                        [](const fk::Form&) -> Icon { return "f-form"; },
                        [](const fk::Sketch3d&) -> Icon { return "axis-3d"; },
                        [](const fk::Emboss&) -> Icon { return "type"; },
                        // Primitive and Solid.
                        [](const auto&) -> Icon { return "shapes"; },
                    },
                    static_cast<const doc::FeatureKindVariant&>(kind));
}

}  // namespace vx::app
