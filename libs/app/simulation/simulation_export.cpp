/*
 * Writes the solved study out as a VTU results file or as one HTML page with its style and
 * pictures embedded. The dialog opened here comes back through the confirm function, which writes
 * the VTU at once but leaves a report as a path on the simulation state until the pending report
 * is written. A report is made in two steps: a builder gathers raw text, numbers and pixels from
 * the application, then a writer turns that into escaped HTML. Figures are drawn by changing the
 * live viewport and display settings, which are put back afterwards. Both exports pass the same
 * check on whether results are current or may be written out of date.
 */
#include "app/simulation/simulation_export.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "app/document/titles.hpp"
#include "app/documents/file_actions.hpp"
#include "app/simulation/result_display.hpp"
#include "app/simulation/result_number.hpp"
#include "app/simulation/simulation_rules.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/simulation/vtu_file.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/brep_form.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/text.hpp"
#include "raytrace/png_writer.hpp"
#include "render/offscreen.hpp"

namespace vx::app {

namespace {

std::string pair_text(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }

// Every report figure has this size, and a rendered picture is accepted if it holds 960 x 640 x 4
// = 2,457,600 bytes, one byte for each of four channels.
constexpr std::uint32_t kImageWidth = 960;
constexpr std::uint32_t kImageHeight = 640;

// Copied whole into the page head, so the report needs no file beside it. The class names num,
// muted, warn, withlegend, legend, lt and band are spelled out again in the writers below;
// renaming one here without the other loses its styling.
constexpr std::string_view kStyle =
    "\n"
    ":root { --ink:#1d232b; --ink2:#4b5563; --ink3:#8a94a3; --line:#dfe3e8; --bg:#ffffff; --accent:#1f4fbf; "
    "--bad:#c0392b; --good:#1e8449; }\n"
    "* { box-sizing: border-box; }\n"
    "body { margin: 0; background: #f4f5f7; color: var(--ink); font: 14px/1.5 \"Segoe UI\", system-ui, sans-serif; }\n"
    "main { max-width: 1100px; margin: 0 auto; padding: 32px 24px 64px; background: var(--bg); }\n"
    "header h1 { margin: 0 0 4px; font-size: 26px; }\n"
    "header p { margin: 0 0 16px; color: var(--ink2); }\n"
    "h2 { margin: 36px 0 12px; font-size: 18px; border-bottom: 1px solid var(--line); padding-bottom: 6px; }\n"
    "h3 { margin: 24px 0 8px; font-size: 15px; color: var(--accent); }\n"
    "dl { display: grid; grid-template-columns: max-content 1fr; gap: 4px 18px; margin: 0; }\n"
    "dt { color: var(--ink2); } dd { margin: 0; font-family: Consolas, \"Geist Mono\", monospace; }\n"
    "table { border-collapse: collapse; width: 100%; margin: 6px 0 12px; }\n"
    "th, td { text-align: left; padding: 5px 8px; border-bottom: 1px solid var(--line); }\n"
    "th { color: var(--ink2); font-weight: 600; font-size: 12px; text-transform: uppercase; letter-spacing: .03em; }\n"
    "td.num { font-family: Consolas, \"Geist Mono\", monospace; text-align: right; }\n"
    "td.bad { color: var(--bad); font-weight: 600; } td.good { color: var(--good); }\n"
    "figure { margin: 12px 0 18px; } figure img { max-width: 100%; border: 1px solid var(--line); border-radius: 6px; }\n"
    "figcaption { color: var(--ink2); font-size: 13px; margin-top: 4px; }\n"
    ".withlegend { display: flex; gap: 14px; align-items: flex-start; } .withlegend img { flex: 1; min-width: 0; }\n"
    ".legend { font-family: Consolas, monospace; font-size: 12px; } .legend .lt { font-family: \"Segoe UI\", "
    "sans-serif; font-weight: 600; margin-bottom: 4px; }\n"
    ".band { display: flex; align-items: center; gap: 6px; height: 20px; } .band span { width: 18px; height: 20px; "
    "display: inline-block; }\n"
    ".muted { color: var(--ink3); } .warn { color: #9a6700; }\n"
    "footer { margin-top: 40px; color: var(--ink3); font-size: 12px; }\n"
    "@media print { body { background: #fff; } main { padding: 0; } figure, table { break-inside: avoid; } }\n";

// Keys and values are escaped here, so callers hand over raw text; escaping earlier would show the
// entities to the reader.
void write_definition_list(std::string& out, const ReportPairs& pairs) {
  out += "<dl>";
  for (const auto& [key, value] : pairs) out += "<dt>" + escape_html(key) + "</dt><dd>" + escape_html(value) + "</dd>";
  out += "</dl>";
}

void write_report_table(std::string& out, const ReportTable& table) {
  // A table without rows becomes a single muted dash, so a study with no loads still shows its
  // heading with something under it.
  if (table.rows.empty()) {
    out += "<p class=\"muted\">\u2014</p>\n";
    return;
  }
  out += "<table><thead><tr>";
  for (const std::string& h : table.headers) out += "<th>" + escape_html(h) + "</th>";
  out += "</tr></thead><tbody>";
  for (const auto& row : table.rows) {
    out += "<tr>";
    // Column 0 holds names and stays left-aligned even when it reads as a number: a body called
    // "12" is text, while "12" in a later column gets the right-aligned numeric class.
    for (std::size_t i = 0; i < row.size(); ++i)
      out += (i > 0 && numeric_cell(row[i]) ? "<td class=\"num\">" : "<td>") + escape_html(row[i]) + "</td>";
    out += "</tr>";
  }
  out += "</tbody></table>";
}

void write_report_figure(std::string& out, const ReportFigure& figure) {
  // A codec failure leaves the bytes written so far: none here, and the figure is still written.
  const std::vector<std::uint8_t> png = raytrace::write_png(figure.width, figure.height, figure.pixels).value_or(std::vector<std::uint8_t>{});
  // The picture travels inside the page as a base64 data address. The cast only reinterprets the
  // bytes for the encoder; an empty vector gives an empty view.
  const std::string data = doc::encode_base64(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  const std::string img = "<img src=\"data:image/png;base64," + data + "\" alt=\"" + escape_html(figure.caption) + "\">";
  out += "<figure>";
  if (!figure.legend) {
    out += img;
  } else {
    const ReportLegend& legend = *figure.legend;
    out += "<div class=\"withlegend\">" + img + "<div class=\"legend\"><div class=\"lt\">" + escape_html(legend.title) +
           "</div>";
    // Bands are written from the highest down, and the unsigned counter is tested before it is
    // decremented, so the loop ends cleanly after band 0. Band k carries label k + 1, its upper
    // edge: with 12 colours and 13 labels the first row is colour 11 with label 12, the top of the
    // range.
    for (std::size_t k = legend.colours.size(); k-- > 0;) {
      const auto& c = legend.colours[k];
      const std::string label = k + 1 < legend.labels.size() ? legend.labels[k + 1] : std::string();
      out += fmt::format("<div class=\"band\"><span style=\"background:rgb({},{},{})\"></span>{}</div>", c[0], c[1], c[2],
                         escape_html(label));
    }
    // The lowest edge, label 0, has no band above it left to sit on, so it gets a last row with an
    // uncoloured swatch.
    out += "<div class=\"band\"><span></span>" + escape_html(legend.labels.empty() ? std::string() : legend.labels[0]) +
           "</div></div></div>";
  }
  out += "<figcaption>" + escape_html(figure.caption) + "</figcaption></figure>";
}

// The text is written unescaped, which holds because the callers pass fixed wording. Titles and
// case names coming from the report go through escape_html at their own call sites instead.
void heading(std::string& out, std::string_view text) { out += "<h2>" + std::string(text) + "</h2>"; }

// Tells whether a whitespace character starts at byte i of UTF-8 text and, on success, sets length
// to its size in bytes. On failure length keeps its old value, so test the result first. i must be
// below s.size().
bool unicode_space_at(std::string_view s, std::size_t i, std::size_t& length) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return length = 1, true;
  // These take two bytes (the first two entries) or three bytes (the others) in UTF-8, which is
  // why the backward scan in trimmed looks at most three bytes back.
  static constexpr std::string_view kWide[] = {"\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                               "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
                                               "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  for (std::string_view w : kWide)
    if (s.substr(i, w.size()) == w) return length = w.size(), true;
  return false;
}

// Returns a view into the caller's text, valid as long as that text lives. Text made only of
// whitespace gives an empty view.
std::string_view trimmed(std::string_view s) {
  std::size_t n = 0;
  while (!s.empty() && unicode_space_at(s, 0, n)) s.remove_prefix(n);
  bool more = true;
  while (more && !s.empty()) {
    more = false;
    // UTF-8 can't be read backwards directly, so this tries starts 1, 2 and 3 bytes before the end
    // and takes a space only if it reaches exactly to the end. In "1 mm" the space 3 bytes back
    // has length 1, not 3, so nothing is cut; a trailing U+202F matches at 3 with length 3.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, s.size()); ++back)
      if (unicode_space_at(s, s.size() - back, n) && n == back) {
        s.remove_suffix(back);
        more = true;
        break;
      }
  }
  return s;
}

std::string quantity_label(ShownQuantity q) {
  switch (q) {
    case ShownQuantity::Displacement: return pair_text("Deplacement", "Displacement");
    case ShownQuantity::VonMises: return "Von Mises";
    case ShownQuantity::MaxPrincipal: return pair_text("Contrainte principale max.", "Max. principal stress");
    case ShownQuantity::MinPrincipal: return pair_text("Contrainte principale min.", "Min. principal stress");
    case ShownQuantity::Safety: return pair_text("Coefficient de securite", "Safety factor");
  }
  return {};
}

// The safety factor is a ratio and has an empty unit; callers leave out the parentheses for it
// rather than print an empty pair.
std::string_view quantity_unit(ShownQuantity q) {
  return q == ShownQuantity::Displacement ? "mm" : q == ShownQuantity::Safety ? "" : "MPa";
}

// The viewport drawn offscreen from the isometric direction, framed on its mesh; the camera and the
// selection are put back.
std::optional<std::vector<std::uint8_t>> render_report_view(AppState& app, render::OffscreenRenderer& renderer) {
  // The caller sets the quantity, deformation mode and shape flag on the state before calling, and
  // reads the display range from the state afterwards, so the refresh has to come before anything
  // is drawn.
  refresh_result_display(app);
  render::Viewport& viewport = app.simulation->viewport;
  const render::OrbitCamera saved = viewport.camera;
  // Taking the selection and marked faces out, rather than copying them, leaves both empty during
  // the drawing, so no highlight shows in the figure. Every path below has to reach the lines that
  // put them back.
  render::SelectionSet selection = std::exchange(viewport.selection, {});
  std::vector<std::uint32_t> marked = std::exchange(viewport.marked_faces, {});
  render::OrbitCamera camera = viewport.camera;
  // Yaw is -45 degrees and pitch 0.615 rad, about 35.2 degrees, the elevation of an isometric
  // view. Without a mesh, or with an empty one, the target, distance and clip planes stay those of
  // the user's camera.
  camera.yaw = -std::numbers::pi_v<float> / 4;
  camera.pitch = 0.615f;
  camera.roll = 0.0f;
  if (viewport.mesh && !viewport.mesh->positions.empty()) {
    // Starting from infinities lets the first vertex set both corners of the box, wherever the
    // mesh lies.
    std::array<float, 3> lo{INFINITY, INFINITY, INFINITY};
    std::array<float, 3> hi{-INFINITY, -INFINITY, -INFINITY};
    for (const auto& p : viewport.mesh->positions)
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], p[i]);
        hi[i] = std::max(hi[i], p[i]);
      }
    camera.target = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    // Half the diagonal of the box is the radius of a sphere around it: a 30 x 40 x 120 box has
    // diagonal 130, so r = 65.
    const float r = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) / 2;
    // A sphere of radius r just fills the view height at r / sin(fov / 2), and the factor 1.5
    // leaves a margin. With r = 65 and a half angle of 30 degrees this gives 65 / 0.5 * 1.5 = 195.
    // The image is wider than it is high, so the vertical angle is the tighter one. The floor on r
    // keeps the distance above zero when all vertices coincide.
    camera.distance = std::max(r, 0.001f) / std::sin(camera.fov_y / 2) * 1.5f;
    // Clip planes scale with the distance so that small and large parts both fit between them: at
    // 195 they are 0.195 and 19,500. The floor of 0.01 keeps the near plane off zero for tiny
    // parts.
    camera.near = std::max(0.001f * camera.distance, 0.01f);
    camera.far = 100.0f * camera.distance;
  }
  auto pixels = render::render_to_image(renderer, viewport, camera, kImageWidth, kImageHeight, app.view_colours);
  // The viewport is restored before the result is checked, so a failed rendering leaves the user's
  // view as it was too.
  viewport.camera = saved;
  viewport.selection = std::move(selection);
  viewport.marked_faces = std::move(marked);
  if (!pixels || pixels->size() != std::size_t{kImageWidth} * kImageHeight * 4) return std::nullopt;
  return std::move(*pixels);
}

