/*
 * Turns sheets of the shown drawing into PDF, DXF or SVG bytes and writes them to disk, along with
 * the parts list as CSV. A start call records which sheets to paint, and a resumable step shows
 * each one, waits for its projections and turns its painted shapes into a plot page; the writer
 * runs once the last page is in. The same steps serve a blocking caller, which sleeps between
 * them, and a queue in the drawing state that is stepped every frame. Both move the application's
 * active sheet while they run and put the earlier one back when they finish.
 */
#include "app/drawing/drawing_export.hpp"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "app/base/status.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/parts_list.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/documents/file_actions.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "io/plot/dxf_writer.hpp"
#include "io/plot/pdf_writer.hpp"
#include "io/plot/svg_writer.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "pennox/i18n/text.hpp"
#include "render/shade_image.hpp"
#include "sketch/text/layout.hpp"

namespace vx::app {
namespace {

// Pixels per millimetre. Window sizes in pixels are divided by it to get paper sizes, so a 2 px
// stroke becomes 0.5 mm wide.
constexpr double kExportZoom = 4.0;

double width_mm(Stroke stroke) {
  return stroke_width_px(stroke, kExportZoom) / kExportZoom;
}

io::Point2 pt(Vec2 p) { return {p[0], p[1]}; }

// The dashes the window paints at the export's zoom along the polyline, the pattern running on across
// its corners.
std::vector<std::vector<io::Point2>> dashes(const std::vector<Vec2>& points, Dash pattern) {
  // Each entry is one dash, which has more than two points when it bends round a corner. `phase`
  // and `current` live outside the segment loop so that a dash begun on one segment goes on along
  // the next.
  std::vector<std::vector<io::Point2>> out;
  const auto px = dash_pattern_px(pattern, kExportZoom);
  const double dash = px[0] / kExportZoom, gap = px[1] / kExportZoom;
  double phase = 0.0;  // position within the dash-gap period
  std::vector<io::Point2> current;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec2 a = points[i - 1], b = points[i];
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    double t = 0.0;
    // A repeated point gives a length of 0 and skips this loop, so `at` never divides by zero.
    while (t < len) {
      const bool drawing = phase < dash;
      // Distance to the next change between dash and gap. With a dash of 2 and a gap of 1, a phase
      // of 0.5 leaves 1.5 of dash, and a phase of 2.5 leaves 0.5 of gap.
      const double left = drawing ? dash - phase : dash + gap - phase;
      const double step = std::min(left, len - t);
      const auto at = [&](double s) { return io::Point2{a[0] + (b[0] - a[0]) * s / len, a[1] + (b[1] - a[1]) * s / len}; };
      if (drawing) {
        // Only a new dash needs its start point. One carried over a corner already ends at that
        // corner, and adding it again would double the point.
        if (current.empty()) current.push_back(at(t));
        current.push_back(at(t + step));
      }
      t += step;
      phase += step;
      // `drawing` was taken before the phase moved on, so this closes a dash exactly when its own
      // step filled it, not during the gap.
      if (phase >= dash && drawing && !current.empty()) {
        out.push_back(std::move(current));
        current.clear();
      }
      // A step stops at the end of the gap at the latest, so nothing is left over to carry when
      // the period starts again.
      if (phase >= dash + gap) phase = 0.0;
    }
  }
  // The line ended inside a dash: the shortened dash is kept.
  if (current.size() >= 2) out.push_back(std::move(current));
  return out;
}

}  // namespace

std::string_view drawing_export_extension(DrawingExportFormat format) {
  switch (format) {
    case DrawingExportFormat::Dxf: return "dxf";
    case DrawingExportFormat::Svg: return "svg";
    default: return "pdf";
  }
}

