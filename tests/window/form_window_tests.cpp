// The Form workspace as a user meets it: the Form tab opens a new Form, the ribbon's Box with the tool
// window's ✓ makes its body, Finish writes it; the row and the Form tab reopen it, a click picks a face,
// the gizmo's Z arrow drags it up (the surface is drawn higher), Ctrl+Z and Ctrl+Shift+Z take the move
// back and again, Subdivide and Finish write one step, and an unchanged reopening writes none; in French
// and in English.
#include <cmath>

#include "render/projection.hpp"
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class FormWindowBase : public WindowTest {
 protected:
  Json ui_state() { return call("get_ui_state", Json::object()).value_or(Json::object()); }
  Json form() { return ui_state()["form"]; }

  std::string wait_mode(const std::string& mode) {
    std::string seen;
    for (Patience waiting; waiting.more() && (seen = ui_state()["mode"].get<std::string>()) != mode;)
      std::this_thread::sleep_for(50ms);
    return seen;
  }
  // Waits until the editor's status line starts with `prefix`.
  std::string wait_status(const std::string& prefix) {
    std::string seen;
    for (Patience waiting; waiting.more();) {
      const Json f = form();
      if (f.is_object() && (seen = f["status"].get<std::string>()).starts_with(prefix)) return seen;
      std::this_thread::sleep_for(50ms);
    }
    return seen;
  }
  std::size_t history_length() { return (*call("get_history", Json::object()))["done"].size(); }
  double volume() {
    const auto r = call("mass_properties", Json::object());
    return r && (*r).contains("volume_mm3") && (*r)["volume_mm3"].is_number() ? (*r)["volume_mm3"].get<double>() : 0.0;
  }

  // The screen point of a model point in the Form view, from the view's rectangle and the camera.
  std::array<float, 2> project(const Widget& view, std::array<float, 3> p) {
    return project_in(view, p);
  }


  // Clicks the Form's row in the tree until it is the selected feature; that feature.
  Json select_form_row() {
    Json selected;
    for (Patience waiting; waiting.more() && !(selected = ui_state()["selected_feature"]).is_object();) {
      for (const Widget& w : widgets())
        if (w.role == "tree-row" && w.label.find("/f") != std::string::npos && !w.selected) click(w);
      std::this_thread::sleep_for(100ms);
    }
    return selected;
  }
};

// Run in French, then in English (the preferences' language set before the start).
class FormWindowTest : public FormWindowBase, public ::testing::WithParamInterface<bool> {
 protected:
  bool english() const { return GetParam(); }
  std::string text(const char* fr, const char* en) const { return english() ? en : fr; }
};

using FormTouchWindowTest = FormWindowBase;

// The Form's surface: its blue tint, or the selection's colour on the picked face; the backdrop and its
// grid are grey.
bool blue(Rgb c) { return std::abs(c.b - c.r) > 40; }

