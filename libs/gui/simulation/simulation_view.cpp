/*
 * Shows the study's 3D view with its markers, legend, captions, band, job banner and view cube.
 * Each frame picks the viewport to show, lights the faces of the condition selected in the panel,
 * lets the viewport handle input, and passes the clicked faces on to that condition. What lies
 * over the image comes from the application layer as plain shapes, which paint_overlay turns into
 * draw calls. The viewport may be the one the part or assembly workspace uses, so a setting
 * changed here for the study alone has to be put back.
 */
#include "gui/simulation/simulation_view.hpp"

#include <imgui.h>

#include <algorithm>

#include "app/simulation/result_display.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/simulation/study_scope.hpp"
#include "app/settings/settings.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_commands.hpp"
#include "app/view/view_names.hpp"
#include "gui/chrome/view_band.hpp"
#include "gui/chrome/view_cube.hpp"
#include "render/widget_input.hpp"
#include "gui/kit/viewport.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::simulation {
namespace {

using pennox::Color;
using pennox::Rect;
using pennox::Vec2;

Color to_colour(const app::Rgba& c) { return {c[0], c[1], c[2], c[3]}; }
app::Rgba to_rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// Inks are roles looked up in the active palette at paint time, so an overlay follows a change of
// theme. Band alone takes its colour from the shape, made opaque.
Color ink_colour(app::OverlayInk ink, const std::array<std::uint8_t, 3>& band) {
  const theme::Palette& p = theme::active_palette();
  switch (ink) {
    case app::OverlayInk::Band: return {band[0], band[1], band[2], 255};
    case app::OverlayInk::Accent: return p.accent();
    case app::OverlayInk::Raised: return p.border();
    case app::OverlayInk::Text: return p.text();
    case app::OverlayInk::SecondaryText: return p.text_secondary();
    case app::OverlayInk::Warning: return p.warning();
  }
  // Reached just by a value outside the enumerators.
  return p.text();
}

// The values are given by position, so their order must match the fields of MarkerPalette: accent,
// danger, success, warning.
app::MarkerPalette marker_palette() {
  const theme::Palette& p = theme::active_palette();
  return {to_rgba(p.accent()), to_rgba(p.danger()), to_rgba(p.success()), to_rgba(p.warning())};
}

// Appends to out without clearing it. A face that has no global index is skipped, so the result
// can be shorter than the list given.
void add_faces(app::AppState& app, const std::vector<doc::SimFace>& faces, std::vector<std::uint32_t>& out) {
  for (const doc::SimFace& f : faces)
    if (const auto global = app::global_face_index(app, f)) out.push_back(static_cast<std::uint32_t>(*global));
}

// The band over the shown view. The projection is the application's setting: the part and assembly
// views follow it, and the preferences keep it.
Rect study_view_band(app::AppState& app, pennox::Ui& view, Rect room, render::Viewport& shown) {
  // The display mode, grid and drag setting go in by address, so the band works on the shown
  // viewport's own values. The projection goes in as a copy, and a change to it comes back as a
  // command.
  chrome::ViewBandInputs in;
  in.orthographic = shown.camera.orthographic;
  in.display_mode = &shown.display_mode;
  in.grid = &shown.show_grid;
  in.drag_pans = &shown.primary_drag_pans;
  const std::optional<app::ViewCommand> command = chrome::floating_view_band(view, room, "simulation", in);
  if (!command) return in.shown;
  // A projection command takes both steps: it changes the application's setting here, then goes to
  // the shown viewport like the other commands. The view's label changes just when the command
  // yields one.
  if (const auto* ortho = std::get_if<app::view_command::SetOrthographic>(&*command))
    app::set_orthographic(app, ortho->orthographic);
  if (const auto label = app::apply_view_command(shown, *command)) app.simulation->view_label = std::string(*label);
  return in.shown;
}

}  // namespace

