// The simulation workspace as a user meets it: its tab shows the study panel beside the model, a
// material chosen in the panel's list reaches the document, and a support's row selected in the panel
// lights its faces in the view; a study set up from the ribbon and solved, its report and VTU file
// written through the save dialog.
#include <atomic>
#include <fstream>
#include <thread>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class SimulationWindowTest : public WindowTest {
 protected:
  Json study() { return (*call("simulation_info", Json::object())); }

  // An L bracket of two 60 x 40 x 5 plates: F2/L7 is the back of the upright, F2/L3 the tip of the foot.
  void l_bracket() {
    ASSERT_TRUE(call("create_sketch", Json::parse(R"({"plane": "XZ", "entities": [{"type": "polyline", "closed": true,
                   "points": [[0, 0], [60, 0], [60, 5], [5, 5], [5, 60], [0, 60]]}]})")));
    ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 40}}));
  }
  // The Simulation workspace's tab clicked.
  void open_simulation() {
    const auto tab = settled_widget("workspace-tab", "Simulation");
    ASSERT_TRUE(tab);
    click(*tab);
  }

  // The ribbon's export tool, then the path typed into the save dialog; waits for the file.
  void export_through_dialog(const std::string& tool, const fs::path& file) {
    const auto button = settled_widget("ribbon-tool", tool);
    ASSERT_TRUE(button) << tool;
    click(*button);
    ASSERT_TRUE(wait_widget("text-field", "pennox_file_dialog_name"));
    (void)wait_focused("pennox_file_dialog_name");
    key("ctrl+a");
    ASSERT_TRUE(xdotool(server_->display, {"type", file.string()}));
    key("Return");
    wait_until([&] { return fs::exists(file); });
    ASSERT_TRUE(fs::exists(file)) << tool << "\n" << read_text(home_.path() / "stderr.txt");
  }

  // Runs a check script on a file with the system's Python (where python3-meshio is); its standard
  // output is the answer.
  std::string python(const std::string& script, const fs::path& file) {
    const fs::path code = home_.path() / "check.py", out = home_.path() / "check.txt";
    std::ofstream(code) << script;
    const std::string command =
        "/usr/bin/python3 '" + code.string() + "' '" + file.string() + "' > '" + out.string() + "' 2>&1";
    return std::system(command.c_str()) == 0 ? read_text(out) : "failed: " + read_text(out);
  }

  // Turns the view to the standard view that faces the face, clicks the face's centre where the view's
  // camera shows it, and waits until the selection holds that face alone.
  void click_face(const std::string& standard_view, const std::string& name) {
    ASSERT_TRUE(call("set_view", {{"view", standard_view}}));
    // The camera turns over a few frames: it has settled when two readings agree.
    Json last;
    for (Patience waiting; waiting.more();) {
      const Json now = (*call("get_ui_state", Json::object()))["camera"];
      if (now == last) break;
      last = now;
      std::this_thread::sleep_for(100ms);
    }
    const Json geometry = *call("geometry", {{"edges", false}});
    std::optional<std::array<float, 3>> centre;
    for (const Json& face : geometry["faces"])
      if (face["name"] == name)
        centre = {face["centroid"][0].get<float>(), face["centroid"][1].get<float>(), face["centroid"][2].get<float>()};
    ASSERT_TRUE(centre) << name << " " << geometry.dump();
    const auto view = settled_widget("view", "simulation-view");
    ASSERT_TRUE(view);
    const auto at = project_in(*view, *centre);
    ASSERT_TRUE(at[0] > view->x0 && at[0] < view->x1 && at[1] > view->y0 && at[1] < view->y1) << name;
    click(at[0], at[1]);
    Json faces;
    for (Patience waiting; waiting.more();) {
      faces = (*call("get_ui_state", Json::object()))["selection"]["faces"];
      if (faces.size() == 1 && faces[0]["name"] == name) break;
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(faces.size(), 1u) << faces.dump();
    EXPECT_EQ(faces[0]["name"], name);
  }

  // A face clicked as above, then a condition's tool from the ribbon: the new condition's row shows.
  void condition_on_face(const std::string& standard_view, const std::string& face, const std::string& tool,
                         const std::string& row) {
    ASSERT_NO_FATAL_FAILURE(click_face(standard_view, face));
    const auto button = settled_widget("ribbon-tool", tool);
    ASSERT_TRUE(button);
    click(*button);
    ASSERT_TRUE(settled_widget("nav_item", row));
  }

  // Wheels the right pane down until the widget stands above the operation log and the status bar.
  std::optional<Widget> scrolled_to(const std::string& role, const std::string& label) {
    auto w = wait_widget(role, label);
    const auto pane = widget("panel", "pennox_inspector");
    // Above what stands under the pane: the timeline bar, which lies over the operation log when open.
    const auto log = widget("panel", "vextrel-operation-log");
    const auto timeline = widget("panel", "vextrel_timeline");
    const float bottom = timeline ? timeline->y0 - 4.0f : log ? log->y0 - 4.0f : 760.0f;
    for (int i = 0; w && pane && i < 40 && w->y1 > bottom; ++i) {
      point_at(int(pane->cx()), int(pane->cy()));
      (void)xdotool(server_->display, {"click", "5"});
      wait_frames(2);
      w = wait_widget(role, label);
    }
    return settled_widget(role, label);
  }

  // The first registered widget of the role whose label starts with `prefix`, waited for.
  // `tries` rounds of 50 ms at least, and never less than the patience.
  std::optional<Widget> wait_starting(const std::string& role, const std::string& prefix, int tries = 100) {
    std::optional<Widget> found;
    wait_until(
        [&] {
          for (const Widget& w : widgets(prefix))
            if (w.role == role) return (found = w).has_value();
          return false;
        },
        std::max(patience(), std::chrono::milliseconds(50 * tries)));
    return found;
  }

  // Until a line of the log holds the text (a status message is logged as it is shown, and stays there).
  bool wait_logged(const std::string& text) {
    return wait_until([&] {
      for (const std::string& line : log_lines())
        if (line.find(text) != std::string::npos) return true;
      return false;
    });
  }

  // The number a panel row shows after its key ("Maximum 123.4 MPa" gives 123.4).
  std::optional<double> panel_value(const std::string& key) {
    const auto row = wait_starting("value", key + " ");
    if (!row) return std::nullopt;
    return std::strtod(row->label.c_str() + key.size() + 1, nullptr);
  }

  // The study's element size typed into the panel's field, waited for in the study.
  void type_mesh_size(const std::string& size) {
    const auto field = scrolled_to("number-field", "mesh.size");
    ASSERT_TRUE(field);
    click(*field);
    // The field takes the keys once it is being edited.
    ASSERT_TRUE(wait_until([&] {
      const auto now = widget("number-field", "mesh.size");
      return now && now->selected;
    }));
    key("ctrl+a");
    ASSERT_TRUE(xdotool(server_->display, {"type", size}));
    key("Return");
    wait_until([&] { return study()["study"]["mesh"]["size"] == std::stod(size); });
    ASSERT_EQ(study()["study"]["mesh"]["size"], std::stod(size));
  }

  // The legend's twelve swatch centres from the bottom up, in the last frame.
  std::vector<Rgb> legend_swatches(const Widget& legend) {
    std::vector<Rgb> out;
    const auto frame = picture();
    if (!frame) return out;
    for (int i = 0; i < 12; ++i) out.push_back(frame->at(int(legend.cx()), int(legend.y1 - 8.0f - 16.0f * i)));
    return out;
  }
};

