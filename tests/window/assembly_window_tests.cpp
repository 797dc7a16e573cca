// The assembly workspace in the real window: two box parts inserted from the pane, a joint added by
// clicking a face on each and choosing its kind in the picker, the joined part moved by its gizmo arrow
// and a corner probed; a component's part edited in place with a reference to the other; the assembly
// exported through the Export window and read back; checked by the document, the pane's rows, the
// inspector and the view's pixels, in English and in French.
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

// The texts the test reads, in the language it runs in.
struct Language {
  const char* name;
  const char* code;
  const char* new_assembly;
  const char* insert;
  const char* fixed;
  const char* planar;
  const char* mobility;
  const char* coincident;
  const char* move;
  const char* vertex;
  const char* finish;
  const char* reference;
  const char* export_item;
  const char* unit;
  const char* choose_file;
  const char* edge;
  const char* orthographic;
  const char* joint_tool;
  const char* measure_tool;
  const char* editing_in;
  const char* free_row;
  const char* cylindrical_row;
  const char* coaxial;
  const char* two_faces;
};
const Language kLanguages[] = {
    {"English", "en", "New assembly", "Insert", "included · fixed", "included · planar", "Mobility planar", "Coincident",
     "Move", "vertex", "Finish", "Reference", "Export...", "Unit", "Choose file...", "edge", "Orthographic", "Joint", "Measure",
     "Editing in the assembly", "included · free", "included · cylindrical", "Coaxial", "Two faces selected."},
    {"French", "fr", "Nouvel assemblage", "Inserer", "inclus · fixe", "inclus · appui plan", "Mobilite appui plan",
     "Coincidence", "Deplacer", "sommet", "Terminer", "Referencer", "Exporter...", "Unite",
     "Choisir le fichier...", "arete", "Orthogonale", "Contrainte", "Mesurer",
     "Edition dans l'assemblage", "inclus · libre", "inclus · pivot glissant", "Coaxialite", "Deux faces selectionnees."},
};

// The two ways the tests make their assembly of A and B.
class AssemblyWindow : public WindowTest {
 protected:
  // "+" then New assembly by clicks (the active part, A, its first component), then B chosen in the pane's
  // list and inserted.
  void new_assembly_and_insert_b(const char* new_assembly, const char* insert) {
    const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
    ASSERT_NO_FATAL_FAILURE(click_plus_item(new_assembly));
    ASSERT_TRUE(wait_widget("assembly-instance", a_name + ":1"));
    const auto choice = wait_widget("drop-down", "insert-choice");
    ASSERT_TRUE(choice);
    click(*choice);
    const auto b_item = wait_widget("menu_check", "B");
    ASSERT_TRUE(b_item);
    click(*b_item);
    click(*wait_widget("button", insert));
    ASSERT_TRUE(wait_widget("assembly-instance", "B:1"));
  }
  // A new assembly of A and B placed at `b_at`, made by calls, once the view shows B.
  void assembly_with_b_at(const Json& b_at) {
    ASSERT_TRUE(call("new_assembly", Json::object()));
    ASSERT_TRUE(call("add_component", {{"part", 1}, {"position", b_at}}));
    ASSERT_TRUE(wait_widget("assembly-instance", "B:1"));
  }
};

