#include "app/sketch/drawing_insert.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "features/profile_curves.hpp"
#include "pennox/i18n/number.hpp"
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
  pending->file_name = path.filename().string();
  pending->unit_factor = drawing->unit_to_mm;
  pending->drawing = std::move(*drawing);
  e.drawing_import = std::move(pending);
  return true;
}

void insert_drawing_import(SketchEditor& e) {
  const std::shared_ptr<PendingDrawingImport> pending = std::move(e.drawing_import);
  e.drawing_import.reset();
  if (!pending) return;
  std::size_t n = 0;
  for (const io::ProfileCurve& c : drawing_import_curves(*pending)) n += add_profile_curve(e, c);
  commit_sketch_step(e);
  e.status_text = fmt::format("{} {} \u00b7 {}", n, i18n::ui("element(s) insere(s)", "element(s) inserted"), pending->file_name);
}

std::span<const ImportUnit> import_units() {
  static constexpr ImportUnit units[] = {{"mm", "mm", 1.0},
                                         {"cm", "cm", 10.0},
                                         {"m", "m", 1000.0},
                                         {"pouce", "inch", 25.4},
                                         {"pied", "foot", 304.8},
                                         {"pt (1/72 po)", "pt (1/72 in)", 0.35277777777777775},
                                         {"px (96 ppp)", "px (96 dpi)", 0.26458333333333334}};
  return units;
}

std::string import_unit_text(double factor) {
  for (const ImportUnit& u : import_units())
    if (std::abs(u.mm - factor) <= std::max(factor, 1.0) * 1e-9) return std::string(i18n::ui(u.fr, u.en));
  return fmt::format("{} mm", i18n::format_number(factor, 4));
}

std::string import_unit_entry(const ImportUnit& u, double file_factor) {
  const std::string name(i18n::ui(u.fr, u.en));
  if (std::abs(u.mm - file_factor) <= u.mm * 1e-9) return fmt::format("{} ({})", name, i18n::ui("lue", "read"));
  return name;
}

std::vector<io::ProfileCurve> drawing_import_curves(const PendingDrawingImport& p) {
  return io::curves_on_layers(p.drawing.curves, p.layers, p.unit_factor * p.scale);
}

std::vector<std::vector<DVec2>> drawing_import_preview(const PendingDrawingImport& p) {
  std::vector<std::vector<DVec2>> out;
  for (const io::ProfileCurve& c : drawing_import_curves(p)) {
    std::vector<DVec2> line;
    for (const io::Point2 q : features::sample_profile_curve(c)) line.push_back(at(q));
    if (line.size() >= 2) out.push_back(std::move(line));
  }
  return out;
}

std::string drawing_import_size_text(const PendingDrawingImport& p) {
  bool any = false;
  DVec2 lo{}, hi{};
  for (const auto& line : drawing_import_preview(p))
    for (const DVec2 q : line) {
      lo = any ? DVec2{std::min(lo.x, q.x), std::min(lo.y, q.y)} : q;
      hi = any ? DVec2{std::max(hi.x, q.x), std::max(hi.y, q.y)} : q;
      any = true;
    }
  if (!any) return std::string(i18n::ui("aucune courbe", "no curve"));
  return fmt::format("{} \u00d7 {} mm", i18n::format_number(hi.x - lo.x, 2), i18n::format_number(hi.y - lo.y, 2));
}

void cancel_drawing_import(SketchEditor& e) { e.drawing_import.reset(); }

}  // namespace vx::app