// Picks one of three cells: 0 is the name, 1 is E, and any other value gives the yield limit. A
// body without a material shows a dash in all three.
std::string material_cell(const std::optional<doc::SimMaterial>& m, int which) {
  if (!m) return "-";
  if (which == 0) return m->name;
  return format_result_number(which == 1 ? m->e : m->fy);
}

std::string count_text(std::size_t n) { return std::to_string(n); }

}  // namespace

// The refusal returned by both exports when results may not be written. The text below is
// different: it goes inside a report that is written although its results are outdated.
std::string stale_results_text() {
  return pair_text("calculez d'abord l'etude (resultats a jour)", "solve the study first (up-to-date results)");
}

std::string outdated_results_text() {
  return pair_text("Resultats perimes : le design ou l'etude ont change", "Outdated results: the design or the study changed");
}

namespace {

// The results the export may write: current ones, or those kept out of date when it allows them.
bool writable_results(AppState& app, StaleResults stale) {
  return simulation_results_current(app) || (stale == StaleResults::Written && simulation_results_shown(app));
}

}  // namespace

// The check comes first because the lines after it dereference the stored results and their
// outcome. The meshes are those kept with the results, so they match the solution they are written
// with. A failed conversion returns its error before the file is touched.
std::expected<void, std::string> export_results_vtu(AppState& app, const std::string& path, StaleResults stale) {
  if (!writable_results(app, stale)) return std::unexpected(stale_results_text());
  const StudyResults& results = *app.simulation->results;
  auto bytes = results_to_vtu(results.meshes, results.outcome->solution);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return write_result_file(path, *bytes);
}

