// The drawing tools on a real part: a drawing made, dimensioned, annotated and exported, checked by the
// outside readers (qpdf, poppler, ezdxf, librsvg), and the refusals of the tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <variant>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/jobs/document_job_slot.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "testing/temp_folder.hpp"
#include "tools/dispatch.hpp"
#include "tools/tests/tool_test_support.hpp"

namespace vx::tools {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The command's exit status and its output (standard error joined).
std::pair<int, std::string> run(const std::string& command) {
  const std::filesystem::path out = std::filesystem::temp_directory_path() / ("vx-drawing-run-" + std::to_string(::getpid()));
  const int status = std::system((command + " > '" + out.string() + "' 2>&1").c_str());
  std::string text = read_file(out);
  std::filesystem::remove(out);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// The edge of the plate's model that runs along z at its smallest (or largest) x and smallest y.
std::size_t vertical_edge(const app::AppState& app, bool largest_x) {
  const auto& edges = app.evaluation->model->topology.edges;
  double x = largest_x ? -1e300 : 1e300, y = 1e300;
  for (const auto& e : edges)
    for (const auto& p : e.points) {
      x = largest_x ? std::max(x, p.x) : std::min(x, p.x);
      y = std::min(y, p.y);
    }
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const auto& p = edges[i].points;
    if (p.size() >= 2 && std::abs(p.front().x - x) < 1e-6 && std::abs(p.back().x - x) < 1e-6 &&
        std::abs(p.front().y - y) < 1e-6 && std::abs(p.back().y - y) < 1e-6 && std::abs(p.front().z - p.back().z) > 1)
      return i;
  }
  ADD_FAILURE() << "no vertical edge at x = " << x;
  return 0;
}

app::AppState plate_state() {
  auto app = fresh_state();
  ok(app, "set_parameter", R"({"name": "length", "expression": "80 mm"})");
  ok(app, "primitive", R"({"shape": "box", "width": 80, "depth": 40, "height": 10})");
  ok(app, "bind", R"({"feature": 1, "field": "width", "expression": "length"})");
  return app;
}

TEST(DrawingTools, PlateDrawingFollowsTheModelAndExports) {
  English lang(true);
  auto app = plate_state();
  const std::size_t steps = app.journal->done.size();
  Json made = ok(app, "new_drawing", R"({"title": "plate"})");
  EXPECT_EQ(made["name"], "MiseEnPlan1");
  EXPECT_EQ(made["error"], Json());
  ASSERT_EQ(made["sheets"][0]["views"].size(), 4u);
  // The creation, its settings and the arrangement are one step.
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  const Json front = made["sheets"][0]["views"][0];
  EXPECT_NE(front["at"], Json::array({210.0, 148.5})) << "the standard views were laid out";

  // A section across the front view and a detail of it.
  Json section = ok(app, "add_drawing_view", R"({"kind": "section", "parent": 1, "line": [[0, -20], [0, 20]]})");
  EXPECT_EQ(section["sheets"][0]["views"][4]["kind"], "Section");
  Json detail = ok(app, "add_drawing_view", R"({"kind": "detail", "parent": 1, "center": [40, 5], "radius": 8})");
  EXPECT_EQ(detail["sheets"][0]["views"][5]["scale"], 2 * front["scale"].get<double>());

  // The length of the plate, between its left and right edges in the front view.
  const std::size_t left = vertical_edge(app, false), right = vertical_edge(app, true);
  Json dimension = ok(app, "add_drawing_dimension",
                      Json{{"view", 1}, {"kind", "horizontal"}, {"precision", 0}, {"at", Json::array({0, 30})},
                           {"refs", Json::array({Json{{"edge", left}}, Json{{"edge", right}}})}});
  EXPECT_EQ(dimension["refs"], json(R"(["ok", "ok"])"));
  const doc::Dimension& stored = app.document->drawings[0].sheets[0].dimensions.front();
  auto value = app::dimension_value(app, stored);
  ASSERT_TRUE(value);
  EXPECT_NEAR(value->value, 80.0, 1e-6);

  ok(app, "add_drawing_annotation", R"({"view": 1, "annotation": {"Balloon": {"target": [0, 0], "at": [30, 30], "part": "Part1"}}})");
  ok(app, "add_drawing_annotation", R"({"annotation": {"Text": {"at": [30, 250], "text": "Note", "height": 5}}})");
  Json listed = ok(app, "drawing_command", R"({"command": "parts_list"})");
  EXPECT_EQ(listed["sheets"][0]["tables"], 1);
  EXPECT_EQ(app.document->drawings[0].sheets[0].tables.front().at[1], 78.0);

  // The model edit reaches the dimension once the sheet is projected again.
  ok(app, "set_parameter", R"({"name": "length", "expression": "120 mm"})");
  ok(app, "drawing_info", "{}");
  value = app::dimension_value(app, app.document->drawings[0].sheets[0].dimensions.front());
  ASSERT_TRUE(value);
  EXPECT_FALSE(value->orphan);
  EXPECT_NEAR(value->value, 120.0, 1e-6);

  testing::TempFolder dir;
  const auto pdf = dir.path() / "plate.pdf", dxf = dir.path() / "plate.dxf", svg = dir.path() / "plate.SVG",
             csv = dir.path() / "plate.csv";
  EXPECT_EQ(ok(app, "export_drawing", Json{{"path", dxf.string()}})["format"], "dxf");
  EXPECT_EQ(ok(app, "export_drawing", Json{{"path", svg.string()}})["format"], "svg");
  ok(app, "drawing_command", R"({"command": "add_sheet"})");
  Json pdf_answer = ok(app, "export_drawing", Json{{"path", pdf.string()}});
  EXPECT_EQ(pdf_answer["format"], "pdf");
  EXPECT_FALSE(pdf_answer.contains("complete")) << pdf_answer;
  EXPECT_EQ(app.drawing->active_sheet, 1u) << "the export puts the shown sheet back";
  Json parts = ok(app, "export_parts_csv", Json{{"path", csv.string()}});
  EXPECT_EQ(parts["rows"], 1);
  EXPECT_EQ(read_file(csv), "\xEF\xBB\xBFItem;Qty;Description;Material;Mass (kg)\r\n1;1;Part1;;\r\n");

  auto [qpdf, qpdf_out] = run("qpdf --check '" + pdf.string() + "'");
  EXPECT_EQ(qpdf, 0) << qpdf_out;
  auto [pages, pages_out] = run("pdfinfo '" + pdf.string() + "' | grep Pages");
  EXPECT_NE(pages_out.find("2"), std::string::npos) << pages_out;
  auto [svg_status, svg_out] = run("rsvg-convert -o '" + (dir.path() / "plate.png").string() + "' '" + svg.string() + "'");
  EXPECT_EQ(svg_status, 0) << svg_out;
  const std::string audit = "import sys, ezdxf\n"
                            "doc = ezdxf.readfile(sys.argv[1])\n"
                            "auditor = doc.audit()\n"
                            "texts = [e.dxf.text for e in doc.modelspace().query('TEXT')]\n"
                            "print('errors', len(auditor.errors))\n"
                            "print('has120', '120' in texts)\n"
                            "print('note', 'Note' in texts)\n";
  std::ofstream(dir.path() / "audit.py") << audit;
  auto [dxf_status, dxf_out] = run("/usr/bin/python3 '" + (dir.path() / "audit.py").string() + "' '" + dxf.string() + "'");
  EXPECT_EQ(dxf_status, 0) << dxf_out;
  EXPECT_NE(dxf_out.find("errors 0"), std::string::npos) << dxf_out;
  EXPECT_NE(dxf_out.find("has120 True"), std::string::npos) << dxf_out;
  EXPECT_NE(dxf_out.find("note True"), std::string::npos) << dxf_out;
}

// An upright plate 80 × 40 seen from the front (x right, z up), 10 thick: two through holes of Ø8 at
// x = 15 and 35, an M6 tapped hole at x = 55, all at z = 20, and a boss of radius 4 on its top edge at
// x = 70 standing 15 high.
doc::Document marked_plate() {
  using namespace features::testing;
  const doc::SketchPlane front_face = doc::sketch_plane::Base{doc::BasePlane::XZ, 10};
  sketch::Sketch through = sketch::empty_sketch(), tapped = sketch::empty_sketch();
  sketch::add_point(through, 15, 20);
  sketch::add_point(through, 35, 20);
  sketch::add_point(tapped, 55, 20);
  doc::HoleFeature plain;
  plain.sketch = doc::FeatureId{3};
  plain.diameter = 8;
  plain.depth = 10;
  plain.through = true;
  doc::HoleFeature m6 = plain;
  m6.sketch = doc::FeatureId{5};
  m6.standard = doc::HoleStandard{doc::HoleFit::Tapped, 6, 1, false};
  doc::PrimitiveFeature boss{doc::primitive::Cylinder{4, 15}, {70, -5, 47.5}, doc::BooleanOp::Union};  // centred there
  doc::Part part = part_of({sketch_feature(1, rectangle(0, 0, 80, 40), doc::sketch_plane::Base{doc::BasePlane::XZ, 0}),
                            extrude_feature(2, extrusion(1, 10)), sketch_feature(3, through, front_face),
                            doc::Feature{doc::FeatureId{4}, "Hole4", false, doc::feature_kind::Hole{plain}, std::nullopt},
                            sketch_feature(5, tapped, front_face),
                            doc::Feature{doc::FeatureId{6}, "Hole6", false, doc::feature_kind::Hole{m6}, std::nullopt},
                            doc::Feature{doc::FeatureId{7}, "Boss", false, doc::feature_kind::Primitive{boss}, std::nullopt}});
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  return d;
}

// The front view's marks in the DXF, by position and layer: each hole's cross of centre lines reaching
// 3 mm past its circle, the boss's axis line reaching 3 mm past its ends, the tapped hole's three-quarter
// thread circle; none of them once the view's marks are switched off.
TEST(DrawingTools, CentreMarksAxisLinesAndThreadSymbolsReachTheDxf) {
  English lang(true);
  app::AppState app = app::init_app_state(doc::Settings{}, marked_plate());
  ASSERT_TRUE(app.evaluation && app.evaluation->model);
  Json made = ok(app, "new_drawing", R"({"title": "marks"})");
  ASSERT_EQ(made["error"], Json()) << made;
  ok(app, "drawing_info", "{}");
  const doc::Drawing& drawing = app.document->drawings[0];
  const doc::Sheet& sheet = drawing.sheets[0];
  const std::uint32_t front = sheet.views[0].id;
  auto map = app::view_map(app, drawing, sheet, front);
  ASSERT_TRUE(map);
  const double s = map->scale;
  const auto at = [&](double x, double z) { return app::view_to_sheet(*map, {x, z}); };
  // The tapped hole's bore is its tap drill's.
  double tapped_radius = 0;
  for (const auto& f : app.evaluation->model->topology.faces)
    if (f.kind == 1 && f.axis && std::abs(f.axis->point.x - 55) < 1e-6) tapped_radius = std::max(tapped_radius, f.axis->radius);
  ASSERT_GT(tapped_radius, 2.0);
  ASSERT_LT(tapped_radius, 3.0);

  // The first hole seen face-on in the front view: its rim (an edge) is a circle there, dimensioned by its
  // diameter; its bore's axis, seen end-on, is the hole's centre point, which no diameter measures.
  const auto& topology = app.evaluation->model->topology;
  std::optional<std::size_t> rim, bore;
  for (std::size_t i = 0; i < topology.edges.size(); ++i)
    if (const auto& c = topology.edges[i].circle; c && std::abs(c->centre.x - 15) < 1e-6 && !rim) rim = i;
  for (std::size_t i = 0; i < topology.faces.size(); ++i)
    if (const auto& f = topology.faces[i]; f.kind == 1 && f.axis && std::abs(f.axis->point.x - 15) < 1e-6) bore = i;
  ASSERT_TRUE(rim && bore);
  for (const Json& ref : {Json{{"edge", *rim}}, Json{{"axis", *bore}}}) {
    Json answer = ok(app, "add_drawing_dimension",
                     Json{{"view", front}, {"kind", "diameter"}, {"at", Json::array({0, 0})}, {"refs", Json::array({ref})}});
    EXPECT_EQ(answer["refs"], json(R"(["ok"])")) << ref;
    const auto value = app::dimension_value(app, app.document->drawings[0].sheets[0].dimensions.back());
    ASSERT_TRUE(value) << ref;
    if (ref.contains("edge")) EXPECT_NEAR(value->value, 8.0, 1e-6) << ref;
    else EXPECT_TRUE(value->orphan) << ref;
  }

  testing::TempFolder dir;
  const auto dxf = dir.path() / "marks.dxf", off = dir.path() / "off.dxf";
  ok(app, "export_drawing", Json{{"path", dxf.string()}});
  const std::string check = R"(import sys, math, ezdxf
lines = [(e.dxf.layer, e.dxf.start, e.dxf.end) for e in ezdxf.readfile(sys.argv[1]).modelspace().query('LINE')]
def span(layer, cx, cy, reach, horizontal):
    # Whether the pieces of layer on the line through (cx, cy), within reach + 1 of it, run from -reach
    # to +reach about it and cover its middle (reach: where the centre-line pattern's last piece ends).
    got, middle = [], False
    for l, a, b in lines:
        if l != layer: continue
        u0, u1, v0, v1 = (a.x - cx, b.x - cx, a.y - cy, b.y - cy) if horizontal else (a.y - cy, b.y - cy, a.x - cx, b.x - cx)
        if abs(v0) < 0.01 and abs(v1) < 0.01 and abs(u0) <= reach + 1 and abs(u1) <= reach + 1:
            got += [u0, u1]
            middle = middle or min(u0, u1) < 0 < max(u0, u1)
    if not got: return 'none'
    return 'ok' if middle and abs(min(got) + reach) < 0.05 and abs(max(got) - reach) < 0.05 else 'off %.3f %.3f' % (min(got), max(got))
args = [float(v) for v in sys.argv[2:]]
for i in range(0, 9, 3):
    cx, cy, reach = args[i:i + 3]
    print('mark', i // 3, span('FIN', cx, cy, reach, True), span('FIN', cx, cy, reach, False))
ax, ay0, ay1 = args[9:12]
print('axis', span('FIN', ax, (ay0 + ay1) / 2, (ay1 - ay0) / 2, False))
tx, ty, tr = args[12:15]
arc = [p for l, a, b in lines if l == 'FIN' for p in (a, b) if abs(math.hypot(p.x - tx, p.y - ty) - tr) < 0.01]
quadrant = [p for p in arc if p.x - tx > 0.05 and p.y - ty > 0.05]
print('thread', len(arc) >= 100, len(quadrant))
)";
  std::ofstream(dir.path() / "marks.py") << check;
  // A centre line from -l to +l mm about its middle ends where its dash-dot pattern's last piece does, as
  // the export (4 pixels a millimetre) lays it.
  const auto drawn_reach = [](double l) {
    double reach = 0;
    for (const auto& piece : app::dash_dot_pieces({-4 * l, 0}, {4 * l, 0}, 4.0))
      reach = std::max({reach, piece[0][0] / 4, piece[1][0] / 4});
    return reach;
  };
  const auto command = [&](const std::filesystem::path& file) {
    std::string c = "/usr/bin/python3 '" + (dir.path() / "marks.py").string() + "' '" + file.string() + "'";
    const auto add = [&](doc::Vec2 p) { c += " " + std::to_string(p[0]) + " " + std::to_string(p[1]); };
    for (const double x : {15.0, 35.0, 55.0}) {
      add(at(x, 20));
      c += " " + std::to_string(drawn_reach((x == 55.0 ? tapped_radius : 4.0) * s + 3.0));
    }
    const doc::Vec2 a = at(70, 40), b = at(70, 55);
    const double half = drawn_reach((b[1] - a[1]) / 2 + 3);
    c += " " + std::to_string(a[0]) + " " + std::to_string((a[1] + b[1]) / 2 - half) + " " +
         std::to_string((a[1] + b[1]) / 2 + half);
    add(at(55, 20));
    c += " " + std::to_string(3.0 * s);
    return run(c);
  };
  auto [status, out] = command(dxf);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("mark 0 ok ok"), std::string::npos) << out;
  EXPECT_NE(out.find("mark 1 ok ok"), std::string::npos) << out;
  EXPECT_NE(out.find("mark 2 ok ok"), std::string::npos) << out;
  EXPECT_NE(out.find("axis ok"), std::string::npos) << out;
  EXPECT_NE(out.find("thread True 0"), std::string::npos) << out;