class AssemblyWindowTest : public AssemblyWindow, public ::testing::WithParamInterface<Language> {
 protected:
  // The program in the test's language with part A (a 40 × 40 × 10 box) active and part B (20 × 20 × 10).
  void start_with_boxes(const Language& t) {
    write_language(t.code);
    start();
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 40}, {"height", 10}}));
    ASSERT_TRUE(call("create_part", {{"name", "B"}}));
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 10}}));
    ASSERT_TRUE(call("set_active", {{"part", 0}}));
  }
  // The program in the test's language with parts A (active) and B, each a 40 × 40 × 10 plate from z 0 to 10
  // drilled by a 4 mm hole along Z at (-15, -15); `marked`: a construction point marks the top of its axis,
  // as a hole's placement does.
  void start_with_drilled_plates(const Language& t, bool marked) {
    write_language(t.code);
    start();
    for (const char* name : {"", "B"}) {
      if (*name) {
        ASSERT_TRUE(call("create_part", {{"name", name}}));
      }
      ASSERT_TRUE(
          call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 40}, {"height", 10}, {"position", {0, 0, 5}}}));
      ASSERT_TRUE(call(
          "primitive",
          {{"shape", "cylinder"}, {"radius", 4}, {"height", 14}, {"position", {-15, -15, 5}}, {"operation", "cut"}}));
      if (marked) {
        ASSERT_TRUE(
            call("add_feature",
                 {{"feature", {{"Construction", {{"CoordinatesPoint", {{"x", -15}, {"y", -15}, {"z", 10}}}}}}}}));
      }
    }
    ASSERT_TRUE(call("set_active", {{"part", 0}}));
  }
  // With two picks made, the mate kind `kind` chosen in the picker and its check mark taken: the picker
  // goes.
  void choose_mate_kind(const std::string& kind) {
    const auto shown = wait_widget("mate-kind", kind);
    ASSERT_TRUE(shown) << "the picker shows with two picks";
    click(*shown);
    click(*wait_widget("button", "mate-kind-picker-confirm"));
    wait_until([&] { return !(widget("mate-kind", kind)); });
  }
  // The joint tool, the view from the top, and a click on the top face of each of `names`, off its middle
  // where the frames stand and clear of its edges.
  void pick_tops(const Language& t, std::initializer_list<std::string> names) {
    ASSERT_NO_FATAL_FAILURE(click_tool(t.joint_tool));
    ASSERT_TRUE(call("set_view", {{"view", "top"}}));
    wait_idle();
    for (const std::string& name : names) {
      const auto box = settled_widget("assembly-instance", name);
      ASSERT_TRUE(box) << name;
      click(box->x0 + 0.75f * (box->x1 - box->x0), box->y0 + 0.7f * (box->y1 - box->y0));
      EXPECT_TRUE(wait_widget("mate-pick", "face " + name)) << name;
    }
  }
  // A mate row's value field clicked open and the value typed, then Return. A row that stands under the
  // operation log (the tree of three components pushes it there) is first wheeled into sight.
  void type_mate_value(const std::string& field, const std::string& value) {
    auto shown = settled_widget("drag-field", field);
    ASSERT_TRUE(shown) << field;
    const auto log = widget("panel", "vextrel-operation-log");
    for (int i = 0; log && shown && i < 20 && shown->y1 > log->y0 - 4.0f; ++i) {
      point_at(int(shown->cx()), int(log->y0 - 60.0f));
      (void)xdotool(server_->display, {"click", "5"});
      wait_frames(2);
      shown = settled_widget("drag-field", field);
    }
    ASSERT_TRUE(shown) << field;
    click(*shown);
    ASSERT_TRUE(wait_widget("text-field", field)) << "a click opens the field for typing";
    (void)wait_focused(field);
    key("ctrl+a");
    ASSERT_TRUE(xdotool(server_->display, {"type", value}));
    key("Return");
  }
  Json assembly() { return *call("assembly_info", Json::object()); }
  // The assembly ribbon's tool of that label, clicked.
  void click_tool(const std::string& label) {
    const auto tool = settled_widget("ribbon-tool", label);
    ASSERT_TRUE(tool) << label;
    click(*tool);
  }
  Json component(const std::string& name) {
    const Json info = assembly();
    for (const Json& c : info["components"])
      if (c["name"].get<std::string>() == name) return c;
    return Json();
  }
  std::optional<Widget> row_starting(const std::string& role, const std::string& start) {
    for (Patience waiting; waiting.more();) {
      for (const Widget& w : widgets())
        if (w.role == role && w.label.starts_with(start)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }
  std::optional<Widget> first_of_role(const std::string& role) {
    for (const Widget& w : widgets())
      if (w.role == role) return w;
    return std::nullopt;
  }
  // A component's local point where the assembly places it, from its rotation (x, y, z, w) and translation.
  static std::array<double, 3> placed(const Json& c, std::array<double, 3> p) {
    const Json& q = c["rotation"];
    double x = q[0].get<double>(), y = q[1].get<double>(), z = q[2].get<double>(), w = q[3].get<double>();
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    x /= n, y /= n, z /= n, w /= n;
    // p + 2 w (u × p) + 2 u × (u × p), u = (x, y, z)
    const std::array<double, 3> t{y * p[2] - z * p[1], z * p[0] - x * p[2], x * p[1] - y * p[0]};
    const std::array<double, 3> tt{y * t[2] - z * t[1], z * t[0] - x * t[2], x * t[1] - y * t[0]};
    std::array<double, 3> out;
    for (int k = 0; k < 3; ++k) out[k] = p[k] + 2 * w * t[k] + 2 * tt[k] + c["translation"][k].get<double>();
    return out;
  }
  // How many sampled pixels of the box differ between two pictures.
  static int changed_pixels(const Picture& a, const Picture& b, const Widget& box) {
    int n = 0;
    for (int y = static_cast<int>(box.y0); y < static_cast<int>(box.y1); y += 2)
      for (int x = static_cast<int>(box.x0); x < static_cast<int>(box.x1); x += 2)
        if (x >= 0 && y >= 0 && x < a.width && y < a.height && !(a.at(x, y) == b.at(x, y))) ++n;
    return n;
  }
};

TEST_P(AssemblyWindowTest, PartsInsertedAndJoinedByClicksThenMovedAndProbed) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();

  // "+" then New assembly: the active part is its first, grounded component; B inserted from the pane.
  ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b(t.new_assembly, t.insert));
  const auto a_row = row_starting("component-row", a_name + ":1 |");
  ASSERT_TRUE(a_row);
  EXPECT_EQ(a_row->label, a_name + ":1 | " + t.fixed);
  ASSERT_EQ(assembly()["components"].size(), 2u);
  // B aside, so that both are seen apart from below.
  ASSERT_TRUE(call("move_component", {{"component", 2}, {"translation", Json::array({70, 0, 0})}, {"absolute", true}}));

  // Joint mode: A's top face seen from above, then B's bottom face seen from below.
  ASSERT_NO_FATAL_FAILURE(click_tool(t.joint_tool));
  ASSERT_TRUE(call("set_view", {{"view", "top"}}));
  wait_idle();
  const auto a_box = settled_widget("assembly-instance", a_name + ":1");
  ASSERT_TRUE(a_box);
  // Off the middle, where the components' frames stand.
  const auto off_middle = [](const Widget& w) {
    return std::pair{w.x0 + 0.75f * (w.x1 - w.x0), w.y0 + 0.7f * (w.y1 - w.y0)};
  };
  click(off_middle(*a_box).first, off_middle(*a_box).second);
  // The cube turned by a drag until its bottom face shows, then that face clicked.
  const auto cube = settled_widget("view-cube", "assembly");
  ASSERT_TRUE(cube);
  EXPECT_FALSE(widget("view-cube-face", "assembly/bottom")) << "not seen from above";
  drag(cube->cx(), cube->cy(), 0, 300);
  const auto bottom = settled_widget("view-cube-face", "assembly/bottom");
  ASSERT_TRUE(bottom) << "the cube turned over";
  click(*bottom);
  wait_until([&] { return std::abs((*call("get_ui_state", Json::object()))["camera"]["pitch"].get<double>() + 90.0) <= 0.5; });
  EXPECT_NEAR((*call("get_ui_state", Json::object()))["camera"]["pitch"].get<double>(), -90.0, 0.5) << "seen from below";
  const auto b_box = settled_widget("assembly-instance", "B:1");
  ASSERT_TRUE(b_box);
  click(off_middle(*b_box).first, off_middle(*b_box).second);
  const auto coincident = wait_widget("mate-kind", t.coincident);
  ASSERT_TRUE(coincident) << "the picker shows with two picks";
  EXPECT_TRUE(widget("mate-pick", "face " + a_name + ":1"));
  EXPECT_TRUE(widget("mate-pick", "face B:1"));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  wait_idle();
  const auto b_iso = settled_widget("assembly-instance", "B:1");
  ASSERT_TRUE(b_iso);
  const auto before = picture();
  ASSERT_TRUE(before);
  click(*widget("mate-kind", t.coincident));
  std::optional<Picture> during;
  wait_until([&] { return (during = picture()) && changed_pixels(*before, *during, *b_iso) > 20; });
  ASSERT_TRUE(during);
  EXPECT_GT(changed_pixels(*before, *during, *b_iso), 20) << "B moves within the preview's 0.6 s";
  click(*wait_widget("button", "mate-kind-picker-confirm"));
  // The picker goes once the check mark is taken; a control call before that would end the preview.
  wait_until([&] { return !(widget("mate-kind", t.coincident)); });
  const Json info = assembly();
  ASSERT_EQ(info["mates"].size(), 1u);
  EXPECT_EQ(info["mates"][0]["name"].get<std::string>(), "Coincidence1");
  EXPECT_NEAR(component("B:1")["translation"][2].get<double>(), 10.0, 1e-6) << "B stands on A's top";
  const auto b_row = row_starting("component-row", "B:1 |");
  ASSERT_TRUE(b_row);
  EXPECT_EQ(b_row->label, std::string("B:1 | ") + t.planar);

  // The move tool on B: its X arrow dragged 80 px makes x grow, z kept, one Move step.
  key("Escape");  // leaves joints mode (no picks left)
  ASSERT_TRUE(wait_widget("component-row", std::string("B:1 | ") + t.planar));
  click(*row_starting("component-row", "B:1 |"));
  ASSERT_TRUE(wait_widget("inspector-row", t.mobility));
  // The selected B outlined along its edges: a box's twelve at least.
  const auto outline = row_starting("assembly-outline", "");
  ASSERT_TRUE(outline) << "no outline of the selected component";
  EXPECT_GE(std::stoi(outline->label), 12);
  ASSERT_NO_FATAL_FAILURE(click_tool(t.move));
  const auto arrow = wait_widget("gizmo-handle", "arrow-x");
  ASSERT_TRUE(arrow);
  const double x0 = component("B:1")["translation"][0].get<double>();
  const std::size_t steps = (*call("get_history", Json::object()))["done"].size();
  const float ax = arrow->x0 + (arrow->x1 - arrow->x0) * 0.6f, ay = arrow->y0 + (arrow->y1 - arrow->y0) * 0.6f;
  const float len = std::hypot(arrow->x1 - arrow->x0, arrow->y1 - arrow->y0);
  const float ux = (arrow->x1 - arrow->x0) / len, uy = (arrow->y1 - arrow->y0) / len;
  drag(ax, ay, 80 * ux, 80 * uy);
  wait_until([&] { return component("B:1")["translation"][0].get<double>() > x0 + 5; });
  const Json moved = component("B:1");
  EXPECT_GT(moved["translation"][0].get<double>(), x0 + 5);
  EXPECT_NEAR(moved["translation"][2].get<double>(), 10.0, 1e-6);
  const Json history = *call("get_history", Json::object());
  EXPECT_EQ(history["done"].size(), steps + 1);
  EXPECT_EQ(history["done"].back().get<std::string>(), t.move);
  click(*wait_widget("button", "assembly-move-confirm"));

  // The inspector's X field dragged 60 points at 0.2 mm a point: one step however many frames it moved;
  // a value typed into it afterwards is a step of its own.
  const auto x_field = settled_widget("drag-field", "assembly-placement-0");
  ASSERT_TRUE(x_field);
  const double x1 = component("B:1")["translation"][0].get<double>();
  const std::size_t placed = (*call("get_history", Json::object()))["done"].size();
  drag(x_field->cx(), x_field->cy(), 60, 0);
  EXPECT_TRUE(wait_until([&] { return component("B:1")["translation"][0].get<double>() > x1 + 11.9; }))
      << component("B:1").dump();
  EXPECT_NEAR(component("B:1")["translation"][0].get<double>(), x1 + 12.0, 0.01);
  EXPECT_EQ((*call("get_history", Json::object()))["done"].size(), placed + 1) << "the drag is one step";
  click(*settled_widget("drag-field", "assembly-placement-0"));
  const auto typing = wait_widget("text-field", "assembly-placement-0");
  ASSERT_TRUE(typing) << "a click opens the field for typing";
  (void)wait_focused("assembly-placement-0");
  key("ctrl+a");
  ASSERT_TRUE(xdotool(server_->display, {"type", "25"}));
  key("Return");
  EXPECT_TRUE(wait_until([&] { return std::abs(component("B:1")["translation"][0].get<double>() - 25.0) < 1e-6; }))
      << component("B:1").dump();
  EXPECT_EQ((*call("get_history", Json::object()))["done"].size(), placed + 2) << "the typed value, a step of its own";
  EXPECT_NEAR(component("B:1")["translation"][2].get<double>(), 10.0, 1e-6) << "still on A";

  // Probe mode: a click on a vertex of B gives its position in millimetres.
  ASSERT_NO_FATAL_FAILURE(click_tool(t.measure_tool));
  const auto corner = row_starting("scene-vertex", "B:1 ");
  ASSERT_TRUE(corner);
  click(corner->cx(), corner->cy());
  const auto probed = row_starting("inspector-row", std::string("B:1 : ") + t.vertex + " : X ");
  ASSERT_TRUE(probed) << "the inspector shows the probed vertex";
  EXPECT_NE(probed->label.find(" mm"), std::string::npos);

  EXPECT_EQ(close(), 0);
}