void open_study_export_dialog(AppState& app, StudyExport what) {
  // Asks for results that are shown, not necessarily current: outdated ones can be exported from
  // here, and the closing status then says so as a warning.
  if (!simulation_results_shown(app)) {
    set_status(app.status, i18n::ui("Calculez d'abord l'etude", "Solve the study first"), StatusKind::Warn);
    return;
  }
  const bool report = what == StudyExport::Report;
  const std::string extension = report ? "html" : "vtu";
  FileDialog dialog;
  dialog.save = true;
  dialog.title = i18n::ui("Exporter l'etude", "Export the study");
  dialog.filters = {FileFilter{report ? "HTML" : "VTU", {extension}}};
  dialog.proposed_name = document_title(app) + "." + extension;
  dialog.id = "vextrel-simulation";
  dialog.purpose = DialogPurpose::StudyExport;
  // The choice between report and VTU rides along as a number and is cast back when the dialog is
  // confirmed.
  dialog.argument = static_cast<std::uint64_t>(what);
  app.files->dialog = std::move(dialog);
}

// Returns false, leaving the dialog in place, when none is open or it belongs to another purpose.
// True means the dialog was handled here, not that the export worked: a failed write shows up on
// the status line.
bool confirm_simulation_dialog(AppState& app, const std::filesystem::path& path) {
  auto& dialog = app.files->dialog;
  if (!dialog || dialog->purpose != DialogPurpose::StudyExport) return false;
  // Has to be read before the reset on the next line, which destroys the dialog holding the
  // argument.
  const auto what = static_cast<StudyExport>(dialog->argument);
  dialog.reset();
  if (what == StudyExport::Report) {
    // Nothing is written yet for a report. The path waits for write_pending_report, which has the
    // offscreen renderer for the figures; a second confirmation before then replaces the first
    // path.
    app.simulation->pending_report_path = path.string();
    return true;
  }
  const bool current = simulation_results_current(app);
  if (auto written = export_results_vtu(app, path.string(), StaleResults::Written); !written)
    set_status_owned(app.status, std::move(written.error()), StatusKind::Critical);
  else if (current)
    set_status_owned(app.status, i18n::ui_english() ? "Results written: " + path.string() : "Resultats ecrits : " + path.string(),
                     StatusKind::Ok);
  else
    set_status_owned(app.status,
                     i18n::ui_english() ? "Outdated results written: " + path.string()
                                        : "Resultats perimes ecrits : " + path.string(),
                     StatusKind::Warn);
  return true;
}

