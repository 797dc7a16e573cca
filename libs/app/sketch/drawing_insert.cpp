/*
 * Holds an imported drawing as pending state in the editor and turns its curves into sketch
 * geometry when the user accepts it. The curve count, point count, extent and preview all come
 * from `drawing_import_view`, which converts the curves at the chosen layers, unit and scale and
 * caches the result in the pending import. Insertion tests that same view against the limits, then
 * converts the curves again, adds them one by one and commits once. Each refusal comes before the
 * pending import is taken out of the editor, so a refused drawing leaves the sketch untouched.
 */
#include "app/sketch/drawing_insert.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "app/sketch/projection.hpp"
#include "features/profile_curves.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "sketch/tools/shapes.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;

DVec2 at(io::Point2 p) { return {p.x, p.y}; }

// The whole drawn line of a curve: its samples stop short of the end (the next curve of a chain starts
// there), so the end is put back, and a closed curve closes on its first sample.
std::vector<io::Point2> drawn_polyline(const io::ProfileCurve& c) {
  std::vector<io::Point2> line = features::sample_profile_curve(c);
  // No closing point means a closed curve. With fewer than two samples there is nothing to close,
  // so the line stays as it is.
  if (const auto end = features::closing_point(c)) line.push_back(*end);
  else if (line.size() >= 2) line.push_back(line.front());
  return line;
}

// The sketch points `add_projected_curve` makes for the curve at most (an arc its ends, centre and
// middle; a spline through samples one a sample).
std::size_t sketch_points_of(const io::ProfileCurve& c) {
  namespace profile = kernel::traits::profile;
  if (std::holds_alternative<profile::Arc>(c)) return 4;
  if (const auto* p = std::get_if<profile::Polyline>(&c)) return p->points.size();
  if (const auto* b = std::get_if<profile::Bezier>(&c)) return b->points.size();
  if (std::holds_alternative<profile::Spline>(c)) return features::sample_profile_curve(c).size();
  return 2;
}

}  // namespace

// Counts the curves of the whole drawing, whatever layers are on: 25,000 curves pass, 25,001 are
// refused.
std::optional<std::string> drawing_too_large(const io::DrawingImport& drawing) {
  if (drawing.curves.size() <= max_inserted_curves) return std::nullopt;
  return fmt::format(fmt::runtime(i18n::ui("dessin trop grand pour une insertion : {} courbes (au plus {})",
                                           "drawing too large for one insert: {} curves (at most {})")),
                     drawing.curves.size(), max_inserted_curves);
}

void begin_drawing_import(SketchEditor& e, std::string file_name, io::DrawingImport drawing) {
  auto pending = std::make_shared<PendingDrawingImport>();
  pending->layers.assign(drawing.layers.size(), true);
  pending->file_name = std::move(file_name);
  pending->unit_factor = drawing.unit_to_mm;
  // The move comes last because the layer count and the file's unit are read from `drawing` above.
  pending->drawing = std::move(drawing);
  e.drawing_import = std::move(pending);
}

void insert_drawing_import(SketchEditor& e) {
  if (!e.drawing_import) return;
  if (auto refused = drawing_too_large(e.drawing_import->drawing)) return set_editor_status(e, *refused, StatusKind::Critical);
  const DrawingImportView& view = drawing_import_view(*e.drawing_import);
  if (view.points > max_inserted_points) {
    const auto text = i18n::ui("dessin trop grand pour une insertion : {} courbes, jusqu'a {} points (au plus {})",
                               "drawing too large for one insert: {} curves, up to {} points (at most {})");
    set_editor_status(e, fmt::format(fmt::runtime(text), view.curves, view.points, max_inserted_points),
                      StatusKind::Critical);
    return;
  }
  // The bound the read checked at the file's unit holds at the unit and scale chosen since: a drawing of
  // a metre read in metres and scaled by 10,000 would reach ten kilometres.
  if (view.curves > 0) {
    // Curves without bounds have no finite extent; infinity then makes the test below refuse them.
    double far = view.bounds ? 0.0 : INFINITY;
    if (view.bounds)
      for (const double v : *view.bounds) far = std::max(far, std::abs(v));
    // Written as a negated `<=` so that a NaN would be refused as well.
    if (!(far <= io::max_drawing_coordinate_mm)) {
      const auto text =
          i18n::ui("dessin au-dela de la limite du modele a cette unite et cette echelle : {:g} mm (+/-{:g} mm)",
                   "drawing beyond the model's bound at this unit and scale: {:g} mm (+/-{:g} mm)");
      set_editor_status(e, fmt::format(fmt::runtime(text), far, io::max_drawing_coordinate_mm), StatusKind::Critical);
      return;
    }
  }
  // Taken out of the editor but kept alive here, since the file name and the cut note are still
  // needed for the message at the end.
  const std::shared_ptr<PendingDrawingImport> pending = std::move(e.drawing_import);
  e.drawing_import.reset();
  std::size_t n = 0;
  SketchPointIndex index;
  for (const io::ProfileCurve& c : drawing_import_curves(*pending))
    n += add_projected_curve(e, c, std::nullopt, index) ? 1 : 0;
  clear_selection(e.selection);
  // The commit publishes its own solve status, so the insert's message has to be set after it.
  commit_sketch_step(e);
  // The solve's own warning level stays; the text names what came in and from where, and what the file
  // may have lost.
  std::string text =
      fmt::format("{} {} \u00b7 {}", n, i18n::ui("element(s) insere(s)", "element(s) inserted"), pending->file_name);
  StatusKind kind = e.status_kind;
  if (!pending->drawing.cut.empty()) {
    text += " \u00b7 " + pending->drawing.cut;
    // A cut note raises the level to a warning but never hides a critical solve result.
    if (kind != StatusKind::Critical) kind = StatusKind::Warn;
  }
  set_editor_status(e, text, kind);
}