  doc::Drawing edited = app.document->drawings[0];
  edited.sheets[0].views[0].centers = false;
  ASSERT_TRUE(app::commit_drawing_change(app, std::move(edited), "marks off", false));
  ok(app, "export_drawing", Json{{"path", off.string()}});
  auto [off_status, off_out] = command(off);
  ASSERT_EQ(off_status, 0) << off_out;
  EXPECT_NE(off_out.find("mark 0 none none"), std::string::npos) << off_out;
  EXPECT_NE(off_out.find("axis none"), std::string::npos) << off_out;
  EXPECT_NE(off_out.find("thread True 0"), std::string::npos) << "the thread stays: " << off_out;
}

// An assembly drawing measures a part through its component path; a part the assembly's job evaluated
// is measured without being the active part.
TEST(DrawingTools, AssemblyDrawingDimensionsReachEveryPartThroughItsPath) {
  English lang(true);
  doc::Document d = doc::new_document();
  d.parts = {features::testing::plate(), features::testing::shaft()};
  d.parts[0].name = "Plate";
  d.parts[1].name = "Shaft";
  doc::Assembly top;
  top.name = "Top";
  top.components = {doc::Component{{1}, "Plate:1", doc::component_source::Part{0}, {{0, 0, 0}, {0, 0, 0, 1}}, true},
                    doc::Component{{2}, "Shaft:1", doc::component_source::Part{1}, {{0, 0, 50}, {0, 0, 0, 1}}, false}};
  top.next_component = 3;
  d.assemblies = {top};
  app::AppState app = app::init_app_state(doc::Settings{}, d);
  // Shown once, the assembly's job evaluates the shaft: from then on it can be measured.
  ok(app, "set_active", R"({"assembly": "Top"})");
  app::check_assembly_job_start(app);  // as the next frame would
  ok(app, "new_drawing", R"({"assembly": "Top"})");
  ASSERT_FALSE(app.document->drawings[0].sheets[0].views.empty());
  const std::uint32_t front = app.document->drawings[0].sheets[0].views[0].id;
  ASSERT_EQ(app.document->active, 0u);
  for (const int component : {1, 2}) {
    Json answer = ok(app, "add_drawing_dimension",
                     Json{{"view", front}, {"refs", Json::array({Json{{"component", Json::array({component})}, {"edge", 0}}})}});
    EXPECT_EQ(app.document->drawings[0].sheets[0].dimensions.back().refs[0].component,
              std::vector<doc::ComponentId>{doc::ComponentId{static_cast<std::uint32_t>(component)}});
  }
  const ErrorRow rows[] = {
      {"add_drawing_dimension", R"({"view": 1, "refs": [{"edge": 0}]})",
       "argument manquant : component (mise en plan d'assemblage)", "missing argument : component (mise en plan d'assemblage)"},
      {"add_drawing_dimension", R"({"view": 1, "refs": [{"component": [2, 5], "edge": 0}]})", "composant introuvable : [2, 5]",
       nullptr},
      {"add_drawing_dimension", R"({"view": 1, "refs": [{"component": [9], "edge": 0}]})", "composant introuvable : [9]",
       nullptr},
  };
  expect_errors(app, rows);
}

