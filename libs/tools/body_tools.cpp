// shell, mirror, combine, pattern and remove_body: one modelling feature each, from references to the
// evaluated bodies, faces and edges of the active part.
#include <cmath>

#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/records/copy_limit.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"
#include "tools/body_refs.hpp"
#include "tools/handlers.hpp"
#include "tools/plane_arg.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;
using record::Kind;
using record::kind_of;

// The pointer is borrowed from app.evaluation and must not outlive it. Null stands for two cases,
// no evaluation yet and an evaluation without a model, which callers answer with the same refusal.
const features::BodyTopology* evaluated_topology(const app::AppState& app) {
  return app.evaluation && app.evaluation->model ? &app.evaluation->model->topology : nullptr;
}

std::string no_body_text() { return std::string(i18n::ui("la piece n'a pas de corps", "the part has no body")); }

// Changes only the bytes a to z, whatever the locale, so accented letters in UTF-8 pass through
// intact. It lets "x" and "X" name the same base axis.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A face of the evaluated body by name or index, as a reference.
Read<doc::FaceRef> face_reference(const app::AppState& app, const Json& selector) {
  const features::BodyTopology* topology = evaluated_topology(app);
  if (!topology) return Fail(no_body_text());
  // The selector is read against this evaluation's face names; a name or index that fails keeps
  // the selector's own error text.
  auto index = select_face_index(topology->names, selector);
  if (!index) return Fail(index.error());
  // The index holds for this evaluation only, so the feature is given a reference built from it. A
  // face for which none can be built is refused here, before any feature exists.
  auto ref = features::face_ref_of(*topology, *index);
  if (!ref) return Fail(std::string(i18n::ui("face sans nom", "face without a name")));
  return *ref;
}

// Common end of the five tools: adds the feature under the optional "name" argument, then reports
// the change. A refused addition returns its error without a report. `body` is empty for shell,
// combine and remove_body; mirror and pattern pass what optional_body read.
ToolResult finish(app::AppState& app, doc::FeatureKind kind, const Json& args, std::optional<doc::BodyId> body) {
  auto id = add_new_feature(app, std::move(kind), arg_str(args, "name"), body);
  if (!id) return Fail(id.error());
  return change_report(app, *id);
}

// The result has two layers. The outer one fails when "body" is given but matches nothing; the
// inner one is empty when the argument is absent. Merging them would turn a mistyped body name
// into a silent default.
Read<std::optional<doc::BodyId>> optional_body(const app::AppState& app, const Json& args) {
  const Json* v = arg_value(args, "body");
  if (!v) return std::optional<doc::BodyId>();
  auto body = resolve_body_arg(app, *v);
  if (!body) return Fail(body.error());
  return std::optional<doc::BodyId>(*body);
}

}  // namespace

// The JSON type picks one reading: a string is a name, an unsigned number a position, anything
// else is tried as a point. It does not wait for a rebuild, so the tools call wait_for_rebuild
// first; otherwise positions would be read against an older evaluation.
Read<doc::BodyId> resolve_body_arg(const app::AppState& app, const Json& value) {
  const features::PartEvaluation* eval = app.evaluation.get();
  // A missing evaluation counts as zero bodies, which keeps the name loop and the position test
  // below from touching a null `eval`.
  const std::size_t count = eval ? eval->bodies.size() : 0;
  if (value.is_string()) {
    // The comparison is exact, case included, and the first body wins when two share a name.
    for (std::size_t i = 0; i < count; ++i)
      if (eval->bodies[i].name == value.get_ref<const std::string&>()) return eval->bodies[i].id;
  } else if (kind_of(value) == Kind::Unsigned) {
    // Positions start at 0: with two bodies, 0 and 1 resolve and 2 falls through to the error at
    // the end.
    if (value.get<std::uint64_t>() < count) return eval->bodies[value.get<std::uint64_t>()].id;
  } else if (auto near = arg_near_point(value); near && eval && app.viewport.mesh) {
    // The point gives a face of the display mesh, and the face gives its body through
    // body_face_ranges, so both must number faces alike. Ranges are half open: with [0, 6) and [6,
    // 12), face 6 belongs to the second body. The loop stops at the shorter of the two lists.
    if (auto face = nearest_face(*app.viewport.mesh, *near))
      for (std::size_t i = 0; i < count && i < eval->body_face_ranges.size(); ++i) {
        const auto [first, end] = eval->body_face_ranges[i];
        if (*face >= first && *face < end) return eval->bodies[i].id;
      }
  }
  // Reached by each form that matched nothing, a point without a mesh included; the value is
  // echoed as it was given.
  return Fail(std::string(i18n::ui("corps introuvable : ", "body not found : ")) + compact(value));
}