// Replaces the ampersand, both angle brackets and the double quote. Apostrophes pass unchanged, so
// attribute values built from the result must be in double quotes. Working byte by byte is fine
// for UTF-8, whose multi-byte characters contain none of these four. Apply it once: a second pass
// would escape the ampersands of the first.
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Decides alignment, not validity: it accepts text that starts like a number and holds only
// digits, separators, signs and the exponent letter. "1.2e-5" and "1, 2, 3" pass, while "250 MPa"
// stops at the M and "3 / 2" at the slash.
bool numeric_cell(std::string_view text) {
  const std::string_view t = trimmed(text);
  if (t.empty()) return false;
  // The typographic minus and the narrow no-break space take three bytes each in UTF-8, so they
  // are compared as strings and skipped by their full length; stepping one byte would land inside
  // the character.
  static constexpr std::string_view kMinus = "\u2212";
  static constexpr std::string_view kNarrow = "\u202F";
  const char first = t.front();
  if (!((first >= '0' && first <= '9') || first == '+' || first == '-' || t.starts_with(kMinus))) return false;
  bool digit = false;
  for (std::size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      ++i;
    } else if (c == ' ' || c == ',' || c == '.' || c == ';' || c == 'e' || c == '+' || c == '-') {
      ++i;
    } else if (t.substr(i, kMinus.size()) == kMinus) {
      i += kMinus.size();
    } else if (t.substr(i, kNarrow.size()) == kNarrow) {
      i += kNarrow.size();
    } else {
      return false;
    }
  }
  // At least one digit is required, so the lone "-" used for a missing value isn't treated as a
  // number.
  return digit;
}