// Global indices of the faces of the selected condition, or an empty list when none is selected.
// The selection is a kind and an index that can outlast the entry it pointed to, so the index is
// checked against the study's list: index 3 with three loads gives no faces.
std::vector<std::uint32_t> selected_condition_faces(app::AppState& app) {
  std::vector<std::uint32_t> out;
  const auto& selected = app.simulation->selected_condition;
  if (!selected) return out;
  const doc::Simulation& study = app::active_study(app);
  const std::size_t i = selected->index;
  switch (selected->kind) {
    case app::ConditionKind::Support:
      if (i < study.supports.size()) add_faces(app, study.supports[i].faces, out);
      break;
    case app::ConditionKind::Load:
      if (i < study.loads.size()) add_faces(app, study.loads[i].faces, out);
      break;
    case app::ConditionKind::LocalSize:
      if (i < study.mesh.local.size()) add_faces(app, study.mesh.local[i].faces, out);
      break;
    case app::ConditionKind::Contact:
      // Both sides of the contact go into one list, so they light alike.
      if (i < study.contacts.size()) {
        add_faces(app, study.contacts[i].a, out);
        add_faces(app, study.contacts[i].b, out);
      }
      break;
    // The study has a single list of kept faces, so the index is not used.
    case app::ConditionKind::KeptFaces: add_faces(app, study.topology.kept_faces, out); break;
  }
  return out;
}

// Paints fills, then polygons, then texts, each in list order, so texts come last. The clip is
// intersected with the one already in force, and the push needs its pop at the end: a return added
// in between would leave the clip on the draw list.
void paint_overlay(pennox::Ui& ui, const app::OverlayShapes& shapes, Rect clip) {
  ImDrawList& draw = ui.draw_list();
  draw.PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
  for (const app::OverlayFill& f : shapes.fills)
    ui.paint(
        pennox::Shape::filled({f.rect.x0, f.rect.y0, f.rect.x1, f.rect.y1}, ink_colour(f.ink, f.colour), f.radius));
  for (std::size_t i = 0; i < shapes.polygons.size(); ++i) {
    const app::OverlayPolygon& poly = shapes.polygons[i];
    const ImU32 fill = to_colour(poly.fill).to_imgui();
    const ImU32 outline = to_colour(poly.outline).to_imgui();
    // A positive radius makes this a disc about the first point, and further points are ignored.
    // Fill and outline are each skipped when their alpha is 0.
    if (poly.radius > 0.0f && !poly.points.empty()) {
      const ImVec2 c{poly.points[0][0], poly.points[0][1]};
      if (poly.fill[3] != 0) draw.AddCircleFilled(c, poly.radius, fill, 24);
      if (poly.width > 0.0f && poly.outline[3] != 0) draw.AddCircle(c, poly.radius, outline, 24, poly.width);
      continue;
    }
    std::vector<ImVec2> points;
    points.reserve(poly.points.size());
    for (const auto& p : poly.points) points.push_back({p[0], p[1]});
    if (points.size() < 2) continue;
    // A fill needs a closed outline of three points or more; two points give just a line. ImGui
    // fills convex shapes here, so a concave outline would be filled wrongly.
    if (poly.closed && poly.fill[3] != 0 && points.size() >= 3)
      draw.AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), fill);
    if (poly.width > 0.0f && poly.outline[3] != 0)
      draw.AddPolyline(points.data(), static_cast<int>(points.size()), outline,
                       poly.closed ? ImDrawFlags_Closed : ImDrawFlags_None, poly.width);
  }
  for (std::size_t i = 0; i < shapes.texts.size(); ++i) {
    const app::OverlayText& t = shapes.texts[i];
    const pennox::FontId font = theme::font(ui.ctx(), theme::GEIST_MEDIUM, t.size);
    const Vec2 size = ui.text_size(font, t.text);
    Vec2 at{t.x, t.y};
    // The anchor says which point of the text lies at (x, y); with none of these three it is the
    // top left. A text 40 by 12 anchored BottomCentre at (100, 50) starts at (80, 38).
    if (t.anchor == app::OverlayAnchor::LeftMiddle) at.y -= size.y * 0.5f;
    if (t.anchor == app::OverlayAnchor::BottomCentre) at = {t.x - size.x * 0.5f, t.y - size.y};
    if (t.anchor == app::OverlayAnchor::Centre) at = {t.x - size.x * 0.5f, t.y - size.y * 0.5f};
    pennox::Shape text;
    text.kind = pennox::ShapeKind::Text;
    text.font = font;
    text.text = t.text;
    text.rect = {at.x, at.y, at.x + size.x, at.y + size.y};
    // text_colours runs parallel to texts but may be shorter: a text without an entry there takes
    // its ink.
    text.color = i < shapes.text_colours.size() ? to_colour(shapes.text_colours[i]) : ink_colour(t.ink, {});
    ui.paint(std::move(text));
  }
  draw.PopClipRect();
}