TEST(DrawingTools, SheetsViewsAndUndo) {
  auto app = plate_state();
  ok(app, "new_drawing", R"({"format": "a2", "portrait": true})");
  Json added = ok(app, "drawing_command", R"({"command": "add_sheet"})");
  EXPECT_EQ(added["sheet"], 1);
  EXPECT_EQ(added["sheets"][1]["name"], "Feuille2");
  EXPECT_EQ(added["sheets"][1]["format"], "A2");
  EXPECT_EQ(added["sheets"][1]["portrait"], false);
  Json removed = ok(app, "drawing_command", R"({"command": "remove_sheet", "sheet": 1})");
  EXPECT_EQ(removed["sheet"], 0);
  EXPECT_EQ(removed["sheets"].size(), 1u);

  Json projected = ok(app, "add_drawing_view", R"({"kind": "projected", "parent": 1, "side": [2.5, -7]})");
  const Json view = projected["sheets"][0]["views"].back();
  EXPECT_EQ(projected["result"]["view"], view["id"]);
  Json gone = ok(app, "remove_drawing_view", Json{{"view", view["id"]}});
  EXPECT_EQ(gone["result"], Json::object({{"removed", view["id"]}}));
  EXPECT_EQ(gone["sheets"][0]["views"].size(), 4u);

  Json renamed = ok(app, "update_drawing", R"({"changes": {"name": "Plan"}})");
  EXPECT_EQ(renamed["name"], "Plan");
  EXPECT_EQ(ok(app, "get_drawing", R"({"drawing": "Plan"})")["sheets"][0]["format"], "A2");
  Json deleted = ok(app, "remove_drawing", R"({"drawing": 0})");
  EXPECT_EQ(deleted, json(R"({"removed": 0, "drawings": 0})"));
  EXPECT_EQ(app.edit_mode, app::EditMode::Part);
  ok(app, "undo", "{}");
  EXPECT_EQ(app.document->drawings.size(), 1u);
}