// The twelve result bands as the screen shows them, from the low end up.
const std::vector<Rgb> kScreenBands = {hex(0x1752DA), hex(0x1379DF), hex(0x0E9FE3), hex(0x13B4C9),
                                       hex(0x1FB892), hex(0x2CBD5B), hex(0x52C139), hex(0x92C52C),
                                       hex(0xD2C91F), hex(0xEEB019), hex(0xE57919), hex(0xDD4119)};

// The page's language, its headings in order, and every embedded picture checked by pngcheck.
constexpr const char* kReportCheck = R"(import base64, html.parser, os, subprocess, sys
class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.lang, self.headings, self.pictures, self.inside = None, [], [], None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'html': self.lang = a.get('lang')
        if tag in ('h1', 'h2'): self.inside = tag; self.headings.append('')
        if tag == 'img' and a.get('src', '').startswith('data:image/png;base64,'):
            self.pictures.append(base64.b64decode(a['src'].split(',', 1)[1]))
    def handle_endtag(self, tag):
        if tag == self.inside: self.inside = None
    def handle_data(self, data):
        if self.inside: self.headings[-1] += data
page = Page()
page.feed(open(sys.argv[1], encoding='utf-8').read())
good = 0
for i, png in enumerate(page.pictures):
    path = sys.argv[1] + '.%d.png' % i
    open(path, 'wb').write(png)
    good += subprocess.run(['pngcheck', '-q', path]).returncode == 0
print(page.lang, len(page.pictures), good)
print('|'.join(page.headings))
)";

// The grid as meshio reads it: points, cells by type, the components of two point arrays, the cells'
// body indices.
constexpr const char* kVtuCheck = R"(import sys, meshio
m = meshio.read(sys.argv[1])
if 'VonMises_Case_1' not in m.point_data or 'U_Case_1' not in m.point_data:
    sys.exit('point arrays: ' + ' '.join(sorted(m.point_data)) + '; cell arrays: ' + ' '.join(sorted(m.cell_data)))
print(len(m.points), ' '.join('%s:%d' % (c.type, len(c.data)) for c in m.cells),
      m.point_data['VonMises_Case_1'].reshape(len(m.points), -1).shape[1], m.point_data['U_Case_1'].shape[1],
      sorted(set(int(v) for v in m.cell_data['Corps'][0].ravel())))
)";

TEST_F(SimulationWindowTest, ThePanelChoosesAMaterialAndSelectsASupport) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 20}, {"height", 10}}));
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(wait_widget("callout", "Pas encore maille"));
  const auto hint = settled_widget("callout", "Choisissez des faces, puis un appui ou une charge du ruban.");
  ASSERT_TRUE(hint);
  // The hint's frame in the Info colours, sampled inside its margin.
  EXPECT_EQ(wait_pixel(int(hint->x0) + 4, int(hint->cy()), hex(0xEDF1FA)), hex(0xEDF1FA));

  const auto material = settled_widget("drop-down", "simulation-material");
  ASSERT_TRUE(material);
  click(*material);
  const auto aluminium = settled_widget("menu_check", "Alu 6060-T6");
  ASSERT_TRUE(aluminium);
  click(*aluminium);
  std::string chosen;
  for (Patience waiting; waiting.more();) {
    const Json s = study()["study"];
    if (s.contains("material") && s["material"].is_object()) chosen = s["material"].value("name", "");
    if (chosen == "Alu 6060-T6") break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(chosen, "Alu 6060-T6");

  ASSERT_TRUE(call("simulation_add", {{"kind", "fixed"}, {"faces", Json::array({"F1/bottom"})}}));
  const auto support = settled_widget("nav_item", "Encastrement1 · 1 face(s)");
  ASSERT_TRUE(support) << study().dump();
  click(*support);
  ASSERT_TRUE(wait_widget("segment", "Encastre"));
  EXPECT_TRUE(wait_widget("callout", "Cliquez des faces dans la vue pour les ajouter ou les retirer."));
  EXPECT_EQ(close(), 0);
}

