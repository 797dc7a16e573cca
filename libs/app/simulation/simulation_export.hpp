#pragma once
// The files results leave the workspace as: the VTU result file and the self-contained HTML report
// (style sheet inline, images as base64 PNG). Both are written beside the target and renamed over it,
// from current results, or from results kept out of date when the window's dialog asks (the report then
// says so). UI thread only.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::render {
class OffscreenRenderer;
}

namespace vx::app {

struct AppState;

// "calculez d'abord l'etude (resultats a jour)" / "solve the study first (up-to-date results)".
std::string stale_results_text();

// Whether results kept out of date (`simulation_results_shown`) may be written, or current ones only.
enum class StaleResults : std::uint8_t { Refused = 0, Written = 1 };

std::expected<void, std::string> export_results_vtu(AppState& app, const std::string& path,
                                                    StaleResults stale = StaleResults::Refused);

// "Resultats perimes : le design ou l'etude ont change" / "Outdated results: the design or the study changed".
std::string outdated_results_text();

// The save dialog both study exports share ("vextrel-simulation", one filter, "{title}.{ext}"); without
// results shown only the status line's "Solve the study first" (Warn). A newer request replaces it.
enum class StudyExport : std::uint8_t { Report = 0, Vtu = 1 };
void open_study_export_dialog(AppState& app, StudyExport what);
// The frame's answer to a confirmed study export dialog: the VTU file is written at once, the report
// waits in `pending_report_path` for the next frame update. False for another purpose.
bool confirm_simulation_dialog(AppState& app, const std::filesystem::path& path);
// At the frame update, before the interface: a waiting report written with the window's renderer
// (none: no images), its outcome on the status line.
void write_pending_report(AppState& app);

struct ReportTable {
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;
};
using ReportPairs = std::vector<std::pair<std::string, std::string>>;

struct ReportLegend {
  std::string title;
  std::vector<std::array<std::uint8_t, 3>> colours;  // lowest band first
  std::vector<std::string> labels;                   // one more than colours, lowest boundary first
};

struct ReportFigure {
  std::string caption;
  std::vector<std::uint8_t> pixels;  // RGBA, rows from the top
  std::optional<ReportLegend> legend;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct ReportCase {
  std::string name;
  ReportPairs summary;
  std::vector<ReportFigure> figures;
};

struct ReportSection {
  std::string title;
  ReportPairs entries;
  std::vector<ReportFigure> figures;
};

struct SimulationReport {
  std::string title;
  std::string subtitle;
  ReportPairs facts;
  ReportTable bodies;
  ReportPairs mesh;
  ReportTable contacts;
  ReportTable supports;
  ReportTable loads;
  std::vector<ReportCase> cases;
  std::vector<ReportSection> sections;
  std::vector<std::string> warnings;
  std::string footer;
};

// The four characters HTML gives meaning to, escaped; the apostrophe stays.
std::string escape_html(std::string_view text);
// A cell outside the first column reads as a number: digits with signs, separators and exponents only.
bool numeric_cell(std::string_view text);
// The inline style sheet of the page.
std::string_view report_style();
std::string write_report_html(const SimulationReport& report);

// The 13 boundaries of the 12 legend bands over [low, high].
std::vector<std::string> legend_band_labels(double low, double high);
// "({x}, {y}, {z})" with each component as a result number.
std::string format_result_vector(const std::array<double, 3>& v);

// The report's content; images only with a renderer (960 × 640, the display choices restored after).
// Results kept out of date are described with the study they were solved for, and named out of date in
// the header's facts and first among the warnings.
std::expected<SimulationReport, std::string> build_simulation_report(AppState& app, render::OffscreenRenderer* renderer,
                                                                     StaleResults stale = StaleResults::Refused);
std::expected<void, std::string> export_report_html(AppState& app, const std::string& path,
                                                    render::OffscreenRenderer* renderer,
                                                    StaleResults stale = StaleResults::Refused);

}  // namespace vx::app
