/*
 * Works out what the property panel shows for a feature and carries out the choices made there,
 * without drawing. Some functions read the document and the last evaluation through `AppState`;
 * others change only the record passed in, leaving the caller to store it. Binding and part
 * property edits go through the journal, and a refusal is told on the status line. When an
 * expression is removed, `keep_unbound_values` has to run before `commit_property_bindings`,
 * because it reads the expression from the part's stored bindings.
 */
#include "app/browser/property_panel.hpp"

#include <algorithm>
#include <type_traits>

#include <fmt/format.h>

#include "app/commands/creation_names.hpp"
#include "app/commands/new_sketch.hpp"
#include "app/documents/document_job.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/open_edit.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/feature_fields.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "expr/chars.hpp"
#include "features/evaluate.hpp"
#include "features/texts.hpp"
#include "freeform/cage.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace fk = doc::feature_kind;
using i18n::ui;

// A feature for which `feature_object_kind` gives nothing is treated as a plane, and the default
// branch names it so.
std::string construction_name(const doc::Feature& f) {
  switch (feature_object_kind(f).value_or(doc::ObjectKind::Planes)) {
    case doc::ObjectKind::Axes: return std::string(ui("Axe de construction", "Construction axis"));
    case doc::ObjectKind::Points: return std::string(ui("Point de construction", "Construction point"));
    case doc::ObjectKind::Frames: return std::string(ui("Systeme de coordonnees", "Coordinate system"));
    default: return std::string(ui("Plan de construction", "Construction plane"));
  }
}

// Maps a stored surface operation to the tool whose name the panel shows. Both unstitch operations
// share one tool. The last branch takes whatever was not tested above, so an operation added to
// the variant needs its own branch or it will be named as Reverse.
doc::SurfaceTool surface_tool(const doc::SurfaceOp& op) {
  namespace so = doc::surface_op;
  using T = doc::SurfaceTool;
  return std::visit(
      [](const auto& o) {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, so::Extrude>) return T::Extrude;
        else if constexpr (std::is_same_v<O, so::Revolve>) return T::Revolve;
        else if constexpr (std::is_same_v<O, so::Sweep>) return T::Sweep;
        else if constexpr (std::is_same_v<O, so::Loft>) return T::Loft;
        else if constexpr (std::is_same_v<O, so::Patch>) return T::Patch;
        else if constexpr (std::is_same_v<O, so::Ruled>) return T::Ruled;
        else if constexpr (std::is_same_v<O, so::Offset>) return T::Offset;
        else if constexpr (std::is_same_v<O, so::Extract>) return T::Extract;
        else if constexpr (std::is_same_v<O, so::Trim>) return T::Trim;
        else if constexpr (std::is_same_v<O, so::Untrim>) return T::Untrim;
        else if constexpr (std::is_same_v<O, so::Extend>) return T::Extend;
        else if constexpr (std::is_same_v<O, so::Stitch>) return T::Stitch;
        else if constexpr (std::is_same_v<O, so::Unstitch> || std::is_same_v<O, so::UnstitchSurfaces>) return T::Unstitch;
        else if constexpr (std::is_same_v<O, so::ExtendEdges>) return T::ExtendEdge;
        else if constexpr (std::is_same_v<O, so::Remove>) return T::Remove;
        else if constexpr (std::is_same_v<O, so::Split>) return T::Split;
        else if constexpr (std::is_same_v<O, so::Mirror>) return T::Mirror;
        else return T::Reverse;
      },
      op);
}

// Met by a feature record with an `op` member that converts to a boolean operation, so
// `model_inputs` need not list those kinds one by one.
template <class P>
concept HasOperation = requires(const P& p) {
  { p.op } -> std::convertible_to<doc::BooleanOp>;
};