TEST_F(SimulationWindowTest, AStudyFromTheRibbonSolvesAndWritesItsReportAndVtuFileThroughTheSaveDialog) {
  write_language("en");
  start();
  ASSERT_NO_FATAL_FAILURE(l_bracket());
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(wait_widget("callout", "Not meshed yet"));
  ASSERT_TRUE(call("simulation_set", Json::parse(R"({"mesh": {"order": "T10", "size": 8}})")));

  // Without results the export only says so.
  const auto vtu_tool = settled_widget("ribbon-tool", "VTU");
  ASSERT_TRUE(vtu_tool);
  click(*vtu_tool);
  wait_idle();
  EXPECT_FALSE(widget("text-field", "pennox_file_dialog_name")) << "no dialog without current results";

  // The faces clicked in the view, then the ribbon's support and force; the force's components typed
  // in its editor.
  ASSERT_NO_FATAL_FAILURE(click_face("left", "F2/L7"));
  const auto fixed = settled_widget("ribbon-tool", "Fixed");
  ASSERT_TRUE(fixed);
  click(*fixed);
  // The new support is selected, so that picks would go to it: a click on its row lets go of it.
  const auto support = settled_widget("nav_item", "Fixed1 · 1 face(s)");
  ASSERT_TRUE(support);
  click(*support);
  wait_until([&] { return !(widget("segment", "Fixed")); });
  ASSERT_FALSE(widget("segment", "Fixed")) << "the support's editor closed";
  ASSERT_NO_FATAL_FAILURE(click_face("right", "F2/L3"));
  const auto force = settled_widget("ribbon-tool", "Force");
  ASSERT_TRUE(force);
  click(*force);
  ASSERT_TRUE(wait_widget("nav_item", "Force1 · 1 face(s)"));
  for (const auto& [field, value] : {std::pair{"Force1.z", "0"}, std::pair{"Force1.x", "1000"}}) {
    const auto number = settled_widget("number-field", field);
    ASSERT_TRUE(number) << field;
    ASSERT_TRUE(click_to_type(*number)) << field;
    key("ctrl+a");
    ASSERT_TRUE(xdotool(server_->display, {"type", value}));
    key("Return");
    wait_idle();
  }
  std::string loads;
  for (Patience waiting; waiting.more();) {
    loads = study()["study"]["loads"].dump();
    if (loads.find("1000") != std::string::npos && loads.find("-1000") == std::string::npos) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_NE(loads.find("1000"), std::string::npos) << loads;
  EXPECT_EQ(loads.find("-1000"), std::string::npos) << loads;

  // Mesh from the ribbon: the status line counts what the study's mesh holds.
  const auto mesh_tool = settled_widget("ribbon-tool", "Mesh");
  ASSERT_TRUE(mesh_tool);
  click(*mesh_tool);
  const auto meshed = wait_starting("status", "Mesh: ", 1200);
  ASSERT_TRUE(meshed) << study().dump();
  const Json mesh = study()["bodies"][0]["mesh"];
  ASSERT_TRUE(mesh.is_object()) << study().dump();
  EXPECT_EQ(meshed->label, "Mesh: " + std::to_string(mesh["elements"].get<std::uint64_t>()) + " elements, " +
                               std::to_string(mesh["nodes"].get<std::uint64_t>()) + " nodes");

  const auto solve = settled_widget("ribbon-tool", "Solve");
  ASSERT_TRUE(solve);
  click(*solve);
  bool solved = false;
  for (Patience waiting; waiting.more() && !solved;) {
    solved = widget("callout", "Results up to date").has_value();
    if (!solved) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(solved) << study().dump();
  const auto summary = wait_starting("status", "Max. displacement ");
  ASSERT_TRUE(summary) << "the solve's summary on the status line";
  EXPECT_NE(summary->label.find(" mm \u00b7 max. Von Mises "), std::string::npos) << summary->label;
  EXPECT_TRUE(summary->label.ends_with(" MPa")) << summary->label;

  // The legend's swatches in the screen's band colours from the low end up, and the panel's range the
  // one the results tool reads.
  const auto legend = wait_widget("legend", "Von Mises (MPa)");
  ASSERT_TRUE(legend) << "the legend of the shown quantity";
  std::vector<Rgb> swatches;
  wait_until([&] { return (swatches = legend_swatches(*legend)) == kScreenBands; });
  EXPECT_EQ(swatches, kScreenBands);
  const Json results = (*call("simulation_results", {{"quantity", "von_mises"}}))["von_mises"];
  for (const auto& [key, field] : {std::pair{"Minimum", "min"}, std::pair{"Maximum", "max"}}) {
    const double truth = results[field].get<double>();
    const std::optional<double> shown = panel_value(key);
    ASSERT_TRUE(shown) << key;
    // The panel shows four decimals below 100 and one above, three significant ones in scientific form.
    EXPECT_NEAR(*shown, truth, std::max(5e-5, 5e-4 * std::fabs(truth)) + 1e-12) << key;
  }
  // The safety factor's scale is reversed: its low end, red, at the bottom.
  const auto quantity = scrolled_to("drop-down", "simulation-quantity");
  ASSERT_TRUE(quantity);
  click(*quantity);
  const auto safety = settled_widget("menu_check", "Safety factor");
  ASSERT_TRUE(safety);
  click(*safety);
  const auto safety_legend = wait_widget("legend", "Safety factor");
  ASSERT_TRUE(safety_legend);
  std::vector<Rgb> reversed(kScreenBands.rbegin(), kScreenBands.rend());
  wait_until([&] { return (swatches = legend_swatches(*safety_legend)) == reversed; });
  EXPECT_EQ(swatches, reversed);
  EXPECT_EQ(swatches.empty() ? Rgb{} : swatches.front(), hex(0xDD4119)) << "the bottom swatch is red";

  const fs::path html = home_.path() / "bracket.html";
  export_through_dialog("Report", html);
  // The report is written beside its name and renamed: once it is there, it is whole.
  const std::string report = python(kReportCheck, html);
  std::istringstream lines(report);
  std::string counts, headings;
  std::getline(lines, counts);
  std::getline(lines, headings);
  EXPECT_EQ(counts, "en 3 3") << report;
  EXPECT_TRUE(headings.starts_with("Study of ")) << headings;
  EXPECT_LT(headings.find("Results"), headings.size()) << headings;

  const fs::path vtu = home_.path() / "bracket.vtu";
  export_through_dialog("VTU", vtu);
  const std::string grid = python(kVtuCheck, vtu);
  EXPECT_EQ(grid, std::to_string(mesh["nodes"].get<std::uint64_t>()) + " tetra10:" +
                      std::to_string(mesh["elements"].get<std::uint64_t>()) + " 1 3 [0]\n")
      << mesh.dump();
  EXPECT_EQ(close(), 0);
}

// simulation_run called from outside: the window goes on drawing frames while the study solves, other
// calls are answered meanwhile, and the run's reply comes once the solve has ended.
TEST_F(SimulationWindowTest, ARunCalledFromOutsideLeavesTheWindowLive) {
  write_language("en");
  start();
  ASSERT_NO_FATAL_FAILURE(l_bracket());
  ASSERT_TRUE(call("simulation_set", Json::parse(R"({"mesh": {"order": "T10", "size": 4}})")));
  ASSERT_TRUE(call("simulation_add", Json::parse(R"({"kind": "fixed", "faces": "F2/L7"})")));
  ASSERT_TRUE(call("simulation_add", Json::parse(R"({"kind": "force", "faces": "F2/L3", "vector": [1000, 0, 0]})")));

  std::atomic<bool> done = false;
  std::expected<Json, std::string> run = std::unexpected(std::string("not answered"));
  std::thread caller([&] {
    run = call("simulation_run", {{"action", "solve"}});
    done = true;
  });
  // Frames drawn and calls answered while the run's reply is still awaited.
  std::vector<std::uint64_t> frames;
  bool busy_seen = false;
  while (!done.load()) {
    if (auto answer = call("ui_debug", Json::object()); answer && !done.load())
      frames.push_back((*answer)["frame"].get<std::uint64_t>());
    if (auto info = call("simulation_info", Json::object()); info && !done.load() && (*info)["busy"] == true)
      busy_seen = true;
    std::this_thread::sleep_for(50ms);
  }
  caller.join();
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ((*run)["simulation"]["solved"], true);
  EXPECT_TRUE((*run)["message"].get<std::string>().starts_with("Max. displacement")) << (*run)["message"];
  EXPECT_TRUE(busy_seen) << "no call was answered while the study solved";
  ASSERT_GE(frames.size(), 2u) << "no ui call was answered before the run's reply";
  EXPECT_GT(frames.back(), frames.front()) << "the frames stopped while the study solved";
}

// The thread names of the window program, from /proc.
std::vector<std::string> thread_names(pid_t pid) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", error)) {
    std::string name = read_text(task.path() / "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    names.push_back(std::move(name));
  }
  return names;
}

// A long solve (a 1 mm mesh) as the user watches it: the frames go on, the solve runs on its named
// thread, the panel says it works and the banner fills; Stop ends it with "Solve cancelled", and the
// results of the earlier, coarser solve are still there (outdated, not gone).
TEST_F(SimulationWindowTest, ALongSolveRunsOnItsThreadAndStopKeepsTheEarlierResults) {
  write_language("en");
  start();
  ASSERT_NO_FATAL_FAILURE(l_bracket());
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(call("simulation_set", Json::parse(R"({"mesh": {"order": "T4", "size": 8}})")));
  ASSERT_TRUE(call("simulation_add", Json::parse(R"({"kind": "fixed", "faces": "F2/L7"})")));
  ASSERT_TRUE(call("simulation_add", Json::parse(R"({"kind": "force", "faces": "F2/L3", "vector": [1000, 0, 0]})")));
  const auto coarse = call("simulation_run", {{"action", "solve"}});
  ASSERT_TRUE(coarse) << coarse.error();
  ASSERT_TRUE(wait_widget("callout", "Results up to date"));

  ASSERT_TRUE(call("simulation_set", Json::parse(R"({"mesh": {"size": 1}})")));
  const auto fine = call("simulation_run", {{"action", "mesh"}});
  ASSERT_TRUE(fine) << fine.error();
  ASSERT_TRUE(wait_widget("callout", "Outdated results: the design or the study changed"));

  const auto solve = settled_widget("ribbon-tool", "Solve");
  ASSERT_TRUE(solve);
  click(*solve);
  std::vector<std::uint64_t> frames;
  std::vector<float> fills;
  bool named = false, working = false;
  for (Patience waiting; waiting.more() && !(named && working && fills.size() >= 2 && fills.back() > fills.front());) {
    if (auto answer = call("ui_debug", Json::object())) frames.push_back((*answer)["frame"].get<std::uint64_t>());
    for (const std::string& name : thread_names(app_.pid)) named = named || name == "vextrel-solve";
    working = working || widget("callout", "Working").has_value();
    if (const auto banner = widget("banner", "Solving...")) fills.push_back(banner->x1 - banner->x0);
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(named) << "no thread vextrel-solve";
  EXPECT_TRUE(working) << "the panel did not say Working";
  ASSERT_GE(fills.size(), 2u) << "no banner while solving";
  EXPECT_GT(fills.back(), fills.front()) << "the banner did not fill";
  ASSERT_GE(frames.size(), 2u);
  EXPECT_GT(frames.back(), frames.front()) << "the frames stopped while the study solved";
  ASSERT_TRUE((*call("simulation_info", Json::object()))["busy"].get<bool>()) << "the solve ended before Stop";
  // The banner and its text stand above the View band, where they can be read.
  const auto banner = widget("banner", "Solving...");
  const auto band = widget("area", "view-tools-simulation");
  ASSERT_TRUE(banner && band);
  EXPECT_LE(banner->y1 + 8.0f, band->y0 + 0.5f) << "the banner is hidden behind the View band";

  const auto stop = settled_widget("ribbon-tool", "Stop");
  ASSERT_TRUE(stop);
  click(*stop);
  // Stop answers at once, a factorisation under way too: it is given up, and ends alone.
  EXPECT_TRUE(wait_starting("status", "Solve cancelled", 200));
  EXPECT_TRUE(wait_widget("callout", "Outdated results: the design or the study changed"))
      << "the earlier results are gone";
  EXPECT_FALSE(widget("banner", "Solving..."));
  EXPECT_EQ(close(), 0);
}


// The block a user met the mesher's faults on: 60 x 20 x 25, an R5 fillet on a long top edge and a pocket
// 20 across whose circle touches the end face and both long faces. It meshes and solves at 6 mm; a 1 mm
// mesh started from the ribbon goes on while the frames do, and Stop ends it: the 6 mm mesh and its results
// are still there, current again once the size is back at 6.
TEST_F(SimulationWindowTest, StopEndsAFineMeshOfTheTangentPocketBlockAndKeepsTheEarlierResults) {
  write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch", Json::parse(R"({"plane": "XY", "entities": [{"type": "rectangle",
                 "corner": [-30, -10], "width": 60, "height": 20}]})")));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 25}}));
  ASSERT_TRUE(call("fillet", Json::parse(R"({"edges": [{"near": [0, -10, 25]}], "radius": 5})")));
  ASSERT_TRUE(call("create_sketch", Json::parse(R"({"plane": "XY", "offset": 25, "entities": [{"type": "circle",
                 "center": [-20, 0], "radius": 10}]})")));
  ASSERT_TRUE(call("extrude", Json::parse(R"({"sketch": 4, "distance": 10, "direction": "reversed",
                 "operation": "cut"})")));
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(call("simulation_set", Json::parse(R"({"mesh": {"order": "T4", "size": 6}})")));
  ASSERT_TRUE(call("simulation_add", Json::parse(R"({"kind": "fixed", "faces": "F2/L5"})")));
  ASSERT_TRUE(call("simulation_add", Json::parse(R"({"kind": "force", "faces": "F2/L3", "vector": [0, 0, -100]})")));

  const auto solve = settled_widget("ribbon-tool", "Solve");
  ASSERT_TRUE(solve);
  click(*solve);
  // The status line's summary shows for three seconds only, which a loaded machine's polls may miss: the
  // study's state is waited for, and the summary read back from the log.
  ASSERT_TRUE(wait_until([&] { return study()["solved"] == true; }, 2 * patience())) << study().dump();
  EXPECT_TRUE(wait_logged("Max. displacement "));
  const Json solved = study();
  ASSERT_TRUE(solved["bodies"][0]["mesh"].is_object()) << solved.dump();
  ASSERT_TRUE(solved["results"].is_object()) << solved.dump();

  // The size typed into the panel's field, then Mesh from the ribbon.
  const auto type_size = [&](const std::string& size) {
    const auto field = scrolled_to("number-field", "mesh.size");
    ASSERT_TRUE(field);
    click(*field);
    // The field takes the keys once it is being edited.
    ASSERT_TRUE(wait_until([&] {
      const auto now = widget("number-field", "mesh.size");
      return now && now->selected;
    }));
    key("ctrl+a");
    ASSERT_TRUE(xdotool(server_->display, {"type", size}));
    key("Return");
    wait_until([&] { return study()["study"]["mesh"]["size"] == std::stod(size); });
    ASSERT_EQ(study()["study"]["mesh"]["size"], std::stod(size));
  };
  ASSERT_NO_FATAL_FAILURE(type_size("1"));
  const auto mesh = settled_widget("ribbon-tool", "Mesh");
  ASSERT_TRUE(mesh);
  click(*mesh);
  ASSERT_TRUE(wait_widget("banner", "Meshing..."));
  ASSERT_TRUE(study()["busy"].get<bool>()) << "the 1 mm mesh ended before Stop";
  const std::uint64_t frames_before = frame_now();
  wait_frames(5);
  EXPECT_GT(frame_now(), frames_before) << "the frames stopped while the block meshed";

  const auto stop = settled_widget("ribbon-tool", "Stop");
  ASSERT_TRUE(stop);
  const auto stopped_at = std::chrono::steady_clock::now();
  click(*stop);
  wait_until([&] { return !study()["busy"].get<bool>(); });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped_at).count();
  ASSERT_FALSE(study()["busy"].get<bool>()) << "the mesh went on after Stop";
  RecordProperty("stop_to_idle_ms", static_cast<int>(seconds * 1000));
  EXPECT_TRUE(wait_logged("Meshing cancelled"));
  EXPECT_TRUE(wait_widget_gone("banner", "Meshing..."));
  EXPECT_TRUE(wait_widget("callout", "Outdated results: the design or the study changed"))
      << "the earlier results are gone";

  // Back at 6 mm the earlier mesh and results are the current ones again, untouched.
  ASSERT_NO_FATAL_FAILURE(type_size("6"));
  Json again;
  wait_until([&] { return (again = study())["results"].is_object(); });
  EXPECT_EQ(again["bodies"][0]["mesh"], solved["bodies"][0]["mesh"]) << again.dump();
  EXPECT_EQ(again["results"], solved["results"]) << again.dump();
  EXPECT_EQ(close(), 0);
}

// The bracket solved from the ribbon, then a finer mesh typed in, Solve and at once Stop: the earlier
// results stay in view on their own mesh, titled and captioned out of date with their legend, and the
// ribbon's Report and VTU still write them, the report saying they are out of date.
TEST_F(SimulationWindowTest, StopKeepsTheEarlierResultsInViewMarkedOutOfDateAndTheExportsWriteThem) {
  write_language("en");
  start();
  ASSERT_NO_FATAL_FAILURE(l_bracket());
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(call("simulation_set", Json::parse(R"({"mesh": {"order": "T4", "size": 8}})")));
  ASSERT_TRUE(call("simulation_add", Json::parse(R"({"kind": "fixed", "faces": "F2/L7"})")));
  ASSERT_TRUE(call("simulation_add", Json::parse(R"({"kind": "force", "faces": "F2/L3", "vector": [1000, 0, 0]})")));
  const auto solve = settled_widget("ribbon-tool", "Solve");
  ASSERT_TRUE(solve);
  click(*solve);
  ASSERT_TRUE(wait_until([&] { return study()["solved"] == true; }, 2 * patience())) << study().dump();
  ASSERT_TRUE(wait_widget("label", "Part \u00B7 Results"));
  ASSERT_TRUE(wait_widget("legend", "Von Mises (MPa)"));
  const Json solved = study();

  ASSERT_NO_FATAL_FAILURE(type_mesh_size("1"));
  const auto finer = settled_widget("ribbon-tool", "Solve");
  ASSERT_TRUE(finer);
  click(*finer);
  ASSERT_TRUE(wait_widget("banner", "Meshing..."));
  ASSERT_TRUE(study()["busy"].get<bool>()) << "the 1 mm mesh ended before Stop";
  const auto stop = settled_widget("ribbon-tool", "Stop");
  ASSERT_TRUE(stop);
  click(*stop);
  ASSERT_TRUE(wait_until([&] { return !study()["busy"].get<bool>(); }));
  EXPECT_TRUE(wait_logged("Meshing cancelled"));

  // The earlier results in view, said to be out of date, their legend in the band colours.
  EXPECT_TRUE(wait_widget("label", "Part \u00B7 Outdated results (the design or the study changed)"))
      << "the view no longer shows the earlier results";
  EXPECT_TRUE(wait_widget("label", "Outdated results"));
  const auto legend = wait_widget("legend", "Von Mises (MPa)");
  ASSERT_TRUE(legend) << "no legend of the earlier results";
  std::vector<Rgb> swatches;
  wait_until([&] { return (swatches = legend_swatches(*legend)) == kScreenBands; });
  EXPECT_EQ(swatches, kScreenBands);
  EXPECT_TRUE(wait_widget("callout", "Outdated results: the design or the study changed"));

  // Report and VTU still write them: the grid is the 8 mm mesh's.
  const fs::path html = home_.path() / "outdated.html";
  ASSERT_NO_FATAL_FAILURE(export_through_dialog("Report", html));
  const std::string page = read_text(html);
  EXPECT_NE(page.find("<dd>Outdated results: the design or the study changed</dd>"), std::string::npos);
  EXPECT_NE(page.find("<h2>Results \u2014 Case 1</h2>"), std::string::npos);
  const fs::path vtu = home_.path() / "outdated.vtu";
  ASSERT_NO_FATAL_FAILURE(export_through_dialog("VTU", vtu));
  const Json mesh = solved["bodies"][0]["mesh"];
  EXPECT_EQ(python(kVtuCheck, vtu), std::to_string(mesh["nodes"].get<std::uint64_t>()) + " tetra:" +
                                        std::to_string(mesh["elements"].get<std::uint64_t>()) + " 1 3 [0]\n");
  EXPECT_EQ(close(), 0);
}

// A support added on a clicked face, then Escape and an orbit: the next clicked face is not the support's
// but the next condition's, and the force starts with it.
TEST_F(SimulationWindowTest, EscapeLetsTheNewConditionGoSoTheNextFaceStartsTheNext) {
  write_language("en");
  start();
  ASSERT_NO_FATAL_FAILURE(l_bracket());
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(wait_widget("callout", "Not meshed yet"));
  ASSERT_NO_FATAL_FAILURE(condition_on_face("left", "F2/L7", "Fixed", "Fixed1 · 1 face(s)"));
  key("Escape");
  for (int i = 0; i < 100 && widget("segment", "Fixed"); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(widget("segment", "Fixed")) << "the support's editor closed";
  const auto view = settled_widget("view", "simulation-view");
  ASSERT_TRUE(view);
  drag(view->cx(), view->cy(), 120, 0);
  ASSERT_NO_FATAL_FAILURE(click_face("right", "F2/L3"));
  EXPECT_TRUE(settled_widget("nav_item", "Fixed1 · 1 face(s)"));
  const auto force = settled_widget("ribbon-tool", "Force");
  ASSERT_TRUE(force);
  click(*force);
  EXPECT_TRUE(wait_widget("nav_item", "Force1 · 1 face(s)"));
  EXPECT_TRUE(widget("nav_item", "Fixed1 · 1 face(s)"));
  EXPECT_EQ(close(), 0);
}

// A force's component typed and left by Tab is the study's at once, without a click elsewhere.
TEST_F(SimulationWindowTest, AForceComponentLeftByTabIsApplied) {
  write_language("en");
  start();
  ASSERT_NO_FATAL_FAILURE(l_bracket());
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(wait_widget("callout", "Not meshed yet"));
  ASSERT_NO_FATAL_FAILURE(condition_on_face("right", "F2/L3", "Force", "Force1 · 1 face(s)"));
  const auto fz = settled_widget("number-field", "Force1.z");
  ASSERT_TRUE(fz);
  ASSERT_TRUE(click_to_type(*fz));
  key("ctrl+a");
  ASSERT_TRUE(xdotool(server_->display, {"type", "--", "-100"}));
  key("Tab");
  const auto fz_of = [&] {
    const Json loads = study()["study"]["loads"];
    return loads.size() == 1 && loads[0]["kind"].contains("Force") ? loads[0]["kind"]["Force"][2].get<double>() : 0.0;
  };
  wait_until([&] { return fz_of() == -100.0; });
  EXPECT_EQ(fz_of(), -100.0) << study()["study"]["loads"].dump();
  EXPECT_TRUE(wait_until([&] {
    const auto field = widget("number-field", "Force1.z");
    return field && !field->selected;
  })) << "the field let the keyboard go";
  EXPECT_EQ(close(), 0);
}

// An aluminium bracket's study as a new user opens it: the tab changes nothing in the history, the study
// computes with the part's aluminium and says so, and a study never solved is not said to hold outdated
// results, even after another part's study was solved.
TEST_F(SimulationWindowTest, OpeningTheTabOfAnAluminiumPartsStudyChangesNothingAndItsStudyTakesItsAluminium) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 20}, {"height", 10}}));
  ASSERT_TRUE(call("simulation_set", Json::parse(R"({"mesh": {"order": "T4", "size": 10}})")));
  ASSERT_TRUE(call("simulation_add", {{"kind", "fixed"}, {"faces", Json::array({"F1/bottom"})}}));
  ASSERT_TRUE(call("simulation_add", {{"kind", "force"}, {"faces", Json::array({"F1/top"})}, {"vector", {0, 0, -100}}}));
  ASSERT_TRUE(call("simulation_run", {{"action", "solve"}}));
  ASSERT_TRUE(wait_until([&] { return study()["solved"] == true; }, 2 * patience())) << study().dump();

  ASSERT_TRUE(call("create_part", Json::object()));
  ASSERT_NO_FATAL_FAILURE(l_bracket());
  ASSERT_TRUE(call("set_material", {{"material", "Aluminium 6061"}}));
  wait_idle();
  const Json before = (*call("get_history", Json::object()))["done"];
  const auto log_before = log_lines().size();
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(settled_widget("drop-down", "simulation-material"));
  wait_idle();
  EXPECT_EQ((*call("get_history", Json::object()))["done"], before);
  std::string logged;
  const auto lines = log_lines();
  for (std::size_t i = log_before; i < lines.size(); ++i) logged += lines[i] + "\n";
  EXPECT_EQ(logged.find("History"), std::string::npos) << logged;
  EXPECT_TRUE(wait_widget("callout", "Not meshed yet")) << study().dump();
  EXPECT_FALSE(widget("callout", "Outdated results: the design or the study changed"));
  EXPECT_TRUE(wait_widget("callout", "The part is Aluminium 6061: the study computes with Alu 6060-T6."));
  EXPECT_EQ(close(), 0);
}

