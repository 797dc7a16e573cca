/*
 * Draws the active part as a tree of rows and turns clicks on them into browser actions, which are
 * gathered in a list and applied once the rows are done, so the document stays still while rows
 * refer into it. Control runs from feature_tree_view through feature_tree_rows to body_section,
 * which draws solids, surface bodies and groups and hands the features under each open node to
 * feature_rows. One TreeFrame carries the part, cached tables and action list through these calls.
 * The positions listed under each node live in the interface's memory between frames and must be
 * brought up to date before the nodes are drawn.
 */
#include "gui/browser/feature_tree.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/base/feature_icon.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/browser/row_menus.hpp"
#include "app/browser/surface_table.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/form/form_tools.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/state/form_state.hpp"
#include "app/state/app_state.hpp"
#include "app/timeline/chip_status.hpp"
#include "app/timeline/timeline.hpp"
#include "app/view/part_table.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/tree/tree_nodes.hpp"
#include "gui/kit/tree_row.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::browser {

namespace ba = app::browser_action;

namespace {


bool is_sketch(const doc::Feature& f) {
  return std::holds_alternative<doc::feature_kind::Sketch>(f.kind) ||
         std::holds_alternative<doc::feature_kind::Sketch3d>(f.kind);
}
bool is_construction(const doc::Feature& f) { return std::holds_alternative<doc::feature_kind::Construction>(f.kind); }

// The key takes no part index, so one cached entry serves whichever part is active. Both places
// that read the entry must use this id with the KeptLists type, or they would stop sharing the
// same outcomes.
pennox::Id kept_lists_id() { return pennox::hash_id<"vextrel-tree-lists">(0); }

// The positions of the features each node of the body section lists, kept between frames: made again
// when the outcomes are (the history, the document, the active part or the evaluation moved on) or the
// surface table is, so that a frame walks only the rows it shows.
struct KeptLists {
  app::KeptOutcomes outcomes;
  // The value of outcomes.builds when the lists were last made. A remembered count is needed
  // because feature_tree_rows refreshes the same outcomes earlier in the frame: by the time
  // kept_lists asks, a rebuild may already have happened.
  std::uint64_t outcome_builds = 0;
  // Kept for comparing addresses, never read through. Together with the row count it tells whether
  // the surface table still occupies the same storage.
  const void* surface_rows = nullptr;
  std::size_t surface_count = 0;
  bool made = false;
  std::vector<std::vector<std::size_t>> solids, surfaces;  // by solid and by surface row
  std::vector<std::size_t> others;  // neither sketches nor construction, listed by no body
};

// Turns feature ids into ascending positions without repeats, dropping ids the part doesn't have.
// With id 4 at position 0 and id 9 at position 2, the ids 9, 4, 9, 77 give 0, 2. The order
// matters: feature_rows and drawn_before both search these lists by halving.
std::vector<std::size_t> positions_of(const std::unordered_map<std::uint32_t, std::size_t>& position_of_id,
                                      auto&& ids) {
  std::vector<std::size_t> out;
  for (const std::uint32_t id : ids)
    if (const auto found = position_of_id.find(id); found != position_of_id.end()) out.push_back(found->second);
  std::ranges::sort(out);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Returns the caller's cached entry, remade if stale. The reference stays tied to that entry, and
// the spans stored in TreeFrame::drawn point into its vectors, so the lists must not be remade
// while rows are being drawn.
const KeptLists& kept_lists(const app::AppState& app, const doc::Part& part,
                            const std::vector<features::SurfaceBodyRow>& surfaces, KeptLists& kept) {
  (void)app::kept_first_outcomes(app, kept.outcomes);
  if (kept.made && kept.outcome_builds == kept.outcomes.builds && kept.surface_rows == surfaces.data() &&
      kept.surface_count == surfaces.size())
    return kept;
  std::unordered_map<std::uint32_t, std::size_t> position_of_id;
  position_of_id.reserve(part.features.size());
  // If two features shared an id, emplace would keep the position of the first.
  for (std::size_t i = 0; i < part.features.size(); ++i) position_of_id.emplace(part.features[i].id.value, i);
  // One flag per feature position. It is indexed without a check further down, which holds because
  // the positions in the lists come from this same part.
  std::vector<bool> listed(part.features.size(), false);
  kept.solids.clear();
  // One list is pushed per evaluated body, empty ones included, so that solids[b] matches
  // bodies[b] in body_section. Without an evaluation both sides count zero.
  if (app.evaluation)
    for (const features::EvaluatedBody& body : app.evaluation->bodies)
      kept.solids.push_back(
          positions_of(position_of_id, body.features | std::views::transform([](doc::FeatureId f) { return f.value; })));
  kept.surfaces.clear();
  for (const features::SurfaceBodyRow& surface : surfaces)
    kept.surfaces.push_back(positions_of(
        position_of_id, surface.sources | std::views::transform([](const auto& source) { return source.second.value; })));
  // The loop goes over pointers so that the two sets of lists aren't copied.
  for (const auto* lists : {&kept.solids, &kept.surfaces})
    for (const std::vector<std::size_t>& list : *lists)
      for (const std::size_t i : list) listed[i] = true;
  kept.others.clear();
  for (std::size_t i = 0; i < part.features.size(); ++i)
    if (!listed[i] && !is_sketch(part.features[i]) && !is_construction(part.features[i])) kept.others.push_back(i);
  // The stamps are written last, once the three sets of lists are complete; the next frame
  // compares against them.
  kept.outcome_builds = kept.outcomes.builds;
  kept.surface_rows = surfaces.data();
  kept.surface_count = surfaces.size();
  kept.made = true;
  return kept;
}

// What one frame's rows share: the part, the tables read once, the actions they push.
struct TreeFrame : kit::TreeRows {
  // The position of the part in the document. It begins the row ids and goes into the tree items
  // and into the visibility lookups and toggles.
  std::size_t index;
  const doc::Part& part;
  const app::DocumentViewState& view;
  const app::PartFeatureTable& table;                           // kept between frames
  const std::vector<const features::FeatureStatus*>& statuses;  // kept between frames
  bool locked;  // an editor of its own is open: rows only answer their eyes
  // The lists of feature rows placed this frame, in order: a feature repeated gets its parent's id.
  std::vector<std::span<const std::size_t>> drawn;
  // Unlike renaming(), this holds for as long as the rename lasts, not just at its start. It keeps
  // the edited row drawn when it is scrolled out of sight.
  std::optional<std::size_t> renamed;  // the position of the feature whose row is being renamed

  // Tells whether a list finished earlier this frame holds the feature. The list being drawn is
  // not among them yet, since feature_rows adds it after its loop.
  bool drawn_before(std::size_t position) const {
    return std::ranges::any_of(drawn, [&](std::span<const std::size_t> list) {
      return std::ranges::binary_search(list, position);
    });
  }

  // The feature whose rename has just started (F2 on the selection), before its field has shown.
  std::optional<std::uint32_t> renaming() const {
    const std::optional<app::TreeItem>& r = browser.rename;
    if (!r || !browser.rename_focus || r->kind != app::TreeItem::Kind::Feature || r->index != index) return std::nullopt;
    return r->id;
  }
  // Whether the node is drawn open: a folded one holding the feature just being renamed opens for good.
  bool open_for(const std::string& id, bool by_default, bool holds_renamed) {
    // A node that is open already pushes nothing, as a Flip would close it. For a folded one the
    // Flip takes effect after the frame, so true is returned as well to show the children at once.
    if (open(id, by_default)) return true;
    if (!holds_renamed) return false;
    actions.push_back(app::browser_action::Flip{id});
    return true;
  }
};

// Draws one feature, or its rename field, and pushes what the user did with it. The position
// indexes both the part's features and the statuses.
void feature_row(TreeFrame& t, int depth, std::size_t position, const std::string& parent) {
  const doc::Feature& f = t.part.features[position];
  const bool first = !t.drawn_before(position);
  const app::TreeItem item{app::TreeItem::Kind::Feature, f.id.value, t.index};
  // Row ids must differ even when two bodies list the same feature. For feature 12 of part 0, the
  // first listing gets p0/f12, and a later one under solid 7.1 gets p0/body/7.1/f12.
  const std::string id = (first ? "p" + std::to_string(t.index) : parent) + "/f" + std::to_string(f.id.value);
  const std::string_view icon = app::feature_icon(f.kind);
  if (!t.locked && kit::rename_row(t.browser, item, t.ui, depth, icon, t.actions)) return;
  // Left empty for a feature that has no object kind, so its row has no eye to click.
  std::optional<bool> eye;
  if (app::feature_object_kind(f)) eye = app::feature_visible(t.view, t.table.profiles, t.index, f);
  const features::feature_status::Failed* failed = nullptr;
  // The statuses may be fewer than the features or hold null entries; such a feature is drawn as
  // not failed.
  if (position < t.statuses.size() && t.statuses[position])
    failed = std::get_if<features::feature_status::Failed>(t.statuses[position]);
  const bool edited = t.locked && t.app.editing_feature == f.id;
  std::string label = f.name;
  if (edited) label += std::string("  ") + std::string(i18n::ui("(en cours)", "(editing)"));
  kit::TreeRowContent content;
  content.id = id;
  content.depth = depth;
  content.eye = eye;
  content.icon = icon;
  content.label = label;
  content.warning = failed != nullptr;
  // A failed feature shows the warning alone, even if it is suppressed too.
  if (!failed && f.suppressed) content.badge = i18n::ui("susp.", "supp.");
  // While an editor is open the highlight follows the feature being edited and ignores the
  // ordinary selection.
  content.selected = t.locked ? edited : t.app.selected_feature == f.id;
  // The marker's own position counts as rolled back: with the marker at 3, the features at 3, 4
  // and beyond are muted.
  content.muted = f.suppressed || (t.app.rollback_marker.active && position >= t.app.rollback_marker.position);
  const kit::TreeRowAnswer row = kit::browser_row(t.browser, t.ui, content);
  if (row.hovered && is_construction(f)) t.browser.hovered_construction = f.id;
  if (failed) {
    const ImGuiIO& io = ImGui::GetIO();
    pennox::Response hover;
    hover.rect = row.rect;
    // The pointer is tested against the whole row rectangle here, so the failure text doesn't
    // depend on what the row itself reports as hovered.
    hover.hovered = row.rect.contains({io.MousePos.x, io.MousePos.y});
    kit::tooltip(t.ui, hover, failed->text);
  }
  // Handled before the lock test, so eyes still answer while an editor is open. Returning here
  // keeps a click on the eye from selecting the feature as well.
  if (row.eye) {
    t.actions.push_back(ba::ToggleFeature{t.index, f.id});
    return;
  }
  if (t.locked) {
    // A Form tool that takes a profile gets the sketch clicked in the tree; other clicks do nothing.
    if (row.clicked && is_sketch(f) && t.app.edit_mode == app::EditMode::Form && t.app.form->pending_tool &&
        app::form_tool_takes_sketches(*t.app.form->pending_tool))
      t.actions.push_back(ba::Select{f.id});
    return;
  }
  // A double click's first click has selected the row already.
  if (row.double_clicked) {
    // A double click acts on sketches and construction planes; on other features it pushes
    // nothing, leaving the selection made by the first click.
    if (is_sketch(f)) t.actions.push_back(ba::Edit{f.id});
    else if (is_construction(f) && app::feature_object_kind(f) == doc::ObjectKind::Planes)
      t.actions.push_back(ba::SketchOn{f.id});
  } else if (row.clicked) {
    t.actions.push_back(ba::Select{f.id});
  }
  // Three states for the menu: 1 is visible, 0 is hidden and 2 means the feature has no eye.
  const std::uint8_t visibility = eye ? (*eye ? 1 : 0) : 2;
  kit::row_menu(
      t.ui, id + "/menu", kit::menu_target(row),
      [&] { return app::feature_row_menu({item, f.name, &f, t.index, visibility}); }, t.actions);
}

// The rows of the features at `positions` (ascending) under the node `parent`. Those out of sight, but
// the one being renamed, take their place together: a long list costs the rows in sight.
void feature_rows(TreeFrame& t, int depth, std::span<const std::size_t> positions, const std::string& parent) {
  constexpr float h = kit::kTreeRowHeight;
  const pennox::Rect clip = t.ui.clip();
  const std::size_t n = positions.size();
  std::size_t renamed = n;
  // The lower bound gives the first position not below the renamed one, so equality must still be
  // checked. If this list doesn't hold the feature, renamed stays at n and no row is exempt from
  // skipping.
  if (t.renamed)
    if (const auto at = std::ranges::lower_bound(positions, *t.renamed); at != positions.end() && *at == *t.renamed)
      renamed = static_cast<std::size_t>(at - positions.begin());
  // Each turn either skips at least one row or draws exactly one, so k always advances. The cursor
  // is read again each time because both move it.
  for (std::size_t k = 0; k < n;) {
    const float y = t.ui.cursor().y;
    // At the renamed row itself this is zero, which forces that row to be drawn. Past it, the room
    // extends to the end of the list.
    const std::size_t room = (renamed >= k ? renamed : n) - k;  // rows before the next one drawn anyway
    std::size_t skip = 0;
    if (y > clip.y1) {
      skip = room;
    } else if (y + h < clip.y0) {
      // The division gives an estimate and the two loops correct its rounding, so that a row is
      // skipped only if it ends strictly above the clip. With rows 20 high, y at 0 and the clip
      // starting at 100, four rows are skipped; the fifth, from 80 to 100, is drawn.
      skip = std::min(room, static_cast<std::size_t>(std::ceil((clip.y0 - y - h) / h)));
      while (skip > 0 && !(y + static_cast<float>(skip - 1) * h + h < clip.y0)) --skip;
      while (skip < room && y + static_cast<float>(skip) * h + h < clip.y0) ++skip;
    }
    if (skip > 0) {
      // The skipped rows still take their full height, so the scroll range and the rows below
      // don't shift. This counts on the zero vertical spacing set in feature_tree_rows.
      t.ui.allocate({t.ui.available_size().x, static_cast<float>(skip) * h});
      k += skip;
      continue;
    }
    feature_row(t, depth, positions[k], parent);
    ++k;
  }
  // The whole list is recorded, skipped rows included. A feature repeated further down thus keeps
  // the same id whether or not its first row is scrolled into sight.
  t.drawn.push_back(positions);
}

// The solids of the evaluated model, each open on the features that built it, the surface bodies, then the
// sketches, the construction features and the features no body lists.
void body_section(TreeFrame& t, int depth, const std::string& section) {
  if (!t.browser.surfaces) t.browser.surfaces = std::make_shared<app::SurfaceTableCache>();
  const std::vector<features::SurfaceBodyRow>& surfaces = app::surface_table(t.app, *t.browser.surfaces);
  // This must come after the surface table is read, as the lists are checked against that table's
  // storage and indexed by its rows.
  const KeptLists& lists = kept_lists(t.app, t.part, surfaces, t.ui.ctx().memory().get<KeptLists>(kept_lists_id()));
  // The body the view's selection designates is lit, and its row scrolled to once per new body.
  const std::optional<doc::BodyId> designated = app::picked_body(t.app);
  // Forgetting the revealed body once nothing is designated lets the same body be scrolled to
  // again when it is picked next.
  if (!designated && t.browser.revealed_body) t.actions.push_back(ba::RevealedBody{std::nullopt});
  // Membership in the view's sets means hidden. This one covers the section as a whole: it mutes
  // the rows but leaves their own eyes as they are.
  const bool section_hidden = t.view.bodies.contains(t.index);
  const std::size_t solids = t.app.evaluation ? t.app.evaluation->bodies.size() : 0;
  for (std::size_t b = 0; b < solids; ++b) {
    const features::EvaluatedBody& body = t.app.evaluation->bodies[b];
    const std::string id = section + "/" + std::to_string(body.id.feature.value) + "." + std::to_string(body.id.index);
    const std::string name = doc::body_display_name(t.part, body.id, body.name);
    const app::TreeItem item{app::TreeItem::Kind::Solid, 0, t.index, body.id.feature.value,
                             static_cast<std::uint32_t>(body.id.index)};
    const std::optional<std::uint32_t> renaming = t.renaming();
    const bool open = t.open_for(id, true, renaming && std::ranges::find(body.features, doc::FeatureId{*renaming}) !=
                                                          body.features.end());
    if (!kit::rename_row(t.browser, item, t.ui, depth, "shapes", t.actions)) {
      const bool visible = !t.view.solids.contains({t.index, body.id});
      kit::TreeRowContent content;
      content.id = id;
      content.depth = depth;
      content.open = open;
      content.eye = visible;
      content.icon = "shapes";
      content.label = name;
      content.selected = (t.app.body_selected && t.app.selected_body == body.id) || designated == body.id;
      content.muted = section_hidden;
      const kit::TreeRowAnswer row = kit::browser_row(t.browser, t.ui, content);
      // The scroll needs the row's rectangle, so solid rows are drawn even out of sight. Recording
      // the body stops later frames from pulling the view back while the user scrolls away.
      if (designated == body.id && t.browser.revealed_body != body.id) {
        widgets::scroll_into_sight(t.ui, row.rect.y0, row.rect.y1);
        t.actions.push_back(ba::RevealedBody{body.id});
      }
      // The tests run from the most specific target to the plain click, so a row yields at most
      // one of these actions per frame.
      if (row.eye) t.actions.push_back(ba::ToggleSolid{t.index, body.id});
      else if (row.chevron) t.actions.push_back(ba::Flip{id});
      else if (row.double_clicked) t.actions.push_back(ba::StartRename{name, item});
      else if (row.clicked) t.actions.push_back(ba::SelectSolid{body.id});
      kit::row_menu(
          t.ui, id + "/menu", kit::menu_target(row),
          [&] { return app::solid_row_menu({item, name, visible, t.index, body.id, solids}); }, t.actions,
          &t.part);
    }
    // Outside the rename test, so the features stay listed while the solid's name is being edited.
    if (open) feature_rows(t, depth + 1, lists.solids[b], id);
  }

  // The surface bodies, closed by default; a closed one out of sight only takes its place.
  std::vector<std::uint32_t> picked_faces;
  // Edge picks are left out, so they neither light a surface row nor prevent it from lighting.
  for (const render::ModelPick& pick : t.app.viewport.selection.picks)
    if (pick.kind != tessellate::kEdgePick) picked_faces.push_back(pick.index);
  for (std::size_t s = 0; s < surfaces.size(); ++s) {
    const features::SurfaceBodyRow& surface = surfaces[s];
    const std::string id = section + "/surface/" + std::to_string(surface.key_hash);
    const std::optional<std::uint32_t> renaming = t.renaming();
    const bool open = t.open_for(id, false, renaming && std::ranges::any_of(surface.sources, [&](const auto& source) {
                                              return source.second.value == *renaming;
                                            }));
    const pennox::Rect clip = t.ui.clip();
    const float y = t.ui.cursor().y;
    const app::TreeItem item{app::TreeItem::Kind::Surface, 0, t.index, surface.key_hash};
    // An open node can't be skipped this way, since its children may reach into sight. The row
    // being renamed is exempt too, so its field keeps being drawn.
    if (!open && (y > clip.y1 || y + kit::kTreeRowHeight < clip.y0) &&
        !(t.browser.rename && app::same_row(*t.browser.rename, item))) {
      t.ui.allocate({t.ui.available_size().x, kit::kTreeRowHeight});
      continue;
    }
    if (!kit::rename_row(t.browser, item, t.ui, depth, "sheet", t.actions)) {
      const bool visible = !t.view.surfaces.contains({t.index, static_cast<doc::Index>(surface.key_hash)});
      kit::TreeRowContent content;
      content.id = id;
      content.depth = depth;
      content.open = open;
      content.eye = visible;
      content.icon = "sheet";
      content.label = surface.name;
      // Lit when the picked faces are exactly the faces of this surface. For faces 4 and 5,
      // picking both lights the row, while 4 alone or 4, 5 and 9 do not. The empty test keeps a
      // surface without faces from matching an empty selection.
      content.selected = picked_faces.size() == surface.faces.size() && !picked_faces.empty() &&
                         std::ranges::all_of(surface.faces, [&](std::size_t f) {
                           return std::ranges::find(picked_faces, static_cast<std::uint32_t>(f)) != picked_faces.end();
                         });
      content.muted = section_hidden;
      const kit::TreeRowAnswer row = kit::browser_row(t.browser, t.ui, content);
      if (row.eye) t.actions.push_back(ba::ToggleSurface{t.index, surface.key_hash});
      else if (row.chevron) t.actions.push_back(ba::Flip{id});
      else if (row.double_clicked) t.actions.push_back(ba::StartRename{surface.name, item});
      else if (row.clicked) t.actions.push_back(ba::SelectSurface{surface.key_hash});
      kit::row_menu(
          t.ui, id + "/menu", kit::menu_target(row),
          [&] { return app::surface_row_menu({item, surface.name, visible, t.index, surface.key_hash, surface.key}); },
          t.actions, &t.part);
    }
    if (open) feature_rows(t, depth + 1, lists.surfaces[s], id);
  }

  struct Group {
    const char* key;
    std::string_view icon, label;
    bool open_by_default;
    // A reference to a vector that outlives this array, as feature_rows stores a span over it for
    // the rest of the frame.
    const std::vector<std::size_t>& members;
  };
  // The sketches come straight from the part table, so one that an open body also lists is drawn a
  // second time here, under an id made from this group. The last group holds what kept_lists found
  // in no body.
  const Group groups[] = {
      {"sketches", "pencil-ruler", i18n::ui("Esquisses", "Sketches"), true, t.table.sketches},
      {"construction", "square", "Construction", false, t.table.constructions},
      {"others", "folder", i18n::ui("Autres fonctions", "Other features"), true, lists.others},
  };
  for (const Group& g : groups) {
    const std::vector<std::size_t>& members = g.members;
    if (members.empty()) continue;
    const std::string id = section + "/" + g.key;
    const std::optional<std::uint32_t> renaming = t.renaming();
    const bool open = t.open_for(id, g.open_by_default, renaming && std::ranges::any_of(members, [&](std::size_t i) {
                                   return t.part.features[i].id.value == *renaming;
                                 }));
    const std::string count = std::to_string(members.size());
    kit::TreeRowContent content;
    content.id = id;
    content.depth = depth;
    content.open = open;
    content.icon = g.icon;
    content.label = g.label;
    content.badge = count;
    const kit::TreeRowAnswer row = kit::browser_row(t.browser, t.ui, content);
    // A group stands for no object that could be selected, so a click anywhere on its row folds or
    // unfolds it.
    if (row.clicked || row.chevron) t.actions.push_back(ba::Flip{id});
    if (open) feature_rows(t, depth + 1, members, id);
  }
}

}  // namespace

// Draws the rows and returns the actions without applying them. The document and its tree view
// must exist; an active index past the last part gives an empty list.
std::vector<app::BrowserAction> feature_tree_rows(const app::AppState& app, app::BrowserState& browser,
                                                  pennox::Ui& ui) {
  std::vector<app::BrowserAction> actions;
  // Click tracking advances and the hover is cleared on the first pass alone, so further passes
  // over the same frame don't count it twice. This precedes the early returns, so no hover stays
  // behind when nothing is drawn.
  if (ui.ctx().pass() == 0) {
    app::next_tree_frame(browser.clicks);
    browser.hovered_construction.reset();
    browser.hovered_plane.reset();
  }
  const std::size_t index = app::active_part(app);
  if (index >= app.document->parts.size()) return actions;
  const doc::Part& part = app.document->parts[index];
  const app::DocumentViewState& view = *app.tree_view;
  ui.set_spacing({ui.spacing().x, 0.0f});  // rows touch: each is its own hit area
  const std::string root = "p" + std::to_string(index);
  // The part is open by default, so being in the flipped set means folded.
  bool open = !view.flipped.contains(root);
  // A folded part opens for the rename of one of its rows just started (F2 on the selection), as its nodes
  // do below: the row's field shows and takes the name typed next instead of the view's shortcuts.
  using Kind = app::TreeItem::Kind;
  if (const std::optional<app::TreeItem>& r = browser.rename;
      !open && r && browser.rename_focus && r->index == index &&
      (r->kind == Kind::Feature || r->kind == Kind::Solid || r->kind == Kind::Surface)) {
    open = true;
    actions.push_back(ba::Flip{root});
  }
  const app::TreeItem root_item{Kind::Part, 0, index};
  if (!kit::rename_row(browser, root_item, ui, 0, "shapes", actions)) {
    kit::TreeRowContent root_row;
    root_row.id = root;
    root_row.open = open;
    root_row.icon = "shapes";
    root_row.label = part.name;
    const kit::TreeRowAnswer top = kit::browser_row(browser, ui, root_row);
    if (top.clicked || top.chevron) actions.push_back(ba::Flip{root});
    kit::row_menu(ui, root + "/menu", kit::menu_target(top), [&] { return app::rename_only_menu(root_item, part.name); },
                  actions);
  }
  if (!open) return actions;

  const bool locked = app.edit_mode == app::EditMode::Sketch || app.edit_mode == app::EditMode::Form ||
                      app.edit_mode == app::EditMode::Sketch3d;
  TreeFrame t{{app, browser, ui, actions},
              index,
              part,
              view,
              app::kept_part_table(app, app.interaction->part_table),
              app::kept_first_outcomes(app, ui.ctx().memory().get<KeptLists>(kept_lists_id()).outcomes),
              locked,
              {},
              std::nullopt};
  if (const std::optional<app::TreeItem>& r = browser.rename; r && r->kind == Kind::Feature && r->index == index)
    if (const auto f = std::ranges::find(part.features, doc::FeatureId{r->id}, &doc::Feature::id); f != part.features.end())
      t.renamed = static_cast<std::size_t>(f - part.features.begin());
  kit::part_settings_node(t, 1, root + "/params", &part);
  if (kit::origin_tree_node(t, 1, root + "/datums", true, browser.origin_axes)) actions.push_back(ba::ToggleAxes{});
  body_section(t, 1, root + "/body");
  return actions;
}

// Runs one frame of the tree, from pending rename to applied actions. It relies on the browser and
// interaction states being present.
void feature_tree_view(app::AppState& app, pennox::Ui& ui) {
  app::drop_rename_of_other_document(app);
  // Applied before drawing, unlike the actions from the rows, so that the rename field can appear
  // in this same frame. A rename left from another document is dropped first.
  if (const auto start = app::take_rename_request(app)) app::apply_browser_actions(app, std::vector{*start});
  const std::vector<app::BrowserAction> actions = feature_tree_rows(app, *app.browser, ui);
  ui.add_space(10.0f);
  (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                              i18n::ui("Arbre chronologique : double-clic sur une esquisse pour l'editer, sur un plan "
                                       "pour esquisser dessus ; clic droit : actions.",
                                       "Chronological tree: double-click a sketch to edit it, a plane to sketch on it; "
                                       "right-click: actions."));
  // The view lights what the pointer is over in the tree.
  app.interaction->tree_hover = {app.browser->hovered_construction, app.browser->hovered_plane};
  app.browser->coloring = false;  // this frame's: set again while a body's colour line shows
  // Comes last because actions may change what the rows were drawn from; the result shows in the
  // next frame.
  app::apply_browser_actions(app, actions);
}

}  // namespace vx::browser