// Two boxes side by side, seen from the front, their front faces clicked one after the other and made
// coincident: B turns half a revolution about the vertical and nothing more, so it stands upright and
// square to A, its front facing A's.
TEST_P(AssemblyWindowTest, ACoincidentOfTwoFrontFacesTurnsBAboutTheVerticalOnly) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b(t.new_assembly, t.insert));
  ASSERT_TRUE(call("move_component", {{"component", 2}, {"translation", Json::array({70, 0, 0})}, {"absolute", true}}));
  ASSERT_NO_FATAL_FAILURE(click_tool(t.joint_tool));
  ASSERT_TRUE(call("set_view", {{"view", "front"}}));
  wait_idle();
  for (const std::string& name : {a_name + ":1", std::string("B:1")}) {
    const auto box = settled_widget("assembly-instance", name);
    ASSERT_TRUE(box) << name;
    // Mid-height and off the middle: clear of the edges and of the frame's axes.
    click(box->x0 + 0.25f * (box->x1 - box->x0), box->y0 + 0.5f * (box->y1 - box->y0));
  }
  ASSERT_NO_FATAL_FAILURE(choose_mate_kind(t.coincident));
  ASSERT_EQ(assembly()["mates"].size(), 1u);
  const Json b = component("B:1");
  const Json& q = b["rotation"];
  const double length = std::sqrt(q[0].get<double>() * q[0].get<double>() + q[1].get<double>() * q[1].get<double>() +
                                  q[2].get<double>() * q[2].get<double>() + q[3].get<double>() * q[3].get<double>());
  EXPECT_NEAR(std::abs(q[2].get<double>()) / length, 1.0, 1e-6) << assembly().dump() << ": half a turn about Z alone";
  EXPECT_NEAR(b["translation"][2].get<double>(), 0.0, 1e-6) << "on the same level as A";
  EXPECT_EQ(close(), 0);
}

// Two plates, each drilled by a 4 mm hole whose construction point marks the top of its axis, as a hole's
// placement does. A click on each hole's wall, a few pixels beside that point's marker, takes the wall;
// the line over the kinds says two faces, and Coaxial holds: B's hole lines up with A's and B keeps the
// cylindrical freedom.
TEST_P(AssemblyWindowTest, ACoaxialOfTwoHolesClickedOnTheirWallsHolds) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_drilled_plates(t, true));
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_NO_FATAL_FAILURE(assembly_with_b_at(Json::array({70, 0, 0})));
  const auto b_row = row_starting("component-row", "B:1 |");
  ASSERT_TRUE(b_row);
  EXPECT_EQ(b_row->label, std::string("B:1 | ") + t.free_row);

  ASSERT_NO_FATAL_FAILURE(click_tool(t.joint_tool));
  for (const auto& [name, x] : {std::pair{a_name + ":1", -15.0f}, std::pair{std::string("B:1"), 55.0f}}) {
    // Near enough that the components' frames stand well clear of the hole.
    ASSERT_TRUE(call("set_view", {{"view", "iso"}, {"camera", {{"target", {x, -15, 10}}, {"distance", 80}}}}));
    wait_idle();
    const auto view = first_of_role("assembly-view");
    ASSERT_TRUE(view);
    // The pointer 6.5 px beside the marker: the ray passes the point in the air and meets the far wall.
    const std::array<float, 2> marker = project_in(*view, {x, -15, 10});
    click(marker[0] + 6.5f, marker[1]);
    const auto picked = [&] {
      std::string seen;
      for (const Widget& w : widgets())
        if (w.role == "mate-pick" || w.role == "assembly-hover" || w.role == "mate-hint") seen += " [" + w.role + ": " + w.label + "]";
      return seen;
    };
    EXPECT_TRUE(wait_widget("mate-pick", "face " + name)) << name << ": the hole's wall, not its construction point;" << picked();
  }
  EXPECT_TRUE(wait_widget("mate-hint", t.two_faces));
  ASSERT_NO_FATAL_FAILURE(choose_mate_kind(t.coaxial));
  ASSERT_EQ(assembly()["mates"].size(), 1u);
  EXPECT_TRUE(wait_widget("component-row", std::string("B:1 | ") + t.cylindrical_row)) << "B turns and slides on A's axis";
  const Json b = component("B:1");
  for (const double z : {0.0, 10.0}) {
    const auto at = placed(b, {-15, -15, z});
    EXPECT_NEAR(at[0], -15.0, 1e-4) << b.dump();
    EXPECT_NEAR(at[1], -15.0, 1e-4) << b.dump();
  }
  EXPECT_EQ(close(), 0);
}

// The top faces of A and B, both 10 high, clicked from above: a Distance between them starts at the
// planes' distance, 0; 10 typed into its field lifts B 10 along the faces' normal and turns nothing; Ctrl+Z
// puts back, in the document and in the view, the placement the mate had found.
TEST_P(AssemblyWindowTest, ADistanceBetweenCoplanarTopsStartsAtZeroAndTypedSlidesAlongTheNormal) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b(t.new_assembly, t.insert));
  ASSERT_TRUE(call("move_component", {{"component", 2}, {"translation", Json::array({70, 0, 0})}, {"absolute", true}}));
  const Json before = component("B:1");
  ASSERT_NO_FATAL_FAILURE(pick_tops(t, {a_name + ":1", "B:1"}));
  ASSERT_NO_FATAL_FAILURE(choose_mate_kind("Distance"));
  Json info = assembly();
  ASSERT_EQ(info["mates"].size(), 1u);
  const Json& kind = info["mates"][0]["kind"];
  ASSERT_TRUE(kind.is_object() && kind.contains("Distance")) << info.dump();
  EXPECT_NEAR(kind["Distance"].get<double>(), 0.0, 1e-6) << "the planes' distance";
  const Json mated = component("B:1");
  EXPECT_EQ(mated["rotation"], before["rotation"]) << "already coplanar: nothing turns";
  EXPECT_NEAR(mated["translation"][2].get<double>(), before["translation"][2].get<double>(), 1e-6);
  const auto b_mated = settled_widget("assembly-instance", "B:1");
  ASSERT_TRUE(b_mated);

  const std::string field = "mate-value-" + std::to_string(info["mates"][0]["id"].get<int>());
  ASSERT_NO_FATAL_FAILURE(type_mate_value(field, "10"));
  EXPECT_TRUE(wait_until([&] {
    return std::abs(std::abs(component("B:1")["translation"][2].get<double>() - mated["translation"][2].get<double>()) - 10.0) < 1e-6;
  })) << assembly().dump();
  const Json lifted = component("B:1");
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(lifted["rotation"][k].get<double>(), mated["rotation"][k].get<double>(), 1e-9) << "no turn";
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(lifted["translation"][k].get<double>(), mated["translation"][k].get<double>(), 1e-6) << "along the normal only";
  }

  wait_until([&] { return !(widget("text-field", field)); });
  key("ctrl+z");
  EXPECT_TRUE(wait_until([&] { return component("B:1")["translation"] == mated["translation"]; })) << assembly().dump();
  EXPECT_EQ(component("B:1")["rotation"], mated["rotation"]);
  // The view shows B where the mate had put it.
  const auto b_back = settled_widget("assembly-instance", "B:1");
  ASSERT_TRUE(b_back);
  EXPECT_NEAR(b_back->x0, b_mated->x0, 1.0);
  EXPECT_NEAR(b_back->y0, b_mated->y0, 1.0);
  EXPECT_NEAR(b_back->x1, b_mated->x1, 1.0);
  EXPECT_NEAR(b_back->y1, b_mated->y1, 1.0);
  EXPECT_EQ(close(), 0);
}

// A Coaxial chosen between the flat tops of A and B cannot hold: it is added, and the status line and the
// pane's hint say why in place of the joint hint, until the next pick.
TEST_P(AssemblyWindowTest, AJointThatCannotHoldSaysWhyOnTheStatusLine) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b(t.new_assembly, t.insert));
  ASSERT_TRUE(call("move_component", {{"component", 2}, {"translation", Json::array({70, 0, 0})}, {"absolute", true}}));
  ASSERT_NO_FATAL_FAILURE(pick_tops(t, {a_name + ":1", "B:1"}));
  ASSERT_NO_FATAL_FAILURE(choose_mate_kind(t.coaxial));
  ASSERT_EQ(assembly()["mates"].size(), 1u);
  const std::string why = std::string(t.code) == "en" ? "Coaxialite1 : two axes expected" : "Coaxialite1 : deux axes attendus";
  std::optional<Widget> line, hint;
  EXPECT_TRUE(wait_until([&] {
    line = hint = std::nullopt;
    for (const Widget& w : widgets()) {
      if (w.role == "status-line") line = w;
      if (w.role == "assembly-hint") hint = w;
    }
    return line && line->label.starts_with(why) && hint && hint->label.starts_with(why);
  })) << (line ? line->label : "no status line") << " / " << (hint ? hint->label : "no hint");
  // The next pick brings the joint hint back.
  const auto box = settled_widget("assembly-instance", a_name + ":1");
  ASSERT_TRUE(box);
  click(box->x0 + 0.75f * (box->x1 - box->x0), box->y0 + 0.7f * (box->y1 - box->y0));
  EXPECT_TRUE(wait_until([&] {
    for (const Widget& w : widgets())
      if (w.role == "status-line") return !w.label.starts_with(why);
    return false;
  }));
  EXPECT_EQ(close(), 0);
}

