// measure: one face or edge of the evaluated body described, and with a second one the minimum distance
// between them, their closest points and the angle between their directions.
#include <cmath>

#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/traits/build_error.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/body_refs.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;
using features::Point3;

constexpr double kDegreesPerRadian = 57.29577951308232;

// Null while there is no evaluation or no model. The pointer belongs to the current evaluation and
// must not be kept across a rebuild.
const features::BodyTopology* evaluated_topology(const app::AppState& app) {
  return app.evaluation && app.evaluation->model ? &app.evaluation->model->topology : nullptr;
}

Json finite(double v) { return std::isfinite(v) ? Json(v) : Json(); }

std::string_view surface_name(features::SurfaceKind kind) {
  using S = features::SurfaceKind;
  switch (kind) {
    case S::Plane: return "plane";
    case S::Cylinder: return "cylinder";
    case S::Cone: return "cone";
    case S::Sphere: return "sphere";
    case S::Torus: return "torus";
    case S::Other: break;
  }
  return "other";
}

// Scales a vector to length 1, or gives nothing when it has no usable direction: (0, 3, 4) has
// length 5 and becomes (0, 0.6, 0.8).
std::optional<Point3> unit(Point3 v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Written as a negation so that NaN is refused along with zero. Components near 1e200 overflow
  // when squared and give an infinite length, which is refused too.
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  const Point3 u{v.x / length, v.y / length, v.z / length};
  if (u.x == 0 && u.y == 0 && u.z == 0) return std::nullopt;
  return u;
}

}  // namespace

// Turns an argument into a face or edge index that is valid for the current body. When both keys
// are given, the face wins.
Read<MeasureElement> resolve_measure_element(const app::AppState& app, const Json& value) {
  const features::BodyTopology* topology = evaluated_topology(app);
  if (value.is_object()) {
    if (const Json* face = arg_value(value, "face")) {
      if (!topology) return Fail(std::string(i18n::ui("la piece n'a pas de corps", "the part has no body")));
      auto index = select_face_index(topology->names, *face);
      if (!index) return Fail(index.error());
      return MeasureElement{MeasureElement::Kind::Face, *index};
    }
    // An edge is named by its index alone. A negative number, a fraction or a text does not pass
    // this test and ends in the missing-argument answer below.
    if (const Json* edge = arg_value(value, "edge"); edge && record::kind_of(*edge) == record::Kind::Unsigned) {
      const std::uint64_t n = edge->get<std::uint64_t>();
      // Compared as a 64-bit number before the conversion, so a huge index cannot shrink into a
      // valid one.
      if (!topology || n >= topology->edges.size())
        return Fail(std::string(i18n::ui("arete introuvable : ", "edge not found : ")) + std::to_string(n));
      return MeasureElement{MeasureElement::Kind::Edge, static_cast<std::size_t>(n)};
    }
  }
  return Fail(missing_argument_error("face | edge"));
}

Json describe_measure_element(const app::AppState& app, MeasureElement element) {
  const features::BodyTopology* topology = evaluated_topology(app);
  Json r = Json::object();
  if (element.kind == MeasureElement::Kind::Face) {
    // The index is checked again here because the element is a plain number that may come from an
    // earlier body; the answer is then null.
    if (!topology || element.index >= topology->faces.size()) return Json();
    const features::TopologyFace& f = topology->faces[element.index];
    r["face"] = record::num_u(element.index);
    r["surface"] = surface_name(features::surface_kind(f));
    r["area"] = finite(f.area);
    r["radius"] = f.axis ? finite(f.axis->radius) : Json();
  } else {
    if (!topology || element.index >= topology->edges.size()) return Json();
    const features::TopologyEdge& e = topology->edges[element.index];
    r["edge"] = record::num_u(element.index);
    r["length"] = finite(e.length);
    r["radius"] = e.circle ? finite(e.circle->radius) : Json();
  }
  return r;
}

// Gives the direction that the angle is measured with. A plane counts by its normal, so a line
// lying in a plane is at 90 degrees to it, not 0.
std::optional<Point3> element_direction(const app::AppState& app, MeasureElement element) {
  const features::BodyTopology* topology = evaluated_topology(app);
  if (!topology) return std::nullopt;
  if (element.kind == MeasureElement::Kind::Face) {
    if (element.index >= topology->faces.size()) return std::nullopt;
    const features::TopologyFace& f = topology->faces[element.index];
    if (features::surface_kind(f) == features::SurfaceKind::Plane) return unit(f.normal);
    return f.axis ? unit(f.axis->direction) : std::nullopt;
  }
  if (element.index >= topology->edges.size()) return std::nullopt;
  const features::TopologyEdge& e = topology->edges[element.index];
  // A circular edge counts by its axis. Any other edge counts by the line from its first point to
  // its last, even if it is curved; when the two coincide the length is zero and there is no
  // direction.
  if (e.circle) return unit(e.circle->axis);
  if (e.points.empty()) return std::nullopt;
  const Point3 a = e.points.front(), b = e.points.back();
  return unit({b.x - a.x, b.y - a.y, b.z - a.z});
}

ToolResult measure_tool(app::AppState& app, const Json& args) {
  // The indices in the arguments refer to the evaluated body, so a pending rebuild has to finish
  // before they are resolved.
  app::wait_for_rebuild(app);
  const Json* a_arg = arg_value(args, "a");
  if (!a_arg) return Fail(missing_argument_error("a"));
  auto a = resolve_measure_element(app, *a_arg);
  if (!a) return Fail(a.error());
  Json r = Json::object();
  r["a"] = describe_measure_element(app, *a);
  const Json* b_arg = arg_value(args, "b");
  // With one element the description is the whole answer; distance and angle need the second.
  if (!b_arg) return r;
  auto b = resolve_measure_element(app, *b_arg);
  if (!b) return Fail(b.error());
  r["b"] = describe_measure_element(app, *b);
  // Guards the direct access to the model in the distance call below.
  if (!evaluated_topology(app)) return Fail(std::string(i18n::ui("aucun corps", "no body")));
  auto element = [](MeasureElement e) {
    return kernel::adapter::ElementRef{e.kind == MeasureElement::Kind::Face ? 0 : 1, static_cast<std::int32_t>(e.index)};
  };
  auto distance = kernel::adapter::shape_distance(app.evaluation->model->shape, element(*a), element(*b));
  if (!distance) return Fail(kernel::traits::build_error_text(distance.error()));
  const auto& d = *distance;
  r["distance"] = finite(d[0]);
  // The distance result is one flat array: entry 0 is the distance, entries 1 to 3 the closest
  // point on the first element, and entries 4 to 6 the one on the second.
  r["points"] = Json::array({point_json(d[1], d[2], d[3]), point_json(d[4], d[5], d[6])});
  const auto da = element_direction(app, *a), db = element_direction(app, *b);
  // Without a direction on both sides the "angle" and "parallel" keys are left out.
  if (da && db) {
    // Rounding can carry the product of two unit vectors slightly past 1, for which acos would
    // return NaN.
    const double cos = std::clamp(da->x * db->x + da->y * db->y + da->z * db->z, -1.0, 1.0);
    const double angle = std::acos(cos) * kDegreesPerRadian;
    r["angle"] = angle;
    // Opposite directions are parallel too: two facing planes with normals (0, 0, 1) and (0, 0,
    // -1) give an angle of 180 and count as parallel. The tolerance is in degrees.
    r["parallel"] = angle < 1e-6 || 180 - angle < 1e-6;
  }
  return r;
}

}  // namespace vx::tools