// pattern_tool calls this with its own arguments for the first direction and with the "second"
// object for the other, so the same keys are read at both levels. A value that is not an object is
// reported as a missing axis.
Read<doc::PatternDirection> parse_pattern_direction(const app::AppState& app, const Json& value, bool circular) {
  const Json* axis = value.is_object() ? arg_value(value, "axis") : nullptr;
  if (!axis) return Fail(missing_argument_error("axis"));
  doc::PatternDirection d;
  if (axis->is_number()) {
    const features::BodyTopology* topology = evaluated_topology(app);
    std::optional<doc::EdgeRef> ref;
    // The order of these tests matters: the kind is checked before the number is read as unsigned,
    // and the bound before the edge is indexed. Negative, fractional, too large and degenerate
    // choices all leave `ref` empty and share one error.
    if (topology && kind_of(*axis) == Kind::Unsigned && axis->get<std::uint64_t>() < topology->edges.size() &&
        !topology->edges[axis->get<std::uint64_t>()].degenerate)
      ref = features::edge_ref_of(*topology, axis->get<std::uint64_t>());
    if (!ref) return Fail(std::string(i18n::ui("arete introuvable : ", "edge not found : ")) + compact(*axis));
    d.axis = doc::axis_ref::Edge{std::move(*ref)};
  } else if (axis->is_string()) {
    // The upper-case copy serves only for comparing; the error repeats the text as the caller
    // typed it.
    const std::string name = upper(axis->get<std::string>());
    if (name == "X") d.axis = doc::axis_ref::Base{doc::BaseAxis::X};
    else if (name == "Y") d.axis = doc::axis_ref::Base{doc::BaseAxis::Y};
    else if (name == "Z") d.axis = doc::axis_ref::Base{doc::BaseAxis::Z};
    else return Fail(std::string(i18n::ui("axe inconnu : ", "unknown axis : ")) + axis->get<std::string>());
  } else if (const Json* face = axis->is_object() ? arg_value(*axis, "face") : nullptr) {
    // Tested before "datum", so the face wins when an object carries both.
    auto ref = face_reference(app, *face);
    if (!ref) return Fail(ref.error());
    d.axis = doc::axis_ref::Face{std::move(*ref)};
  } else if (const Json* datum = axis->is_object() ? arg_value(*axis, "datum") : nullptr) {
    // Only the form of the id is read here; this function does not look the datum up in the part.
    auto id = parse_feature_id(*datum);
    if (!id) return Fail(id.error());
    d.axis = doc::axis_ref::Datum{*id};
  } else {
    return Fail(std::string(i18n::ui("axe inconnu : ", "unknown axis : ")) + compact(*axis));
  }
  d.count = 3;
  // The dispatcher has checked the count against the schema's range.
  if (const Json* c = arg_value(value, "count"); c && kind_of(*c) == Kind::Unsigned) d.count = c->get<std::uint64_t>();
  // The default depends on the kind: a full turn for a circular pattern, 10 mm for a straight one.
  d.spacing = circular ? 360.0 : 10.0;
  if (const Json* spacing = arg_value(value, "spacing")) {
    // Zero would put every copy on the original.
    if (!spacing->is_number() || !std::isfinite(spacing->get<double>()) || spacing->get<double>() == 0)
      return Fail(std::string(i18n::ui("spacing : nombre non nul attendu, ", "spacing: a non-zero number expected, ")) +
                  compact(*spacing));
    // Only zero, non-finite values and non-numbers are turned away; a negative spacing such as -10
    // is kept with its sign.
    d.spacing = spacing->get<double>();
  }
  return d;
}

ToolResult shell_tool(app::AppState& app, const Json& args) {
  auto thickness = arg_required_number(args, "thickness");
  if (!thickness) return Fail(thickness.error());
  // Face names and indices are read from the evaluation, so pending edits must be built before the
  // topology pointer is taken.
  app::wait_for_rebuild(app);
  const Json* faces = arg_value(args, "faces");
  if (!faces || !faces->is_array()) return Fail(missing_argument_error("faces"));
  const features::BodyTopology* topology = evaluated_topology(app);
  if (!topology) return Fail(std::string(i18n::ui("aucun corps", "no body")));
  // Handed to read_face_elements for finding a face by a point. It captures `app` by reference and
  // must stay within this call; without a mesh it finds nothing.
  NearLookup nearest = [&](Vec3 p) -> std::optional<std::size_t> {
    if (!app.viewport.mesh) return std::nullopt;
    return nearest_face(*app.viewport.mesh, p);
  };
  auto refs = read_face_elements(*faces, *topology, nearest);
  if (!refs) return Fail(refs.error());
  doc::ShellFeature shell{std::move(*refs), *thickness, false, {}};
  return finish(app, doc::feature_kind::Shell{std::move(shell)}, args, std::nullopt);
}