namespace {

// The picture's pixels laid over white, three bytes a pixel.
io::PixelBuffer over_white(const render::ShadedImage& image) {
  auto rgb = std::make_shared<std::vector<std::uint8_t>>();
  // Widened before the multiplication, so that a large picture's pixel count is not computed in a
  // narrower type.
  const std::size_t pixels = std::size_t{image.width} * image.height;
  rgb->reserve(pixels * 3);
  // The second condition stops at the last whole RGBA pixel when the buffer is shorter than its
  // stated size.
  for (std::size_t i = 0; i < pixels && 4 * i + 3 < image.pixels.size(); ++i) {
    const unsigned alpha = image.pixels[4 * i + 3];
    // Weighted mean of the channel and white: a value of 100 at alpha 128 gives (100 * 128 + 127 *
    // 255) / 255 = 177. Alpha 0 gives white and alpha 255 leaves the colour as it was.
    for (int c = 0; c < 3; ++c)
      rgb->push_back(static_cast<std::uint8_t>((image.pixels[4 * i + c] * alpha + (255 - alpha) * 255) / 255));
  }
  // Pixels the source did not hold become white, so the buffer always matches the width and height
  // passed beside it.
  rgb->resize(pixels * 3, 255);
  return rgb;
}

}  // namespace

// Items are appended in the order of the shapes, so what is painted later on the sheet also comes
// later on the page.
io::PlotPage plot_shapes(const SheetShapes& shapes, double width, double height) {
  io::PlotPage page;
  // Each picture converted once, its pieces sharing the pixels.
  std::vector<std::pair<const render::ShadedImage*, io::PixelBuffer>> pictures;
  page.width = width;
  page.height = height;
  for (const SheetShape& item : shapes.items) {
    if (const auto* line = std::get_if<shape::Line>(&item)) {
      if (line->points.size() < 2) continue;
      std::vector<Vec2> points = line->points;
      // The closing side is made explicit here, before the chain and dash branches, so that it
      // gets their pattern too.
      if (line->closed) points.push_back(points.front());
      // Chain is tested before dashed, so a line with both flags set is drawn as a chain.
      if (line->chain) {
        // The pattern the window shows, at the export's zoom.
        for (std::size_t i = 1; i < points.size(); ++i) {
          // `dash_dot_pieces` is given pixels and its answer is scaled back: an end at 10 mm goes
          // in as 40, and a piece ending at 46 comes out at 11.5 mm. Each segment has its own
          // call, with no phase handed across corners, unlike `dashes`.
          const Vec2 a{points[i - 1][0] * kExportZoom, points[i - 1][1] * kExportZoom};
          const Vec2 b{points[i][0] * kExportZoom, points[i][1] * kExportZoom};
          for (const auto& piece : dash_dot_pieces(a, b, kExportZoom))
            page.items.emplace_back(io::plot::Polyline{{io::Point2{piece[0][0] / kExportZoom, piece[0][1] / kExportZoom},
                                                        io::Point2{piece[1][0] / kExportZoom, piece[1][1] / kExportZoom}},
                                                       width_mm(line->stroke)});
        }
        continue;
      }
      if (line->dashed) {
        for (auto& dash : dashes(points, line->dash)) page.items.emplace_back(io::plot::Polyline{std::move(dash), width_mm(line->stroke)});
        continue;
      }
      std::vector<io::Point2> out;
      for (const Vec2& p : points) out.push_back(pt(p));
      page.items.emplace_back(io::plot::Polyline{std::move(out), width_mm(line->stroke)});
    } else if (const auto* head = std::get_if<shape::Arrow>(&item)) {
      // As long on paper as the window draws it at the export's zoom.
      std::vector<io::Point2> out;
      for (const Vec2& p : arrow_head(head->tip, head->direction, arrow_head_px(kExportZoom) / kExportZoom)) out.push_back(pt(p));
      page.items.emplace_back(io::plot::Polygon{std::move(out)});
    } else if (const auto* fill = std::get_if<shape::Fill>(&item)) {
      // The plot polygon is given points and no ink, so a paper or shadow fill could not be told
      // from an inked one and would cover the drawing.
      if (fill->ink == Ink::Paper || fill->ink == Ink::Shadow || fill->points.size() < 3) continue;
      std::vector<io::Point2> out;
      for (const Vec2& p : fill->points) out.push_back(pt(p));
      page.items.emplace_back(io::plot::Polygon{std::move(out)});
    } else if (const auto* circle = std::get_if<shape::Circle>(&item)) {
      page.items.emplace_back(io::plot::Circle{pt(circle->centre), circle->radius, width_mm(circle->stroke), circle->filled});
    } else if (const auto* image = std::get_if<shape::Image>(&item)) {
      if (!image->image || image->outline.size() < 3) continue;
      // Pictures are matched by address, which holds because `shapes` keeps them alive for the
      // whole call. A shaded view cut into several pieces is then converted once.
      auto known = std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) { return p.first == image->image.get(); });
      if (known == pictures.end()) known = pictures.insert(pictures.end(), {image->image.get(), over_white(*image->image)});
      std::vector<io::Point2> clip;
      for (const Vec2& p : image->outline) clip.push_back(pt(p));
      // The box is that of the whole picture and the outline is what clips it, so every piece
      // keeps the same scale and position.
      page.items.emplace_back(io::plot::Image{std::move(clip), known->second, image->min[0], image->min[1], image->max[0],
                                              image->max[1], image->image->width, image->image->height});
    } else if (const auto* text = std::get_if<shape::Text>(&item)) {
      // Text the window would hide at the export's zoom is left out: a minimum zoom of 5 is above
      // 4, so that text is not plotted.
      if (text->text.empty() || kExportZoom < text->min_zoom) continue;
      // The plot's anchor is the middle of the run: a left-anchored text moves by half its advance in
      // the sheet font, the one its frames and balloons were sized by.
      const double em = text->height / 0.7;
      Vec2 at = text->at;
      // A left-anchored run 20 mm wide at (50, 30) moves to (60, 30) when level and to (50, 40)
      // when turned by a quarter. Other anchors pass through unchanged.
      if (text->anchor == TextAnchor::Left) {
        const double half = sketch::text_line_width(text->text, text->height) / 2;
        at = {at[0] + half * std::cos(text->angle), at[1] + half * std::sin(text->angle)};
      }
      page.items.emplace_back(io::plot::Text{text->text, pt(at), em, text->angle});
    }
  }
  return page;
}

