/*
 * Builds and paints the tint over the profiles and curves that the open dialog can take. Painting
 * reads the mouse, and profile_choice_overlay then makes a mesh for each slot: curve slots are
 * projected anew, closed-profile slots go through a cache held with the open dialog. That cache
 * has two layers, the sketch-space outlines used to find the region under the pointer and the
 * finished screen mesh. Region indices link the two, so outlines and regions must stay in the same
 * order.
 */
#include "gui/dialogs/profile_overlay.hpp"

#include <imgui.h>

#include <algorithm>
#include <variant>

#include "app/dialogs/dialog_caches.hpp"
#include "app/dialogs/profile_choice.hpp"
#include "app/dialogs/profile_picking.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "features/regions.hpp"
#include "gui/dialogs/face_tint.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/palette.hpp"
#include "render/camera_ops.hpp"
#include "render/viewport.hpp"

namespace vx::gui::dialogs {

namespace {

render::ScreenRect screen_rect(const pennox::Rect& view) { return {view.x0, view.y0, view.width(), view.height()}; }

render::Point3f float3(features::Point3 p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

pennox::Vec2 vec2(render::Point2f p) { return {p[0], p[1]}; }

// Chosen regions are known by sketch points lying inside them, not by index; one seed inside is
// enough.
bool holds_seed(const features::ProfileRegion& region, const std::vector<doc::Vec2>& seeds) {
  return std::ranges::any_of(seeds, [&](const doc::Vec2& s) { return app::region_holds(region, s); });
}

// A loop's visible sides on the screen, the closing side included; sides behind the eye are left out.
void project_loop(const std::vector<features::NamedCurve>& loop, const features::SketchFrame& frame,
                  const render::OrbitCamera& camera, const render::ScreenRect& rect,
                  std::vector<kit::ScreenSegment>& out) {
  const std::vector<features::Point2> polygon = features::loop_polygon(loop);
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const features::Point3 a = features::place_on_frame(frame, polygon[i]);
    // The modulo adds the closing side: with 4 points, i = 3 joins point 3 back to point 0.
    const features::Point3 b = features::place_on_frame(frame, polygon[(i + 1) % polygon.size()]);
    if (const auto seg = render::project_segment(camera, rect, float3(a), float3(b)))
      out.push_back({vec2(seg->first), vec2(seg->second)});
  }
}

// The region holding the point, by the outlines kept for these regions (made again for others).
std::optional<std::size_t> region_at(app::ProfileOverlayCache& cache, const app::SketchRegionList& regions,
                                     doc::Vec2 at) {
  // The cache has room for one region list. The outlines are in sketch coordinates, so moving the
  // camera does not make them stale; another list replaces them.
  if (cache.outlined != regions) {
    cache.outlines.clear();
    for (const features::ProfileRegion& region : *regions) {
      app::RegionOutline o{features::loop_polygon(region.outer), {}, {}, {}};
      for (const auto& hole : region.holes) o.holes.push_back(features::loop_polygon(hole));
      // The box starts from the first point and grows over the rest. Starting from zero would
      // wrongly stretch it to the sketch origin.
      if (!o.outer.empty()) o.low = o.high = o.outer.front();
      for (const features::Point2& q : o.outer) {
        o.low = {std::min(o.low.x, q.x), std::min(o.low.y, q.y)};
        o.high = {std::max(o.high.x, q.x), std::max(o.high.y, q.y)};
      }
      // Pushed for each region, even one with an empty outline, so that an index here is also an
      // index into the region list.
      cache.outlines.push_back(std::move(o));
    }
    cache.outlined = regions;
  }
  const features::Point2 p{at[0], at[1]};
  for (std::size_t i = 0; i < cache.outlines.size(); ++i) {
    const app::RegionOutline& o = cache.outlines[i];
    // The box test is cheap and spares the polygon test for regions far from the point.
    if (p.x < o.low.x || p.x > o.high.x || p.y < o.low.y || p.y > o.high.y) continue;
    if (!features::polygon_contains(o.outer, p)) continue;
    // A point in a hole does not belong to this region, but the search goes on, so another region
    // lying inside that hole can still be found.
    if (std::ranges::none_of(o.holes, [&](const auto& hole) { return features::polygon_contains(hole, p); })) return i;
  }
  return std::nullopt;
}

// The borders count as inside.
bool over_view(const pennox::Rect& view, pennox::Vec2 p) {
  return p.x >= view.x0 && p.x <= view.x1 && p.y >= view.y0 && p.y <= view.y1;
}

// The chosen curves in the opaque highlight, the one under the pointer (unless chosen) lighter.
std::shared_ptr<const kit::FillMesh> curves_mesh(const app::AppState& app, const app::ProfileSlot& slot,
                                                 const pennox::Rect& view, std::optional<pennox::Vec2> pointer,
                                                 const ProfileOverlayColours& colours) {
  const render::ScreenRect rect = screen_rect(view);
  std::optional<std::string> hovered;
  if (pointer)
    if (const auto hit = app::nearest_sketch_curve(app, {slot.sketch}, rect, pointer->x, pointer->y)) hovered = hit->key;
  const std::vector<std::string>& chosen = *slot.keys;
  // With nothing chosen and nothing under the pointer there is no mesh, and the caller leaves the
  // slot out.
  if (chosen.empty() && !hovered) return nullptr;
  const pennox::Color light = translucent(colours.highlight, 140.0f / 255.0f);
  auto mesh = std::make_shared<kit::FillMesh>();
  for (const app::CurvePolyline& curve : app::sketch_curve_polylines(app, slot.sketch)) {
    const bool is_chosen = std::ranges::find(chosen, curve.key) != chosen.end();
    // When no curve is hovered, the comparison with the empty optional counts as different, so
    // just the chosen curves remain.
    if (!is_chosen && curve.key != hovered) continue;
    const pennox::Color colour = is_chosen ? colours.highlight : light;
    // Written as i + 1 < size rather than i < size - 1, which would wrap round for a curve without
    // points. Three points give two segments.
    for (std::size_t i = 0; i + 1 < curve.points.size(); ++i)
      if (const auto seg = render::project_segment(app.viewport.camera, rect, float3(curve.points[i]), float3(curve.points[i + 1])))
        kit::add_thick_segment(*mesh, vec2(seg->first), vec2(seg->second), 3.0f, colour);
  }
  return mesh;
}

std::shared_ptr<const kit::FillMesh> regions_mesh(const app::AppState& app, const app::ProfileSlot& slot,
                                                  const pennox::Rect& view, std::optional<pennox::Vec2> pointer,
                                                  const ProfileOverlayColours& colours) {
  if (!app.evaluation) return nullptr;
  const auto frame = app.evaluation->sketch_frames.find(slot.sketch);
  if (frame == app.evaluation->sketch_frames.end()) return nullptr;
  const render::ScreenRect rect = screen_rect(view);
  const app::SketchRegionList regions = app::cached_sketch_regions(app, slot.sketch);
  if (!regions) return nullptr;
  // The cache is reached through the open dialog, so app.dialog must be set here. The app is
  // const, yet the cache behind it is written.
  app::ProfileOverlayCache& cache = app::dialog_caches(*app.dialog).profile_overlay;
  std::optional<std::size_t> hovered;
  if (pointer)
    if (const auto point = app::click_to_sketch_point(app, frame->second, rect, pointer->x, pointer->y))
      hovered = region_at(cache, regions, *point);

  const std::vector<doc::Vec2>& seeds = *slot.points;
  // The height is held to at least 1, so a collapsed view does not divide by zero.
  const float aspect = view.width() / std::max(view.height(), 1.0f);
  const render::Matrix4f matrix = render::projection_matrix(app.viewport.camera, aspect);
  // The mesh is in screen coordinates, so the key flattens what shapes it into one list of
  // numbers: document revision, part, sketch, projection, view corners, seeds and colours.
  // Anything new that affects the drawing must be added here, or an old mesh would be shown.
  std::vector<double> key{static_cast<double>(app.journal->revision), static_cast<double>(app::active_part(app)),
                          static_cast<double>(slot.sketch.value)};
  key.insert(key.end(), matrix.begin(), matrix.end());
  for (const float v : {view.x0, view.y0, view.x1, view.y1}) key.push_back(v);
  for (const doc::Vec2& s : seeds)
    for (const double v : s) key.push_back(static_cast<float>(v));
  for (const pennox::Color c : {colours.highlight, colours.muted}) key.push_back(c.to_imgui());

  // The hovered region and the evaluation are compared beside the key. The evaluation is held
  // weakly, so the cache does not keep an old one alive, and a new one at a reused address cannot
  // pass for it.
  if (cache.mesh && cache.key == key && cache.hovered == hovered && !cache.evaluation.expired() &&
      cache.evaluation.lock() == app.evaluation)
    return std::static_pointer_cast<const kit::FillMesh>(cache.mesh);
  auto mesh = std::make_shared<const kit::FillMesh>(
      closed_profiles_mesh(*regions, frame->second, app.viewport.camera, view, seeds, hovered, colours));
  // Key, evaluation, hovered region and mesh are replaced together; updating just some would let a
  // later frame match a mesh made from other inputs.
  cache.key = std::move(key);
  cache.evaluation = app.evaluation;
  cache.hovered = hovered;
  cache.mesh = mesh;
  return mesh;
}

}  // namespace

kit::FillMesh closed_profiles_mesh(const std::vector<features::ProfileRegion>& regions,
                                   const features::SketchFrame& frame, const render::OrbitCamera& camera,
                                   const pennox::Rect& view, const std::vector<doc::Vec2>& seeds,
                                   std::optional<std::size_t> hovered, const ProfileOverlayColours& colours) {
  kit::FillMesh mesh;
  const render::ScreenRect rect = screen_rect(view);
  std::vector<kit::ScreenSegment> edges;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const features::ProfileRegion& region = regions[i];
    // No seeds means that the whole sketch is taken, so each region is drawn as chosen.
    const bool chosen = seeds.empty() || holds_seed(region, seeds);
    const pennox::Color base = chosen ? colours.highlight : colours.muted;
    const pennox::Color outline = translucent(base, chosen ? 1.0f : 0.6f);
    // Hovering outranks being chosen for the opacity but leaves the base colour alone: a region
    // that is not chosen goes from 0.1 to 0.5 in the muted colour, a chosen one from 0.28 to 0.5
    // in the highlight.
    const pennox::Color fill = translucent(base, hovered == i ? 0.5f : chosen ? 0.28f : 0.1f);
    edges.clear();
    project_loop(region.outer, frame, camera, rect, edges);
    // Holes go into the same edge list as the outer loop, which is what keeps them empty under the
    // even-odd fill. A row crossing outer, hole, hole, outer is filled between crossings 1 and 2
    // and between 3 and 4.
    for (const std::vector<features::NamedCurve>& hole : region.holes) project_loop(hole, frame, camera, rect, edges);
    for (const kit::ScreenSegment& e : edges) kit::add_thick_segment(mesh, e.a, e.b, 1.5f, outline);
    // Only the rows the view shows: zoomed in, a profile may reach far beyond it.
    for (const kit::Trapezoid& t : kit::scanline_trapezoids(edges, kit::RowRange{view.y0, view.y1}))
      kit::add_trapezoid(mesh, t, fill);
  }
  return mesh;
}