// Whether the kind works on the model at all, and then whether it makes a body of its own.
enum class ModelInputs : std::uint8_t { None, NewBody, Some };
// Decides whether `body_target_options` offers a target list: only `Some` does. An extrusion set
// to NewBody gives `NewBody`, and with another operation it gives `Some`. Kinds without an `op`
// that are not listed under `None` also count as `Some`.
ModelInputs model_inputs(const doc::FeatureKind& kind) {
  return std::visit(
      [](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        // Tested before the concept, so these kinds answer `None` whether or not their record has
        // an `op`.
        if constexpr (std::is_same_v<K, fk::Sketch> || std::is_same_v<K, fk::Sketch3d> ||
                      std::is_same_v<K, fk::Construction> || std::is_same_v<K, fk::Combine> ||
                      std::is_same_v<K, fk::RemoveBody> || std::is_same_v<K, fk::Surface>)
          return ModelInputs::None;
        else if constexpr (HasOperation<decltype(k.value)>)
          return k.value.op == doc::BooleanOp::NewBody ? ModelInputs::NewBody : ModelInputs::Some;
        else
          return ModelInputs::Some;
      },
      static_cast<const doc::FeatureKindVariant&>(kind));
}

}  // namespace

// Most names follow from the kind alone, but ribs, patterns, constructions and surfaces look into
// their record: a circular pattern and a rectangular one are named differently. A construction is
// wrapped in a temporary unnamed feature because `construction_name` takes a whole one. The final
// branch names any kind not tested before it Emboss, so a new kind needs a branch above it.
std::string feature_kind_name(const doc::FeatureKind& kind) {
  return std::visit(
      [&](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        const auto pair = [](std::string_view fr, std::string_view en) { return std::string(ui(fr, en)); };
        if constexpr (std::is_same_v<K, fk::Sketch>) return pair("Esquisse", "Sketch");
        else if constexpr (std::is_same_v<K, fk::Extrude>) return pair("Extrusion", "Extrude");
        else if constexpr (std::is_same_v<K, fk::Revolve>) return pair("Revolution", "Revolve");
        else if constexpr (std::is_same_v<K, fk::Primitive>) return "Primitive";
        else if constexpr (std::is_same_v<K, fk::Fillet>) return pair("Conge", "Fillet");
        else if constexpr (std::is_same_v<K, fk::Chamfer>) return pair("Chanfrein", "Chamfer");
        else if constexpr (std::is_same_v<K, fk::Shell>) return pair("Coque", "Shell");
        else if constexpr (std::is_same_v<K, fk::DeleteFace>) return pair("Supprimer la face", "Delete face");
        else if constexpr (std::is_same_v<K, fk::Thread>) return pair("Filetage", "Thread");
        else if constexpr (std::is_same_v<K, fk::Rib>) return k.value.web ? pair("Ame", "Web") : pair("Nervure", "Rib");
        else if constexpr (std::is_same_v<K, fk::RemoveBody>) return pair("Supprimer le corps", "Delete body");
        else if constexpr (std::is_same_v<K, fk::Combine>) return pair("Combiner", "Combine");
        else if constexpr (std::is_same_v<K, fk::Import>) return "Import";
        else if constexpr (std::is_same_v<K, fk::Solid>) return pair("Solide (lien coupe)", "Solid (unlinked)");
        else if constexpr (std::is_same_v<K, fk::Construction>)
          return construction_name(doc::Feature(doc::FeatureId{}, "", false, doc::FeatureKind(k)));
        else if constexpr (std::is_same_v<K, fk::Sweep>) return pair("Balayage", "Sweep");
        else if constexpr (std::is_same_v<K, fk::Loft>) return pair("Lissage", "Loft");
        else if constexpr (std::is_same_v<K, fk::Pipe>) return pair("Tuyau", "Pipe");
        else if constexpr (std::is_same_v<K, fk::Coil>) return pair("Spire", "Coil");
        else if constexpr (std::is_same_v<K, fk::Hole>) return pair("Percage", "Hole");
        else if constexpr (std::is_same_v<K, fk::Thicken>) return pair("Epaissir", "Thicken");
        else if constexpr (std::is_same_v<K, fk::PressPull>) return pair("Appuyer/tirer", "Press pull");
        else if constexpr (std::is_same_v<K, fk::Draft>) return pair("Depouille", "Draft");
        else if constexpr (std::is_same_v<K, fk::Split>) return pair("Scinder le corps", "Split body");
        else if constexpr (std::is_same_v<K, fk::Scale>) return pair("Echelle", "Scale");
        else if constexpr (std::is_same_v<K, fk::Move>) return pair("Deplacer/copier", "Move/copy");
        else if constexpr (std::is_same_v<K, fk::Mirror>) return pair("Symetrie", "Mirror");
        else if constexpr (std::is_same_v<K, fk::Pattern>)
          return k.value.circular ? pair("Reseau circulaire", "Circular pattern")
                                  : pair("Reseau rectangulaire", "Rectangular pattern");
        else if constexpr (std::is_same_v<K, fk::Surface>) return std::string(surface_op_name(surface_tool(k.value)));
        else if constexpr (std::is_same_v<K, fk::Form>) return pair("Forme", "Form");
        else if constexpr (std::is_same_v<K, fk::Sketch3d>) return pair("Esquisse 3D", "3D sketch");
        else return pair("Gaufrage", "Emboss");
      },
      static_cast<const doc::FeatureKindVariant&>(kind));
}