ToolResult mirror_tool(app::AppState& app, const Json& args) {
  app::wait_for_rebuild(app);
  const Json* plane = arg_value(args, "plane");
  if (!plane) return Fail(missing_argument_error("plane"));
  auto ref = read_plane_ref_arg(app, *plane);
  if (!ref) return Fail(ref.error());
  auto body = optional_body(app, args);
  if (!body) return Fail(body.error());
  // `*body` unwraps only the outer result; what is passed on is still an optional, empty when no
  // body was named.
  return finish(app, doc::feature_kind::Mirror{doc::MirrorFeature{std::move(*ref)}}, args, *body);
}

ToolResult combine_tool(app::AppState& app, const Json& args) {
  app::wait_for_rebuild(app);
  const Json* target_arg = arg_value(args, "target");
  if (!target_arg) return Fail(missing_argument_error("target"));
  auto target = resolve_body_arg(app, *target_arg);
  if (!target) return Fail(target.error());
  const Json* tools_arg = arg_value(args, "tools");
  if (!tools_arg || !tools_arg->is_array()) return Fail(missing_argument_error("tools"));
  std::vector<doc::BodyId> tools;
  // The first tool that does not resolve ends the call, before anything has been added to the
  // part.
  for (const Json& e : *tools_arg) {
    auto body = resolve_body_arg(app, e);
    if (!body) return Fail(body.error());
    tools.push_back(*body);
  }
  // The comparison uses resolved ids, not the caller's text, so a target given by name and a tool
  // given by position are still caught when they are the same body.
  if (tools.empty() || std::find(tools.begin(), tools.end(), *target) != tools.end())
    return Fail(std::string(i18n::ui("tools : corps differents de la cible", "tools : bodies other than the target")));
  // A missing operation means union. NewBody is a value of the shared enum that combine does not
  // accept, hence the separate refusal below.
  auto op = arg_boolean_op(args, doc::BooleanOp::Union);
  if (!op) return Fail(op.error());
  if (*op == doc::BooleanOp::NewBody)
    return Fail(std::string(i18n::ui("operation : join, cut ou intersect", "operation : join, cut or intersect")));
  doc::CombineFeature combine{*target, std::move(tools), *op, arg_bool(args, "keep_tools").value_or(false)};
  return finish(app, doc::feature_kind::Combine{std::move(combine)}, args, std::nullopt);
}

ToolResult pattern_tool(app::AppState& app, const Json& args) {
  app::wait_for_rebuild(app);
  // Rectangular is the default when "type" is absent.
  bool circular = false;
  if (auto type = arg_str(args, "type")) {
    if (*type == "circular") circular = true;
    else if (*type != "rectangular")
      return Fail(std::string(i18n::ui("reseau inconnu : ", "unknown pattern : ")) + *type);
  }
  auto first = parse_pattern_direction(app, args, circular);
  if (!first) return Fail(first.error());
  std::optional<doc::PatternDirection> second;
  // A second direction on a circular pattern is an error rather than ignored, so the caller learns
  // that it would have had no effect.
  if (const Json* s = arg_value(args, "second")) {
    if (circular)
      return Fail(
          std::string(i18n::ui("second : reseau rectangulaire seulement", "second : rectangular patterns only")));
    // Only rectangular patterns get this far, so `false` is passed and a missing spacing becomes
    // 10.
    auto read = parse_pattern_direction(app, *s, false);
    if (!read) return Fail(read.error());
    second = std::move(*read);
  }
  auto body = optional_body(app, args);
  if (!body) return Fail(body.error());
  doc::PatternFeature pattern{circular, std::move(*first), std::move(second), std::nullopt, false};
  // The count is taken from the assembled pattern, once both directions are known, and tested
  // before finish so that an oversized pattern never reaches the part.
  if (const std::uint64_t copies = doc::pattern_copies(pattern); copies > doc::kMaxCopies)
    return Fail(std::string(doc::too_many_copies_text(copies).ui()));
  return finish(app, doc::feature_kind::Pattern{std::move(pattern)}, args, *body);
}

ToolResult remove_body_tool(app::AppState& app, const Json& args) {
  app::wait_for_rebuild(app);
  const Json* body = arg_value(args, "body");
  if (!body) return Fail(missing_argument_error("body"));
  std::vector<doc::BodyId> bodies;
  // Returns the error text, or nothing on success, which is the reverse of the Read results
  // elsewhere in these tools.
  auto add = [&](const Json& v) -> std::optional<std::string> {
    auto id = resolve_body_arg(app, v);
    if (!id) return id.error();
    bodies.push_back(*id);
    return std::nullopt;
  };
  // One reference or an array of them. All are resolved before finish, so if the third of three is
  // unknown, none is removed.
  if (body->is_array()) {
    for (const Json& e : *body)
      if (auto error = add(e)) return Fail(*error);
  } else if (auto error = add(*body)) {
    return Fail(*error);
  }
  return finish(app, doc::feature_kind::RemoveBody{doc::RemoveBodyFeature{std::move(bodies)}}, args, std::nullopt);
}

}  // namespace vx::tools