// An assembly of three aluminium boxes: its study, which names no material, computes each with its part's
// aluminium and says so under the material; a study material chosen in the panel's list is then said to
// be the one the three compute with instead.
TEST_F(SimulationWindowTest, AnAssemblyStudyComputesEachBodyWithItsPartsMaterialAndSaysSo) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 20}, {"height", 10}}));
  ASSERT_TRUE(call("set_material", {{"material", "Aluminium 6061"}}));
  const std::string part = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_TRUE(call("new_assembly", Json::object()));
  for (const double x : {60.0, 120.0}) {
    ASSERT_TRUE(call("add_component", {{"part", 0}, {"position", Json::array({x, 0, 0})}}));
  }
  ASSERT_TRUE(wait_starting("component-row", part + ":3 "));
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  const std::string bodies = part + ":1, " + part + ":2, " + part + ":3";
  EXPECT_TRUE(wait_widget("callout", bodies + " are Aluminium 6061: the study computes them with Alu 6060-T6."))
      << study().dump();
  // The material rows say what the solve and its safety factor use: the aluminium, not the first entry.
  EXPECT_TRUE(wait_widget("value", "Yield strength 150 MPa")) << study().dump();
  EXPECT_FALSE(widget("value", "Yield strength 235 MPa"));

  const auto choice = settled_widget("drop-down", "simulation-material");
  ASSERT_TRUE(choice);
  click(*choice);
  const auto steel = settled_widget("menu_check", "Inox 304");
  ASSERT_TRUE(steel);
  click(*steel);
  EXPECT_TRUE(wait_widget("callout", bodies + " are Aluminium 6061: the study computes them with Inox 304."))
      << study().dump();
  EXPECT_TRUE(wait_widget("value", "Yield strength 210 MPa")) << study().dump();
  EXPECT_EQ(close(), 0);
}