// On a phone held sideways (844 x 390) the joint picker stands clear of the floating pill beside the rail:
// a kind chosen and its check mark tapped add the joint.
TEST_P(AssemblyWindowTest, OnAPhoneHeldSidewaysTheJointPickerStandsClearOfThePillAndItsCheckMarkAdds) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b(t.new_assembly, t.insert));
  ASSERT_TRUE(call("move_component", {{"component", 2}, {"translation", Json::array({70, 0, 0})}, {"absolute", true}}));
  ASSERT_NO_FATAL_FAILURE(pick_tops(t, {a_name + ":1", "B:1"}));
  ASSERT_TRUE(wait_widget("mate-kind", t.coincident)) << "the picker shows with two picks";
  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  click(*tablet);
  ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "844", "390"}));
  ASSERT_TRUE(wait_widget("panel", "phone-rail"));
  const auto pill = settled_widget("phone-pill", "phone-pill");
  ASSERT_TRUE(pill);
  const auto picker = settled_widget("area", "mate-kind-picker");
  ASSERT_TRUE(picker) << "the picks are kept across the layouts";
  const auto apart = [&](const Widget& a, const Widget& b) {
    return a.x1 <= b.x0 || a.x0 >= b.x1 || a.y1 <= b.y0 || a.y0 >= b.y1;
  };
  EXPECT_TRUE(apart(*picker, *pill)) << "the picker " << picker->x0 << ", " << picker->y0 << " under the pill to "
                                     << pill->x1 << ", " << pill->y1;
  const auto kind = settled_widget("mate-kind", t.coincident);
  ASSERT_TRUE(kind);
  EXPECT_LE(kind->y1, 390.0f);
  click(*kind);
  const auto confirm = settled_widget("button", "mate-kind-picker-confirm");
  ASSERT_TRUE(confirm);
  EXPECT_TRUE(apart(*confirm, *pill));
  click(*confirm);
  EXPECT_TRUE(wait_until([&] { return assembly()["mates"].size() == 1u; })) << "the check mark added no joint";
  EXPECT_EQ(close(), 0);
}

// 80 typed into a Distance's field, then its ▷: the drive runs, and reads through the control server while
// it runs (the assembly's record, its JSON, the history) answer the recorded value and placements and leave it
// running, B still moving in the view, as does a turn of the view; the ▷ again stops it and puts back what
// was recorded.
TEST_P(AssemblyWindowTest, ADriveKeepsRunningWhileTheControlServerReadsTheAssembly) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b(t.new_assembly, t.insert));
  ASSERT_TRUE(call("move_component", {{"component", 2}, {"translation", Json::array({70, 0, 0})}, {"absolute", true}}));
  ASSERT_NO_FATAL_FAILURE(pick_tops(t, {a_name + ":1", "B:1"}));
  ASSERT_NO_FATAL_FAILURE(choose_mate_kind("Distance"));
  Json info = assembly();
  ASSERT_EQ(info["mates"].size(), 1u);
  const std::string name = info["mates"][0]["name"].get<std::string>();
  const std::string field = "mate-value-" + std::to_string(info["mates"][0]["id"].get<int>());
  ASSERT_NO_FATAL_FAILURE(type_mate_value(field, "80"));
  ASSERT_TRUE(wait_until([&] {
    const Json kind = assembly()["mates"][0]["kind"];
    return kind.contains("Distance") && std::abs(kind["Distance"].get<double>() - 80.0) < 1e-9;
  })) << assembly().dump();
  const Json recorded = component("B:1");
  const auto at_rest = settled_widget("assembly-instance", "B:1");
  ASSERT_TRUE(at_rest);

  const auto play = settled_widget("button", "drive-" + name);
  ASSERT_TRUE(play);
  ASSERT_FALSE(play->selected);
  click(*play);
  const auto running = [&] {
    const auto b = widget("button", "drive-" + name);
    return b && b->selected;
  };
  ASSERT_TRUE(wait_until(running)) << "the first click starts the drive";
  for (const char* tool : {"assembly_info", "get_assembly_json", "get_history"}) {
    ASSERT_TRUE(call(tool, Json::object())) << tool;
    wait_frames(3);
    EXPECT_TRUE(running()) << tool << " ended the drive";
  }
  info = assembly();
  EXPECT_NEAR(info["mates"][0]["kind"]["Distance"].get<double>(), 80.0, 1e-9) << "the recorded value, not the driven one";
  EXPECT_EQ(component("B:1")["translation"], recorded["translation"]) << "the recorded placement";
  // B moves in the view meanwhile.
  EXPECT_TRUE(wait_until([&] {
    const auto b = widget("assembly-instance", "B:1");
    return b && (std::abs(b->y0 - at_rest->y0) > 3.0f || std::abs(b->x0 - at_rest->x0) > 3.0f ||
                 std::abs(b->y1 - at_rest->y1) > 3.0f || std::abs(b->x1 - at_rest->x1) > 3.0f);
  })) << "the drive moves B";
  EXPECT_TRUE(running());
  // The view turned through the control server: the drive goes on.
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  wait_frames(3);
  EXPECT_TRUE(running()) << "set_view ended the drive";

  click(*widget("button", "drive-" + name));
  EXPECT_TRUE(wait_until([&] { return !running(); })) << "the square stops the drive";
  EXPECT_EQ(component("B:1")["translation"], recorded["translation"]);
  EXPECT_EQ(close(), 0);
}

// The window's height set so that the pane's rows, the two picks made, just fit: the Distance mate's rows
// make them outgrow the pane and its scrollbar comes. The mate buttons and the new mate's value field stay
// where the rows stood before it came (a narrower pane wrapped the buttons anew and moved the field a row
// down, under a click aimed at it), and the value typed there holds.
// On a tall screen: the window grows or shrinks to the height the case needs.
class AssemblyPaneTest : public AssemblyWindowTest {
 protected:
  static void SetUpTestSuite() { start_server("1280x1100x24"); }
};

TEST_P(AssemblyPaneTest, TheMateRowStaysWhereItCameWhenThePaneStartsToScroll) {
  const Language& t = GetParam();
  const std::string no_mate = std::string(t.code) == "en" ? "No mate." : "Aucune contrainte.";
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b(t.new_assembly, t.insert));
  ASSERT_TRUE(call("move_component", {{"component", 2}, {"translation", Json::array({70, 0, 0})}, {"absolute", true}}));
  ASSERT_NO_FATAL_FAILURE(pick_tops(t, {a_name + ":1", "B:1"}));
  ASSERT_TRUE(wait_widget("mate-kind", "Distance"));
  // The pane's content ends with the empty list's note, its bottom margin 10 points.
  const auto room_left = [&] {
    const auto pane = settled_widget("panel", "pennox_pane");
    const auto note = settled_widget("callout", no_mate);
    return pane && note ? pane->y1 - 10.0f - note->y1 : -1.0f;
  };
  const float slack = room_left();
  ASSERT_GT(slack, -200.0f) << "the empty list's note was not found";
  const auto status = settled_widget("panel", "pennox_status_bar");
  ASSERT_TRUE(status);
  const int height = static_cast<int>(std::lround(status->y1 - slack)) + 12;
  ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "1280", std::to_string(height)}));
  ASSERT_TRUE(wait_until([&] { return std::abs(room_left() - 12.0f) < 1.5f; })) << room_left();
  const auto buttons = [&] {
    std::vector<std::pair<std::string, std::array<int, 2>>> out;
    for (const Widget& w : widgets())
      if (w.role == "mate-create") out.push_back({w.label, {int(std::lround(w.x0)), int(std::lround(w.y0))}});
    return out;
  };
  const auto before = buttons();
  ASSERT_EQ(before.size(), 8u);
  const float list_top = settled_widget("callout", no_mate)->y0;
  ASSERT_NO_FATAL_FAILURE(choose_mate_kind("Distance"));
  Json info;
  ASSERT_TRUE(wait_until([&] { return (info = assembly())["mates"].size() == 1; }));
  const int id = info["mates"][0]["id"].get<int>();
  const std::string field = "mate-value-" + std::to_string(id);
  // The rows now reach past the pane's end: the scrollbar has come once a frame more is drawn.
  ASSERT_TRUE(wait_until([&] {
    const auto limits = widget("check-box", "mate-limits-" + std::to_string(id));
    const auto pane = widget("panel", "pennox_pane");
    return limits && pane && limits->y1 > pane->y1 - 10.0f;
  }));
  wait_frames(4);
  EXPECT_EQ(buttons(), before) << "the mate buttons wrapped anew";
  const auto value = settled_widget("drag-field", field);
  ASSERT_TRUE(value);
  EXPECT_NEAR(value->y0, list_top, 3.0f) << "the mate's row moved down the pane";
  ASSERT_NO_FATAL_FAILURE(type_mate_value(field, "10"));
  EXPECT_TRUE(wait_until([&] {
    const Json kind = assembly()["mates"][0]["kind"];
    return kind.contains("Distance") && std::abs(kind["Distance"].get<double>() - 10.0) < 1e-9;
  })) << assembly().dump();
  EXPECT_EQ(close(), 0);
}