// Without an evaluation, or for a feature the evaluation has no status for, the default
// `PanelStatus` is returned. Suppressed and Failed are picked out, the latter with its text, and
// any other status counts as Ok.
PanelStatus property_status(const AppState& app, doc::FeatureId id) {
  if (!app.evaluation) return {};
  const auto& statuses = app.evaluation->statuses;
  const auto it = std::ranges::find_if(statuses, [&](const auto& s) { return s.first == id; });
  if (it == statuses.end()) return {};
  if (std::holds_alternative<features::feature_status::Suppressed>(it->second)) return {PanelStatus::Kind::Suppressed, {}};
  if (const auto* failed = std::get_if<features::feature_status::Failed>(&it->second))
    return {PanelStatus::Kind::Failed, failed->text};
  return {PanelStatus::Kind::Ok, {}};
}

// A name without a visible character is not stored, so clearing the field to type a new one leaves
// the old name in place. Other typing merges into the previous step, which keeps one rename from
// becoming a step for each letter.
ChangeResult name_edit_result(std::string_view typed) {
  return expr::detail::has_visible_char(typed) ? ChangeResult::MergeStep : ChangeResult::Unchanged;
}

// An id that no feature in the list has is shown as its bare number.
std::string feature_name_by_id(std::span<const doc::Feature> features, doc::FeatureId id) {
  const auto it = std::ranges::find_if(features, [&](const doc::Feature& f) { return f.id == id; });
  return it != features.end() ? it->name : std::to_string(id.value);
}

// An index past the end of the list still gets a label: item 5 of three names reads "#5", the same
// form `import_item_names` gives an unnamed body.
std::string import_item_label(std::span<const std::string> items, std::optional<doc::Index> item) {
  if (!item) return std::string(ui("Tout le fichier", "Whole file"));
  if (*item < items.size()) return items[*item];
  return "#" + std::to_string(*item);
}

// An empty `body` finds the "Automatic" entry, whose own body is empty too. A body that is not
// among the options gives an empty label.
std::string body_option_label(std::span<const BodyOption> options, const std::optional<doc::BodyId>& body) {
  const auto it = std::ranges::find_if(options, [&](const BodyOption& o) { return o.body == body; });
  return it != options.end() ? it->label : std::string();
}

// The display name comes from the last evaluation; if there is no active part, no evaluation or no
// such body in it, the id's text stands in.
std::string find_body(const AppState& app, const doc::BodyId& body) {
  const doc::Part* part = active_part_record(app);
  if (part && app.evaluation)
    for (const features::EvaluatedBody& b : app.evaluation->bodies)
      if (b.id == body) return doc::body_display_name(*part, b.id, b.name);
  return features::body_id_text(body);
}

// Builds the target drop-down with "Automatic" first, then the evaluated bodies. An empty result
// means there is no choice to offer.
std::vector<BodyOption> body_target_options(const AppState& app, const doc::Feature& copy) {
  if (model_inputs(copy.kind) != ModelInputs::Some) return {};
  const doc::Part* part = active_part_record(app);
  std::vector<BodyOption> options{{std::string(ui("Automatique", "Automatic")), std::nullopt}};
  if (part && app.evaluation)
    for (const features::EvaluatedBody& b : app.evaluation->bodies)
      options.push_back({doc::body_display_name(*part, b.id, b.name), b.id});
  // A target the last evaluation does not contain is added all the same, so that the drop-down can
  // still show what the feature holds.
  if (copy.body && std::ranges::none_of(options, [&](const BodyOption& o) { return o.body == copy.body; }))
    options.push_back({find_body(app, *copy.body), copy.body});
  // Only "Automatic" is left: no evaluated body and no stored target.
  if (options.size() == 1) return {};
  return options;
}