std::string_view report_style() { return kStyle; }

// Depends on the report and the interface language alone, with no access to the study. Text fields
// of the report are escaped on the way out, so the report itself must hold raw text.
std::string write_report_html(const SimulationReport& report) {
  std::string out;
  // The style goes in as an argument, not as part of the format string, because fmt would read the
  // braces of the CSS as placeholders.
  out += fmt::format(
      "<!doctype html><html lang=\"{}\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width, initial-scale=1\"><title>{}</title><style>{}</style></head><body><main>",
      i18n::ui_english() ? "en" : "fr", escape_html(report.title), report_style());
  out += "<header><h1>" + escape_html(report.title) + "</h1><p>" + escape_html(report.subtitle) + "</p>";
  write_definition_list(out, report.facts);
  out += "</header>";
  heading(out, i18n::ui("Corps et matériaux", "Bodies and materials"));
  write_report_table(out, report.bodies);
  heading(out, i18n::ui("Maillage", "Mesh"));
  write_definition_list(out, report.mesh);
  // Contacts are the one table whose heading disappears when there are no rows; the other tables
  // keep theirs and show a dash.
  if (!report.contacts.rows.empty()) {
    heading(out, "Contacts");
    write_report_table(out, report.contacts);
  }
  heading(out, i18n::ui("Appuis", "Supports"));
  write_report_table(out, report.supports);
  heading(out, i18n::ui("Charges", "Loads"));
  write_report_table(out, report.loads);
  for (const ReportCase& c : report.cases) {
    out += fmt::format("<h2>{} \u2014 {}</h2>", i18n::ui("Résultats", "Results"), escape_html(c.name));
    write_definition_list(out, c.summary);
    for (const ReportFigure& f : c.figures) write_report_figure(out, f);
  }
  for (const ReportSection& s : report.sections) {
    out += "<h2>" + escape_html(s.title) + "</h2>";
    write_definition_list(out, s.entries);
    for (const ReportFigure& f : s.figures) write_report_figure(out, f);
  }
  if (!report.warnings.empty()) {
    out += "<h2>" + std::string(i18n::ui("Avertissements", "Warnings")) + "</h2><ul>";
    for (const std::string& w : report.warnings) out += "<li class=\"warn\">" + escape_html(w) + "</li>";
    out += "</ul>";
  }
  out += "<footer>" + escape_html(report.footer) + "</footer></main></body></html>";
  return out;
}