std::vector<std::shared_ptr<const kit::FillMesh>> profile_choice_overlay(const app::AppState& app,
                                                                         const pennox::Rect& view,
                                                                         std::optional<pennox::Vec2> pointer,
                                                                         const ProfileOverlayColours& colours) {
  std::vector<std::shared_ptr<const kit::FillMesh>> out;
  std::optional<doc::Feature> feature = app::profile_choice_feature(app);
  if (!feature) return out;
  // A pointer outside the view is dropped before the slots are read, so nothing beyond its borders
  // can count as hovered.
  if (pointer && !over_view(view, *pointer)) pointer.reset();
  for (const app::ProfileSlot& slot : app::profile_slots(feature->kind)) {
    // A sketch id of 0 stands for a slot with no sketch yet, which has nothing to draw.
    if (slot.sketch.value == 0) continue;
    auto mesh = slot.kind == app::ProfileSlotKind::CurveKeys ? curves_mesh(app, slot, view, pointer, colours)
                                                             : regions_mesh(app, slot, view, pointer, colours);
    // Null meshes stop here, so the painter can dereference each entry without a test.
    if (mesh) out.push_back(std::move(mesh));
  }
  return out;
}

void paint_profile_choice_overlay(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view) {
  const ImGuiIO& io = ImGui::GetIO();
  std::optional<pennox::Vec2> pointer;
  // ImGui reports an invalid position when there is no mouse; the overlay is then drawn without a
  // hover.
  if (ImGui::IsMousePosValid(&io.MousePos)) pointer = pennox::Vec2{io.MousePos.x, io.MousePos.y};
  const ProfileOverlayColours colours{kProfileHighlight, theme::active_palette().text_muted()};
  for (const auto& mesh : profile_choice_overlay(app, view, pointer, colours)) kit::paint_fill_mesh(ui, *mesh, view);
}

}  // namespace vx::gui::dialogs