std::string sketch_plane_text(const doc::Part& part, const doc::SketchPlane& plane) {
  if (const auto* base = std::get_if<doc::sketch_plane::Base>(&plane)) {
    switch (base->plane) {
      case doc::BasePlane::XY: return "XY";
      case doc::BasePlane::XZ: return "XZ";
      default: return "YZ";
    }
  }
  // A datum plane is shown by the name of its feature, or by the id's text when the part no longer
  // has that feature.
  if (const auto* datum = std::get_if<doc::sketch_plane::Datum>(&plane)) {
    const doc::Feature* f = doc::find_feature(part, datum->value);
    return f ? f->name : doc::feature_id_text(datum->value);
  }
  // `std::get` throws if the plane holds another alternative, so a new kind of sketch plane must
  // be handled above this line.
  return std::get<doc::sketch_plane::Face>(plane).value.name;
}

std::string form_cage_text(const doc::FormFeature& form) {
  return fmt::format("{} {} · {} faces", form.cage.vertices.size(), ui("sommets", "vertices"), form.cage.faces.size());
}

std::string form_body_text(const doc::FormFeature& form) {
  // Settled first, so an empty cage is called neither solid nor surface.
  if (form.cage.vertices.empty()) return std::string(ui("vide", "empty"));
  return freeform::cage_is_closed(form.cage) ? std::string(ui("solide", "solid")) : std::string("surface");
}

// Missing bytes count as 0. The integer division rounds down: 2047 bytes read as 1 and anything
// under 1024 as 0.
std::string solid_data_text(const doc::SolidFeature& solid) {
  const std::size_t bytes = solid.brep.bytes ? solid.brep.bytes->size() : 0;
  return fmt::format("BRep{}, {} Ko", solid.brep.binary ? ui(" binaire", " binary") : ui(" texte", " text"),
                     i18n::format_number(static_cast<double>(bytes / 1024), 0));
}

// DistanceAngle puts `value2` at 45 whatever it held. The other styles fill it from `value` only
// when it is not positive: with `value` 2, a `value2` of 0 becomes 2 while a 3 stays 3.
void choose_finish_style(doc::FinishFeature& finish, doc::BlendStyle style) {
  finish.style = style;
  if (style == doc::BlendStyle::DistanceAngle) finish.value2 = 45.0;
  else if (finish.value2 <= 0.0) finish.value2 = finish.value;
}

// `index` counts from 0 and one past the end is ignored. Erasing shifts the later sets down, so
// the active number goes back to 0 rather than landing on a different set.
void remove_edge_set(doc::FinishFeature& finish, std::size_t index, std::size_t& active_edge_set) {
  if (index >= finish.sets.size()) return;
  finish.sets.erase(finish.sets.begin() + static_cast<std::ptrdiff_t>(index));
  active_edge_set = 0;
}

void add_edge_set(doc::FinishFeature& finish, std::size_t& active_edge_set) {
  finish.sets.push_back(doc::EdgeSet{{}, finish.value});
  // Taken after the push, so the active number counts from 1: the first set added gets 1, and 0
  // means none of `sets`.
  active_edge_set = finish.sets.size();
}

// The option number is the position of the alternative in the `doc::ExtrudeLimit` variant, so the
// drop-down's entries and the cases of `choose_extrude_limit` must keep that order.
std::size_t extrude_limit_option(const doc::ExtrudeLimit& limit) { return limit.index(); }

void choose_extrude_limit(doc::ExtrudeFeature& extrude, std::size_t option) {
  // Choosing the present option again returns here; otherwise the limit would be replaced by a
  // fresh one and lose its settings, such as the plane of a To limit.
  if (option == extrude.limit.index()) return;
  switch (option) {
    case 0: extrude.limit = doc::extrude_limit::Distance{}; break;
    case 1: extrude.limit = doc::extrude_limit::All{}; break;
    // A To limit needs a plane from the start, so it begins at the XY base plane.
    case 2: extrude.limit = doc::extrude_limit::To{doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XY}}}; break;
    default: extrude.limit = doc::extrude_limit::Next{}; break;
  }
}

// The second side starts as deep as the first: depth 10 with `depth2` 0 gives 10. A positive
// `depth2` is kept, also while another extent is chosen, so it is back when two sides are chosen
// again.
void choose_extrude_side(doc::ExtrudeFeature& extrude, doc::Extent extent) {
  extrude.extent = extent;
  if (extent == doc::Extent::TwoSides && extrude.depth2 <= 0.0) extrude.depth2 = extrude.depth;
}