// Twelve bands need thirteen edges, lowest first: a range of 0 to 120 gives 0, 10, 20 up to 120.
// The legend writer relies on this order and on there being one more label than colours.
std::vector<std::string> legend_band_labels(double low, double high) {
  std::vector<std::string> labels;
  for (int i = 0; i <= 12; ++i) labels.push_back(format_result_number(low + i * (high - low) / 12));
  return labels;
}

std::string format_result_vector(const std::array<double, 3>& v) { return i18n::format_point_auto(v[0], v[1], v[2]); }

// Gathers everything the page shows. With a null renderer the report is built from text and
// numbers alone, and a figure that fails to draw is left out without failing the report.
std::expected<SimulationReport, std::string> build_simulation_report(AppState& app, render::OffscreenRenderer* renderer,
                                                                     StaleResults stale) {
  if (!writable_results(app, stale)) return std::unexpected(stale_results_text());
  SimulationState& state = *app.simulation;
  const bool assembly = app.edit_mode == EditMode::Assembly;
  const bool outdated = !simulation_results_current(app);
  // Results out of date are told with the supports, loads and materials they were solved for.
  const doc::Simulation study = outdated && state.results->study ? *state.results->study : active_study(app);
  // An assembly index past the end leaves the name empty instead of reading outside the list.
  std::string name;
  if (assembly) {
    if (app.active_assembly < app.document->assemblies.size()) name = app.document->assemblies[app.active_assembly].name;
  } else {
    name = app.document->parts[active_part(app)].name;
  }
  SimulationReport report;
  report.title = i18n::ui_english() ? "Study of " + name : "Etude de " + name;
  report.subtitle = pair_text("Calcul statique lineaire (Quorlax)", "Linear static analysis (Quorlax)");
  const std::string version(kVersion);
  report.facts = {{"Document", document_title(app)},
                  {pair_text("Fichier", "File"), app.document_path ? app.document_path->string() : std::string("-")},
                  {"Version", version}};
  if (outdated) report.facts.emplace_back(pair_text("Resultats", "Results"), outdated_results_text());
  report.footer = "Vextrel " + version;

  report.bodies.headers = {pair_text("Corps", "Body"), pair_text("Materiau", "Material"), "E (MPa)",
                           pair_text("Limite (MPa)", "Yield (MPa)"), "Elements", pair_text("Noeuds", "Nodes")};
  for (const StudyBodyMesh& entry : state.meshes) {
    const std::optional<doc::SimMaterial> material = study_body_material(app, study, entry.identity);
    // The outcome may hold something other than a mesh, and the shared pointer itself may be
    // empty; both cases count as 0 elements and 0 nodes, and the body keeps its row.
    const auto* mesh = std::get_if<SharedFemMesh>(&entry.outcome);
    const bool meshed = mesh && *mesh;
    report.bodies.rows.push_back({entry.name, material_cell(material, 0), material_cell(material, 1),
                                  material_cell(material, 2), count_text(meshed ? (*mesh)->element_count() : 0),
                                  count_text(meshed ? (*mesh)->nodes.size() : 0)});
  }
  // A size of zero or less is reported as automatic.
  report.mesh = {{"Elements", study.mesh.order == doc::ElementOrder::Quadratic ? "T10" : "T4"},
                 {pair_text("Taille (mm)", "Size (mm)"),
                  study.mesh.size > 0 ? format_result_number(study.mesh.size) : pair_text("automatique", "automatic")},
                 {pair_text("Tailles locales", "Local sizes"), count_text(study.mesh.local.size())}};

  report.contacts.headers = {"Contact", pair_text("Genre", "Kind"), "Faces A / B", "Tolerance (mm)"};
  for (const doc::SimContact& c : study.contacts) {
    const std::string kind = c.kind == doc::ContactType::Bonded    ? pair_text("colle", "bonded")
                             : c.kind == doc::ContactType::Sliding ? pair_text("glissant", "sliding")
                                                                   : std::string("unilateral");
    report.contacts.rows.push_back(
        {c.name, kind, fmt::format("{} / {}", c.a.size(), c.b.size()), format_result_number(c.tolerance)});
  }
  report.supports.headers = {pair_text("Appui", "Support"), pair_text("Genre", "Kind"), "Faces"};
  for (const doc::SimSupport& s : study.supports) {
    std::string kind;
    if (std::holds_alternative<doc::support_type::Fixed>(s.kind)) kind = pair_text("encastrement", "fixed");
    else if (std::holds_alternative<doc::support_type::Normal>(s.kind)) kind = pair_text("appui glissant", "sliding");
    else {
      // The remaining kind prescribes a displacement per axis. An unset axis prints a dash, which
      // differs from a prescribed zero: with x = 0 and y unset, the cell shows a zero and then a
      // dash.
      const auto& d = std::get<doc::support_type::Displacement>(s.kind);
      auto part = [](const std::optional<double>& v) { return v ? format_result_number(*v) : std::string("-"); };
      kind = fmt::format("{} ({}, {}, {}) mm", i18n::ui("impose", "imposed"), part(d.value[0]), part(d.value[1]),
                         part(d.value[2]));
    }
    report.supports.rows.push_back({s.name, kind, count_text(s.faces.size())});
  }
  report.loads.headers = {pair_text("Charge", "Load"), pair_text("Genre", "Kind"), pair_text("Valeur", "Value"), "Faces"};
  for (const doc::SimLoad& l : study.loads) {
    std::string kind;
    std::string value;
    if (const auto* f = std::get_if<doc::load_type::Force>(&l.kind)) {
      kind = "force";
      value = format_result_vector({f->value[0], f->value[1], f->value[2]}) + " N";
    } else if (const auto* p = std::get_if<doc::load_type::Pressure>(&l.kind)) {
      kind = pair_text("pression", "pressure");
      value = format_result_number(p->value) + " MPa";
    } else if (const auto* g = std::get_if<doc::load_type::Gravity>(&l.kind)) {
      kind = pair_text("pesanteur", "gravity");
      value = format_result_vector({g->value[0], g->value[1], g->value[2]}) + " mm/s2";
    }
    report.loads.rows.push_back({l.name, kind, value, count_text(l.faces.size())});
  }

  ReportCase result_case{load_case_name(1), {}, {}};
  for (const ShownQuantity q : {ShownQuantity::Displacement, ShownQuantity::VonMises, ShownQuantity::MaxPrincipal,
                                ShownQuantity::MinPrincipal, ShownQuantity::Safety}) {
    // A quantity without a range gets no row, so the summary can be shorter than five entries.
    const auto range = result_range(app, q);
    if (!range) continue;
    const std::string label = quantity_label(q);
    const std::string unit(quantity_unit(q));
    std::string key;
    // The maximum is the figure of interest for the first three quantities. The minimum principal
    // stress and the safety factor take the low end instead: a safety range of 1.8 to 40 is
    // reported as 1.8.
    double value = range->second;
    switch (q) {
      case ShownQuantity::Displacement:
      case ShownQuantity::VonMises: key = fmt::format("{} max. ({})", label, unit); break;
      case ShownQuantity::MaxPrincipal: key = fmt::format("{} ({})", label, unit); break;
      case ShownQuantity::MinPrincipal:
        key = fmt::format("{} ({})", label, unit);
        value = range->first;
        break;
      case ShownQuantity::Safety:
        key = label + " min.";
        value = range->first;
        break;
    }
    result_case.summary.emplace_back(std::move(key), format_result_number(value));
  }
  // Placed ahead of the solver's own warnings, so the reader meets it first in that list.
  if (outdated) report.warnings.push_back(outdated_results_text());
  report.warnings.insert(report.warnings.end(), state.results->outcome->warnings.begin(),
                         state.results->outcome->warnings.end());

  if (renderer) {
    // The figures are drawn through the same state fields the user's display uses, so the three
    // settings are saved here and restored after the loop. A failed figure uses continue, not
    // return, so that the restore is still reached.
    const ShownQuantity quantity = state.result_quantity;
    const DeformationMode deformation = state.deformation_mode;
    const bool shape = state.show_optimised_shape;
    state.show_optimised_shape = false;
    state.deformation_mode = DeformationMode::Scaled;
    for (const ShownQuantity q : {ShownQuantity::VonMises, ShownQuantity::Displacement, ShownQuantity::Safety}) {
      state.result_quantity = q;
      auto pixels = render_report_view(app, *renderer);
      if (!pixels) continue;
      ReportFigure figure;
      const std::string label = quantity_label(q);
      figure.caption = i18n::ui_english() ? label + " on the scaled deformed shape" : label + " sur la deformee amplifiee";
      figure.pixels = std::move(*pixels);
      figure.width = kImageWidth;
      figure.height = kImageHeight;
      // Read after the rendering, when the range belongs to the quantity just drawn. Without one,
      // the figure goes out with no legend.
      if (const auto range = state.result_display_range) {
        ReportLegend legend;
        legend.title = q == ShownQuantity::Safety ? label : fmt::format("{} ({})", label, quantity_unit(q));
        for (std::size_t band = 0; band < 12; ++band) legend.colours.push_back(result_band_colour(band, q));
        legend.labels = legend_band_labels(range->first, range->second);
        figure.legend = std::move(legend);
      }
      result_case.figures.push_back(std::move(figure));
    }
    state.result_quantity = quantity;
    state.deformation_mode = deformation;
    state.show_optimised_shape = shape;
    // The key is cleared along with the restore, so it no longer stands for the display prepared
    // for the last figure.
    state.result_display_key.clear();
  }
  report.cases.push_back(std::move(result_case));

  if (topology_results_current(app) && state.topology) {
    const StudyTopologyResult& t = *state.topology;
    // The last history entry is the final state, as compliance then kept volume fraction; an empty
    // history reads as zeros. A fraction of 0.3 becomes 30 percent, formatted with one decimal.
    const auto [c, v] = t.history.empty() ? std::pair<double, double>{0.0, 0.0} : t.history.back();
    ReportSection section{pair_text("Optimisation topologique", "Topology optimization"), {}, {}};
    section.entries.emplace_back(pair_text("Volume garde", "Kept volume"), i18n::format_number(v * 100.0, 1) + " %");
    section.entries.emplace_back(pair_text("Souplesse (mJ)", "Compliance (mJ)"), format_result_number(c));
    if (renderer) {
      section.entries.emplace_back("Iterations", count_text(t.history.size()));
      // Only the shape flag changes for this picture; the quantity and deformation mode are
      // already back to the user's. The flag is restored before the pixels are checked, so a
      // failed drawing doesn't leave the optimised shape on.
      const bool shape = state.show_optimised_shape;
      state.show_optimised_shape = true;
      auto pixels = render_report_view(app, *renderer);
      state.show_optimised_shape = shape;
      state.result_display_key.clear();
      if (pixels) {
        const std::string threshold = format_result_number(study.topology.threshold);
        section.figures.push_back({i18n::ui_english() ? fmt::format("Optimized shape (threshold {})", threshold)
                                                      : fmt::format("Forme optimisee (seuil {})", threshold),
                                   std::move(*pixels), std::nullopt, kImageWidth, kImageHeight});
      }
    }
    report.sections.push_back(std::move(section));
  }
  return report;
}