// A 2 mm plate's front face seen edge-on enough to show as an 8 point band: a click on its middle, within
// reach of the band's two edges, picks that face for the study, not an edge it cannot use.
TEST_F(SimulationWindowTest, AClickOnANarrowFacesMiddlePicksTheFaceNotItsEdge) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 40}, {"height", 2}}));
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(wait_widget("callout", "Not meshed yet"));
  const Json geometry = *call("geometry", {{"edges", false}});
  std::string name;
  std::array<float, 3> centre{};
  for (const Json& face : geometry["faces"])
    if (face["normal"][1].get<double>() < -0.99) {
      name = face["name"].get<std::string>();
      for (int k = 0; k < 3; ++k) centre[k] = face["centroid"][k].get<float>();
    }
  ASSERT_FALSE(name.empty()) << geometry.dump();
  const auto view = settled_widget("view", "simulation-view");
  ASSERT_TRUE(view);
  const auto band = [&](double distance) {
    const Json target = Json::array({centre[0], centre[1], centre[2]});
    EXPECT_TRUE(call("set_view", {{"view", "front"}, {"camera", {{"target", target}, {"distance", distance}}}}));
    (void)settled_camera();
    const auto top = project_in(*view, {centre[0], centre[1], centre[2] + 1.0f});
    const auto bottom = project_in(*view, {centre[0], centre[1], centre[2] - 1.0f});
    return std::abs(bottom[1] - top[1]);
  };
  const float first = band(100.0);
  ASSERT_GT(first, 0.5f);
  const float height = band(100.0 * first / 8.0);
  ASSERT_LT(height, 10.0f) << "the face's band is wider than the edges' reach";
  const auto at = project_in(*view, centre);
  click(at[0], at[1]);
  Json selection;
  wait_until([&] {
    selection = (*call("get_ui_state", Json::object()))["selection"];
    return selection["faces"].size() == 1 && selection["faces"][0]["name"] == name;
  });
  ASSERT_EQ(selection["faces"].size(), 1u) << selection.dump();
  EXPECT_EQ(selection["faces"][0]["name"], name);
  EXPECT_TRUE(selection["edges"].empty()) << selection.dump();
  EXPECT_EQ(close(), 0);
}