// The three axes taken from the sketch come first, then the part's construction axes in history
// order.
std::vector<AxisOption> revolve_axis_options(const doc::Part& part, doc::FeatureId revolve) {
  namespace ra = doc::revolve_axis;
  std::vector<AxisOption> out{{std::string(i18n::ui("Axe X de l'esquisse", "Sketch X axis")), ra::SketchX{}},
                              {std::string(i18n::ui("Axe Y de l'esquisse", "Sketch Y axis")), ra::SketchY{}},
                              {std::string(i18n::ui("Trait d'axe", "Centerline")), ra::Centerline{}}};
  for (const doc::Feature& f : part.features) {
    // Stops at the revolve itself, so an axis created later in the history is not offered to it.
    // For an id the part does not have, the whole history is searched.
    if (f.id == revolve) break;
    if (std::holds_alternative<doc::feature_kind::Construction>(f.kind) &&
        feature_object_kind(f) == doc::ObjectKind::Axes)
      out.push_back({f.name, ra::Datum{f.id}});
  }
  return out;
}

// The size of the list means not found, for instance when the datum axis was deleted, so the
// result must be checked before it is used as an index.
std::size_t revolve_axis_option(std::span<const AxisOption> options, const doc::RevolveAxis& axis) {
  for (std::size_t i = 0; i < options.size(); ++i)
    if (options[i].axis == axis) return i;
  return options.size();
}

// Counts the centerlines that a revolve set to Centerline could mean. Another axis choice, a
// missing sketch feature or one of a different kind gives 0.
std::size_t revolve_centerlines(const doc::Part& part, const doc::RevolveFeature& revolve) {
  if (!std::holds_alternative<doc::revolve_axis::Centerline>(revolve.axis)) return 0;
  const doc::Feature* f = doc::find_feature(part, revolve.sketch);
  const auto* sketch = f ? std::get_if<doc::feature_kind::Sketch>(&f->kind) : nullptr;
  if (!sketch) return 0;
  const sketch::Sketch& s = sketch->value.sketch;
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    if (s.lines[i].centerline && i != s.axes.first.index && i != s.axes.second.index) ++n;
  return n;
}

// Lists the bodies a combine or delete-body feature can pick. Those the feature already refers to
// are included even when the last evaluation lacks them, so they can still be seen and unticked.
std::vector<BodyOption> body_operation_candidates(const AppState& app, const doc::FeatureKind& kind) {
  std::vector<BodyOption> out;
  const auto add = [&](const doc::BodyId& body, std::string label) {
    // The first label given to a body wins. The evaluated bodies are therefore added first, and
    // the id's text is used only for a body they do not include.
    if (std::ranges::none_of(out, [&](const BodyOption& o) { return o.body == body; })) out.push_back({std::move(label), body});
  };
  const doc::Part* part = active_part_record(app);
  if (part && app.evaluation)
    for (const features::EvaluatedBody& b : app.evaluation->bodies) add(b.id, doc::body_display_name(*part, b.id, b.name));
  if (const auto* combine = std::get_if<doc::feature_kind::Combine>(&kind)) {
    add(combine->value.target, features::body_id_text(combine->value.target));
    for (const doc::BodyId& b : combine->value.tools) add(b, features::body_id_text(b));
  } else if (const auto* remove = std::get_if<doc::feature_kind::RemoveBody>(&kind)) {
    for (const doc::BodyId& b : remove->value.bodies) add(b, features::body_id_text(b));
  }
  return out;
}

// Joins the picked bodies' labels with commas in the order they were picked, using the id's text
// for one that is not a candidate. Nothing picked gives no text at all, which a caller can tell
// from an empty label.
std::optional<std::string> reference_description(std::span<const BodyOption> candidates,
                                                 std::span<const doc::BodyId> picked) {
  if (picked.empty()) return std::nullopt;
  std::string text;
  for (const doc::BodyId& body : picked) {
    if (!text.empty()) text += ", ";
    const auto it = std::ranges::find_if(candidates, [&](const BodyOption& o) { return o.body == body; });
    text += it != candidates.end() ? it->label : features::body_id_text(body);
  }
  return text;
}

