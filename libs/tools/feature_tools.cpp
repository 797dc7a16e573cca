// extrude, revolve, primitive, fillet and chamfer.
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "features/edge_filters.hpp"
#include "features/modify/blend.hpp"
#include "features/topology.hpp"
#include "features/topology_refs.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// Resolves the "sketch" argument against the active part. An id returned from here names a feature
// that exists there and holds a Sketch kind; revolve_tool relies on both when it reads the sketch
// without checking again.
Read<doc::FeatureId> arg_sketch_feature(app::AppState& app, const Json& args) {
  auto id = arg_feature_id(args, "sketch");
  if (!id) return Fail(id.error());
  const doc::Feature* f = doc::find_feature(active_part_of(app), *id);
  if (!f) return Fail(feature_not_found(*id));
  if (!std::holds_alternative<doc::feature_kind::Sketch>(f->kind))
    return Fail(doc::feature_id_text(*id) +
                std::string(i18n::ui(" n'est pas une esquisse plane", " is not a planar sketch")));
  return *id;
}

// Last step of the extrude, revolve and primitive tools: the kind is moved into a new feature, and
// the report is built only once that feature has an id to report on.
ToolResult add_feature_from_kind(app::AppState& app, doc::FeatureKind kind, const Json& args) {
  auto id = add_new_feature(app, std::move(kind), arg_str(args, "name"), std::nullopt);
  if (!id) return Fail(id.error());
  return change_report(app, *id);
}

// Keeps an absent argument apart from a bad one: absent gives the fallback, while a value that
// arg_number refuses comes back as its error and is not replaced by the fallback.
Read<double> optional_number(const Json& args, std::string_view key, double fallback) {
  auto v = arg_number(args, key);
  if (!v) return Fail(v.error());
  return v->value_or(fallback);
}

// Reads points as [x, y] pairs and skips malformed entries without an error: [[1, 2], ["a", 3],
// [4, 5, 6]] gives (1, 2) and (4, 5). A missing or non-array argument gives an empty list.
std::vector<doc::Vec2> profiles_arg(const Json& args) {
  std::vector<doc::Vec2> out;
  const Json* v = arg_value(args, "profiles");
  if (!v || !v->is_array()) return out;
  for (const Json& e : *v)
    if (e.is_array() && e.size() >= 2 && e[0].is_number() && e[1].is_number())
      out.push_back({e[0].get<double>(), e[1].get<double>()});
  return out;
}

// The pointer is borrowed from the current evaluation, so it must not be kept across a rebuild.
// Null means there is no evaluation, or one without a model.
const features::BodyTopology* evaluated_topology(const app::AppState& app) {
  if (!app.evaluation || !app.evaluation->model) return nullptr;
  return &app.evaluation->model->topology;
}