// In a pane that the rows just fill, a first Distance between the two tops, then a second: the second's row
// is made below the pane's visible part, and the pane scrolls it into sight.
TEST_P(AssemblyPaneTest, ASecondMatesRowIsScrolledIntoSight) {
  const Language& t = GetParam();
  const std::string no_mate = std::string(t.code) == "en" ? "No mate." : "Aucune contrainte.";
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b(t.new_assembly, t.insert));
  ASSERT_TRUE(call("move_component", {{"component", 2}, {"translation", Json::array({70, 0, 0})}, {"absolute", true}}));
  ASSERT_NO_FATAL_FAILURE(pick_tops(t, {a_name + ":1", "B:1"}));
  ASSERT_TRUE(wait_widget("mate-kind", "Distance"));
  const auto room_left = [&] {
    const auto pane = settled_widget("panel", "pennox_pane");
    const auto note = settled_widget("callout", no_mate);
    return pane && note ? pane->y1 - 10.0f - note->y1 : -1.0f;
  };
  const float slack = room_left();
  ASSERT_GT(slack, -200.0f) << "the empty list's note was not found";
  const auto status = settled_widget("panel", "pennox_status_bar");
  ASSERT_TRUE(status);
  const int height = static_cast<int>(std::lround(status->y1 - slack)) + 12;
  ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "1280", std::to_string(height)}));
  ASSERT_TRUE(wait_until([&] { return std::abs(room_left() - 12.0f) < 1.5f; })) << room_left();

  ASSERT_NO_FATAL_FAILURE(choose_mate_kind("Distance"));
  Json info;
  ASSERT_TRUE(wait_until([&] { return (info = assembly())["mates"].size() == 1; }));
  // A second Distance between the same tops: its row comes into the pane's visible part.
  const auto tool = widget("ribbon-tool", t.joint_tool);
  if (tool && !tool->selected) click(*tool);
  for (const std::string& instance : {a_name + ":1", std::string("B:1")}) {
    const auto box = settled_widget("assembly-instance", instance);
    ASSERT_TRUE(box) << instance;
    click(box->x0 + 0.75f * (box->x1 - box->x0), box->y0 + 0.7f * (box->y1 - box->y0));
    ASSERT_TRUE(wait_widget("mate-pick", "face " + instance)) << instance;
  }
  ASSERT_NO_FATAL_FAILURE(choose_mate_kind("Distance"));
  ASSERT_TRUE(wait_until([&] { return (info = assembly())["mates"].size() == 2; }));
  const std::string second = "mate-value-" + std::to_string(info["mates"][1]["id"].get<int>());
  const auto value = settled_widget("drag-field", second);
  ASSERT_TRUE(value);
  const auto shown = settled_widget("panel", "pennox_pane");
  ASSERT_TRUE(shown);
  EXPECT_GE(value->y0, shown->y0) << "the second mate's row is above the pane";
  EXPECT_LE(value->y1, shown->y1 - 10.0f) << "the second mate's row is below the pane's visible part";
  EXPECT_EQ(close(), 0);
}

// Two free copies of B on either side of the fixed A, their tops coplanar: a Distance between those tops
// typed to 10 slides the two copies apart along the normal and turns neither, as it lifts a copy alone
// against a fixed part.
TEST_P(AssemblyWindowTest, ADistanceTypedBetweenTheTopsOfTwoFreePartsSlidesThemAndTurnsNeither) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  ASSERT_NO_FATAL_FAILURE(assembly_with_b_at(Json::array({70, 0, 0})));
  ASSERT_TRUE(call("add_component", {{"part", 1}, {"position", Json::array({-70, 0, 0})}}));
  ASSERT_TRUE(wait_widget("assembly-instance", "B:2"));
  const Json b1 = component("B:1"), b2 = component("B:2");
  ASSERT_NO_FATAL_FAILURE(pick_tops(t, {"B:1", "B:2"}));
  ASSERT_NO_FATAL_FAILURE(choose_mate_kind("Distance"));
  const Json info = assembly();
  ASSERT_EQ(info["mates"].size(), 1u);
  const std::string field = "mate-value-" + std::to_string(info["mates"][0]["id"].get<int>());
  ASSERT_NO_FATAL_FAILURE(type_mate_value(field, "10"));
  const auto gap = [&] {
    return std::abs(component("B:2")["translation"][2].get<double>() -
                    component("B:1")["translation"][2].get<double>());
  };
  EXPECT_TRUE(wait_until([&] { return std::abs(gap() - 10.0) < 1e-6; })) << assembly().dump();
  for (const auto& [name, start] : {std::pair{"B:1", b1}, std::pair{"B:2", b2}}) {
    const Json now = component(name);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(now["rotation"][k].get<double>(), start["rotation"][k].get<double>(), 1e-9) << name << ": no turn";
    for (int k = 0; k < 2; ++k)
      EXPECT_NEAR(now["translation"][k].get<double>(), start["translation"][k].get<double>(), 1e-6)
          << name << ": along the normal only";
  }
  EXPECT_EQ(close(), 0);
}

// Two free copies of a drilled plate beside the fixed one, their holes parallel: a Coaxial of the two holes'
// walls, clicked, slides one copy onto the other's axis; neither turns.
TEST_P(AssemblyWindowTest, ACoaxialOfParallelHolesOfTwoFreePartsSlidesThemAndTurnsNeither) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_drilled_plates(t, false));
  ASSERT_NO_FATAL_FAILURE(assembly_with_b_at(Json::array({70, 0, 0})));
  ASSERT_TRUE(call("add_component", {{"part", 1}, {"position", Json::array({0, 70, 0})}}));
  ASSERT_TRUE(wait_widget("assembly-instance", "B:2"));
  const Json b1 = component("B:1"), b2 = component("B:2");

  ASSERT_NO_FATAL_FAILURE(click_tool(t.joint_tool));
  for (const auto& [name, x, y] :
       {std::tuple{std::string("B:1"), 55.0f, -15.0f}, std::tuple{std::string("B:2"), -15.0f, 55.0f}}) {
    ASSERT_TRUE(call("set_view", {{"view", "iso"}, {"camera", {{"target", {x, y, 10}}, {"distance", 80}}}}));
    wait_idle();
    const auto view = first_of_role("assembly-view");
    ASSERT_TRUE(view);
    // Beside the hole's top rim, the ray going down into the hole meets its far wall.
    const std::array<float, 2> rim = project_in(*view, {x, y, 10});
    click(rim[0] + 6.5f, rim[1]);
    EXPECT_TRUE(wait_widget("mate-pick", "face " + name)) << name << ": the hole's wall";
  }
  ASSERT_NO_FATAL_FAILURE(choose_mate_kind(t.coaxial));
  ASSERT_EQ(assembly()["mates"].size(), 1u);
  const Json n1 = component("B:1"), n2 = component("B:2");
  for (const double z : {0.0, 10.0}) {
    const auto a1 = placed(n1, {-15, -15, z}), a2 = placed(n2, {-15, -15, z});
    EXPECT_NEAR(a1[0], a2[0], 1e-4) << assembly().dump();
    EXPECT_NEAR(a1[1], a2[1], 1e-4) << assembly().dump();
  }
  for (const auto& [now, start] : {std::pair{n1, b1}, std::pair{n2, b2}})
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(now["rotation"][k].get<double>(), start["rotation"][k].get<double>(), 1e-9)
          << now.dump() << ": no turn";
  EXPECT_EQ(close(), 0);
}

// New assembly by mistake, then Ctrl+Z: the window goes back to the part it showed, its tab selected and its
// workspace shown, with nothing of the assembly left in view; Ctrl+Y shows the assembly again, and Ctrl+Z
// once more the part.
TEST_P(AssemblyWindowTest, UndoingANewAssemblyShowsThePartShownBeforeIt) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_NO_FATAL_FAILURE(click_plus_item(t.new_assembly));
  ASSERT_TRUE(wait_widget("assembly-instance", a_name + ":1"));
  const auto mode = [&] { return (*call("get_ui_state", Json::object()))["mode"].get<std::string>(); };
  const auto selected_tab = [&] {
    for (const Widget& w : widgets())
      if (w.role == "document-tab" && w.selected) return w.label;
    return std::string();
  };
  ASSERT_EQ(mode(), "assembly");
  const std::string assembly_tab = selected_tab();
  ASSERT_FALSE(assembly_tab.starts_with(a_name)) << assembly_tab;
  for (int round = 0; round < 2; ++round) {
    key("ctrl+z");
    EXPECT_TRUE(wait_until([&] { return mode() == "part"; })) << round;
    EXPECT_TRUE(wait_until([&] { return selected_tab().starts_with(a_name); })) << round << ": " << selected_tab();
    EXPECT_TRUE(wait_widget_gone("assembly-instance", a_name + ":1")) << round;
    EXPECT_TRUE((*call("info", Json::object()))["assemblies"].empty()) << round;
    if (round == 0) {
      key("ctrl+y");
      EXPECT_TRUE(wait_until([&] { return mode() == "assembly"; }));
      EXPECT_TRUE(wait_widget("assembly-instance", a_name + ":1"));
    }
  }
  EXPECT_EQ(close(), 0);
}

