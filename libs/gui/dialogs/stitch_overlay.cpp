/*
 * Draws the edges of the faces being stitched as coloured screen segments over the part view.
 * stitch_edges_overlay gathers the edges, the topology and the theme colours, and
 * stitch_edge_shapes projects them without touching the UI, so it can be used without a window.
 */
#include "gui/dialogs/stitch_overlay.hpp"

#include "app/selection/selection.hpp"
#include "features/topology.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/palette.hpp"
#include "render/projection.hpp"

namespace vx::gui::dialogs {

std::vector<pennox::Shape> stitch_edge_shapes(const features::BodyTopology& topology, const std::vector<app::StitchEdge>& edges,
                                              const render::OrbitCamera& camera, const render::ScreenRect& view,
                                              pennox::Color free, pennox::Color shared) {
  std::vector<pennox::Shape> out;
  for (const app::StitchEdge& e : edges) {
    // Edge indices refer to this topology; one past its end is skipped, so with 12 edges index 12
    // draws nothing.
    if (e.edge >= topology.edges.size()) continue;
    const auto& points = topology.edges[e.edge].points;
    const pennox::Color colour = e.kind == app::StitchEdgeClass::Shared ? shared : free;
    // A polyline of n points gives n - 1 segments, and none for an empty or single-point edge.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const render::Point2f a = render::project_point(camera, view, {float(points[i].x), float(points[i].y), float(points[i].z)});
      const render::Point2f b =
          render::project_point(camera, view, {float(points[i + 1].x), float(points[i + 1].y), float(points[i + 1].z)});
      out.push_back(pennox::Shape::segment({a[0], a[1]}, {b[0], b[1]}, colour, 2.5f));
    }
  }
  return out;
}

void stitch_edges_overlay(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view) {
  const std::vector<app::StitchEdge> edges = app::stitch_edges(app);
  const features::BodyTopology* topology = app::topology_of(app);
  // Leaves before the clip is changed, so there is nothing to restore.
  if (edges.empty() || !topology) return;
  const theme::Palette& p = theme::active_palette();
  const render::ScreenRect screen{view.x0, view.y0, view.width(), view.height()};
  const pennox::Rect old_clip = ui.clip();
  // Intersected with the clip in force, so the overlay cannot spill outside an enclosing area; the
  // old clip is put back below for whatever is drawn next.
  ui.set_clip(view.intersect(old_clip));
  for (pennox::Shape& s : stitch_edge_shapes(*topology, edges, app.viewport.camera, screen, p.danger(), p.success()))
    ui.paint(std::move(s));
  ui.set_clip(old_clip);
}

}  // namespace vx::gui::dialogs
