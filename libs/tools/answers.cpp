/*
 * Turns document and evaluation data into the JSON rows that the tools answer with, reading its
 * inputs without changing them. Whatever is unknown, such as a missing link, an index past its
 * list or a number that is not finite, is written as null instead of being left out, so a given
 * kind of record keeps the same keys. Coordinates go through point_json and finite, counts and ids
 * through record::num_u. feature_list_record takes its status and error from
 * feature_outcome_status, which looks the feature up in the last evaluation's outcomes.
 */
#include "tools/answers.hpp"

#include <algorithm>
#include <cmath>

#include "control/feature_kinds.hpp"
#include "doc-model/records/app_values.hpp"
#include "expr/parser.hpp"
#include "features/topology.hpp"
#include "record/record.hpp"

namespace vx::tools {
namespace {

// JSON has no way to write NaN or infinity, so both become null.
Json finite(double v) { return std::isfinite(v) ? Json(v) : Json(); }

Json link_json(const std::optional<doc::Link>& link) { return link ? Json(link->path) : Json(); }

std::string_view unit_text(doc::Unit unit) {
  switch (unit) {
    case doc::Unit::Length: return "length";
    case doc::Unit::Angle: return "angle";
    case doc::Unit::Scalar: return "scalar";
  }
  // Reached only by a value outside the enumerators. The switch has no default, which lets
  // compilers warn when a new unit lacks a case.
  return "length";
}

std::string_view surface_text(features::SurfaceKind kind) {
  using K = features::SurfaceKind;
  switch (kind) {
    case K::Plane: return "plane";
    case K::Cylinder: return "cylinder";
    case K::Cone: return "cone";
    case K::Sphere: return "sphere";
    case K::Torus: return "torus";
    case K::Other: return "other";
  }
  return "other";
}

// An index past the list is still reported, with nothing known about it: part 3 of a two-part
// document gives {"part": 3, "name": null, "link": null}. T needs a `name` and an optional `link`.
template <class T>
Json source_json(const char* key, std::size_t index, const std::vector<T>& items) {
  Json s = Json::object();
  s[key] = record::num_u(index);
  // Guards both lookups below; the conditional operator evaluates only the branch it takes.
  bool inside = index < items.size();
  s["name"] = inside ? Json(items[index].name) : Json();
  s["link"] = inside ? link_json(items[index].link) : Json();
  return s;
}

}  // namespace

// Each coordinate is judged alone: (1, NaN, 2) gives [1, null, 2].
Json point_json(double x, double y, double z) { return Json::array({finite(x), finite(y), finite(z)}); }

// The part does not know its place in the document, so the caller passes the index. "features" is
// their number, not the list.
Json part_summary_record(const doc::Part& part, std::size_t index) {
  Json r = Json::object();
  r["index"] = record::num_u(index);
  r["name"] = part.name;
  r["features"] = record::num_u(part.features.size());
  r["link"] = link_json(part.link);
  return r;
}

Json assembly_summary_record(const doc::Assembly& assembly, std::size_t index) {
  Json r = Json::object();
  r["index"] = record::num_u(index);
  r["name"] = assembly.name;
  r["components"] = record::num_u(assembly.components.size());
  r["mates"] = record::num_u(assembly.mates.size());
  r["link"] = link_json(assembly.link);
  return r;
}

Json parameter_record(const doc::Parameter& parameter, const expr::ValueMap& values) {
  Json r = Json::object();
  r["name"] = parameter.name;
  r["expression"] = parameter.expression;
  r["unit"] = std::string(unit_text(parameter.unit));
  // Stays null when the name does not parse or its evaluation gives no value; the record itself is
  // still returned.
  Json value;
  if (auto e = expr::parse_expression(parameter.name))
    if (auto v = expr::eval_expression(*e, values)) value = finite(*v);
  r["value"] = std::move(value);
  return r;
}

Json feature_list_record(const doc::Feature& feature, const FeatureOutcomes* outcomes) {
  Json r = Json::object();
  r["id"] = record::num_u(feature.id.value);
  r["name"] = feature.name;
  r["type"] = control::feature_kind_name(feature.kind);
  r["suppressed"] = feature.suppressed;
  // A local copy, so that both of its fields can be moved into the record.
  FeatureOutcomeStatus outcome = feature_outcome_status(outcomes, feature.id);
  r["status"] = std::move(outcome.status);
  r["error"] = std::move(outcome.error);
  return r;
}

// A linear search by id in which the first matching entry decides. A null `outcomes` and an id
// that is not listed give the same answer.
FeatureOutcomeStatus feature_outcome_status(const FeatureOutcomes* outcomes, doc::FeatureId id) {
  FeatureOutcomeStatus out{"not_evaluated", Json()};
  if (!outcomes) return out;
  for (const auto& [fid, outcome] : *outcomes) {
    if (fid != id) continue;
    // The variant holds one alternative at a time, so at most one of these three tests applies.
    // Only a failure fills in the error.
    if (std::holds_alternative<features::feature_status::Ok>(outcome)) out.status = "ok";
    if (std::holds_alternative<features::feature_status::Suppressed>(outcome)) out.status = "suppressed";
    if (const auto* f = std::get_if<features::feature_status::Failed>(&outcome)) {
      out.status = "error";
      out.error = f->text;
    }
    break;
  }
  return out;
}

Json component_record(const doc::Component& component, const std::vector<doc::Part>& parts,
                      const std::vector<doc::Assembly>& assemblies) {
  Json r = Json::object();
  r["id"] = record::num_u(component.id.value);
  r["name"] = component.name;
  // The key tells which list the index counts in: "part" or "assembly". The else branch relies on
  // there being just these two sources, since std::get throws on any other.
  if (const auto* p = std::get_if<doc::component_source::Part>(&component.source))
    r["source"] = source_json("part", p->value, parts);
  else
    r["source"] =
        source_json("assembly", std::get<doc::component_source::Assembly>(component.source).value, assemblies);
  const auto& t = component.transform.translation;
  r["translation"] = point_json(t[0], t[1], t[2]);
  // The four rotation numbers keep their stored order and are not normalised.
  const auto& q = component.transform.rotation;
  r["rotation"] = Json::array({finite(q[0]), finite(q[1]), finite(q[2]), finite(q[3])});
  r["grounded"] = component.grounded;
  return r;
}

// The kind and the two sides take the form record::to_value gives them, so their shape follows the
// record layer and not this function.
Json mate_record(const doc::Mate& mate) {
  Json r = Json::object();
  r["id"] = record::num_u(mate.id);
  r["name"] = mate.name;
  r["kind"] = record::to_value(mate.kind);
  r["a"] = record::to_value(mate.a);
  r["b"] = record::to_value(mate.b);
  r["suppressed"] = mate.suppressed;
  return r;
}

// Body and range are matched by position, and the excess of the longer list is dropped: three
// bodies with two ranges give two rows.
Json body_rows(std::span<const features::EvaluatedBody> bodies,
               std::span<const std::pair<std::uint64_t, std::uint64_t>> face_ranges) {
  Json rows = Json::array();
  for (std::size_t i = 0; i < std::min(bodies.size(), face_ranges.size()); ++i) {
    Json b = Json::object();
    b["name"] = bodies[i].name;
    b["faces"] = Json::array({record::num_u(face_ranges[i].first), record::num_u(face_ranges[i].second)});
    rows.push_back(std::move(b));
  }
  return rows;
}

Json face_info_record(const features::TopologyFace& face, std::size_t index, std::span<const std::string> names) {
  Json r = Json::object();
  r["index"] = record::num_u(index);
  // The name list may be shorter than the faces; those beyond it have a null name.
  r["name"] = index < names.size() ? Json(names[index]) : Json();
  r["surface"] = std::string(surface_text(features::surface_kind(face)));
  r["area"] = finite(face.area);
  r["centroid"] = point_json(face.centroid.x, face.centroid.y, face.centroid.z);
  r["normal"] = point_json(face.normal.x, face.normal.y, face.normal.z);
  // Faces without an axis still get the key, as null.
  if (face.axis) {
    Json axis = Json::object();
    axis["origin"] = point_json(face.axis->point.x, face.axis->point.y, face.axis->point.z);
    axis["direction"] = point_json(face.axis->direction.x, face.axis->direction.y, face.axis->direction.z);
    axis["radius"] = finite(face.axis->radius);
    r["axis"] = std::move(axis);
  } else {
    r["axis"] = Json();
  }
  // Tests whether a solid is present, not its value: solid 0 is written as 0.
  r["body"] = face.solid ? record::num_u(*face.solid) : Json();
  return r;
}

}  // namespace vx::tools