// The window's frames as far as parked drawing calls see them: the projection thread's results are
// taken and each parked answer is asked, oldest first. The answers in the order they came.
std::vector<Json> frames_until_answered(app::AppState& app, std::vector<control::LaterAnswer> parked) {
  std::vector<Json> answers;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!parked.empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    app::poll_rebuild(app);
    app::poll_drawing_projections(app);
    std::erase_if(parked, [&](const control::LaterAnswer& later) {
      std::optional<control::ToolResult> answer = later();
      if (!answer) return false;
      EXPECT_TRUE(*answer) << answer->error();
      answers.push_back(answer->value_or(Json()));
      return true;
    });
  }
  EXPECT_TRUE(parked.empty()) << "a parked call was never answered";
  return answers;
}

control::LaterAnswer parked_call(app::AppState& app, std::string_view tool, const Json& args) {
  control::ToolOutcome outcome = window_dispatch(app, tool, args);
  auto* later = std::get_if<control::LaterAnswer>(&outcome);
  if (!later) {
    ADD_FAILURE() << tool << " answered at once: " << record::text_form(std::get<control::ToolResult>(outcome).value_or(Json()));
    return [] { return std::optional<control::ToolResult>(Json()); };
  }
  return std::move(*later);
}

TEST(DrawingTools, InTheWindowTheCallsWaitForProjectionsWithoutHoldingTheFrame) {
  English lang(true);
  auto app = plate_state();
  const std::size_t steps = app.journal->done.size();
  // Asked once when parked, the call makes its change; its answer waits for the projection and the
  // arrangement.
  control::LaterAnswer made = parked_call(app, "new_drawing", Json{{"title", "plate"}});
  EXPECT_FALSE(made());
  EXPECT_EQ(app.document->drawings.size(), 1u);
  EXPECT_TRUE(app::drawing_projections_busy(app));
  // A call made meanwhile waits before its change, so it sees the arranged views.
  control::LaterAnswer projected =
      parked_call(app, "add_drawing_view", Json{{"kind", "projected"}, {"parent", 1}, {"side", Json::array({1, 1})}});
  EXPECT_FALSE(projected());
  EXPECT_EQ(app.document->drawings[0].sheets[0].views.size(), 4u);
  const std::vector<Json> answers = frames_until_answered(app, {std::move(made), std::move(projected)});
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0]["error"], Json());
  EXPECT_EQ(answers[0]["sheets"][0]["views"].size(), 4u);
  EXPECT_NE(answers[0]["sheets"][0]["views"][0]["at"], Json::array({210.0, 148.5})) << "answered before the arrangement";
  EXPECT_EQ(answers[1]["sheets"][0]["views"].size(), 5u);
  Json described = ok(app, "drawing_info", "{}");
  described["result"] = answers[1]["result"];
  EXPECT_EQ(answers[1], described) << "the answer describes the projected drawing";
  EXPECT_EQ(app.journal->done.size(), steps + 2);

  // A call that shows another sheet before changing it runs again once that sheet is projected, and
  // makes its change once.
  ok(app, "drawing_command", R"({"command": "add_sheet"})");
  ok(app, "add_drawing_view", R"({"kind": "base", "orientation": "front", "at": [100, 100], "sheet": 1})");
  control::LaterAnswer other = parked_call(
      app, "add_drawing_view", Json{{"kind", "base"}, {"orientation", "top"}, {"at", Json::array({250, 100})}, {"sheet", 0}});
  const std::vector<Json> later = frames_until_answered(app, {std::move(other)});
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0]["sheets"][0]["views"].size(), 6u);
  EXPECT_EQ(app.document->drawings[0].sheets[0].views.size(), 6u);
  EXPECT_FALSE(app.drawing->parked_call_from);
}