// A box's study meshed from the ribbon, then a second part, a box alike whose body bears the same name: the
// title of its study view, its panel and simulation_info all say it was never meshed, since the mesh stored
// is the first part's.
TEST_F(SimulationWindowTest, AnotherPartsMeshLeavesAStudyNeverMeshedNotMeshedInTheTitleThePanelAndTheTool) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 20}, {"height", 10}}));
  ASSERT_TRUE(call("simulation_set", Json::parse(R"({"mesh": {"order": "T4", "size": 10}})")));
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  const auto mesh_tool = settled_widget("ribbon-tool", "Mesh");
  ASSERT_TRUE(mesh_tool);
  click(*mesh_tool);
  ASSERT_TRUE(wait_widget("label", "Part · Mesh")) << study().dump();
  ASSERT_TRUE(wait_widget("callout", "Mesh up to date, not solved yet"));

  ASSERT_TRUE(call("create_part", Json::object()));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 20}, {"height", 10}}));
  wait_idle();
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  EXPECT_TRUE(wait_widget("label", "Part · Simulation")) << study().dump();
  EXPECT_TRUE(wait_widget("callout", "Not meshed yet"));
  EXPECT_FALSE(widget("label", "Part · Outdated mesh (the design changed)"));
  EXPECT_FALSE(widget("callout", "Outdated mesh: the design or the settings changed"));
  EXPECT_EQ(study()["meshed"], false);
  EXPECT_EQ(close(), 0);
}