// Only takes notes: no sheet is shown and nothing is painted before the first step. The document
// key and drawing index kept here let each step notice that something else is now shown.
std::optional<DrawingExportSteps> start_drawing_export(AppState& app, DrawingExportFormat format,
                                                       std::chrono::milliseconds wait) {
  const doc::Drawing* drawing = shown_drawing(app);
  if (!drawing) return std::nullopt;
  DrawingExportSteps steps;
  steps.format = format;
  steps.document = app.document_key;
  steps.drawing = app.active_drawing;
  steps.wait = wait;
  steps.kept = app.drawing->active_sheet;
  if (format == DrawingExportFormat::Pdf) {
    for (std::uint64_t i = 0; i < drawing->sheets.size(); ++i) steps.sheets.push_back(i);
  } else {
    // The active sheet index can lie past the end after a sheet was removed, and there is then no
    // single sheet to export.
    if (steps.kept >= drawing->sheets.size()) return std::nullopt;
    steps.sheets.push_back(steps.kept);
  }
  return steps;
}

// Can be called again after Waiting: `next`, `shown` and `since` hold the place reached. One call
// paints as many sheets as are ready, so a drawing whose views are all known may finish at once.
ExportStep step_drawing_export(AppState& app, DrawingExportSteps& steps) {
  auto show_kept = [&] {
    // A fit is asked for only when the sheet really changes, so exporting the sheet already shown
    // leaves the user's zoom and position alone.
    if (app.drawing->active_sheet == steps.kept) return;
    app.drawing->active_sheet = steps.kept;
    app.drawing->fit_requested = true;
  };
  // Another document or drawing shown meanwhile: its sheets are not this export's to show.
  if (app.document_key != steps.document || app.active_drawing != steps.drawing) return ExportStep::Failed;
  while (steps.next < steps.sheets.size()) {
    const std::uint64_t index = steps.sheets[steps.next];
    // The clock starts once per sheet. Without the flag each new call would restart it and the
    // wait would never run out.
    if (!steps.shown) {
      app.drawing->active_sheet = index;
      steps.shown = true;
      steps.since = std::chrono::steady_clock::now();
    }
    // Must follow the change of active sheet and come before the busy test: the poll sends the new
    // sheet's job and marks it pending. Tested earlier, the answer would be about the previous
    // sheet.
    poll_drawing_projections(app);
    if (drawing_projections_busy(app) && std::chrono::steady_clock::now() - steps.since <= steps.wait)
      return ExportStep::Waiting;
    // Looked up again after the poll, which can commit a new layout of the views or leave the
    // drawing workspace; a pointer taken before it could be stale.
    const doc::Drawing* now = shown_drawing(app);
    if (!now || index >= now->sheets.size()) {
      app.drawing->active_sheet = steps.kept;
      return ExportStep::Failed;
    }
    const doc::Sheet& sheet = now->sheets[index];
    // `complete` only ever goes from true to false, so one unfinished sheet marks the whole
    // export.
    if (app.drawing->projection_pending || app.drawing->projection_error) steps.out.complete = false;
    for (const auto& view : sheet.views) {
      // Each view is looked up by its own projection key, which catches a single missing view even
      // when no general error is set. The flag selects third-angle projection.
      auto request = io::view_projection_setup(sheet, view.id, now->standard == doc::DrawingStandard::Asme);
      if (!request || !app.drawing->projections.contains(projection_slot(io::projection_setup_key(*request))))
        steps.out.complete = false;
    }
    const Vec2 size = doc::sheet_size(sheet);
    // Painted while this sheet is still the active one, because the projections held in the state
    // are those of the shown sheet.
    steps.pages.push_back(plot_shapes(paint_all(app, PaintTarget{now, &sheet, index, true}), size[0], size[1]));
    ++steps.next;
    steps.shown = false;
  }
  show_kept();
  // DXF and SVG take the front page, which exists because their start lists exactly one sheet.
  switch (steps.format) {
    case DrawingExportFormat::Pdf: steps.out.bytes = io::write_pdf(steps.pages); break;
    case DrawingExportFormat::Dxf: steps.out.bytes = io::write_dxf(steps.pages.front()); break;
    case DrawingExportFormat::Svg: steps.out.bytes = io::write_svg(steps.pages.front()); break;
  }
  return ExportStep::Done;
}