// In the window the projection a drawing call starts (a new drawing's, an added section's) is the
// window's job: its card names it, any call but the drawing calls queued behind it is told at once that a
// task runs, and a cancel of the call (its client's, the card's, or Escape in the sheet) ends it, taking
// its change back and freeing the slot.
TEST(DrawingTools, InTheWindowADrawingCallsProjectionIsAJobItsCancelEnds) {
  English lang(true);
  enum class By { Client, Card, Escape };
  const struct {
    const char* tool;
    const char* args;
    By by;
  } cases[] = {
      {"new_drawing", "{}", By::Client},
      {"new_drawing", "{}", By::Card},
      {"new_drawing", "{}", By::Escape},
      {"add_drawing_view", R"({"kind": "section", "parent": 1, "line": [[0, -20], [0, 20]]})", By::Card},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + (c.by == By::Client ? ", the client's cancel"
                                        : c.by == By::Card ? ", the card's Cancel"
                                                           : ", Escape"));
    auto app = plate_state();
    const bool adds_view = std::string_view(c.tool) == "add_drawing_view";
    if (adds_view) ok(app, "new_drawing", "{}");
    const std::size_t steps = app.journal->done.size();
    const jobs::CancelFlag cancel = jobs::new_cancel_flag();
    control::CallCancelScope scope(cancel);
    control::LaterAnswer made = parked_call(app, c.tool, json(c.args));
    EXPECT_FALSE(made());
    ASSERT_TRUE(app::drawing_projections_busy(app));
    EXPECT_TRUE(app::drawing_job_running(app));
    const auto card = app::document_job_card(app, 0.0);
    ASSERT_TRUE(card) << "the projection shows no job card";
    EXPECT_EQ(card->name, "Projecting the views");
    for (const char* tool : {"ping", "info", "primitive"}) {
      control::ToolOutcome busy = window_dispatch(app, tool, Json::object());
      ASSERT_TRUE(std::holds_alternative<control::ToolResult>(busy)) << tool << " waited for the projection";
      const control::ToolResult& result = std::get<control::ToolResult>(busy);
      ASSERT_FALSE(result) << tool << " ran during the projection";
      EXPECT_EQ(result.error(), "a task is running (open, import, export)") << tool;
    }
    control::LaterAnswer queued = parked_call(app, "drawing_info", Json::object());
    switch (c.by) {
      case By::Client: cancel->store(true); break;
      case By::Card: app::cancel_document_job(app); break;
      case By::Escape: {
        // Through the frame's keys, which hear nothing else while a job holds the slot.
        app::ShortcutInput keys;
        bool pressed = true;
        keys.consume = [&](int key, int mods) {
          return key == app::keys::kEscape && mods == 0 && std::exchange(pressed, false);
        };
        keys.pressed_plain = [](int) { return false; };
        app::run_shortcuts(app, keys);
        break;
      }
    }
    EXPECT_TRUE(jobs::cancelled(cancel));
    const std::optional<control::ToolResult> answer = made();
    ASSERT_TRUE(answer) << "the cancelled call did not answer at once";
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error(), "operation cancelled");
    app::poll_drawing_projections(app);
    if (adds_view) {
      ASSERT_EQ(app.document->drawings.size(), 1u);
      EXPECT_EQ(app.document->drawings[0].sheets[0].views.size(), 4u) << "the section stayed";
    } else {
      EXPECT_TRUE(app.document->drawings.empty());
      EXPECT_FALSE(app::drawing_projections_busy(app)) << "the projection went on after the cancel";
    }
    EXPECT_EQ(app.journal->done.size(), steps);
    EXPECT_FALSE(app::drawing_job_running(app));
    EXPECT_FALSE(app.file_task->has_value()) << "the job slot stayed held";
    EXPECT_TRUE(control_dispatch(app, "ping", Json::object()));
    (void)queued();
  }
}