TEST_P(FormWindowTest, ShapeABoxDragAFaceUpSubdivideAndFinishAsOneStep) {
  if (english()) write_language("en");
  start();
  const std::string form_tab = text("Forme", "Form");
  const auto tab = settled_widget("workspace-tab", form_tab);
  ASSERT_TRUE(tab);
  click(*tab);
  ASSERT_EQ(wait_mode("form"), "form");
  EXPECT_EQ(wait_status(text("Atelier Forme", "Form workspace")),
            text("Atelier Forme : creez une primitive puis modelez la cage",
                 "Form workspace: create a primitive then shape the cage"));
  // The new Form is in the tree under its document name, whatever the language.
  const Json editing = ui_state()["editing"];
  ASSERT_TRUE(editing.is_object()) << ui_state().dump();
  EXPECT_EQ(editing["name"], "Forme1");
  EXPECT_EQ(editing["type"], "Form");
  const std::string row_id = "/f" + std::to_string(editing["id"].get<int>());
  bool row = false;
  for (Patience waiting; waiting.more() && !row;) {
    for (const Widget& w : widgets()) row |= w.role == "tree-row" && w.label.ends_with(row_id);
    if (!row) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(row) << "the Form's row in the tree";

  // Box from the ribbon, accepted in its tool window.
  const auto box = wait_widget("ribbon-tool", text("Boite", "Box"));
  ASSERT_TRUE(box);
  click(*box);
  const auto accept = wait_widget("button", "form-tool-accept");
  ASSERT_TRUE(accept) << "the tool window";
  EXPECT_TRUE(widget("window", "form-tool"));
  click(*accept);
  EXPECT_EQ(wait_status(text("Corps", "Body")), text("Corps cree : 24 faces", "Body created : 24 faces")) << form().dump();
  EXPECT_FALSE(form()["pending_tool"].is_string()) << "the window closes once the body is made";

  const auto finish = wait_widget("button", "finish-form");
  ASSERT_TRUE(finish);
  click(*finish);
  ASSERT_EQ(wait_mode("part"), "part");
  double v0 = 0;
  wait_until([&] { return !((v0 = volume()) <= 0); });
  ASSERT_GT(v0, 0.0);
  // The base planes, drawn over the Form view too, hidden: the top's edge is read by its pixels.
  hide_base_planes();
  const std::size_t steps = history_length();

  // The Form row selected, the Form tab opens it.
  const Json selected = select_form_row();
  ASSERT_TRUE(selected.is_object()) << "the Form's row";
  ASSERT_EQ(selected["type"], "Form");
  const Json form_id = selected["id"];
  click(*settled_widget("workspace-tab", form_tab));
  ASSERT_EQ(wait_mode("form"), "form");
  EXPECT_EQ(form()["cage"]["face_count"], 24);

  // A click on a top face picks it, nearer the top's middle than the face's centre: the iso view puts
  // that centre in the screen column of a far cage edge showing through the body, 6 points from it in a
  // view as short as the one above the timeline bar, within the edge's reach.
  const auto view = settled_widget("view", "form-view");
  ASSERT_TRUE(view);
  const auto face = project(*view, {6, 6, 20});
  click(face[0], face[1]);
  Json picked;
  wait_until([&] { return !((picked = form()["selection"]).empty()); });
  ASSERT_EQ(picked.size(), 1u) << picked.dump();
  ASSERT_TRUE(picked[0].contains("face")) << picked.dump();

  // Where the top of the body ends above the face on screen, before the move, beside the gizmo at the
  // face's centre.
  const auto before = picture();
  ASSERT_TRUE(before);
  const int x = int(project(*view, {10, 10, 20})[0]) - 30;
  // The cage's lines cross the surface's picture: a gap of a few pixels is passed over.
  int top = int(face[1]);
  for (int y = top - 1, gap = 0; y > int(view->y0) && gap <= 3; --y) {
    if (blue(before->at(x, y))) top = y, gap = 0;
    else ++gap;
  }
  ASSERT_LT(top, int(face[1])) << "the face is drawn";
  const int above = top - 6;
  ASSERT_FALSE(blue(before->at(x, above)));

  // The Z arrow dragged 60 points up moves the face.
  const auto arrow = wait_widget("gizmo", "move-z");
  ASSERT_TRUE(arrow);
  drag(arrow->cx(), arrow->cy(), 0, -60);
  const std::string move_word = text("Deplacement ", "Move ");
  const std::string moved = wait_status(move_word);
  ASSERT_TRUE(moved.starts_with(move_word)) << moved;
  const double d = std::stod(moved.substr(move_word.size()));
  EXPECT_GT(d, 0.0) << moved;
  EXPECT_TRUE(moved.ends_with(" mm"));
  EXPECT_EQ(form()["undo_depth"], 1);
  const Rgb blue_seen = [&] {
    Rgb c;
    for (Patience waiting; waiting.more() && !blue(c);) {
      if (auto p = picture()) c = p->at(x, above);
      std::this_thread::sleep_for(50ms);
    }
    return c;
  }();
  EXPECT_TRUE(blue(blue_seen)) << blue_seen;

  const auto pixel_becomes = [&](bool want) {
    for (Patience waiting; waiting.more();) {
      if (auto p = picture(); p && blue(p->at(x, above)) == want) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  key("ctrl+z");
  EXPECT_TRUE(pixel_becomes(false)) << "undone";
  EXPECT_EQ(form()["redo_depth"], 1);
  key("ctrl+shift+z");
  EXPECT_TRUE(pixel_becomes(true)) << "redone";
  EXPECT_EQ(form()["undo_depth"], 1);

  // The moved face picked again (its smooth surface lies below its cage) and subdivided.
  for (const double t : {0.6, 0.4, 0.8, 0.2}) {
    const auto raised = project(*view, {6, 6, float(20 + t * d)});
    click(raised[0], raised[1]);
    wait_idle();
    if (form()["selection"] == picked) break;
  }
  ASSERT_EQ(form()["selection"], picked);
  const auto subdivide = wait_widget("ribbon-tool", text("Subdiviser", "Subdivide"));
  ASSERT_TRUE(subdivide);
  click(*subdivide);
  wait_until([&] { return form()["cage"]["face_count"] == 27; });
  EXPECT_EQ(form()["cage"]["face_count"], 27);

  click(*wait_widget("button", "finish-form"));
  ASSERT_EQ(wait_mode("part"), "part");
  const auto info = call("form_info", {{"id", form_id}});
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)["face_count"], 27);
  EXPECT_EQ(history_length(), steps + 1) << (*call("get_history", Json::object())).dump();
  double v1 = 0;
  wait_until([&] { return !(((v1 = volume()) <= v0 * 1.0001)); });
  EXPECT_GT(v1, v0);

  // The finished Form is no longer selected; selected again in the tree, the Form tab reopens it, and
  // finishing it unchanged writes no step.
  EXPECT_TRUE(ui_state()["selected_feature"].is_null()) << ui_state()["selected_feature"].dump();
  ASSERT_EQ(select_form_row(), selected);
  click(*settled_widget("workspace-tab", form_tab));
  ASSERT_EQ(wait_mode("form"), "form");
  EXPECT_EQ(form()["cage"]["face_count"], 27);
  click(*wait_widget("button", "finish-form"));
  ASSERT_EQ(wait_mode("part"), "part");
  EXPECT_EQ(history_length(), steps + 1);
}

// The part's sketches and construction planes drawn over the Form view, through the Form's camera: a
// rectangle's side and an offset plane's inside show where the Form camera puts them, and not before the
// Form opens, where the same pixels of an empty Form would be the bare backdrop.
TEST_P(FormWindowTest, ThePartsSketchesAndConstructionPlanesShowOverTheFormView) {
  if (english()) write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch", Json::parse(R"({"plane": "XY", "entities": [
      {"type": "rectangle", "center": [0, 0], "width": 40, "height": 20}]})")));
  ASSERT_TRUE(call("add_feature", {{"feature", {{"Construction", {{"OffsetPlane", {{"plane", {{"Base", "XY"}}},
                                                                                   {"distance", 8}}}}}}}}));
  wait_idle();
  const auto tab = settled_widget("workspace-tab", text("Forme", "Form"));
  ASSERT_TRUE(tab);
  click(*tab);
  ASSERT_EQ(wait_mode("form"), "form");
  const auto view = settled_widget("view", "form-view");
  ASSERT_TRUE(view);
  wait_idle();
  // Across a stroke: how many pixels differ from the view's backdrop grey, and whether one is the accent's
  // blue (the sketch) or orange-tinted (the plane).
  const auto side = project(*view, {-10, -10, 0});
  const auto inside = project(*view, {12, 6, 8});
  for (const auto& q : {side, inside})
    ASSERT_TRUE(q[0] > view->x0 + 6 && q[0] < view->x1 - 6 && q[1] > view->y0 + 6 && q[1] < view->y1 - 6);
  const auto sketch_drawn = [&](const Picture& p) {
    for (int d = -5; d <= 5; ++d) {
      const Rgb c = p.at(int(side[0]), int(side[1]) + d);
      if (c.b - c.r > 50) return true;
    }
    return false;
  };
  const auto plane_drawn = [&](const Picture& p) {
    const Rgb c = p.at(int(inside[0]), int(inside[1]));
    return c.r - c.b > 12;
  };
  bool sketch = false, plane = false;
  for (Patience waiting; waiting.more() && !(sketch && plane);) {
    if (const auto p = picture()) sketch = sketch_drawn(*p), plane = plane_drawn(*p);
    if (!(sketch && plane)) std::this_thread::sleep_for(100ms);
  }
  if (!(sketch && plane)) {
    if (const auto p = picture()) ADD_FAILURE() << "at the side " << p->at(int(side[0]), int(side[1])) << ", inside the plane "
                                               << p->at(int(inside[0]), int(inside[1]));
  }
  EXPECT_TRUE(sketch) << "the rectangle is not drawn over the Form view";
  EXPECT_TRUE(plane) << "the offset plane is not drawn over the Form view";
  EXPECT_EQ(close(), 0);
}

// On a tablet the touch bar's Multi switch makes every click in the Form view add to the selection, as
// Shift or Ctrl do at a desk: two clicks on the box pick two elements.
TEST_F(FormTouchWindowTest, TheTouchBarsMultiSwitchAddsClicksToTheSelection) {
  write_language("en");
  start();
  click(*settled_widget("workspace-tab", "Form"));
  ASSERT_EQ(wait_mode("form"), "form");
  click(*wait_widget("ribbon-tool", "Box"));
  click(*wait_widget("button", "form-tool-accept"));
  ASSERT_TRUE(wait_status("Body created").starts_with("Body created")) << form().dump();

  click(*wait_widget("toggle", "t-tablet"));
  const auto multi = wait_widget("touch-button", "multi");
  ASSERT_TRUE(multi) << "the tablet's touch bar";
  click(*multi);
  ASSERT_TRUE(wait_until([&] {
    const auto now = widget("touch-button", "multi");
    return now && now->selected;
  }));

  const auto view = settled_widget("view", "form-view");
  ASSERT_TRUE(view);
  // The new box comes selected whole; Escape empties the selection first.
  key("Escape");
  ASSERT_TRUE(wait_until([&] { return form()["selection"].empty(); })) << form()["selection"].dump();
  // Two points of the top on two of its faces, off the diagonal that the iso view lines up with the far
  // vertical edge, and clear of the gizmo that the first pick puts on its face.
  const auto first = project(*view, {6, 6, 20}), second = project(*view, {-8, 8, 20});
  click(first[0], first[1]);
  ASSERT_TRUE(wait_until([&] { return form()["selection"].size() == 1; })) << form()["selection"].dump();
  click(second[0], second[1]);
  EXPECT_TRUE(wait_until([&] { return form()["selection"].size() == 2; })) << form()["selection"].dump();
}

INSTANTIATE_TEST_SUITE_P(Languages, FormWindowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "English" : "French"; });

}  // namespace
}  // namespace vx::window_tests