// The tablet's touch bar in the assembly: with "Move" on, a drag on B moves B in one step and leaves the
// camera where it was; with it off again, the same drag turns the camera and moves nothing.
TEST_P(AssemblyWindowTest, TouchMoveSwitchDragsTheComponentInsteadOfOrbiting) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b(t.new_assembly, t.insert));
  ASSERT_TRUE(call("move_component", {{"component", 2}, {"translation", Json::array({60, 0, 0})}, {"absolute", true}}));
  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  click(*tablet);
  const auto move = settled_widget("touch-button", "move");
  ASSERT_TRUE(move) << "the touch bar offers Move in the assembly";
  wait_idle();
  const auto b_box = settled_widget("assembly-instance", "B:1");
  ASSERT_TRUE(b_box);
  click(b_box->cx(), b_box->cy());  // selects B
  click(*move);
  ASSERT_TRUE(wait_until([&] { return widget("touch-button", "move")->selected; }));
  // The view's label is its camera.
  const auto camera = [&] {
    for (const Widget& w : widgets())
      if (w.role == "assembly-view") return w.label;
    return std::string();
  };
  const std::string camera_before = camera();
  ASSERT_FALSE(camera_before.empty());
  const double x0 = component("B:1")["translation"][0].get<double>();
  const double y0 = component("B:1")["translation"][1].get<double>();
  const std::size_t steps = (*call("get_history", Json::object()))["done"].size();
  const auto b_now = settled_widget("assembly-instance", "B:1");
  ASSERT_TRUE(b_now);
  drag(b_now->cx(), b_now->cy(), 80, 0);
  wait_until([&] {
    const Json c = component("B:1");
    return std::hypot(c["translation"][0].get<double>() - x0, c["translation"][1].get<double>() - y0) > 5;
  });
  const Json moved = component("B:1");
  EXPECT_GT(std::hypot(moved["translation"][0].get<double>() - x0, moved["translation"][1].get<double>() - y0), 5.0);
  EXPECT_EQ((*call("get_history", Json::object()))["done"].size(), steps + 1) << "one drag, one step";
  EXPECT_EQ(camera(), camera_before) << "the camera did not orbit";

  click(*widget("touch-button", "move"));
  ASSERT_TRUE(wait_until([&] { return !widget("touch-button", "move")->selected; }));
  const Json still = component("B:1");
  const auto b_after = settled_widget("assembly-instance", "B:1");
  ASSERT_TRUE(b_after);
  drag(b_after->cx(), b_after->cy(), 80, 0);
  wait_until([&] { return camera() != camera_before; });
  EXPECT_NE(camera(), camera_before) << "the drag orbits again";
  EXPECT_EQ(component("B:1")["translation"], still["translation"]);
  EXPECT_EQ(close(), 0);
}

// In-place editing: B's part opens inside the assembly and stays open, frame after frame, with its bar;
// A shows around it with its outline, a click on A's face or edge is the bar's pick and Reference links a
// construction of B's part to it; the bar's Finish goes back to the assembly.
TEST_P(AssemblyWindowTest, ComponentPartEditedInPlaceReferencesTheOtherComponent) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b(t.new_assembly, t.insert));
  const Json info = *call("assembly_info", Json::object());
  const std::string a_name = info["components"][0]["name"].get<std::string>();
  const std::string assembly_name = info["name"].get<std::string>();
  ASSERT_TRUE(a_name.ends_with(":1"));
  // B stands on A, then is chosen in the pane and edited in place as the ribbon runs it.
  ASSERT_TRUE(call("move_component", {{"component", 2}, {"translation", Json::array({0, 0, 10})}, {"absolute", true}}));
  click(*row_starting("component-row", "B:1 |"));
  ASSERT_TRUE(call("run_command", {{"command", "EditInPlace"}}));
  ASSERT_TRUE(wait_widget("area", "in-place-bar")) << "the bar shows over B's part";
  wait_frames(10);
  EXPECT_TRUE(widget("area", "in-place-bar")) << "the edit is still open frames later";
  EXPECT_TRUE(widget("label", std::string(t.editing_in) + " \u00b7 " + assembly_name))
      << "the bar names the assembly the part is edited in";
  const Json ui = *call("get_ui_state", Json::object());
  EXPECT_EQ(ui["mode"].get<std::string>(), "part") << ui.dump();

  // A seen from below, in front of B: a click on it is the bar's pick, and Reference makes B's part a
  // construction linked to A's face.
  const auto bar = settled_widget("area", "in-place-bar");
  const auto cube = settled_widget("view-cube", "part");
  ASSERT_TRUE(bar && cube);
  ASSERT_TRUE(call("set_view", {{"view", "bottom"}}));
  wait_idle();
  const float fx = 0.5f * (bar->x0 - 12 + cube->x1), fy = cube->y1 + 200;
  click(fx, fy);
  const auto pick = wait_widget("in-place-pick", a_name + " · face");
  ASSERT_TRUE(pick) << "A's face picked through the part view";
  EXPECT_EQ((*call("get_ui_state", Json::object()))["selection"]["faces"].size(), 0u) << "the part's selection is kept";
  const std::size_t features = (*call("list_features", Json::object()))["features"].size();
  click(*wait_widget("button", t.reference));
  for (Patience waiting; waiting.more() && (*call("list_features", Json::object()))["features"].size() == features;)
    std::this_thread::sleep_for(50ms);
  const Json listed = *call("list_features", Json::object());
  ASSERT_EQ(listed["features"].size(), features + 1);
  EXPECT_NE(listed["features"].back().dump().find("Construction"), std::string::npos) << listed.dump();

  // The new reference comes selected with its dialog open over the view, as every new feature does; its
  // OK keeps it and gives the view back.
  const Json opened = *call("get_ui_state", Json::object());
  EXPECT_EQ(opened["dialog"]["type"], "Construction/External") << opened.dump();
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok) << "the reference's dialog is open";
  click(*ok);
  wait_until([&] { return !(widget("window", "feature-properties")); });
  ASSERT_FALSE(widget("window", "feature-properties"));
  wait_idle();
  ASSERT_EQ((*call("list_features", Json::object()))["features"].size(), features + 1) << "OK keeps the reference";

  // A's outline is drawn around it, and a click on its edge is an edge of A, not of the part.
  const auto seen = picture();
  ASSERT_TRUE(seen);
  int ex = static_cast<int>(fx);
  const auto dark = [](Rgb c) { return c.r + c.g + c.b < 200; };
  while (ex > static_cast<int>(fx) - 300 && ex > 0 && !dark(seen->at(ex, static_cast<int>(fy)))) --ex;
  ASSERT_TRUE(dark(seen->at(ex, static_cast<int>(fy)))) << "A's outline left of the click";
  click(static_cast<float>(ex) + 0.5f, fy);
  EXPECT_TRUE(wait_widget("in-place-pick", a_name + " · " + t.edge)) << "A's edge picked at x " << ex;
  EXPECT_EQ((*call("get_ui_state", Json::object()))["selection"]["edges"].size(), 0u) << "never the part's own edge";

  click(*wait_widget("button", t.finish));
  ASSERT_TRUE(wait_widget("assembly-instance", "B:1")) << "Finish shows the assembly again";
  EXPECT_FALSE(widget("area", "in-place-bar"));
  EXPECT_EQ(close(), 0);
}