// The same through the window: the part's Aluminium 6061 chosen under Inspect > Physical properties, then
// the Simulation tab: the material's step is the history's last, the tab adds none, and the study computes
// with the part's aluminium.
TEST_F(SimulationWindowTest, APartMaterialChosenInTheInspectTabIsTheStudysAndTheSimulationTabAddsNoStep) {
  write_language("en");
  start();
  ASSERT_NO_FATAL_FAILURE(l_bracket());
  const auto inspect = settled_widget("workspace-tab", "Inspect");
  ASSERT_TRUE(inspect);
  click(*inspect);
  const auto properties = settled_widget("ribbon-tool", "Physical properties");
  ASSERT_TRUE(properties);
  click(*properties);
  const auto choice = scrolled_to("drop-down", "material-choice");
  ASSERT_TRUE(choice);
  click(*choice);
  const auto aluminium = settled_widget("menu_check", "Aluminium 6061 (2700 kg/m3)");
  ASSERT_TRUE(aluminium);
  click(*aluminium);
  ASSERT_TRUE(wait_until([&] {
    const Json done = (*call("get_history", Json::object()))["done"];
    return !done.empty() && done.back().dump().find("Material") != std::string::npos;
  }));
  wait_idle();
  const Json before = (*call("get_history", Json::object()))["done"];
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(settled_widget("drop-down", "simulation-material"));
  EXPECT_TRUE(wait_widget("callout", "The part is Aluminium 6061: the study computes with Alu 6060-T6."));
  EXPECT_TRUE(wait_widget("callout", "Not meshed yet"));
  wait_idle();
  EXPECT_EQ((*call("get_history", Json::object()))["done"], before);
  EXPECT_EQ(close(), 0);
}