std::span<const ImportUnit> import_units() {
  // Static storage keeps the returned span valid after the call. The last two factors are 25.4 /
  // 72 and 25.4 / 96.
  static constexpr ImportUnit units[] = {{"mm", "mm", 1.0},
                                         {"cm", "cm", 10.0},
                                         {"m", "m", 1000.0},
                                         {"pouce", "inch", 25.4},
                                         {"pied", "foot", 304.8},
                                         {"pt (1/72 po)", "pt (1/72 in)", 0.35277777777777775},
                                         {"px (96 ppp)", "px (96 dpi)", 0.26458333333333334}};
  return units;
}

// The match allows one part in 10^9 of the factor, and at least 1e-9 mm for factors below 1, so
// rounding in a computed factor doesn't lose the unit's name.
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
  // Unit and scale multiply: centimetres at scale 2 give 10 * 2 = 20 mm per drawing unit.
  return io::curves_on_layers(p.drawing.curves, p.layers, p.unit_factor * p.scale);
}

// The reference points into the cache held by `p`, and a later call with other layers or another
// factor replaces what it refers to, so don't keep it across such a change. Only the product of
// unit and scale is compared: centimetres at scale 1 and millimetres at scale 10 share one view.
const DrawingImportView& drawing_import_view(const PendingDrawingImport& p) {
  const double factor = p.unit_factor * p.scale;
  if (p.view && p.view->layers == p.layers && p.view->factor == factor && p.view->drawn == p.drawing.curves.size())
    return *p.view;
  DrawingImportView view;
  view.layers = p.layers;
  view.factor = factor;
  view.drawn = p.drawing.curves.size();
  // The box starts inside out, so without samples it stays infinite and `bounds` stays empty.
  double lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
  for (const io::ProfileCurve& c : drawing_import_curves(p)) {
    const std::vector<io::Point2> samples = drawn_polyline(c);
    for (const io::Point2 q : samples) {
      lo_x = std::min(lo_x, q.x), lo_y = std::min(lo_y, q.y);
      hi_x = std::max(hi_x, q.x), hi_y = std::max(hi_y, q.y);
    }
    ++view.curves;
    view.points += sketch_points_of(c);
    // Points are counted past the limit so that a refusal can state the full total, while the
    // preview stops growing. At 49,998 points an arc brings the total to 50,002 and is left out of
    // the preview.
    if (view.points <= max_inserted_points && samples.size() >= 2) {
      std::vector<DVec2> line;
      line.reserve(samples.size());
      for (const io::Point2 q : samples) line.push_back(at(q));
      view.preview.push_back(std::move(line));
    }
  }
  const std::array<double, 4> box{lo_x, lo_y, hi_x, hi_y};
  // One infinite side is enough to drop the whole box.
  if (std::ranges::all_of(box, [](double v) { return std::isfinite(v); })) view.bounds = box;
  p.view = std::move(view);
  return *p.view;
}

const std::vector<std::vector<DVec2>>& drawing_import_preview(const PendingDrawingImport& p) {
  return drawing_import_view(p).preview;
}

std::optional<std::array<double, 4>> imported_curves_bounds(const PendingDrawingImport& p) {
  return drawing_import_view(p).bounds;
}

std::string drawing_import_size_text(const PendingDrawingImport& p) {
  const auto box = imported_curves_bounds(p);
  if (!box) return std::string(i18n::ui("aucune courbe", "no curve"));
  const auto [lo_x, lo_y, hi_x, hi_y] = *box;
  return fmt::format("{} \u00d7 {} mm", i18n::format_number(hi_x - lo_x, 2), i18n::format_number(hi_y - lo_y, 2));
}

// Drops the pending drawing without a commit, as the sketch was not changed.
void cancel_drawing_import(SketchEditor& e) { e.drawing_import.reset(); }

}  // namespace vx::app