void simulation_view(app::AppState& app, pennox::Ui& view) {
  std::vector<std::uint32_t> lit = selected_condition_faces(app);
  // Results kept out of date stay in view on the meshes they were made on.
  const bool meshed = app::study_view_meshed(app);
  if (meshed) app::refresh_result_display(app);
  // From here on everything goes through this reference: the study's own viewport when there is a
  // mesh to show, otherwise the one of the workspace the study was opened from.
  render::Viewport& shown = meshed                                     ? app.simulation->viewport
                            : app.edit_mode == app::EditMode::Assembly ? app.assembly_viewport
                                                                       : app.viewport;
  // The skin of meshes made before the design changed has the faces of then: the design's faces are
  // neither lit nor picked on it.
  const bool faces_named = !meshed || app::stored_mesh_faces_current(app);
  if (!faces_named) lit.clear();
  // Assigned each frame, even when empty, so faces go dark once their condition is no longer
  // selected.
  shown.highlighted_faces = lit;
  // Records that a viewport used outside the study has been given the study's lit faces.
  if (&shown != &app.simulation->viewport) app.simulation->lit_shared_view = true;
  // The cube takes the pointer over it before the view does, and is painted over the view's image.
  const Rect cube_room = view.available_rect();
  const chrome::CubeInput cube = chrome::view_cube_input(view, cube_room, shown.camera, "simulation");
  // Applied before the viewport is shown, so this frame's image already has the new camera.
  if (cube.command)
    if (const auto label = app::apply_view_command(shown, *cube.command)) app.simulation->view_label = std::string(*label);
  // The study takes faces only: the hover lights none of the edges, and a click on a face beside one
  // takes the face (the click picks the edge within reach first).
  const bool edges = shown.pick_edges;
  shown.pick_edges = false;
  // A copy, since the viewport may change its picks while it handles input; the picks from before
  // are needed to tell what this click added.
  const std::vector<tessellate::ModelPick> before = shown.selection.picks;
  const auto response =
      kit::show_viewport(shown, view, pennox::hash_id<"vextrel-simulation-3d">(view.id()));
  // Put back before the early return below, so the viewport keeps its own edge setting on either
  // path.
  shown.pick_edges = edges;
  if (!response) return;
  // Has to come before the picks are tested and handed to the condition, which takes faces.
  render::clicked_edge_to_face(shown, before);
  widgets::register_widget(view, "view", "simulation-view", response->response);
  // Dropped before the toggle below, so a face of the old design is not added to a condition.
  if (!faces_named && !shown.selection.picks.empty()) {
    shown.selection.picks.clear();
    app::set_status(app.status,
               i18n::ui("Maillez a nouveau pour choisir des faces du design actuel",
                        "Mesh again to pick faces of the current design"),
               app::StatusKind::Warn);
  }
  // The view's face clicks go to the condition chosen in the panel.
  app::toggle_condition_faces(app);
  const Rect r = response->rect;
  const app::OverlayRect room{r.x0, r.y0, r.x1, r.y1};
  // Overlays are laid out in the full view rectangle and clipped to its visible part, so they do
  // not shift when the pane hides some of it.
  const Rect clip = r.intersect(view.clip());
  app::OverlayShapes overlay = app::condition_markers(app, shown.camera, room, marker_palette());
  paint_overlay(view, overlay, clip);
  const app::OverlayShapes legend = app::result_legend(app, room);
  paint_overlay(view, legend, clip);
  // The legend by its title over the column of its swatches, and a running job's banner by its text
  // over the filled part of its track: what the widget registry shows of the overlay.
  if (!legend.texts.empty() && !legend.fills.empty()) {
    pennox::Response column;
    // The first swatch is the lowest and the last the highest, so the top comes from the last: a
    // first fill from 300 to 320 and a last from 100 to 120 give a column from 100 to 320.
    column.rect = {legend.fills.front().rect.x0, legend.fills.back().rect.y0, legend.fills.front().rect.x1,
                   legend.fills.front().rect.y1};
    widgets::register_widget(view, "legend", legend.texts.front().text, column);
  }
  if (const std::optional<app::OverlayText> caption = app::stale_results_caption(app, room)) {
    app::OverlayShapes marked;
    marked.texts.push_back(*caption);
    paint_overlay(view, marked, clip);
    // Measured with the font and size paint_overlay uses, so the registered box has the extent of
    // the painted text.
    const Vec2 extent = view.text_size(theme::font(view.ctx(), theme::GEIST_MEDIUM, caption->size), caption->text);
    pennox::Response mark;
    mark.rect = {caption->x, caption->y, caption->x + extent.x, caption->y + extent.y};
    widgets::register_widget(view, "label", caption->text, mark);
  }
  // The band goes first: a running job's banner stands above it, not behind it.
  const Rect band = study_view_band(app, view, r, shown);
  if (const auto banner = app::job_banner(app)) {
    // With the room ending at 650 and the band's top at 600, the banner's room ends at 600 - 8 +
    // 34 = 626, which puts the track at 592. A band at 640 would give 666, held to 650. A band of
    // no height leaves the room as it is.
    app::OverlayRect above = room;
    // The track's lower edge 8 points over the band (the track sits 34 above the room's bottom).
    if (band.height() > 0.0f && band.y0 > r.y0) above.y1 = std::min(room.y1, band.y0 - 8.0f + 34.0f);
    const app::OverlayShapes shapes = app::banner_shapes(*banner, above);
    paint_overlay(view, shapes, clip);
    pennox::Response fill;
    // Relies on banner_shapes giving at least one fill, with the filled part of the track last.
    const app::OverlayRect& done = shapes.fills.back().rect;
    fill.rect = {done.x0, done.y0, done.x1, done.y1};
    widgets::register_widget(view, "banner", banner->text, fill);
  }

  const std::string title = app::simulation_title(app);
  const pennox::FontId font = theme::font(view.ctx(), theme::GEIST_MEDIUM, 11.0f);
  pennox::Shape text;
  text.kind = pennox::ShapeKind::Text;
  text.font = font;
  text.text = title;
  const Vec2 size = view.text_size(font, title);
  text.rect = {r.x0 + 12.0f, r.y0 + 14.0f, r.x0 + 12.0f + size.x, r.y0 + 14.0f + size.y};
  text.color = theme::active_palette().text_secondary();
  // Painted as a copy, because its box, font and colour are used again below for the registered
  // label and the view's name.
  view.paint(text);
  pennox::Response label;
  label.rect = text.rect;
  widgets::register_widget(view, "label", title, label);
  if (const std::string_view named = app::shown_view_name(app.simulation->view_label, shown.camera); !named.empty()) {
    // Starts from the title's shape to keep its font and colour; the text and box are replaced, 2
    // points below the title. An empty name paints nothing.
    pennox::Shape name = text;
    name.text = std::string(named);
    const Vec2 extent = view.text_size(font, name.text);
    name.rect = {text.rect.x0, text.rect.y1 + 2.0f, text.rect.x0 + extent.x, text.rect.y1 + 2.0f + extent.y};
    view.paint(std::move(name));
  }
  // Uses the same room as the input step, so the cube is drawn where it took the pointer, and the
  // camera as it stands after this frame's input and band commands.
  chrome::view_cube_paint(view, cube_room, shown.camera, cube.hover);
  // A running job wakes the window itself when its banner moves and when it ends (simulation_jobs).
}

}  // namespace vx::gui::simulation