// A refused or failed build returns its message before anything is written to the path.
std::expected<void, std::string> export_report_html(AppState& app, const std::string& path,
                                                    render::OffscreenRenderer* renderer, StaleResults stale) {
  auto report = build_simulation_report(app, renderer, stale);
  if (!report) return std::unexpected(std::move(report.error()));
  return write_result_file(path, write_report_html(*report));
}

void write_pending_report(AppState& app) {
  // Taking the path out clears the request before the work starts, so a report that fails is
  // reported once and not tried again on the next call. With no path waiting, the call does
  // nothing.
  std::optional<std::string> path = std::exchange(app.simulation->pending_report_path, std::nullopt);
  if (!path) return;
  // Decides between the plain success message and the outdated warning, since the export below
  // accepts both kinds of results. A missing offscreen renderer is passed on as null and gives a
  // report without figures.
  const bool current = simulation_results_current(app);
  if (auto written = export_report_html(app, *path, app.offscreen.get(), StaleResults::Written); !written)
    set_status_owned(app.status, std::move(written.error()), StatusKind::Critical);
  else if (current)
    set_status_owned(app.status, i18n::ui_english() ? "Report written: " + *path : "Rapport ecrit : " + *path,
                     StatusKind::Ok);
  else
    set_status_owned(app.status,
                     i18n::ui_english() ? "Report of outdated results written: " + *path
                                        : "Rapport de resultats perimes ecrit : " + *path,
                     StatusKind::Warn);
}

}  // namespace vx::app