// The tree's eye on B: B leaves the view (its pixels and its box go), and the eye again brings it back;
// the View band turns the assembly's camera, switches the projection of both views and the probe on.
TEST_P(AssemblyWindowTest, ComponentEyeHidesItAndTheViewBandTurnsTheView) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  ASSERT_NO_FATAL_FAILURE(assembly_with_b_at(Json::array({70, 0, 0})));
  const auto b_box = settled_widget("assembly-instance", "B:1");
  ASSERT_TRUE(b_box);
  std::optional<Widget> eye;
  for (const Widget& w : widgets())
    if (w.role == "tree-eye" && w.label.ends_with("/2")) eye = w;
  ASSERT_TRUE(eye) << "B's row has its eye";
  const auto shown = picture();
  ASSERT_TRUE(shown);
  click(*eye);
  wait_until([&] { return !(widget("assembly-instance", "B:1")); });
  EXPECT_FALSE(widget("assembly-instance", "B:1"));
  std::optional<Picture> hidden;
  wait_until([&] { return (hidden = picture()) && changed_pixels(*shown, *hidden, *b_box) > 20; });
  ASSERT_TRUE(hidden);
  EXPECT_GT(changed_pixels(*shown, *hidden, *b_box), 20) << "B's pixels go";
  EXPECT_EQ(assembly()["components"].size(), 2u) << "hiding changes no document";
  click(*eye);
  EXPECT_TRUE(wait_widget("assembly-instance", "B:1"));

  // The View band turns the assembly's camera; its projection is the part view's as well.
  const auto camera_now = [&] { return (*call("get_ui_state", Json::object()))["camera"]; };
  const auto top = settled_widget("view-band", "top");
  ASSERT_TRUE(top);
  click(*top);
  for (Patience waiting; waiting.more() && std::abs(camera_now()["pitch"].get<double>() - 90.0) > 0.5;)
    std::this_thread::sleep_for(50ms);
  EXPECT_NEAR(camera_now()["pitch"].get<double>(), 90.0, 0.5);
  // The view's corner names the view it turned to, under the assembly's title.
  const bool english = std::string_view(t.code) == "en";
  EXPECT_TRUE(wait_widget("label", english ? "View : Top" : "Vue : Dessus"));
  std::string name = assembly()["name"].get<std::string>(), titles;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));  // an ASCII name
  for (const Widget& w : widgets())
    if (w.role == "label" && w.label.starts_with(english ? "ASSEMBLY \u00b7 " : "ASSEMBLAGE \u00b7 ")) titles += w.label;
  EXPECT_EQ(titles, (english ? "ASSEMBLY \u00b7 " : "ASSEMBLAGE \u00b7 ") + name);
  const auto ortho = settled_widget("segment", t.orthographic);
  ASSERT_TRUE(ortho);
  click(*ortho);
  wait_until([&] { return camera_now()["orthographic"].get<bool>(); });
  EXPECT_TRUE(camera_now()["orthographic"].get<bool>());
  // Its fourth button is the probe, lit while it is on.
  const auto probe = settled_widget("view-band", "measure");
  ASSERT_TRUE(probe);
  EXPECT_FALSE(probe->selected);
  click(*probe);
  std::optional<Widget> lit;
  for (Patience waiting; waiting.more() && !(lit && lit->selected);) {
    std::this_thread::sleep_for(50ms);
    lit = widget("view-band", "measure");
  }
  ASSERT_TRUE(lit && lit->selected) << "probe mode on";
  ASSERT_TRUE(call("set_active", {{"part", 0}}));
  EXPECT_EQ((*call("get_ui_state", Json::object()))["mode"].get<std::string>(), "part");
  EXPECT_TRUE(camera_now()["orthographic"].get<bool>()) << "the part view's projection too";
  EXPECT_EQ(close(), 0);
}

// B's row opens onto its part's own tree: the Bodies eye takes B out of the view and brings it back, the
// origin's eye shows the frames, and a click on Bodies opens the part.
TEST_P(AssemblyWindowTest, APartComponentOpensOntoItsPartsTree) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  ASSERT_NO_FATAL_FAILURE(assembly_with_b_at(Json::array({70, 0, 0})));
  const auto b_box = settled_widget("assembly-instance", "B:1");
  ASSERT_TRUE(b_box);
  std::optional<Widget> chevron;
  for (const Widget& w : widgets())
    if (w.role == "tree-chevron" && w.label.ends_with("/2")) chevron = w;
  ASSERT_TRUE(chevron) << "B's row opens";
  click(*chevron);
  const std::string row = chevron->label;
  const auto bodies = settled_widget("tree-eye", row + "/body");
  ASSERT_TRUE(bodies) << "B's part tree shows under its row";
  EXPECT_TRUE(widget("tree-row", row + "/params"));
  EXPECT_TRUE(widget("tree-row", row + "/datums"));
  const auto shown = picture();
  ASSERT_TRUE(shown);
  click(*bodies);
  wait_until([&] { return !(widget("assembly-instance", "B:1")); });
  EXPECT_FALSE(widget("assembly-instance", "B:1")) << "B's part is hidden";
  EXPECT_TRUE(row_starting("assembly-instance", "")) << "A stays";
  std::optional<Picture> hidden;
  wait_until([&] { return (hidden = picture()) && changed_pixels(*shown, *hidden, *b_box) > 20; });
  ASSERT_TRUE(hidden);
  EXPECT_GT(changed_pixels(*shown, *hidden, *b_box), 20) << "B's pixels go";
  click(*bodies);
  EXPECT_TRUE(wait_widget("assembly-instance", "B:1"));

  const auto origin = settled_widget("tree-eye", row.substr(0, row.find('/')) + "/datums/origin");
  ASSERT_TRUE(origin) << "the assembly's datums show its origin";
  EXPECT_FALSE(origin->selected);
  click(*origin);
  std::optional<Widget> lit;
  for (Patience waiting; waiting.more() && !(lit && lit->selected);) {
    std::this_thread::sleep_for(50ms);
    lit = widget("tree-eye", origin->label);
  }
  EXPECT_TRUE(lit && lit->selected) << "the frames are shown";

  const auto body_row = settled_widget("tree-row", row + "/body");
  ASSERT_TRUE(body_row);
  click(*body_row);
  Json info;
  for (Patience waiting; waiting.more();) {
    info = *call("info", Json::object());
    if (info["mode"].get<std::string>() == "part") break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(info["mode"].get<std::string>(), "part");
  EXPECT_EQ(info["active_part"].get<std::size_t>(), 1u) << "B's part is open";
  EXPECT_EQ(close(), 0);
}

// File, then Export: the Export window of the assembly writes STEP AP214 through the save dialog, and the
// file reads back as the two parts with B standing on A.
TEST_P(AssemblyWindowTest, AssemblyExportedToStepThroughTheExportWindow) {
  const Language& t = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_with_boxes(t));
  ASSERT_NO_FATAL_FAILURE(assembly_with_b_at(Json::array({10, 10, 10})));

  click(*wait_widget("button", "file-menu"));
  click(*wait_widget("menu_item", t.export_item));
  const auto format = wait_widget("drop-down", "Format");
  ASSERT_TRUE(format) << "the Export window opens";
  EXPECT_TRUE(widget("drop-down", t.unit));
  const auto choose = settled_widget("button", t.choose_file);
  ASSERT_TRUE(choose);
  click(*choose);
  const fs::path step = home_.path() / "stack.step";
  ASSERT_TRUE(answer_file_dialog((home_.path() / "stack").string()));
  wait_until([&] { return fs::exists(step); });
  ASSERT_TRUE(fs::exists(step)) << "the format's extension is added to the typed name";
  wait_idle();

  ASSERT_TRUE(call("new_document", Json::object()));
  const auto imported = call("import_document", {{"path", step.string()}});
  ASSERT_TRUE(imported);
  EXPECT_EQ((*imported)["new_parts"].get<std::size_t>(), 2u) << imported->dump();
  const Json info = assembly();
  ASSERT_EQ(info["components"].size(), 2u) << info.dump();
  const double z0 = info["components"][0]["translation"][2].get<double>();
  const double z1 = info["components"][1]["translation"][2].get<double>();
  EXPECT_NEAR(std::abs(z1 - z0), 10.0, 1e-6) << "B stands on A: the stack is 20 mm tall";
  EXPECT_EQ(close(), 0);
}

// Two components inserted in French and joined by a coincidence, then English chosen from the language menu,
// in the assembly or from the first part's tab before going back: the part is rebuilt in the new language and
// the assembly view still shows both components, without an Update ("Empty assembly" was shown while the tree
// listed them and the mate).
class AssemblyLanguageTest : public AssemblyWindow {
 protected:
  void switch_language(bool from_part) {
    write_language("fr");
    start();
    // The face of the part whose centre stands highest (top) or lowest.
    const auto extreme_face = [&](bool top) {
      const Json geometry = *call("geometry", {{"edges", false}});
      std::string name;
      double best = 0;
      for (const Json& face : geometry["faces"]) {
        const double z = face["centroid"][2].get<double>();
        if (name.empty() || (top ? z > best : z < best)) name = face["name"].get<std::string>(), best = z;
      }
      return name;
    };
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 40}, {"height", 10}}));
    const std::string a_top = extreme_face(true);
    ASSERT_TRUE(call("create_part", {{"name", "B"}}));
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 10}}));
    const std::string b_bottom = extreme_face(false);
    ASSERT_TRUE(call("set_active", {{"part", 0}}));
    const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
    ASSERT_NO_FATAL_FAILURE(new_assembly_and_insert_b("Nouvel assemblage", "Inserer"));
    const auto mate = call("add_mate", {{"kind", "coincident"},
                                        {"a", {{"component", 1}, {"face", a_top}}},
                                        {"b", {{"component", 2}, {"face", b_bottom}}}});
    ASSERT_TRUE(mate) << mate.error();
    ASSERT_EQ((*call("assembly_info", Json::object()))["mates"].size(), 1u);
    wait_idle();
    ASSERT_TRUE(wait_widget("assembly-instance", "B:1"));
    std::string assembly_tab;
    for (const Widget& w : widgets())
      if (w.role == "document-tab" && w.selected) assembly_tab = w.label;
    ASSERT_FALSE(assembly_tab.empty());
    if (from_part) {
      std::optional<Widget> part_tab;
      for (const Widget& w : widgets())
        if (w.role == "document-tab" && w.label.starts_with(a_name)) part_tab = w;
      ASSERT_TRUE(part_tab) << a_name;
      click(*part_tab);
      ASSERT_TRUE(wait_until([&] { return (*call("get_ui_state", Json::object()))["mode"] == "part"; }));
    }

    ASSERT_NO_FATAL_FAILURE(click_english());
    ASSERT_TRUE(wait_widget("workspace-tab", from_part ? "Solid" : "Assembly")) << "the interface speaks English";
    if (from_part) {
      wait_idle();
      // Only the shown tab carries the unsaved mark.
      const std::string stem = assembly_tab.substr(0, assembly_tab.find(" *"));
      std::optional<Widget> back;
      for (const Widget& w : widgets())
        if (w.role == "document-tab" && (w.label == stem || w.label == stem + " *")) back = w;
      ASSERT_TRUE(back) << stem;
      click(*back);
      ASSERT_TRUE(wait_until([&] { return (*call("get_ui_state", Json::object()))["mode"] == "assembly"; }));
    }
    // Once the part's rebuild and the assembly's job are in and a few frames are drawn after them, both
    // components are still shown.
    wait_until([&] {
      const auto ui = call("get_ui_state", Json::object());
      return ui && !ui->value("busy", false) && !widget("empty-state", "Computing the assembly...");
    });
    wait_frames(3);
    EXPECT_FALSE(widget("empty-state", "Empty assembly"));
    EXPECT_TRUE(wait_widget("assembly-instance", a_name + ":1"));
    EXPECT_TRUE(wait_widget("assembly-instance", "B:1"));
    EXPECT_EQ(close(), 0);
  }
};