// Makes exactly one display edge per topology edge, in order, so that an index found in this list
// is also an index into the topology. That is why a degenerate edge is marked as skipped and not
// dropped: dropping it would shift the edges after it.
std::vector<DisplayEdge> display_edges(const features::BodyTopology& t) {
  std::vector<DisplayEdge> out;
  for (const auto& e : t.edges) {
    DisplayEdge d;
    for (const auto& p : e.points) d.points.push_back({p.x, p.y, p.z});
    d.skipped = e.degenerate;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

// Fills the feature argument by argument and returns at the first bad one; the document gets the
// feature only in the last call, so a refused argument adds nothing.
ToolResult extrude_tool(app::AppState& app, const Json& args) {
  auto sketch = arg_sketch_feature(app, args);
  if (!sketch) return Fail(sketch.error());
  doc::ExtrudeFeature e;
  e.sketch = *sketch;
  auto depth = optional_number(args, "distance", 10.0);
  if (!depth) return Fail(depth.error());
  e.depth = *depth;
  // Without a direction the extent stays at the default of ExtrudeFeature; an unknown word is
  // refused.
  if (auto dir = arg_str(args, "direction")) {
    if (*dir == "normal") e.extent = doc::Extent::OneSide;
    else if (*dir == "reversed") e.extent = doc::Extent::Reversed;
    else if (*dir == "symmetric") e.extent = doc::Extent::Symmetric;
    else if (*dir == "two_sides") e.extent = doc::Extent::TwoSides;
    else return Fail(std::string(i18n::ui("sens inconnu : ", "unknown direction : ")) + *dir);
  }
  // through_all wins when both flags are set. Comparing with true makes an absent flag count as
  // false. The depth read above is stored whichever limit is chosen.
  if (arg_bool(args, "through_all") == true) e.limit = doc::extrude_limit::All{};
  else if (arg_bool(args, "to_next") == true) e.limit = doc::extrude_limit::Next{};
  else e.limit = doc::extrude_limit::Distance{};
  e.profiles = profiles_arg(args);
  auto start = optional_number(args, "start", 0.0);
  if (!start) return Fail(start.error());
  e.start = *start;
  auto end_offset = optional_number(args, "end_offset", 0.0);
  if (!end_offset) return Fail(end_offset.error());
  e.end_offset = *end_offset;
  auto op = arg_boolean_op(args, doc::BooleanOp::Union);
  if (!op) return Fail(op.error());
  e.op = *op;
  // Must come after e.depth is set, since that is its fallback: distance=25 without distance2
  // gives 25 for both.
  auto depth2 = optional_number(args, "distance2", e.depth);
  if (!depth2) return Fail(depth2.error());
  e.depth2 = *depth2;
  auto taper = optional_number(args, "taper", 0.0);
  if (!taper) return Fail(taper.error());
  e.taper = *taper;
  return add_feature_from_kind(app, doc::feature_kind::Extrude{std::move(e)}, args);
}

ToolResult revolve_tool(app::AppState& app, const Json& args) {
  auto sketch = arg_sketch_feature(app, args);
  if (!sketch) return Fail(sketch.error());
  doc::RevolveFeature r;
  r.sketch = *sketch;
  // The lookup and the get go unchecked because arg_sketch_feature has just verified them. The
  // reference points into the document and is used only before the new feature is added.
  const auto& s =
      std::get<doc::feature_kind::Sketch>(doc::find_feature(active_part_of(app), *sketch)->kind).value.sketch;
  r.axis = doc::revolve_axis::SketchY{};
  // The default axis is the sketch's Y, unless a centerline other than the two lines recorded as
  // the sketch's axes exists. With axes at 0 and 1, a centerline at index 2 switches the default
  // to Centerline.
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    if (s.lines[i].centerline && i != s.axes.first.index && i != s.axes.second.index) {
      r.axis = doc::revolve_axis::Centerline{};
      break;
    }
  // A given axis replaces the default found above. A non-string value leaves the text empty, so it
  // matches no word and goes on to parse_feature_id; the words are tried first, and the last
  // branch reports that parser's error.
  if (const Json* axis = arg_value(args, "axis")) {
    std::string text = axis->is_string() ? axis->get<std::string>() : std::string();
    if (text == "x" || text == "X") r.axis = doc::revolve_axis::SketchX{};
    else if (text == "y" || text == "Y") r.axis = doc::revolve_axis::SketchY{};
    else if (text == "centerline") r.axis = doc::revolve_axis::Centerline{};
    else if (auto id = parse_feature_id(*axis)) r.axis = doc::revolve_axis::Datum{*id};
    else return Fail(id.error());
  }
  r.profiles = profiles_arg(args);
  auto angle = optional_number(args, "angle", 360.0);
  if (!angle) return Fail(angle.error());
  r.angle = *angle;
  auto op = arg_boolean_op(args, doc::BooleanOp::Union);
  if (!op) return Fail(op.error());
  r.op = *op;
  return add_feature_from_kind(app, doc::feature_kind::Revolve{std::move(r)}, args);
}

// Reads the sizes for the chosen shape first, so that a missing one is refused before any wait for
// a rebuild.
ToolResult primitive_tool(app::AppState& app, const Json& args) {
  auto shape = arg_str(args, "shape");
  if (!shape) return Fail(missing_argument_error("shape"));
  // The sizes' ranges (positive, a cone's top at least 0) are the schema's, checked by the dispatcher.
  auto need = [&](std::string_view key) { return arg_required_number(args, key); };
  doc::Primitive primitive;
  if (*shape == "box") {
    auto w = need("width");
    if (!w) return Fail(w.error());
    auto d = need("depth");
    if (!d) return Fail(d.error());
    auto h = need("height");
    if (!h) return Fail(h.error());
    primitive = doc::primitive::Box{*w, *d, *h};
  } else if (*shape == "cylinder") {
    auto r = need("radius");
    if (!r) return Fail(r.error());
    auto h = need("height");
    if (!h) return Fail(h.error());
    primitive = doc::primitive::Cylinder{*r, *h};
  } else if (*shape == "sphere") {
    auto r = need("radius");
    if (!r) return Fail(r.error());
    primitive = doc::primitive::Sphere{*r};
  } else if (*shape == "cone") {
    auto b = need("bottom_radius");
    if (!b) return Fail(b.error());
    // The one optional size: bottom_radius=10 and height=20 alone give Cone{10, 0, 20}, which ends
    // in a point.
    auto t = optional_number(args, "top_radius", 0.0);
    if (!t) return Fail(t.error());
    auto h = need("height");
    if (!h) return Fail(h.error());
    primitive = doc::primitive::Cone{*b, *t, *h};
  } else if (*shape == "torus") {
    auto a = need("major_radius");
    if (!a) return Fail(a.error());
    auto b = need("minor_radius");
    if (!b) return Fail(b.error());
    primitive = doc::primitive::Torus{*a, *b};
  } else {
    return Fail(std::string(i18n::ui("forme inconnue : ", "unknown shape : ")) + *shape);
  }
  // The default operation depends on whether the part has bodies, so pending edits must be
  // evaluated before has_body is read.
  app::wait_for_rebuild(app);
  auto position = arg_point3(arg_value(args, "position"), "position");
  if (!position) return Fail(position.error());
  bool has_body = app.evaluation && !app.evaluation->bodies.empty();
  // With a body present the primitive becomes a separate body by default; in an empty part it is a
  // Union.
  auto op = arg_boolean_op(args, has_body ? doc::BooleanOp::NewBody : doc::BooleanOp::Union);
  if (!op) return Fail(op.error());
  doc::PrimitiveFeature p{std::move(primitive), position->value_or(Vec3{0, 0, 0}), *op};
  return add_feature_from_kind(app, doc::feature_kind::Primitive{std::move(p)}, args);
}

// Serves both tools, which differ in the name of the size argument and in the final kind. Edges go
// from the request to topology indices, then to the references the feature stores.
ToolResult fillet_chamfer_tool(app::AppState& app, const Json& args, bool chamfer) {
  auto size = arg_required_number(args, chamfer ? "distance" : "radius");
  if (!size) return Fail(size.error());
  const Json* edges = arg_value(args, "edges");
  // Edge indices and points have to be read against the current geometry, and the topology pointer
  // has to be taken after the rebuild that may replace the evaluation.
  app::wait_for_rebuild(app);
  const features::BodyTopology* topology = evaluated_topology(app);
  if (!topology) return Fail(std::string(i18n::ui("la piece n'a pas de corps", "the part has no body")));
  std::vector<std::size_t> picked;
  if (edges && edges->is_string() && edges->get_ref<const std::string&>() == "all") {
    // A seam or a tangent edge takes no blend and would refuse the whole list: "all" leaves them out.
    picked = features::blendable_edges(*app.evaluation->model, features::collect_nameable_edges(topology->edges));
  } else if (edges && edges->is_array()) {
    // The lookup captures this list by reference, so the list must outlive the read below. It lets
    // an element give a point in place of an index.
    auto shown = display_edges(*topology);
    NearLookup nearest = [&](Vec3 p) { return nearest_edge(shown, p); };
    auto read = read_edge_elements(*edges, topology->edges.size(), nearest);
    if (!read) return Fail(read.error());
    picked = std::move(*read);
  } else {
    return Fail(missing_argument_error("edges"));
  }
  // Reached by an empty array, and by "all" when no edge of the body can be blended.
  if (picked.empty()) return Fail(std::string(i18n::ui("aucune arete", "no edge")));
  auto refs = features::edge_refs_of_indices(*topology, picked);
  if (!refs) return Fail(std::string(refs.error().ui()));
  doc::FinishFeature finish;
  finish.edges = std::move(*refs);
  // Both values take the one size given: distance=2 stores 2 and 2, in keeping with the Equal
  // style.
  finish.value = *size;
  finish.value2 = *size;
  finish.style = doc::BlendStyle::Equal;
  doc::FeatureKind kind = chamfer ? doc::FeatureKind(doc::feature_kind::Chamfer{std::move(finish)})
                                  : doc::FeatureKind(doc::feature_kind::Fillet{std::move(finish)});
  auto id = add_new_feature(app, std::move(kind), arg_str(args, "name"), std::nullopt);
  if (!id) return Fail(id.error());
  return change_report(app, *id);
}

}  // namespace vx::tools