// Blocks its caller: with the default wait of 60 s per sheet, five slow sheets can take about five
// minutes. The step polls the projections itself, so the loop advances without any frame being
// drawn.
std::optional<DrawingExport> build_drawing_export(AppState& app, DrawingExportFormat format,
                                                  std::chrono::milliseconds wait) {
  std::optional<DrawingExportSteps> steps = start_drawing_export(app, format, wait);
  if (!steps) return std::nullopt;
  while (true) {
    switch (step_drawing_export(app, *steps)) {
      case ExportStep::Done: return std::move(steps->out);
      case ExportStep::Failed: return std::nullopt;
      case ExportStep::Waiting: std::this_thread::sleep_for(std::chrono::milliseconds(10)); break;
    }
  }
}

// Appends and never replaces: with "pdf", "plan.PDF" stays as it is and "plan.v2" becomes
// "plan.v2.pdf", where replacing the extension would lose the "v2".
std::filesystem::path with_extension(const std::filesystem::path& path, std::string_view extension) {
  const std::string text = path.string();
  const std::string suffix = "." + std::string(extension);
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // The length is checked first, since the subtraction would wrap round for a path shorter than
  // the suffix.
  if (lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0)
    return path;
  return std::filesystem::path(text + suffix);
}

namespace {

// An empty `built` stands both for no drawing at the start and for an export that failed on the
// way; the two share one message.
void report_drawing_export(AppState& app, const std::filesystem::path& path, std::optional<DrawingExport> built) {
  if (!built) {
    set_status(app.status, i18n::ui("Aucune mise en plan", "No drawing"), StatusKind::Warn);
    return;
  }
  if (auto written = persist::write_file_atomically(built->bytes, path); !written) {
    set_status_owned(app.status, written.error().message(), StatusKind::Critical);
    return;
  }
  // The file has been written by now: missing views lower the message to a warning but do not hold
  // the export back.
  if (!built->complete) {
    set_status_owned(app.status,
                     std::string(i18n::ui("Mise en plan exportee, vues incompletes : ",
                                          "Drawing exported with incomplete views: ")) +
                         persist::path_text(path),
                     StatusKind::Warn);
    return;
  }
  set_status_owned(app.status,
                   std::string(i18n::ui("Mise en plan exportee", "Drawing exported")) + " : " + persist::path_text(path),
                   StatusKind::Neutral);
}

}  // namespace

void export_drawing_to_path(AppState& app, DrawingExportFormat format, const std::filesystem::path& chosen) {
  std::optional<DrawingExportSteps> steps = start_drawing_export(app, format);
  if (!steps) {
    report_drawing_export(app, chosen, std::nullopt);
    return;
  }
  app.drawing->dialog_exports.push_back(
      DialogExport{std::move(*steps), with_extension(chosen, drawing_export_extension(format))});
}

