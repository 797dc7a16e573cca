#include "app/sketch/drawing_insert.hpp"

#include <cmath>

#include <fmt/format.h>

#include "features/profile_curves.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "sketch/tools/shapes.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;

DVec2 at(io::Point2 p) { return {p.x, p.y}; }

sketch::PointId point(SketchEditor& e, DVec2 p) { return sketch::find_or_add_point(e.sketch, p.x, p.y); }

// A chain of lines through the points, consecutive duplicates skipped.
std::size_t add_chain(SketchEditor& e, const std::vector<io::Point2>& points) {
  std::size_t n = 0;
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    const DVec2 a = at(points[k]), b = at(points[k + 1]);
    if (std::hypot(b.x - a.x, b.y - a.y) <= 1e-9) continue;
    sketch::add_line(e.sketch, point(e, a), point(e, b));
    ++n;
  }
  return n;
}

}  // namespace

std::size_t add_profile_curve(SketchEditor& e, const io::ProfileCurve& curve) {
  namespace pc = kernel::traits::profile;
  if (const auto* l = std::get_if<pc::Line>(&curve)) return add_chain(e, {l->start, l->end});
  if (const auto* a = std::get_if<pc::Arc>(&curve))
    return sketch::add_three_point_arc(e.sketch, at(a->start), at(a->end), at(a->mid)) ? 1 : 0;
  if (const auto* c = std::get_if<pc::Circle>(&curve)) {
    if (!(c->radius > 0.0)) return 0;
    sketch::add_circle(e.sketch, point(e, at(c->centre)), c->radius);
    return 1;
  }
  if (const auto* p = std::get_if<pc::Polyline>(&curve)) return add_chain(e, p->points);
  if (const auto* el = std::get_if<pc::Ellipse>(&curve)) {
    const DVec2 c = at(el->centre), m{c.x + el->major.x, c.y + el->major.y};
    const double len = std::hypot(el->major.x, el->major.y);
    if (!(len > 0.0)) return 0;
    const DVec2 side{c.x - el->major.y / len * el->minor, c.y + el->major.x / len * el->minor};
    return sketch::add_center_ellipse(e.sketch, c, m, side) ? 1 : 0;
  }
  // Beziers and splines: an interpolating spline through their samples.
  std::vector<io::Point2> samples = features::sample_profile_curve(curve);
  std::vector<sketch::PointId> ids;
  for (const io::Point2& s : samples)
    if (ids.empty() || std::hypot(s.x - e.sketch.points[ids.back().index].pos.x, s.y - e.sketch.points[ids.back().index].pos.y) > 1e-9)
      ids.push_back(point(e, at(s)));
  if (ids.size() < 2) return 0;
  sketch::add_spline(e.sketch, std::move(ids));
  return 1;
}

bool begin_drawing_import(SketchEditor& e, const std::filesystem::path& path) {
  auto drawing = io::import_drawing(path);
  if (!drawing) {
    set_editor_status(e, drawing.error(), StatusKind::Critical);
    return false;
  }
  auto pending = std::make_shared<PendingDrawingImport>();
  pending->layers.assign(drawing->layers.size(), true);
  pending->drawing = std::move(*drawing);
  e.drawing_import = std::move(pending);
  return true;
}

void insert_drawing_import(SketchEditor& e) {
  const std::shared_ptr<PendingDrawingImport> pending = std::move(e.drawing_import);
  e.drawing_import.reset();
  if (!pending) return;
  const double factor = pending->drawing.unit_to_mm * pending->scale;
  std::size_t n = 0;
  for (const io::ProfileCurve& c : io::curves_on_layers(pending->drawing.curves, pending->layers, factor))
    n += add_profile_curve(e, c);
  commit_sketch_step(e);
  e.status_text = fmt::format("{} {} \u00b7 {}", n, i18n::ui("element(s) insere(s)", "element(s) inserted"), e.status_text);
}

void cancel_drawing_import(SketchEditor& e) { e.drawing_import.reset(); }

}  // namespace vx::app
