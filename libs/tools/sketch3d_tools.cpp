// create_sketch3d, sketch3d_info, constrain3d: the 3D sketch is solved by the rebuild, not here.
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/records/app_values.hpp"
#include "features/space_curves.hpp"
#include "pennox/i18n/text.hpp"
#include "record/error.hpp"
#include "tools/form_args.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// Holds a copy of the sketch, not a reference into the document, so callers may change or move it
// without touching the stored feature.
struct LoadedSketch3d {
  doc::FeatureId id;
  doc::Sketch3dFeature sketch;
};

// Resolves the "sketch" argument in three steps, each with its own error: the id must parse, the
// feature must exist in the active part, and it must be a 3D sketch.
Read<LoadedSketch3d> load_sketch3d_arg(app::AppState& app, const Json& args) {
  auto id = arg_feature_id(args, "sketch");
  if (!id) return Fail(id.error());
  const doc::Feature* f = doc::find_feature(active_part_of(app), *id);
  if (!f) return Fail(feature_not_found(*id));
  const auto* s = std::get_if<doc::feature_kind::Sketch3d>(&f->kind);
  if (!s)
    return Fail(doc::feature_id_text(*id) + std::string(i18n::ui(" n'est pas une esquisse 3D", " is not a 3D sketch")));
  return LoadedSketch3d{*id, s->value};
}

// Reads one curve of the "curves" argument. The position i serves only to name the curve in error
// messages; point_count is the number of points already read into the sketch.
Read<doc::Curve3d> read_curve(const Json& element, std::size_t i, std::size_t point_count) {
  // Helix is missing from this table, so "helix" is refused as an unknown type even though
  // sketch3d_curve_record can report one.
  static constexpr std::pair<std::string_view, doc::Curve3dKind> kinds[] = {{"line", doc::Curve3dKind::Line},
                                                                            {"arc", doc::Curve3dKind::Arc},
                                                                            {"spline", doc::Curve3dKind::Spline},
                                                                            {"circle", doc::Curve3dKind::Circle}};
  const std::string prefix = std::string(i18n::ui("courbe ", "curve ")) + std::to_string(i) + " : ";
  // An element that is not an object, one without a type and one whose type is not a string all
  // end in the same "None" error.
  const Json* type = element.is_object() ? arg_value(element, "type") : nullptr;
  if (!type || !type->is_string())
    return Fail(prefix + std::string(i18n::ui("type inconnu None", "unknown type None")));
  const std::string& word = type->get_ref<const std::string&>();
  doc::Curve3d curve;
  bool known = false;
  for (const auto& [name, kind] : kinds)
    if (name == word) {
      curve.kind = kind;
      known = true;
    }
  if (!known)
    return Fail(prefix + std::string(i18n::ui("type inconnu Some(\"", "unknown type Some(\"")) + word + "\")");
  auto points = parse_index_list(arg_value(element, "points"), "points", point_count);
  if (!points) return Fail(points.error());
  const std::size_t n = points->size();
  // The last branch covers arc and circle, the only other kinds the table lets through. An arc
  // with 2 points is refused, while a spline with 2 passes.
  const bool fits = curve.kind == doc::Curve3dKind::Line     ? n == 2
                    : curve.kind == doc::Curve3dKind::Spline ? n >= 2
                                                             : n == 3;
  if (!fits)
    return Fail(prefix + std::string(i18n::ui("points attendus (ligne 2, arc et cercle 3, spline 2 et plus)",
                                              "points expected (line 2, arc and circle 3, spline 2 or more)")));
  curve.points.assign(points->begin(), points->end());
  curve.construction = arg_bool(element, "construction").value_or(false);
  return curve;
}

}  // namespace

// Reads all points and curves into a local sketch before adding the feature, so a bad curve
// returns its error with nothing added to the document. Points must come first because curves
// refer to them by index.
ToolResult create_sketch3d_tool(app::AppState& app, const Json& args) {
  const Json* points = args.is_object() && args.contains("points") ? &args["points"] : nullptr;
  if (!points || !points->is_array()) return Fail(missing_argument_error("points"));
  doc::Sketch3dFeature sketch;
  auto read = read_curve_points(*points);
  if (!read) return Fail(read.error());
  // New points start without an anchor, so sketch3d_info reports them with "anchored" false.
  for (const Vec3& p : *read) sketch.points.push_back(doc::Point3d{p, std::nullopt});
  // Curves are optional: if they are absent or not an array, the sketch is made from its points
  // alone.
  if (const Json* curves = arg_value(args, "curves"); curves && curves->is_array())
    for (std::size_t i = 0; i < curves->size(); ++i) {
      auto curve = read_curve((*curves)[i], i, sketch.points.size());
      if (!curve) return Fail(curve.error());
      sketch.curves.push_back(std::move(*curve));
    }
  auto id = add_new_feature(app, doc::feature_kind::Sketch3d{std::move(sketch)}, arg_str(args, "name"), std::nullopt);
  if (!id) return Fail(id.error());
  return change_report(app, *id);
}

