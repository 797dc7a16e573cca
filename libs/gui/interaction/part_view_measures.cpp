#include "gui/interaction/part_view_measures.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "app/browser/browser_action.hpp"
#include "app/commands/section_command.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/interaction/face_points.hpp"
#include "app/interaction/hover_targets.hpp"
#include "app/interaction/point_snap.hpp"
#include "app/interaction/measure_items.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/interaction/pinned_measures.hpp"
#include "app/interaction/point_targets.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/state/app_state.hpp"
#include "app/touch/touch_bar.hpp"
#include "app/view/view_state.hpp"
#include "gui/interaction/feature_handles.hpp"
#include "app/selection/selection.hpp"
#include "gui/kit/frame_marker.hpp"
#include "gui/kit/point_tag.hpp"
#include "gui/interaction/measure_overlay.hpp"
#include "gui/interaction/measure_rows.hpp"
#include "gui/interaction/plane_handles_view.hpp"
#include "gui/interaction/section_caps_view.hpp"
#include "pennox/core/touch.hpp"
#include "render/projection.hpp"
#include "render/widget_input.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/draw.hpp"
#include "gui/kit/pick_colour.hpp"

namespace vx::gui::interaction {

std::vector<pennox::Shape> snap_marker_shapes(const app::SnapTarget& snap, app::ScreenPoint pointer, pennox::FontId font,
                                              const MeasureText& measure) {
  const pennox::Color orange = kit::kPickOrange;
  const Vec2 c{snap.at[0], snap.at[1]};
  std::vector<pennox::Shape> out;
  out.push_back(pennox::Shape::segment({pointer[0], pointer[1]}, c, pennox::Color{120, 70, 16, 128}, 1.0f));
  out.push_back(pennox::Shape::stroked({c.x - 6.5f, c.y - 6.5f, c.x + 6.5f, c.y + 6.5f}, orange, 1.8f, 6.5f));
  out.push_back(pennox::Shape::filled({c.x - 2.5f, c.y - 2.5f, c.x + 2.5f, c.y + 2.5f}, orange, 2.5f));
  const Vec2 size = measure(font, snap.label);
  pennox::Shape label;
  label.kind = pennox::ShapeKind::Text;
  label.rect = {c.x + 10.0f, c.y - 10.0f - size.y, c.x + 10.0f + size.x, c.y - 10.0f};
  label.color = theme::active_palette().text();
  label.text = snap.label;
  label.font = font;
  out.push_back(std::move(label));
  return out;
}

std::vector<pennox::Shape> point_marker_shapes(app::ScreenPoint at, const std::string& label, pennox::FontId font,
                                               const MeasureText& measure) {
  const pennox::Color orange = kit::kPickOrange;
  const Vec2 c{at[0], at[1]};
  std::vector<pennox::Shape> out;
  out.push_back(pennox::Shape::stroked({c.x - 5.0f, c.y - 5.0f, c.x + 5.0f, c.y + 5.0f}, orange, 1.6f, 5.0f));
  out.push_back(pennox::Shape::segment({c.x - 9.0f, c.y}, {c.x + 9.0f, c.y}, orange, 1.6f));
  out.push_back(pennox::Shape::segment({c.x, c.y - 9.0f}, {c.x, c.y + 9.0f}, orange, 1.6f));
  const Vec2 size = measure(font, label);
  pennox::Shape text;
  text.kind = pennox::ShapeKind::Text;
  text.rect = {c.x + 10.0f, c.y - 10.0f - size.y, c.x + 10.0f + size.x, c.y - 10.0f};
  text.color = theme::active_palette().text();
  text.text = label;
  text.font = font;
  out.push_back(std::move(text));
  return out;
}

namespace {

render::Point3f float3(const app::CirclePoint& p) {
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

}  // namespace

std::vector<pennox::Shape> thread_shapes(const render::OrbitCamera& camera, const render::ScreenRect& rect,
                                         std::span<const app::ThreadCircle> circles) {
  std::vector<pennox::Shape> out;
  const pennox::Color ink = theme::active_palette().text_secondary();
  for (const app::ThreadCircle& circle : circles)
    for (std::size_t k = 0; k + 1 < circle.size(); ++k)
      if (const auto s = render::project_segment(camera, rect, float3(circle[k]), float3(circle[k + 1])))
        out.push_back(pennox::Shape::segment({s->first[0], s->first[1]}, {s->second[0], s->second[1]}, ink, 1.2f));
  return out;
}

std::vector<pennox::Shape> origin_axis_shapes(const render::OrbitCamera& camera, const render::ScreenRect& rect,
                                              std::uint8_t axis) {
  if (axis > 2) return {};
  render::Point3f end{0.0f, 0.0f, 0.0f};
  end[axis] = 18.0f;
  const auto s = render::project_segment(camera, rect, {0.0f, 0.0f, 0.0f}, end);
  if (!s) return {};
  return {pennox::Shape::segment({s->first[0], s->first[1]}, {s->second[0], s->second[1]},
                                 theme::active_palette().accent().scaled(0.6f), 5.0f)};
}

std::vector<pennox::Shape> reference_mark_shapes(const std::vector<app::ReferenceMark>& marks) {
  std::vector<pennox::Shape> out;
  const pennox::Color orange = kit::kPickOrange;
  const pennox::Color ring = theme::active_palette().panel();
  for (const app::ReferenceMark& m : marks) {
    const pennox::Color c = m.picked ? orange : orange.scaled(0.6f);
    if (m.polyline.size() == 1) {
      const Vec2 p{m.polyline[0][0], m.polyline[0][1]};
      const pennox::Rect disc{p.x - 4.5f, p.y - 4.5f, p.x + 4.5f, p.y + 4.5f};
      out.push_back(pennox::Shape::filled(disc, c, 4.5f));
      out.push_back(pennox::Shape::stroked(disc, ring, 1.5f, 4.5f));
      continue;
    }
    for (std::size_t k = 0; k + 1 < m.polyline.size(); ++k)
      out.push_back(pennox::Shape::segment({m.polyline[k][0], m.polyline[k][1]},
                                           {m.polyline[k + 1][0], m.polyline[k + 1][1]}, c, 3.0f));
  }
  return out;
}

std::vector<pennox::Rect> draw_measurement_overlay(app::AppState& app, pennox::Ui& view,
                                                   const render::ScreenRect& screen, const OverlayFonts& fonts,
                                                   const MeasureText& measure) {
  std::vector<pennox::Rect> labels;
  // The overlay switched off hides the whole measure: dimension, centres and frame alike.
  if (!app.interaction->measure_overlay_shown) return labels;
  const app::MeasureReport* report = app::measure_selection(app);
  // Nothing measured draws nothing, the frame the coordinates would be read in included.
  if (report == nullptr) return labels;
  // The frame coordinates are read in, on the Inspect tab, when one other than the part origin is chosen.
  if (app.inspect_workspace && !std::holds_alternative<app::point_target_key::Origin>(app.interaction->point_pick)) {
    const std::vector<app::PointTarget> targets = app::part_point_targets(app);
    const auto chosen = std::ranges::find_if(targets, [&](const app::PointTarget& t) { return t.key == app.interaction->point_pick; });
    const app::TargetFrame frame = chosen != targets.end() ? chosen->frame : app::identity_frame();
    const auto a3 = [](const auto& p) { return std::array<double, 3>{p.x, p.y, p.z}; };
    kit::draw_frame_marker(view, screen, app.viewport.camera, app::frame_axis_length(app),
                           {a3(frame.origin), a3(frame.x_dir), a3(frame.y_dir), a3(frame.z_dir)},
                           chosen != targets.end() ? std::string_view(chosen->label) : std::string_view(), true);
  }
  // Picked circles' centres, tagged with their coordinates in the measure's frame; a centre behind the eye
  // gets no tag rather than a mirrored one.
  if (app.inspect_workspace || app.commands.measure_mode)
    for (const app::MeasureCenter& c : report->centers) {
      const render::Point3f w{static_cast<float>(c.world[0]), static_cast<float>(c.world[1]), static_cast<float>(c.world[2])};
      if (const auto at = render::visible_point(app.viewport.camera, screen, w)) {
        std::optional<pennox::Rect> tag;
        for (pennox::Shape& s : kit::point_tag({(*at)[0], (*at)[1]}, {c.frame[0], c.frame[1], c.frame[2]}, fonts.mono, measure)) {
          tag = tag ? tag->unite(s.rect) : s.rect;
          view.paint(std::move(s));
        }
        if (tag) labels.push_back(*tag);
      }
    }
  pennox::Rect label{};
  for (pennox::Shape& s : measurement_shapes(app.viewport.camera, screen, *report,
                                             static_cast<int>(app.interaction->measure_decimals), fonts, measure, &label))
    view.paint(std::move(s));
  if (label.width() > 0.0f) labels.push_back(label);
  return labels;
}

BeforeViewClick before_view_click(app::AppState& app) {
  app::yield_view_to_dialog(app);
  const app::HoverPermissions allowed = app::hover_permissions(app);
  app.viewport.pick_edges = allowed.edges;
  app.viewport.pick_faces = allowed.faces;
  // An arrow under the pointer, or one being pulled, keeps the camera still.
  // So do the selected plane's corners and centre.
  app.viewport.primary_drag_reserved = handle_pointer_prepass(app) | plane_handle_prepass(app);
  app.viewport.hover_highlight_off = !std::holds_alternative<std::monostate>(app.interaction->hover_target) ||
                                     (app::point_pick_feature(app) && app.interaction->snap_found);
  return {app.viewport.selection.picks, app.interaction->reference_picks};
}

void after_part_view(app::AppState& app, pennox::Ui& view, const BeforeViewClick& before, pennox::Rect rect,
                     bool clicked, const std::function<bool()>& dialog_click) {
  // Touch input, once seen, widens every pick of the view for the rest of the run.
  if (pennox::touch_seen()) app.interaction->touch_seen = true;
  const render::ScreenRect screen{rect.x0, rect.y0, rect.width(), rect.height()};
  // While a plane is awaited clicks pick planes only; a click that ended the wait measures nothing.
  const bool awaiting_plane = app.commands.plane_pick;
  draw_section_caps(app, view, rect);
  // The arrows take the pointer first: a drag on one, or a click on one, picks nothing.
  bool handled = show_feature_handles(app, view, rect, clicked);
  handled = show_plane_handles(app, view, rect, clicked && !handled) || handled;
  if (handled) app.viewport.selection.picks = before.selection;
  clicked = clicked && !handled;
  // The measure tool sees every click the arrows left, after the pickers below have had theirs.
  const bool measured = clicked;
  const ImGuiIO& io = ImGui::GetIO();
  const bool additive = io.KeyShift || io.KeyCtrl || app::touch_multi_select();
  // A dialog that takes the view's picks one click at a time takes a Ctrl or Shift click as a plain one,
  // also on an element already selected, which the view's toggle took out of the selection.
  const bool additive_as_plain = clicked && additive && app::additive_click_as_plain(app, before.selection);
  // A click that places a point or changes the open dialog's profile choice picks nothing else.
  if (clicked && dialog_click && dialog_click()) {
    app.viewport.selection.picks = before.selection;
    clicked = false;
  }
  const bool pointer_known = ImGui::IsMousePosValid(&io.MousePos);
  const bool plane_chosen = clicked && (pointer_known ? app::plane_pick_click(app, screen, {io.MousePos.x, io.MousePos.y})
                                                      : app::plane_pick_after_click(app));
  // While a plane is awaited a click selects nothing: the view's own pick under it is undone.
  if (clicked && awaiting_plane && !plane_chosen) app.viewport.selection.picks = before.selection;
  const bool origin_axes = app.browser->origin_axes;
  if (clicked && !awaiting_plane && pointer_known) {
    const app::ScreenPoint at{io.MousePos.x, io.MousePos.y};
    // A draft lights faces only: an edge the click picked becomes the face that lit under the pointer.
    if (app::draft_dialog_open(app)) render::clicked_edge_to_face(app.viewport, before.selection);
    // A click meant for the colour window selects nothing, the measure's pick neither.
    if (!app.browser->coloring)
      app::measure_click_pick(app, before.selection, screen, at, additive);
    // An edge the click picked stays the edge's for the dialog, not a point on the face beside it.
    const bool edge_picked = std::ranges::any_of(app.viewport.selection.picks, [&](const tessellate::ModelPick& p) {
      return p.kind == tessellate::kEdgePick && std::ranges::find(before.selection, p) == before.selection.end();
    });
    // A point placed on a face or snapped for the open dialog takes the click; what the view picked
    // under it is dropped.
    if (app::place_face_point_click(app, screen, at) || app::click_snap_point(app, screen, at) ||
        (!edge_picked && app::place_hole_face_click(app, screen, at)))
      app.viewport.selection.picks = before.selection;
    else if (!app::part_view_reference_click(app, screen, at, before.selection, additive,
                                             io.MouseClickedLastCount[0] >= 2) &&
             !app::part_view_construction_click(app, screen, at, origin_axes) && !before.selection.empty() &&
             app.viewport.selection.picks == before.selection && (!additive || additive_as_plain))
      // The view picked again what was selected: the open dialog gets the click all the same. A Ctrl or
      // Shift click that left the selection as it was picked nothing.
      app::take_repeated_pick(app);
  }
  // While a button is held (an orbit, a drag) the lit item stays as it was.
  if (!ImGui::IsAnyMouseDown()) {
    const bool over = pointer_known && rect.contains({io.MousePos.x, io.MousePos.y});
    app::update_hover(app, screen, over ? std::optional<app::ScreenPoint>{{io.MousePos.x, io.MousePos.y}} : std::nullopt);
  }
  if (measured && !plane_chosen && app.commands.measure_mode) app::measure_after_pick(app, before.selection, before.references);
  const OverlayFonts fonts{widgets::font(view, theme::GEIST_MONO_MEDIUM, 12.0f),
                           widgets::font(view, theme::PROPORTIONAL, 11.0f)};
  const MeasureText measure = [&](pennox::FontId f, std::string_view t) { return view.text_size(f, t); };
  const std::vector<pennox::Rect> live = draw_measurement_overlay(app, view, screen, fonts, measure);
  if (app::object_kind_visible(*app.tree_view, doc::ObjectKind::Measures)) {
    const std::vector<app::PinnedMeasureView> views = app::pinned_measure_views(app);
    // A pinned measure of the items measured now is labelled under the live value, not over it.
    for (pennox::Shape& s : pinned_measure_shapes(app.viewport.camera, screen, views, fonts, measure, live))
      view.paint(std::move(s));
  }
  const std::vector<app::ThreadCircle> threads = app::cosmetic_thread_circles(app);
  for (pennox::Shape& s : thread_shapes(app.viewport.camera, screen, threads)) view.paint(std::move(s));
  if (pointer_known) {
    const std::uint8_t axis = app::highlighted_origin_axis(app, screen, {io.MousePos.x, io.MousePos.y}, origin_axes);
    for (pennox::Shape& s : origin_axis_shapes(app.viewport.camera, screen, axis)) view.paint(std::move(s));
  }
  // Hovered, not picked: the pick orange at 60 %.
  const pennox::Color lit = kit::kPickOrange.scaled(0.6f);
  for (const auto& [a, b] : app::hover_outline(app, screen)) view.paint(pennox::Shape::segment({a[0], a[1]}, {b[0], b[1]}, lit, 2.0f));
  {
    const bool resting = pointer_known && !ImGui::IsAnyMouseDown() && rect.contains({io.MousePos.x, io.MousePos.y});
    const auto hovered = app::hovered_reference(
        app, screen, resting ? std::optional<app::ScreenPoint>{{io.MousePos.x, io.MousePos.y}} : std::nullopt);
    for (pennox::Shape& s : reference_mark_shapes(app::reference_marks(app, screen, hovered))) view.paint(std::move(s));
  }
  if (pointer_known && rect.contains({io.MousePos.x, io.MousePos.y}))
    if (const auto hover = app::face_point_hover(app, screen, {io.MousePos.x, io.MousePos.y}))
      for (pennox::Shape& s : point_marker_shapes(hover->at, hover->label, widgets::font(view, theme::PROPORTIONAL, 12.0f), measure))
        view.paint(std::move(s));
  if (pointer_known && rect.contains({io.MousePos.x, io.MousePos.y}))
    if (const auto snap = app::snap_hover(app, screen, {io.MousePos.x, io.MousePos.y}))
      for (pennox::Shape& s : snap_marker_shapes(*snap, {io.MousePos.x, io.MousePos.y},
                                                 widgets::font(view, theme::PROPORTIONAL, 12.0f), measure))
        view.paint(std::move(s));
}

}  // namespace vx::gui::interaction