TEST_F(AssemblyLanguageTest, ALanguageSwitchLeavesTheAssemblyShown) { switch_language(false); }
TEST_F(AssemblyLanguageTest, ALanguageSwitchInAPartLeavesTheAssemblyShownOnReturn) { switch_language(true); }

// On a phone (480 x 800, the touch bar down the view's right edge, the View band at its foot) a new assembly's
// first view frames it clear of both, as Fit does, rather than fitted to the whole view with the plate's right
// end under the bar: a 100 x 100 plate, a small box inserted beside it.
TEST_F(AssemblyWindow, OnAPhoneTheFirstAssemblyIsFramedClearOfTheTouchBarAndTheViewBand) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 100}, {"depth", 100}, {"height", 2}}));
  ASSERT_TRUE(call("create_part", {{"name", "B"}}));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 10}}));
  ASSERT_TRUE(call("set_active", {{"part", 0}}));
  const auto tablet = wait_widget("toggle", "t-tablet");
  ASSERT_TRUE(tablet);
  click(*tablet);
  ASSERT_TRUE(xdotool(server_->display, {"windowsize", "--sync", std::to_string(*window_), "480", "800"}));
  ASSERT_TRUE(wait_widget("phone-nav", "Tools"));
  wait_idle();
  const std::string a_name = (*call("get_part", Json::object()))["name"].get<std::string>();
  ASSERT_NO_FATAL_FAILURE(assembly_with_b_at(Json::array({20, 20, 1})));
  ASSERT_TRUE(wait_until([&] {
    const auto ui = call("get_ui_state", Json::object());
    return ui && (*ui)["mode"] == "assembly" && !ui->value("busy", false) &&
           !widget("empty-state", "Computing the assembly...");
  }));
  (void)settled_camera();
  wait_frames(3);
  std::optional<Widget> shown, bar, band;
  for (const Widget& w : widgets()) {
    if (w.role == "assembly-view") shown = w;
    if (w.role == "touch-bar") bar = w;
    if (w.role == "area" && w.label == "view-tools-assembly") band = w;
  }
  ASSERT_TRUE(shown && bar && band);
  EXPECT_NEAR(bar->x1, shown->x1 - 12.0f, 0.5f) << "the bar at the view's right edge";
  std::array<float, 4> box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const std::string& name : {a_name + ":1", std::string("B:1")}) {
    const auto instance = widget("assembly-instance", name);
    ASSERT_TRUE(instance) << name;
    box = {std::min(box[0], instance->x0), std::min(box[1], instance->y0), std::max(box[2], instance->x1),
           std::max(box[3], instance->y1)};
  }
  const auto apart = [&](const Widget& w) { return box[2] <= w.x0 || box[0] >= w.x1 || box[3] <= w.y0 || box[1] >= w.y1; };
  const std::string text = std::to_string(box[0]) + " " + std::to_string(box[1]) + " " + std::to_string(box[2]) + " " +
                           std::to_string(box[3]);
  EXPECT_TRUE(apart(*bar)) << "the assembly " << text << " under the bar from " << bar->x0 << ", " << bar->y0;
  EXPECT_LE(box[2], bar->x0 - 7.0f) << "the assembly " << text << " 8 points clear of the bar from " << bar->x0;
  EXPECT_TRUE(apart(*band)) << "the assembly " << text << " under the band from " << band->x0 << ", " << band->y0;
  EXPECT_GE(box[0], shown->x0);
  EXPECT_GE(box[1], shown->y0);
  EXPECT_LE(box[3], shown->y1);
  // Pixels: the plate's rightmost corner is drawn, 3 points in towards its middle, not the bar's card.
  std::array<float, 2> right{-INFINITY, 0};
  for (const float x : {-50.0f, 50.0f})
    for (const float y : {-50.0f, 50.0f})
      for (const float z : {-1.0f, 1.0f})
        if (const auto p = project_in(*shown, {x, y, z}); p[0] > right[0]) right = p;
  const auto middle = project_in(*shown, {0.0f, 0.0f, 1.0f});
  const float len = std::hypot(middle[0] - right[0], middle[1] - right[1]);
  ASSERT_GT(len, 10.0f);
  const auto shot = picture();
  ASSERT_TRUE(shot);
  const Rgb card = shot->at(int(bar->cx()), int(bar->y0) + 3);
  const Rgb end = shot->at(int(right[0] + (middle[0] - right[0]) * 3 / len), int(right[1] + (middle[1] - right[1]) * 3 / len));
  EXPECT_NE(end, card) << "the plate's right end at " << right[0] << ", " << right[1];
  EXPECT_EQ(close(), 0);
}

// "+", New assembly over a box at the origin, the view panned off it with the middle button, Ctrl+Z, then
// "+", New assembly again: the new assembly's first view frames its part whole, where it kept the camera the
// undone assembly was left with and showed an empty view until Fit.
TEST_F(AssemblyWindow, ANewAssemblyInThePlaceOfAnUndoneOneIsFramedAfresh) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 30}, {"height", 20}}));
  (void)call("close_dialog", Json::object());
  wait_idle();
  const std::string name = (*call("get_part", Json::object()))["name"].get<std::string>() + ":1";
  // The part whole inside the view and not small there: the instance's box, and the view's pixels at its
  // middle unlike those of the view's empty corner.
  const auto framed = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(wait_until([&] {
      const auto ui = call("get_ui_state", Json::object());
      return ui && (*ui)["mode"] == "assembly" && !ui->value("busy", false) &&
             !widget("empty-state", "Computing the assembly...");
    }));
    (void)settled_camera();
    const auto view = settled_widget("panel", "vextrel-assembly-view");
    const auto instance = settled_widget("assembly-instance", name);
    ASSERT_TRUE(view);
    ASSERT_TRUE(instance) << "the part is not in the view";
    EXPECT_GE(instance->x0, view->x0);
    EXPECT_LE(instance->x1, view->x1);
    EXPECT_GE(instance->y0, view->y0);
    EXPECT_LE(instance->y1, view->y1);
    EXPECT_GT(instance->x1 - instance->x0, 0.2f * (view->x1 - view->x0)) << "the part stands small, far from the eye";
    const auto shot = picture();
    ASSERT_TRUE(shot);
    const Rgb empty = shot->at(int(view->x0) + 6, int(view->y0) + 6);
    const Rgb middle = shot->at(int(instance->cx()), int(instance->cy()));
    EXPECT_NE(middle, empty) << "nothing drawn where the part stands";
  };
  ASSERT_NO_FATAL_FAILURE(click_plus_item("New assembly"));
  ASSERT_TRUE(wait_widget("assembly-instance", name));
  ASSERT_NO_FATAL_FAILURE(framed("the first assembly"));
  const auto view = settled_widget("panel", "vextrel-assembly-view");
  ASSERT_TRUE(view);
  const Json before = settled_camera();
  for (int i = 0; i < 2; ++i) {
    point_at(view->cx() - 150.0f, view->cy() - 100.0f);
    mouse_down("2");
    point_at(view->cx() + 150.0f, view->cy() + 100.0f);
    mouse_up("2");
  }
  ASSERT_TRUE(wait_until([&] { return settled_camera() != before; })) << "the middle drags did not pan";
  key("ctrl+z");
  ASSERT_TRUE(wait_until([&] {
    const auto ui = call("get_ui_state", Json::object());
    return ui && (*ui)["mode"] == "part";
  })) << "the undo shows the part again";
  wait_idle();
  ASSERT_NO_FATAL_FAILURE(click_plus_item("New assembly"));
  ASSERT_NO_FATAL_FAILURE(framed("the assembly made again"));
  EXPECT_EQ(close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, AssemblyWindowTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Languages, AssemblyPaneTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx::window_tests