// Combines two sources: the structure comes from the stored sketch, the point positions from the
// latest evaluation where it has them.
ToolResult sketch3d_info_tool(app::AppState& app, const Json& args) {
  auto loaded = load_sketch3d_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  // Must come before app.evaluation is read, since the solved positions are a product of the
  // rebuild.
  app::wait_for_rebuild(app);
  // Stays empty when there is no evaluation, no entry for this sketch or a null entry; the point
  // records then show stored positions.
  std::vector<Vec3> solved;
  if (app.evaluation)
    if (auto it = app.evaluation->sketches3d.find(loaded->id); it != app.evaluation->sketches3d.end() && it->second)
      for (const auto& p : it->second->points) solved.push_back({p.x, p.y, p.z});
  Json r = feature_status_report(app, loaded->id);
  const doc::Sketch3dFeature& s = loaded->sketch;
  Json points = Json::array(), curves = Json::array(), relations = Json::array();
  // Solved and stored points are paired by index, so both lists must keep the same order.
  for (std::size_t i = 0; i < s.points.size(); ++i) points.push_back(sketch3d_point_record(s.points[i], i, solved));
  for (std::size_t i = 0; i < s.curves.size(); ++i) curves.push_back(sketch3d_curve_record(s.curves[i], i));
  for (std::size_t i = 0; i < s.relations.size(); ++i) relations.push_back(sketch3d_relation_record(s.relations[i], i));
  r["points"] = std::move(points);
  r["curves"] = std::move(curves);
  r["relations"] = std::move(relations);
  // The curves that follow the model, by the operation that makes them.
  Json links = Json::array();
  for (std::size_t i = 0; i < s.links.size(); ++i) {
    Json link = Json::object();
    link["index"] = record::num_u(i);
    // Every operation other than Intersect is reported as "project"; a further link operation
    // would need its own word here.
    link["op"] = std::holds_alternative<doc::link_op3d::Intersect>(s.links[i].op) ? "intersect" : "project";
    Json made = Json::array();
    for (const doc::Index c : s.links[i].curves) made.push_back(record::num_u(c));
    link["curves"] = std::move(made);
    links.push_back(std::move(link));
  }
  r["links"] = std::move(links);
  return r;
}

// Appends one relation to a copy of the sketch, then writes the whole feature back through the
// journal. The document is not edited until the constraint has been read successfully.
ToolResult constrain3d_tool(app::AppState& app, const Json& args) {
  // Done before the sketch is loaded, so that the copy is taken from the document as it stands
  // once the open edit has been left.
  leave_open_edit(app);
  auto loaded = load_sketch3d_arg(app, args);
  if (!loaded) return Fail(loaded.error());
  const Json* value = arg_value(args, "constraint");
  if (!value) return Fail(missing_argument_error("constraint"));
  auto constraint = doc::constraint3d_from_value_app(*value);
  if (!constraint) return Fail(refused_record_error("constraint", constraint.error()));
  const bool driven = arg_bool(args, "driven").value_or(false);
  loaded->sketch.relations.push_back(doc::Relation3d{std::move(*constraint), driven, {}});
  // Taken before the sketch is moved away below. With three relations already present, the new one
  // gets index 3, the same index sketch3d_info reports for it.
  const std::size_t index = loaded->sketch.relations.size() - 1;

  const doc::Feature* current = doc::find_feature(active_part_of(app), loaded->id);
  if (!current) return Fail(feature_not_found(loaded->id));
  // Copying the current feature and replacing only its kind keeps its id and its other fields as
  // they are.
  doc::Feature replaced = *current;
  replaced.kind = doc::feature_kind::Sketch3d{std::move(loaded->sketch)};
  // A refused edit returns here, before any rebuild is requested.
  if (auto ok = doc::edit_feature(*app.journal, *app.document, replaced, false); !ok)
    return Fail(doc::feature_order_error_text(ok.error()));
  // The new relation takes effect in the point positions only through this rebuild; nothing is
  // solved in this function.
  app::request_rebuild(app);
  Json r = change_report(app, loaded->id);
  r["relation"] = record::num_u(index);
  return r;
}

}  // namespace vx::tools