// Conditions > Local size from the ribbon on a clicked face: the new size's row is in sight in the study
// panel, selected, and its size is typed into its editor.
TEST_F(SimulationWindowTest, ALocalSizeFromTheRibbonShowsItsRowInSightAndTakesATypedSize) {
  write_language("en");
  start();
  ASSERT_NO_FATAL_FAILURE(l_bracket());
  ASSERT_NO_FATAL_FAILURE(open_simulation());
  ASSERT_TRUE(wait_widget("callout", "Not meshed yet"));
  ASSERT_NO_FATAL_FAILURE(condition_on_face("left", "F2/L7", "Fixed", "Fixed1 · 1 face(s)"));
  key("Escape");
  ASSERT_NO_FATAL_FAILURE(condition_on_face("right", "F2/L3", "Force", "Force1 · 1 face(s)"));
  key("Escape");
  ASSERT_NO_FATAL_FAILURE(click_face("left", "F2/L7"));
  const auto local = settled_widget("ribbon-tool", "Local size");
  ASSERT_TRUE(local);
  click(*local);
  const auto row = wait_starting("nav_item", "Size1 · 1 face(s) · ");
  ASSERT_TRUE(row) << study().dump();
  const auto settled = settled_widget("nav_item", row->label);
  ASSERT_TRUE(settled);
  const auto pane = widget("panel", "pennox_inspector");
  ASSERT_TRUE(pane);
  const auto log = widget("panel", "vextrel-operation-log");
  const auto timeline = widget("panel", "vextrel_timeline");
  const float bottom = timeline ? timeline->y0 : log ? log->y0 : pane->y1;
  EXPECT_GE(settled->y0, pane->y0) << "the new size's row is above the pane";
  EXPECT_LE(settled->y1, std::min(bottom, pane->y1)) << "the new size's row is below the pane's sight";
  const auto field = settled_widget("number-field", "Size1.size");
  ASSERT_TRUE(field) << "no size editor under the new row";
  EXPECT_LE(field->y1, std::min(bottom, pane->y1)) << "the size's field is out of sight";
  ASSERT_TRUE(click_to_type(*field));
  key("ctrl+a");
  ASSERT_TRUE(xdotool(server_->display, {"type", "1.5"}));
  key("Return");
  wait_until([&] { return study()["study"]["mesh"]["local"].dump().find("1.5") != std::string::npos; });
  EXPECT_NE(study()["study"]["mesh"]["local"].dump().find("1.5"), std::string::npos) << study().dump();
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