// The card counts the views projected of the sheet's four, and the slot is free once the call has
// answered: the next call runs.
TEST(DrawingTools, InTheWindowANewDrawingsJobCardCountsItsViews) {
  English lang(true);
  auto app = plate_state();
  const jobs::CancelFlag cancel = jobs::new_cancel_flag();
  control::CallCancelScope scope(cancel);
  control::LaterAnswer made = parked_call(app, "new_drawing", Json::object());
  EXPECT_FALSE(made());
  ASSERT_TRUE(app::drawing_job_running(app));
  // Nothing polls the projection meanwhile: its result waits for the next frame, the job's card stays.
  std::optional<app::DocumentJobCard> card;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
    card = app::document_job_card(app, 0.0);
    if (!card || card->phase == "Views projected: 4 of 4") break;
  }
  ASSERT_TRUE(card);
  EXPECT_EQ(card->phase, "Views projected: 4 of 4");
  EXPECT_FLOAT_EQ(card->fraction, 1.0f);
  const std::vector<Json> answers = frames_until_answered(app, {std::move(made)});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["sheets"][0]["views"].size(), 4u);
  EXPECT_FALSE(app::drawing_job_running(app));
  EXPECT_FALSE(app.file_task->has_value());
  EXPECT_TRUE(std::holds_alternative<control::ToolResult>(window_dispatch(app, "ping", Json::object())));
}