// Returns whether the list changed, so an unchanged tick need not be stored. A new body goes to
// the end, and removal takes out duplicates as well.
bool set_body_listed(std::vector<doc::BodyId>& list, const doc::BodyId& body, bool listed) {
  const bool there = std::ranges::find(list, body) != list.end();
  if (listed == there) return false;
  if (listed) list.push_back(body);
  else std::erase(list, body);
  return true;
}

// The new target is dropped from the tools, so that this choice never leaves a body combined with
// itself.
void choose_combine_target(doc::CombineFeature& combine, const doc::BodyId& target) {
  combine.target = target;
  std::erase(combine.tools, target);
}

// Applies the changes to a copy of the part's bindings and stores the copy as one step. A change
// without an expression unbinds its field.
void commit_property_bindings(AppState& app, doc::FeatureId id, std::span<const BindingChange> changes) {
  const doc::Part* part = active_part_record(app);
  if (changes.empty() || !part) return;
  std::vector<doc::Binding> bindings = part->bindings;
  bool merge = true;
  for (const BindingChange& change : changes) {
    const auto held = [&](const doc::Binding& b) { return b.feature == id && b.field == change.key; };
    // Merging requires that each change retypes the expression of a field already bound; a single
    // new or removed binding makes a step of its own. This must be worked out before the erase
    // below, after which no held binding would be found.
    merge = merge && change.expression && std::ranges::any_of(bindings, held);
    std::erase_if(bindings, held);
    if (change.expression) bindings.push_back({id, change.key, *change.expression});
  }
  // Unbinding a field that had no expression ends here, with no undo step and no rebuild.
  if (bindings == part->bindings) return;
  if (auto done = doc::edit_bindings(*app.journal, *app.document, bindings, merge); !done)
    return set_status_owned(app.status, doc::feature_order_error_text(done.error()), StatusKind::Critical);
  request_rebuild(app);
}

// The same condition under which `commit_property_bindings` merges. It has to be asked before that
// commit, since afterwards a newly bound field would count as retyped. The explicit empty test is
// needed because `all_of` is true for an empty list.
bool only_retyped_bindings(const AppState& app, doc::FeatureId id, std::span<const BindingChange> changes) {
  const doc::Part* part = active_part_record(app);
  return part && !changes.empty() && std::ranges::all_of(changes, [&](const BindingChange& c) {
           return c.expression && find_binding(*part, id, c.key) != nullptr;
         });
}

// Writes the last result of each removed expression into the feature copy, so the field keeps the
// value it was driven to. If an expression cannot be evaluated, the copy's own number stands.
void keep_unbound_values(const AppState& app, doc::Feature& copy, std::span<const BindingChange> changes) {
  const doc::Part* part = active_part_record(app);
  if (!part) return;
  for (const BindingChange& c : changes) {
    if (c.expression) continue;
    if (const doc::Binding* b = find_binding(*part, copy.id, c.key))
      if (const std::optional<double> value = evaluate_in_part(app, b->expression))
        (void)doc::set_feature_field(copy.kind, c.key, *value);
  }
}

// Carries out the requests noted while the panel was drawn. Links are broken before an editor is
// opened or a sketch is begun.
void run_property_deferred(AppState& app, doc::FeatureId id, const PropertyDeferred& deferred) {
  if (deferred.break_link) break_import_links(app, ImportLinkMode::One, id);
  if (deferred.break_all_links) break_import_links(app, ImportLinkMode::All, id);
  if (deferred.edit_sketch || deferred.edit_sketch3d || deferred.edit_form) (void)open_feature_editor(app, id, false);
  // The plane is made the selected feature and older picks are cleared before the call, because
  // `new_sketch` is given nothing but the state to work from.
  if (deferred.sketch_on_plane) {
    app.selected_feature = id;
    app.viewport.selection.picks.clear();
    (void)new_sketch(app);
  }
}

// Does nothing when the properties are unchanged or the active part's index is out of range, so it
// can be called without checking first. Unlike a binding edit, it asks for no rebuild.
void write_part_properties(AppState& app, const doc::PartProperties& properties) {
  const std::size_t index = active_part(app);
  if (index >= app.document->parts.size() || app.document->parts[index].properties == properties) return;
  const auto result = doc::edit_part_properties(*app.journal, *app.document, index, properties, true);
  if (!result) set_status_owned(app.status, doc::feature_order_error_text(result.error()), StatusKind::Critical);
}

}  // namespace vx::app
