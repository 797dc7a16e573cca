/*
 * Works out what an appearance edit applies to, which appearance is in force there, and writes the
 * change through the document's journal. Targets come from the edit mode, the panel's scope and
 * the selection; an empty list stands for the part as a whole. Overrides are looked up by exact
 * target, so with_stored_face_refs first replaces a face reference by the stored one that leads to
 * the same face. apply_appearance then rewrites the active part's override list and refreshes the
 * display, while set_part_appearance edits the part's own appearance.
 */
#include "app/render/appearance_edit.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/assembly_scene/part_bodies.hpp"
#include "app/dialogs/body_rows.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/documents/model_export.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/selection/selection.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/body_rules.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "raytrace/render_scene.hpp"

namespace vx::app {
namespace {

// Success leaves the status line as it is; only a refused edit writes to it.
void report(AppState& app, const doc::EditResult& result) {
  if (!result) set_status_owned(app.status, doc::feature_order_error_text(result.error()), StatusKind::Critical);
}

const doc::Part* part_at(const AppState& app, std::size_t part) {
  return part < app.document->parts.size() ? &app.document->parts[part] : nullptr;
}

}  // namespace

// Gives the parts of the active assembly in assembly mode, and otherwise the active part alone.
// Indices outside the document are dropped, so callers may index parts with the result. It is
// empty when there is no valid assembly or part.
std::vector<std::size_t> render_parts(const AppState& app) {
  std::vector<std::size_t> parts;
  if (app.edit_mode == EditMode::Assembly) {
    if (app.active_assembly >= app.document->assemblies.size()) return parts;
    for (const doc::Index p : assembly_part_indices(*app.document, app.active_assembly))
      if (p < app.document->parts.size()) parts.push_back(static_cast<std::size_t>(p));
    // Sorting brings repeats together for unique(): 4, 1, 4 becomes 1, 4, one entry per part
    // however often it is listed.
    std::ranges::sort(parts);
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    return parts;
  }
  if (const std::size_t active = active_part(app); active < app.document->parts.size()) parts.push_back(active);
  return parts;
}

// The part chosen in the panel counts only while it is among the rendered parts. After a switch of
// assembly or mode, a choice that no longer fits gives way to the first part without being erased.
std::optional<std::size_t> current_appearance_part(const AppState& app) {
  const std::vector<std::size_t> parts = render_parts(app);
  if (parts.empty()) return std::nullopt;
  if (const auto& chosen = app.render_panel->appearance_part; chosen && std::ranges::find(parts, *chosen) != parts.end())
    return *chosen;
  return parts.front();
}

AppearanceScope appearance_scope(const AppState& app) { return app.render_panel->scope; }
void set_appearance_scope(AppState& app, AppearanceScope scope) { app.render_panel->scope = scope; }

// In assembly mode or with the part scope the list stays empty. Otherwise it holds targets of one
// kind, all bodies or all faces, which the functions that word a label from the first target
// depend on.
std::vector<doc::AppearanceTarget> appearance_targets(const AppState& app) {
  std::vector<doc::AppearanceTarget> targets;
  const AppearanceScope scope = app.render_panel->scope;
  if (app.edit_mode == EditMode::Assembly || scope == AppearanceScope::Part) return targets;
  std::vector<std::size_t> faces;
  for (const tessellate::ModelPick& pick : app.viewport.selection.picks)
    if (pick.kind == tessellate::kFacePick) faces.push_back(pick.index);
  if (scope == AppearanceScope::Bodies) {
    // Each body keyed by its faces, the selection by the faces picked.
    std::vector<features::IsolateBodyEntry> entries;
    // A row without a face set can't be matched to picked faces and is left out.
    if (const SharedBodyRows rows = active_part_bodies(app))
      for (const BodyRow& row : rows->rows)
        if (row.faces) entries.push_back({{row.faces->begin(), row.faces->end()}, row.body});
    const std::vector<std::uint64_t> picked(faces.begin(), faces.end());
    for (const doc::BodyId& body : features::bodies_touching_selection(entries, picked))
      targets.push_back(doc::appearance_target::Body{body});
    // With no body reached through picked faces, the body selected by itself is the target.
    if (targets.empty() && app.selected_body) targets.push_back(doc::appearance_target::Body{*app.selected_body});
    return targets;
  }
  const features::BodyTopology* topology = topology_of(app);
  if (!topology) return targets;
  // A picked index must lie within both lists before a reference is built from it; other picks,
  // and faces that yield no reference, are skipped.
  for (const std::size_t f : faces)
    if (f < topology->names.size() && f < topology->faces.size())
      if (auto ref = features::face_ref_of(*topology, f)) targets.push_back(doc::appearance_target::Face{*ref});
  return targets;
}

// The pointer leads into the given vector and is valid only while that vector is unchanged. The
// first match wins, and null means no override.
const doc::Appearance* find_appearance_entry(const std::vector<doc::AppearanceOverride>& entries,
                                             const doc::AppearanceTarget& target) {
  for (const doc::AppearanceOverride& o : entries)
    if (o.target == target) return &o.appearance;
  return nullptr;
}

// Two references can differ and still lead to the same face. If the picked one and a stored one
// both resolve to face 7, the target becomes the stored one, so an edit replaces that override
// instead of adding a second for the same face. Targets with an exact entry, and bodies, pass
// through unchanged.
std::vector<doc::AppearanceTarget> with_stored_face_refs(const AppState& app, std::vector<doc::AppearanceTarget> targets) {
  const doc::Part* part = active_part_record(app);
  const features::BodyTopology* topology = app.evaluation ? topology_of(app) : nullptr;
  if (!part || !topology) return targets;
  for (doc::AppearanceTarget& target : targets) {
    const auto* face = std::get_if<doc::appearance_target::Face>(&target);
    if (!face || find_appearance_entry(part->appearances, target)) continue;
    const std::optional<std::size_t> index = features::find_face(*topology, face->value);
    // A reference that the current topology can't resolve is kept as given.
    if (!index) continue;
    // The last one, as the view applies the overrides in order.
    for (const doc::AppearanceOverride& o : part->appearances)
      if (const auto* stored = std::get_if<doc::appearance_target::Face>(&o.target))
        if (features::find_face(*topology, stored->value) == index) target = o.target;
  }
  return targets;
}

// Looks from the most specific to the most general: the target's own override, then for a face the
// override of the body it belongs to, then the part's appearance. Without an active part the
// result is a default appearance.
doc::Appearance effective_appearance(const AppState& app, const doc::AppearanceTarget& target) {
  const doc::Part* part = active_part_record(app);
  if (!part) return doc::Appearance{};
  if (const doc::Appearance* own = find_appearance_entry(part->appearances, target)) return *own;
  if (const auto* face = std::get_if<doc::appearance_target::Face>(&target); face && app.evaluation) {
    const features::BodyTopology* topology = topology_of(app);
    // Each lookup depends on the one before, and a missing topology, face or row ends the search
    // for a body, leaving the part's appearance as the answer.
    const std::optional<std::size_t> index = topology ? features::find_face(*topology, face->value) : std::nullopt;
    const SharedBodyRows rows = index ? active_part_bodies(app) : nullptr;
    if (const BodyRow* row = rows ? body_row_of_face(*rows, *index) : nullptr)
      if (const doc::Appearance* body = find_appearance_entry(part->appearances, doc::appearance_target::Body{row->body}))
        return *body;
  }
  return raytrace::part_appearance(*part);
}

// A body with no row, or an absent row list, gets the generic word instead of a name.
std::string body_display_name(const AppState& app, const doc::BodyId& body) {
  if (const SharedBodyRows rows = active_part_bodies(app))
    for (const BodyRow& row : rows->rows)
      if (row.body == body) return row.name;
  return std::string(i18n::ui("Corps", "Body"));
}

std::string target_text(const AppState& app, const doc::AppearanceTarget& target) {
  if (const auto* face = std::get_if<doc::appearance_target::Face>(&target)) return "Face " + face->value.name;
  // Whatever is not a face must be a body here, as std::get throws for another alternative.
  return body_display_name(app, std::get<doc::appearance_target::Body>(target).value);
}

std::string targets_description(const AppState& app, const std::vector<doc::AppearanceTarget>& targets) {
  if (targets.size() == 1) return target_text(app, targets.front());
  return fmt::format("{}{}", targets.size(), i18n::ui(" elements", " items"));
}

// An empty list names the part, with nothing after the colon if the index is out of range. One
// target is named; several are counted, as in "3 faces", with the noun taken from the first.
std::string library_description(const AppState& app, std::size_t part,
                                const std::vector<doc::AppearanceTarget>& targets) {
  if (targets.empty()) {
    const doc::Part* p = part_at(app, part);
    return fmt::format("{}{}{}", i18n::ui("Piece", "Part"), " : ", p ? p->name : std::string());
  }
  if (targets.size() == 1) return target_text(app, targets.front());
  if (std::holds_alternative<doc::appearance_target::Face>(targets.front()))
    return fmt::format("{} faces", targets.size());
  return fmt::format("{}{}", targets.size(), i18n::ui(" corps", " bodies"));
}

std::string_view finish_name(doc::Finish finish) {
  switch (finish) {
    case doc::Finish::Matte: return i18n::ui("Mat", "Matte");
    case doc::Finish::Plastic: return i18n::ui("Plastique / vernis", "Plastic / varnish");
    case doc::Finish::Metal: return "Metal";
    case doc::Finish::Glass: return i18n::ui("Verre", "Glass");
    case doc::Finish::Emissive: return i18n::ui("Emissif", "Emissive");
    case doc::Finish::Wood: return i18n::ui("Bois", "Wood");
  }
  // A value outside the enumerators is shown as matte.
  return i18n::ui("Mat", "Matte");
}

std::vector<doc::AppearanceOverride> appearance_overrides_for_targets(std::span<const doc::AppearanceTarget> targets,
                                                                      const doc::Appearance& appearance) {
  std::vector<doc::AppearanceOverride> out;
  out.reserve(targets.size());
  for (const auto& target : targets) out.push_back({target, appearance});
  return out;
}

std::vector<doc::Appearance> override_appearances(std::span<const doc::AppearanceOverride> overrides) {
  std::vector<doc::Appearance> out;
  out.reserve(overrides.size());
  for (const auto& o : overrides) out.push_back(o.appearance);
  return out;
}

// Builds the complete new list and hands it over as one edit. Untouched overrides keep their order
// and the new ones go to the end, where they come after the others when overrides are applied in
// order: A, B, C with targets A and D becomes B, C, A, D. Without an appearance the targets'
// overrides are just removed.
void apply_appearance(AppState& app, const std::vector<doc::AppearanceTarget>& targets,
                      const std::optional<doc::Appearance>& appearance, bool merge) {
  const doc::Part* part = active_part_record(app);
  if (!part || targets.empty()) return;
  std::vector<doc::AppearanceOverride> overrides;
  for (const doc::AppearanceOverride& o : part->appearances)
    if (std::ranges::find(targets, o.target) == targets.end()) overrides.push_back(o);
  if (appearance)
    for (doc::AppearanceOverride& o : appearance_overrides_for_targets(targets, *appearance))
      overrides.push_back(std::move(o));
  // A clear of targets without overrides, or the same appearance again, is no edit.
  if (overrides == part->appearances) return;
  const bool faces = std::holds_alternative<doc::appearance_target::Face>(targets.front());
  const std::string_view label =
      faces ? i18n::ui("Apparence des faces", "Face appearance") : i18n::ui("Apparence des corps", "Body appearance");
  const doc::EditResult done =
      doc::edit_part_appearances(*app.journal, *app.document, active_part(app), overrides, label, merge);
  report(app, done);
  // A face's or a body's own appearance colours it in every display: the shown result is coloured anew.
  if (done) refresh_part_display(app);
}

void set_part_appearance(AppState& app, std::size_t part, const std::optional<doc::Appearance>& appearance,
                         bool merge) {
  report(app, doc::edit_part_appearance(*app.journal, *app.document, part, appearance, merge));
}

// Equal settings return before the journal is reached, so confirming unchanged values records no
// edit.
void commit_render_settings(AppState& app, const doc::RenderSettings& settings, std::string_view label) {
  if (settings == app.document->render) return;
  doc::edit_render_settings(*app.journal, *app.document, settings, label);
}

}  // namespace vx::app
