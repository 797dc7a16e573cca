/*
 * Draws the active part's sketches over the 3D view, as projected curves and point dots.
 * draw_sketch_overlays walks the sketches up to the rollback marker, picks a style from selection
 * and hover, and paints each one clipped to the view. A 2D sketch is projected and tessellated
 * only when its Signature differs from the one its cached mesh was built with; a 3D sketch is
 * handed to a painter each frame without a cache. The cache is held in the Ui context's memory,
 * and entries not met in a pass are dropped at its end.
 */
#include "gui/sketch/sketch_overlay.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "app/frame/pick_rules.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/interaction/screen_projector.hpp"
#include "app/view/part_table.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/profile_curves.hpp"
#include "features/space_curves.hpp"
#include "gui/sketch/sketch_shapes.hpp"
#include "pennox/theme/theme.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"

namespace vx::gui::sketch {

namespace {

namespace sk = vx::sketch;

// Everything the picture of one sketch depends on; any change rebuilds its mesh.
struct Signature {
  // Stands for the camera: a turn, pan or zoom changes the matrix, and the projected points with
  // it.
  render::Matrix4f view_projection{};
  std::uint64_t revision = 0;
  std::uint64_t evaluation = 0;  // the count of stored evaluations, not an address a later one may reuse
  std::size_t part = 0;
  std::array<float, 4> rect{};
  float width = 0.0f;
  // The curves are sampled for the screen, so a change of display scale needs new shapes even when
  // the rectangle in points stays the same.
  float pixels_per_point = 0.0f;
  pennox::Color colour;
  // Compares member by member, so a field added here joins the test by itself, but it must also be
  // filled in draw_sketch_overlays or it will not notice a change. The floats are compared
  // exactly.
  bool operator==(const Signature&) const = default;
};

// The shapes are kept beside the mesh made from them because they are painted directly in a frame
// where paint_mesh returns false.
struct CacheEntry {
  // Tells an entry just created by the map lookup from one whose signature describes a real mesh.
  bool built = false;
  Signature signature;
  Shapes shapes;
  ShapeMesh mesh;
};

// Entries are keyed by the feature's id, not its place in the part, so reordering features does
// not mix up their meshes. `built` counts the meshes rebuilt in the latest pass.
struct OverlayCache {
  std::map<std::uint32_t, CacheEntry> entries;
  std::size_t built = 0;
};

OverlayCache& cache_of(pennox::Ui& view) {
  // The id is hashed from a fixed 0 and not from the view's id, so the views of one context share
  // one cache, and overlay_cache_counts finds it through whichever of them it is given.
  return view.ctx().memory().get<OverlayCache>(pennox::hash_id<"sketch-overlay-cache">(0));
}

render::Point3f float3(features::Point3 p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

bool counts_solid(bool construction) { return !construction; }

const sk::Sketch& shown_sketch(const features::PartEvaluation& e, const doc::Feature& f, const doc::SketchFeature& stored) {
  // A linked sketch is drawn as the evaluation resolved it; the stored one serves when there is no
  // such entry or the entry is null.
  if (auto it = e.linked_sketches.find(f.id); it != e.linked_sketches.end() && it->second) return it->second->sketch;
  return stored.sketch;
}

// Where a point's dot goes: inside the view and, in perspective, ahead of the eye (behind it a point
// projects to a mirrored spot in front).
std::optional<Vec2> dot_place(const render::OrbitCamera& camera, pennox::Rect rect, features::Point3 p) {
  const render::Point3f eye = render::camera_eye(camera), q = float3(p);
  const render::Point3f& target = camera.target;
  // The dot product of eye-to-point and eye-to-target, positive when the point lies ahead. With
  // the eye at (0, 0, 10) looking at the origin, a point at z = 4 gives -6 * -10 = 60 and is kept,
  // while one at z = 12 gives 2 * -10 = -20 and is dropped.
  const float ahead = (q[0] - eye[0]) * (target[0] - eye[0]) + (q[1] - eye[1]) * (target[1] - eye[1]) +
                      (q[2] - eye[2]) * (target[2] - eye[2]);
  // Written as a negated comparison so that a NaN is dropped too. An orthographic view skips the
  // test, as it has no eye point for things to be mirrored through.
  if (!camera.orthographic && !(ahead > 0.0f)) return std::nullopt;
  const render::Point2f at = render::project_point(camera, {rect.x0, rect.y0, rect.width(), rect.height()}, q);
  if (at[0] < rect.x0 || at[0] > rect.x1 || at[1] < rect.y0 || at[1] > rect.y1) return std::nullopt;
  return Vec2{at[0], at[1]};
}

Shapes sketch_shapes(const sk::Sketch& s, const features::SketchFrame& frame, const render::OrbitCamera& camera,
                     pennox::Rect rect, float pixels_per_point, const OverlayStyle& style) {
  const render::ScreenRect screen{rect.x0, rect.y0, rect.width(), rect.height()};
  const auto project = [&](features::Point3 p) {
    const render::Point2f q = render::project_point(camera, screen, float3(p));
    return Vec2{q[0], q[1]};
  };
  Shapes out;
  const app::ScreenProjector view(camera, screen, pixels_per_point);
  for (const std::vector<features::Point3>& curve : app::sketch_view_polylines(s, frame, view)) {
    // A single point makes no line; the dots below are worked out from the sketch's points, not
    // from these curves.
    if (curve.size() < 2) continue;
    std::vector<Vec2> points;
    points.reserve(curve.size());
    for (const features::Point3& p : curve) points.push_back(project(p));
    paint_sketch_path(out, rect, points, style.colour, style.width);
  }
  for (const sk::DVec2 m : sketch_marker_points(s))
    if (const auto at = dot_place(camera, rect, features::place_on_frame(frame, {m.x, m.y})))
      out.disc(*at, 2.5f, style.colour);
  return out;
}

}  // namespace

// Construction curves are left out, and the style is the selected or the plain one: a highlight
// from hover looks the same as one from selection here.
Shapes plain_sketch3d_shapes(const doc::Sketch3dFeature& stored, const features::SolvedSketch3d& sketch,
                             const render::OrbitCamera& camera, pennox::Rect rect, bool highlighted) {
  const OverlayStyle style = overlay_style(highlighted, false);
  const render::ScreenRect screen{rect.x0, rect.y0, rect.width(), rect.height()};
  Shapes out;
  for (const features::NamedCurve3d& c : sketch.curves) {
    if (c.construction) continue;
    std::vector<Vec2> points;
    for (const features::Point3& p : features::sample_curve3d(c.geometry))
      if (auto q = render::visible_point(camera, screen, float3(p))) points.push_back({(*q)[0], (*q)[1]});
    paint_sketch_path(out, rect, points, style.colour, style.width);
  }
  // The solved points stand in the stored order; the stored curves tell which ones they use.
  const std::size_t n = sketch.points.size();
  // A point gets a dot when no curve uses it or when at least one drawn curve does; a point used
  // by construction curves alone gets none. A point shared by a construction line and a solid one
  // is therefore dotted, in whichever order the two come. Indices past the solved points are
  // ignored, since the stored and solved lists may differ in length.
  std::vector<char> used(n, 0), drawn(n, 0);
  for (const doc::Curve3d& c : stored.curves)
    for (const doc::Index p : c.points)
      if (p < n) used[p] = 1, drawn[p] = drawn[p] || !c.construction;
  for (std::size_t i = 0; i < n; ++i)
    if (!used[i] || drawn[i])
      if (const auto at = dot_place(camera, rect, sketch.points[i])) out.disc(*at, 2.5f, style.colour);
  return out;
}

namespace {

// A 3D sketch without a painter of its own, in the overlay's style.
void plain_sketch3d(pennox::Ui& view, pennox::Rect rect, const render::OrbitCamera& camera,
                    const doc::Sketch3dFeature& stored, const features::SolvedSketch3d& sketch, bool highlighted) {
  paint_shapes(view, plain_sketch3d_shapes(stored, sketch, camera, rect, highlighted));
}

}  // namespace

// Only gathers how each point is used; app::sketch_point_positions then decides from the two flags
// which points get a marker and where.
std::vector<sk::DVec2> sketch_marker_points(const sk::Sketch& s) {
  const std::size_t n = s.points.size();
  // One flag per point: used by any item, used by drawn (not construction) geometry.
  const std::unique_ptr<bool[]> used = std::make_unique<bool[]>(n), solid = std::make_unique<bool[]>(n);
  // Flags are set and not cleared, so one solid use is enough whatever other items share the
  // point, and the order of the loops below does not matter. An index outside the sketch is
  // ignored.
  const auto mark = [&](sk::PointId p, bool is_solid) {
    if (p.index >= n) return;
    used[p.index] = true;
    if (is_solid) solid[p.index] = true;
  };
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const sk::Line& l = s.lines[i];
    // The sketch's two axes are stored among its lines. Their end points count as used but not as
    // drawn geometry, just like those of a construction line.
    const bool axis = i == s.axes.first.index || i == s.axes.second.index;
    mark(l.a, !l.construction && !axis);
    mark(l.b, !l.construction && !axis);
  }
  for (const sk::Circle& c : s.circles) mark(c.center, counts_solid(c.construction));
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    const sk::Arc& a = s.arcs[i];
    mark(a.center, counts_solid(a.construction));
    // The last ArcEndpoint of each end names the point that end sits on.
    std::optional<sk::PointId> ends[2];
    // Arc ends are found through the constraints, not the arc itself. The scan runs to the end
    // without stopping, so a later constraint on the same end replaces an earlier one; an end
    // without one marks nothing.
    for (const sk::Constraint& c : s.constraints)
      if (const auto* e = std::get_if<sk::kind::ArcEndpoint>(&c); e && e->a.index == i)
        ends[e->end == sk::ArcEnd::Start ? 0 : 1] = e->p;
    for (const auto& e : ends)
      if (e) mark(*e, counts_solid(a.construction));
  }
  for (const sk::Spline& sp : s.splines) {
    // On a control spline the points count as used but not as solid. The same holds for handles,
    // and for inner points unless another item marks them solid.
    for (sk::PointId p : sp.points) mark(p, !sp.construction && !sp.control);
    if (sp.handles.first) mark(*sp.handles.first, false);
    if (sp.handles.second) mark(*sp.handles.second, false);
    for (const auto& [point, handle] : sp.inner) {
      mark(point, false);
      mark(handle, false);
    }
  }
  for (const sk::Ellipse& e : s.ellipses) {
    mark(e.center, counts_solid(e.construction));
    // The major point shapes the ellipse without being an end of its curve, so it is used but not
    // solid, like a conic's apex below.
    mark(e.major, false);
    if (e.ends) {
      mark(e.ends->first, counts_solid(e.construction));
      mark(e.ends->second, counts_solid(e.construction));
    }
  }
  for (const sk::Conic& c : s.conics) {
    mark(c.start, counts_solid(c.construction));
    mark(c.end, counts_solid(c.construction));
    mark(c.apex, false);
  }
  for (const sk::Text& t : s.texts) mark(t.anchor, false);
  std::vector<sk::DVec2> out;
  // The flags are passed as pointer and length, which needs real bools side by side;
  // std::vector<bool> packs its bits and could not provide them.
  for (const auto& [x, y] : app::sketch_point_positions(0, n, {used.get(), n}, {solid.get(), n}, s))
    out.push_back({x, y});
  return out;
}