bool step_dialog_exports(AppState& app) {
  // Still valid if the step resets the drawing state: `reset_drawing_state` assigns into the same
  // object and moves this list back into it.
  auto& exports = app.drawing->dialog_exports;
  while (!exports.empty()) {
    // Out of the state while it steps: a reset of the state meanwhile keeps it.
    DialogExport current = std::move(exports.front());
    exports.erase(exports.begin());
    const ExportStep step = step_drawing_export(app, current.steps);
    if (step == ExportStep::Waiting) {
      // Put back at the front, so that it resumes before exports queued after it and only one at a
      // time moves the active sheet.
      exports.insert(exports.begin(), std::move(current));
      return true;
    }
    report_drawing_export(app, current.path,
                          step == ExportStep::Done ? std::optional<DrawingExport>(std::move(current.steps.out))
                                                   : std::nullopt);
  }
  return false;
}

// Needs no projections, so unlike the drawing's export it is written within this call.
void export_parts_list_to_path(AppState& app, const std::filesystem::path& chosen) {
  auto csv = build_parts_list_csv(app);
  if (!csv) return;
  const std::filesystem::path path = with_extension(chosen, "csv");
  if (auto written = persist::write_file_atomically(*csv, path); !written) {
    set_status_owned(app.status, written.error().message(), StatusKind::Critical);
    return;
  }
  set_status_owned(app.status,
                   std::string(i18n::ui("Nomenclature exportee", "Parts list exported")) + " : " + persist::path_text(path),
                   StatusKind::Neutral);
}

namespace {

std::string shown_name(const AppState& app, std::string_view fallback) {
  return app.active_drawing < app.document->drawings.size() ? app.document->drawings[app.active_drawing].name
                                                             : std::string(fallback);
}

}  // namespace

void open_drawing_export_dialog(AppState& app, DrawingExportFormat format) {
  // Indexed by the enum's value, so the order must stay Pdf 0, Dxf 1, Svg 2.
  static constexpr std::string_view filter_names[] = {"PDF", "DXF", "SVG"};
  const std::string_view extension = drawing_export_extension(format);
  const FileFilter filter = make_file_filter(filter_names[static_cast<std::size_t>(format)], {extension});
  // `argument` carries the format through the dialog; `confirm_drawing_dialog` turns it back into
  // the enum when a path is chosen.
  app.files->dialog = FileDialog{.save = true,
                                 .title = std::string(i18n::ui("Exporter la mise en plan", "Export the drawing")),
                                 .filters = {filter},
                                 .proposed_name = shown_name(app, "mise-en-plan") + "." + std::string(extension),
                                 .id = "vextrel-drawing-export",
                                 .purpose = DialogPurpose::DrawingExport,
                                 .argument = static_cast<std::uint64_t>(format)};
}

void open_parts_list_export_dialog(AppState& app) {
  app.files->dialog = FileDialog{.save = true,
                                 .title = std::string(i18n::ui("Exporter la nomenclature", "Export the parts list")),
                                 .filters = {make_file_filter("CSV", {"csv"})},
                                 .proposed_name = shown_name(app, "nomenclature") + ".csv",
                                 .id = "vextrel-csv",
                                 .purpose = DialogPurpose::PartsListExport,
                                 .argument = 0};
}

bool confirm_drawing_dialog(AppState& app, const std::filesystem::path& path) {
  const auto& dialog = app.files->dialog;
  if (!dialog || (dialog->purpose != DialogPurpose::DrawingExport && dialog->purpose != DialogPurpose::PartsListExport))
    return false;
  // Taken out before the export runs, so the dialog is closed whatever the outcome. From here
  // `dialog` refers to an empty optional, and only `taken` may be read.
  const FileDialog taken = *std::exchange(app.files->dialog, std::nullopt);
  // The argument is a plain integer, so it is capped at 2, the last format, before the cast: a 7
  // would be exported as SVG.
  if (taken.purpose == DialogPurpose::PartsListExport) export_parts_list_to_path(app, path);
  else export_drawing_to_path(app, static_cast<DrawingExportFormat>(std::min<std::uint64_t>(taken.argument, 2)), path);
  return true;
}

}  // namespace vx::app