// A new drawing asked while the part rebuilds waits for it without holding the frame, and an export
// paints its sheets one after another, each once it is projected, the frames going on meanwhile.
TEST(DrawingTools, InTheWindowANewDrawingAndAnExportWaitForTheirWorkBetweenFrames) {
  English lang(true);
  testing::TempFolder folder;
  auto app = plate_state();
  ASSERT_TRUE(app::request_rebuild(app));
  control::LaterAnswer made = parked_call(app, "new_drawing", Json{{"title", "plate"}});
  EXPECT_FALSE(made());
  EXPECT_TRUE(app.document->drawings.empty()) << "made before the rebuild ended";
  EXPECT_FALSE(app.drawing->parked_call_from);
  ASSERT_EQ(frames_until_answered(app, {std::move(made)}).size(), 1u);
  ASSERT_EQ(app.document->drawings.size(), 1u);

  ok(app, "drawing_command", R"({"command": "add_sheet"})");
  ok(app, "add_drawing_view", R"({"kind": "base", "orientation": "front", "at": [100, 100], "sheet": 1})");
  app.drawing->active_sheet = 0;
  app::wait_for_drawing_projections(app);
  const std::filesystem::path pdf = folder.path() / "two.pdf";
  control::LaterAnswer exported = parked_call(app, "export_drawing", Json{{"path", pdf.string()}});
  // A view asked for meanwhile waits behind the export, which shows each sheet in turn: it lands on the
  // sheet it names, after the export, which does not draw it.
  const std::size_t first_sheet_views = app.document->drawings[0].sheets[0].views.size();
  control::LaterAnswer added = parked_call(
      app, "add_drawing_view", Json{{"kind", "base"}, {"orientation", "top"}, {"at", Json::array({300, 200})}, {"sheet", 0}});
  // The frames the call let go by, and whether one came while the second sheet was projected.
  int frames = 0;
  bool second_sheet_frame = false;
  std::optional<control::ToolResult> answer;
  for (; frames < 12000 && !answer; ++frames) {
    answer = exported();
    EXPECT_FALSE(added()) << "answered before the export it came after";
    EXPECT_EQ(app.document->drawings[0].sheets[0].views.size(), first_sheet_views);
    if (!answer) {
      second_sheet_frame = second_sheet_frame || app.drawing->active_sheet == 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      app::poll_drawing_projections(app);
    }
  }
  ASSERT_TRUE(answer && *answer) << (answer ? answer->error() : "never answered");
  EXPECT_TRUE(second_sheet_frame) << "the second sheet was projected inside the call";
  EXPECT_EQ((**answer)["path"], pdf.string());
  EXPECT_FALSE((**answer).contains("complete"));
  EXPECT_EQ(app.drawing->active_sheet, 0u) << "the shown sheet comes back";
  const std::string bytes = read_file(pdf);
  std::size_t pages = 0;
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    pages += bytes.compare(at, 12, "/Type /Pages") == 0 ? 0 : 1;
  EXPECT_EQ(pages, 2u);
  const std::vector<Json> after = frames_until_answered(app, {std::move(added)});
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(app.document->drawings[0].sheets[0].views.size(), first_sheet_views + 1);
  EXPECT_EQ(app.document->drawings[0].sheets[1].views.size(), 1u);
}

// The drawing of export_parts_csv may be left out where another drawing tool could leave it out: the
// shown one, or the only one; among several, none shown, it is asked for, never guessed. A document
// without any says so rather than asking for the argument.
TEST(DrawingTools, PartsListExportWithoutADrawingArgument) {
  auto app = plate_state();
  testing::TempFolder dir;
  const std::string csv = (dir.path() / "parts.csv").string();
  const std::string args = Json{{"path", csv}}.dump();
  const ErrorRow none[] = {{"export_parts_csv", args.c_str(), "le document ne contient aucune mise en plan",
                            "the document holds no drawing"}};
  expect_errors(app, none);
  EXPECT_FALSE(std::filesystem::exists(csv));
  ok(app, "new_drawing", R"({"name": "First"})");
  ok(app, "new_drawing", R"({"name": "Second"})");
  ok(app, "export_parts_csv", args);
  EXPECT_EQ(app.active_drawing, 1u) << "the shown drawing";
  ok(app, "set_active", R"({"part": 0})");
  ASSERT_NE(app.edit_mode, app::EditMode::Drawing);
  std::filesystem::remove(csv);
  const ErrorRow which[] = {{"export_parts_csv", args.c_str(), "argument manquant : drawing", "missing argument : drawing"}};
  expect_errors(app, which);
  EXPECT_FALSE(std::filesystem::exists(csv));
  Json first = ok(app, "export_parts_csv", Json{{"path", csv}, {"drawing", 0}});
  EXPECT_EQ(first["rows"], 1);
  EXPECT_EQ(app.active_drawing, 0u);
  EXPECT_TRUE(std::filesystem::exists(csv));
  // The only drawing needs no naming.
  ok(app, "remove_drawing", R"({"drawing": 1})");
  ok(app, "set_active", R"({"part": 0})");
  std::filesystem::remove(csv);
  ok(app, "export_parts_csv", args);
  EXPECT_TRUE(std::filesystem::exists(csv));
}