OverlayStyle overlay_style(bool selected, bool hovered) {
  OverlayStyle style;
  // Selection wins over hover, so a selected sketch does not fade to the 0.7 orange under the
  // pointer.
  if (selected) style = {kOrange, 2.4f};
  else if (hovered) style = {faded(kOrange, 0.7f), 2.4f};
  else style = {theme::active_palette().colors[25], 1.4f};  // the bright accent
  if (style.colour.transparent()) style.width = 0.0f;
  return style;
}

void draw_sketch_overlays(app::AppState& app, pennox::Ui& view, pennox::Rect rect, const Sketch3dPainter& paint3d) {
  draw_sketch_overlays(app, view, rect, app.viewport.camera, paint3d);
}

void draw_sketch_overlays(app::AppState& app, pennox::Ui& view, pennox::Rect rect, const render::OrbitCamera& camera,
                          const Sketch3dPainter& paint3d) {
  OverlayCache& cache = cache_of(view);
  // Reset before the early return below, so a pass that draws nothing reports no rebuilt meshes
  // rather than the previous pass's count.
  cache.built = 0;
  const std::size_t part_index = app::active_part(app);
  const doc::Part* part = part_index < app.document->parts.size() ? &app.document->parts[part_index] : nullptr;
  if (!app.evaluation || !part || rect.width() <= 0.0f || rect.height() <= 0.0f) return;
  const features::PartEvaluation& evaluation = *app.evaluation;

  // The sketch the part view's hover rests on is drawn hovered; another workspace's view has no such hover.
  std::optional<doc::FeatureId> hovered;
  if (const auto* h = std::get_if<app::hover_target::Sketch>(&app.interaction->hover_target);
      h && app.edit_mode == app::EditMode::Part)
    hovered = h->feature;

  // Taken after the early return, and nothing below leaves the function before the clip is put
  // back. The intersection keeps the overlay inside a clip the caller had already narrowed.
  const pennox::Rect old_clip = view.clip();
  view.set_clip(rect.intersect(old_clip));
  // Features from the marker on are not drawn: with the marker at 3 of 5 features, indices 0 to 2
  // remain. The minimum guards against a marker past the end of the list.
  const std::size_t count = app.rollback_marker.active
                                ? std::min<std::size_t>(app.rollback_marker.position, part->features.size())
                                : part->features.size();
  // Holds what the sketches of this pass have in common; each copies it and adds its own width and
  // colour, so a change of selection rebuilds only the sketches whose style changed.
  Signature base;
  // A height below one point is taken as one here, which keeps the aspect ratio bounded for a view
  // squeezed almost flat.
  base.view_projection = render::projection_matrix(camera, rect.width() / std::max(rect.height(), 1.0f));
  base.revision = app.journal->revision;
  base.evaluation = app.evaluations_stored;
  base.part = part_index;
  base.rect = {rect.x0, rect.y0, rect.x1, rect.y1};
  base.pixels_per_point = view.ctx().pixels_per_point();
  std::set<std::uint32_t> present;
  const app::PartFeatureTable& table = app::kept_part_table(app, app.interaction->part_table);
  for (const std::size_t i : table.sketches) {
    // Stops instead of skipping, which relies on the table listing sketch indices in ascending
    // order.
    if (i >= count) break;
    const doc::Feature& f = part->features[i];
    const bool selected = app.selected_feature == f.id;
    const bool shown = !f.suppressed && app::feature_visible(*app.tree_view, table.profiles, part_index, f);
    // A selected sketch is drawn even when it is suppressed or hidden.
    if (!shown && !selected) continue;
    if (std::holds_alternative<doc::feature_kind::Sketch3d>(f.kind)) {
      const auto found = evaluation.sketches3d.find(f.id);
      // A sketch the evaluation has no solved result for is passed over, as there are no positions
      // to draw.
      if (found == evaluation.sketches3d.end() || !found->second) continue;
      const bool highlighted = selected || (shown && hovered == f.id);
      if (paint3d) paint3d(view, rect, camera, *found->second, highlighted);
      else plain_sketch3d(view, rect, camera, std::get<doc::feature_kind::Sketch3d>(f.kind).value, *found->second,
                          highlighted);
      continue;
    }
    const auto* sketch = std::get_if<doc::feature_kind::Sketch>(&f.kind);
    if (!sketch) continue;
    // Reached only by 2D sketches that are shown or selected, so one that is hidden or rolled back
    // loses its entry at the end of the pass and is built anew when it returns. It comes before
    // the frame lookup, so a sketch that merely lacks a frame keeps its entry.
    present.insert(f.id.value);
    const auto frame = evaluation.sketch_frames.find(f.id);
    if (frame == evaluation.sketch_frames.end()) continue;
    const OverlayStyle style = overlay_style(selected, hovered == f.id);
    Signature signature = base;
    signature.width = style.width;
    signature.colour = style.colour;
    CacheEntry& entry = cache.entries[f.id.value];
    // A fresh entry is built in any case; after that, one differing field is enough to redo
    // projection and mesh together.
    if (!entry.built || !(entry.signature == signature)) {
      entry.built = true;
      entry.signature = signature;
      entry.shapes = sketch_shapes(shown_sketch(evaluation, f, sketch->value), frame->second, camera, rect,
                                   base.pixels_per_point, style);
      entry.mesh = tessellate_shapes(view, entry.shapes);
      ++cache.built;
    }
    if (!paint_mesh(view, entry.mesh)) paint_shapes(view, entry.shapes);
  }
  view.set_clip(old_clip);
  // Sketches that left the part leave the cache with them.
  std::erase_if(cache.entries, [&](const auto& item) { return !present.contains(item.first); });
}

// Gives the number of entries kept and of meshes rebuilt in the latest pass; a second pass with
// nothing changed rebuilds none.
OverlayCacheCounts overlay_cache_counts(pennox::Ui& view) {
  const OverlayCache& cache = cache_of(view);
  return {cache.entries.size(), cache.built};
}

}  // namespace vx::gui::sketch