// Every writer follows a symbolic link at its target, as a save does: the file it names is replaced and
// the link stays.
TEST(DrawingTools, ExportsThroughASymbolicLinkReplaceTheFileItNames) {
  auto app = plate_state();
  ok(app, "new_drawing", R"({"name": "Plan"})");
  testing::TempFolder dir;
  for (const char* name : {"plan.svg", "plan.csv"}) {
    SCOPED_TRACE(name);
    const auto real = dir.path() / (std::string("real-") + name), link = dir.path() / name;
    { std::ofstream(real) << "old"; }
    std::filesystem::create_symlink(real.filename(), link);
    const bool csv = std::string_view(name).ends_with(".csv");
    ok(app, csv ? "export_parts_csv" : "export_drawing", Json{{"path", link.string()}});
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    const std::string text = read_file(real);
    EXPECT_NE(text, "old");
    EXPECT_EQ(text.find(csv ? "\xEF\xBB\xBF" : "<?xml"), 0u) << text.substr(0, 40);
  }
  // Nothing is left beside the files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);
}

TEST(DrawingTools, Refusals) {
  auto app = plate_state();
  const ErrorRow before[] = {
      {"drawing_info", "{}", "argument manquant : drawing", "missing argument : drawing"},
      {"remove_drawing", "{}", "argument manquant : drawing", "missing argument : drawing"},
      {"export_drawing", R"({"path": "x.png"})", "format de mise en plan inconnu : png", "unknown drawing format : png"},
  };
  expect_errors(app, before);
  ok(app, "new_drawing", "{}");
  EXPECT_EQ(call(app, "new_drawing", R"({"standard": "ISO"})"), "error: norme inconnue : ISO");
  const ErrorRow rows[] = {
      {"drawing_info", R"({"drawing": -1})", "mise en plan introuvable : -1", nullptr},
      {"drawing_info", R"({"drawing": "2"})", "mise en plan introuvable : \"2\"", nullptr},
      {"drawing_command", R"({"command": "Standard_Views"})",
       "commande inconnue : Standard_Views (standard_views, add_sheet, remove_sheet, parts_list, renumber, balloons)",
       nullptr},
      {"drawing_command", R"({"command": "remove_sheet"})", "la premiere feuille reste", "the first sheet stays"},
      {"drawing_command", R"({"command": "add_sheet", "sheet": 5})", "feuille introuvable : 5", nullptr},
      {"add_drawing_view", R"({"kind": "projected", "parent": 1, "side": [0, 0]})", "side : direction nulle", nullptr},
      {"add_drawing_view", R"({"kind": "projected", "parent": "3"})", "parent : entier attendu, \"3\"",
       "parent: a whole number expected, \"3\""},
      {"add_drawing_view", R"({"kind": "cut"})", "genre de vue inconnu : cut", nullptr},
      {"remove_drawing_view", R"({"view": 0})", "vue introuvable : 0", nullptr},
      {"add_drawing_view", R"({"kind": "projected", "parent": 9, "side": [1, 0]})", "vue parente introuvable : 9", nullptr},
      {"add_drawing_dimension", R"({"view": 9, "refs": [{"annotation": 1}]})", "vue introuvable : 9", nullptr},
      {"add_drawing_annotation", R"({"view": 9, "annotation": {"Text": {"at": [0, 0], "text": "x", "height": 5}}})",
       "vue introuvable : 9", nullptr},
      {"add_drawing_dimension", R"({"view": 1, "kind": "angle", "refs": [{"annotation": 4}]})",
       "refs : 1 reference(s) pour cette cote", nullptr},
      {"add_drawing_dimension", R"({"view": 1, "refs": [{"edge": 0, "point": "Start"}]})", "point inconnu : Start",
       nullptr},
      // The shared reader's refusal of a value that is neither a name nor an object, as add_feature's.
      {"add_drawing_annotation", R"({"annotation": [1]})", "annotation : une liste au lieu d'un nom ou un objet",
       "annotation : a list where a name or an object is expected"},
  };
  expect_errors(app, rows);
  // Refusals leave the drawing as it was: the creation was the only step.
  EXPECT_EQ(app.document->drawings.size(), 2u);
  EXPECT_EQ(app.document->drawings[1].sheets[0].views.size(), 4u);
}

}  // namespace
}  // namespace vx::tools
