// The browser pane, the operation log and the View band as a user meets them: a feature renamed and
// suppressed through its row's right-click menu, a box's sizes, name and suppression edited in the feature
// window's property panel, a parameter typed in the Parameters tab, the log panel hidden and kept hidden
// across a restart, the standard views and the projection from the band, the phone's timeline, a solid
// renamed by a double click and a box moved earlier from its timeline chip.
#include "window_fixture.hpp"

#include <cmath>

namespace vx::window_tests {
namespace {

class BrowserWindowTest : public WindowTest {
 protected:
  void right_click(const Widget& w) {
    point_at(int(w.cx()), int(w.cy()));
    mouse_buttons({"click", "3"}, 2);
  }
  void type(const std::string& text) { ASSERT_TRUE(xdotool(server_->display, {"type", "--delay", "30", text})); }
  Json first_feature() { return (*call("list_features", Json::object()))["features"][0]; }
  // The part's parameters as the control server lists them.
  Json parameters() {
    const Json part = *call("get_part", Json::object());
    return part.contains("part") ? part["part"]["parameters"] : part["parameters"];
  }
  // The browser's Parameters tab shown.
  void open_parameters() {
    const auto tab = settled_widget("segment", "Parametres");
    ASSERT_TRUE(tab);
    click(*tab);
  }
  // The Parameters tab shown, then a parameter added to the part.
  void add_parameter() {
    ASSERT_NO_FATAL_FAILURE(open_parameters());
    const auto add = settled_widget("button", "add/part");
    ASSERT_TRUE(add);
    click(*add);
  }
  // The feature window a tool call left open over the view, closed by its OK.
  void close_feature_window() {
    if (const auto ok = wait_widget("button", "feature-ok")) {
      click(*ok);
      wait_until([&] { return !(widget("window", "feature-properties")); });
    }
  }
};

TEST_F(BrowserWindowTest, AFeatureRenamedAndSuppressedFromItsRowMenu) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  auto row = feature_row();
  ASSERT_TRUE(row);
  right_click(*row);
  const auto rename = settled_widget("menu_item", "Renommer");
  ASSERT_TRUE(rename);
  click(*rename);
  const auto field = wait_widget("text-field", "tree-rename");
  ASSERT_TRUE(field);
  bool focused = false;
  for (Patience waiting; waiting.more() && !focused;) {
    const auto now = widget("text-field", "tree-rename");
    focused = now && now->selected;
    if (!focused) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(focused);
  type("Bloc");
  key("Return");
  std::string name;
  for (Patience waiting; waiting.more() && (name = first_feature()["name"].get<std::string>()) != "Bloc";)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(name, "Bloc");
  EXPECT_FALSE(widget("text-field", "tree-rename"));

  row = feature_row();
  ASSERT_TRUE(row);
  right_click(*row);
  const auto suppress = settled_widget("menu_item", "Suspendre");
  ASSERT_TRUE(suppress);
  click(*suppress);
  bool suppressed = false;
  for (Patience waiting; waiting.more() && !(suppressed = first_feature()["suppressed"].get<bool>());)
    std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(suppressed);
  const Json done = (*call("get_history", Json::object()))["done"];
  ASSERT_FALSE(done.empty());
  EXPECT_NE(done.back().get<std::string>().find("Bloc"), std::string::npos) << done.dump();
  // The row says so at its right end, in either language.
  EXPECT_TRUE(wait_widget("tree-badge", row->label + ":susp."));
  ASSERT_TRUE(call("set_preferences", {{"language", "en"}}));
  EXPECT_TRUE(wait_widget("tree-badge", row->label + ":supp."));
  EXPECT_EQ(close(), 0);
}

TEST_F(BrowserWindowTest, TheFeatureWindowEditsTheSelectedBoxsSizesNameAndSuppression) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  const auto volume = [&] {
    const auto r = call("mass_properties", Json::object());
    return r && (*r).contains("volume_mm3") && (*r)["volume_mm3"].is_number() ? (*r)["volume_mm3"].get<double>() : 0.0;
  };
  wait_until([&] { return !(std::abs(volume() - 8000.0) > 1e-6); });
  auto row = feature_row();
  ASSERT_TRUE(row);
  click(*row);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const std::uint32_t id = first_feature()["id"].get<std::uint32_t>();
  EXPECT_TRUE(wait_widget("label", "feature-type"));

  // A width typed in: the body grows.
  const auto width = settled_widget("number-field", "width");
  ASSERT_TRUE(width);
  ASSERT_TRUE(click_to_type(*width));
  key("ctrl+a");
  type("30");
  key("Return");
  double v = 0;
  wait_until([&] { return !(std::abs((v = volume()) - 12000.0) > 1e-6); });
  EXPECT_NEAR(v, 30.0 * 20.0 * 20.0, 1e-6);

  // The name field: the whole name replaced, one feature renamed.
  const auto name = settled_widget("text-field", "feature-name:" + std::to_string(id));
  ASSERT_TRUE(name);
  click(*name);
  wait_frames(3);
  type("Bloc");
  key("Return");
  std::string named;
  for (Patience waiting; waiting.more() && (named = first_feature()["name"].get<std::string>()) != "Bloc";)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(named, "Bloc");

  // Suppress from the action bar: the panel says so once the rebuild is in.
  const auto suppress = settled_widget("button", "feature-suppress");
  ASSERT_TRUE(suppress);
  click(*suppress);
  bool suppressed = false;
  for (Patience waiting; waiting.more() && !(suppressed = first_feature()["suppressed"].get<bool>());)
    std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(suppressed);
  EXPECT_TRUE(wait_widget("callout", "feature-suppressed"));

  // OK closes the window with the work kept.
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  wait_until([&] { return !(widget("window", "feature-properties")); });
  EXPECT_FALSE(widget("window", "feature-properties"));
  EXPECT_EQ(first_feature()["name"], "Bloc");
  EXPECT_EQ(close(), 0);
}

TEST_F(BrowserWindowTest, AParameterAddedAndTypedInTheParametersTab) {
  start();
  ASSERT_NO_FATAL_FAILURE(add_parameter());
  const auto field = settled_widget("text-field", "parameter/part/0");
  ASSERT_TRUE(field);
  EXPECT_TRUE(wait_widget("label", "= 0,000"));
  click(*field);
  wait_frames(3);
  key("End");
  key("BackSpace");
  type("2*15");
  key("Return");
  std::string expression;
  for (Patience waiting; waiting.more();) {
    const Json list = parameters();
    if (!list.empty() && (expression = list[0]["expression"].get<std::string>()) == "2*15") break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(expression, "2*15");
  EXPECT_TRUE(wait_widget("label", "= 30,000"));
  EXPECT_EQ(close(), 0);
}

// Ctrl+A selects a field's whole text, so what is typed next replaces it: the name "p1" becomes "h", the
// expression "0" becomes "30" (they read "p1h" and "030" when Ctrl+A did nothing).
TEST_F(BrowserWindowTest, CtrlAInTheParametersFieldsSelectsTheWholeText) {
  start();
  ASSERT_NO_FATAL_FAILURE(add_parameter());
  const auto typed_over = [&](const std::string& field, const std::string& text, const std::string& entry,
                              const std::string& want) {
    const auto at = settled_widget("text-field", field);
    ASSERT_TRUE(at) << field;
    click(*at);
    wait_frames(3);
    key("ctrl+a");
    type(text);
    key("Return");
    std::string seen;
    wait_until([&] {
      const Json list = parameters();
      return !list.empty() && (seen = list[0][entry].get<std::string>()) == want;
    });
    EXPECT_EQ(seen, want) << field;
  };
  typed_over("parameter-name/part/0", "h", "name", "h");
  typed_over("parameter/part/0", "30", "expression", "30");
  EXPECT_TRUE(wait_widget("label", "= 30,000"));
  EXPECT_EQ(close(), 0);
}

// A name typed that shows as blank (a Hangul filler) is not kept: the parameter keeps its name while the
// expression typed after it is.
TEST_F(BrowserWindowTest, AParameterNameThatShowsAsBlankIsNotKept) {
  start();
  ASSERT_NO_FATAL_FAILURE(add_parameter());
  const auto name = settled_widget("text-field", "parameter-name/part/0");
  ASSERT_TRUE(name);
  click(*name);
  wait_frames(3);
  key("ctrl+a");
  type("\u3164");
  key("Return");
  const auto expression = settled_widget("text-field", "parameter/part/0");
  ASSERT_TRUE(expression);
  click(*expression);
  wait_frames(3);
  key("ctrl+a");
  type("30");
  key("Return");
  Json list;
  EXPECT_TRUE(wait_until([&] {
    list = parameters();
    return !list.empty() && list[0]["expression"] == "30";
  })) << list.dump();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0]["name"], "p1");
  EXPECT_EQ(close(), 0);
}

// A box a control call added opens its window as the user's own new features do: the window's discard
// takes the creation back, and the history is as it was before the call.
TEST_F(BrowserWindowTest, TheWindowOfABoxAControlCallAddedDiscardsItsCreation) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  const auto discard = settled_widget("button", "feature-discard");
  ASSERT_TRUE(discard);
  click(*discard);
  EXPECT_TRUE(wait_widget_gone("window", "feature-properties"));
  EXPECT_TRUE(wait_until([&] { return (*call("list_features", Json::object()))["features"].empty(); }))
      << call("list_features", Json::object())->dump();
  EXPECT_TRUE((*call("get_history", Json::object()))["done"].empty());
  EXPECT_EQ(close(), 0);
}

TEST_F(BrowserWindowTest, TheViewBandTurnsTheCameraAndSwitchesTheProjection) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  const auto top = settled_widget("view-band", "top");
  ASSERT_TRUE(top);
  click(*top);
  Json camera;
  for (Patience waiting; waiting.more();) {
    camera = (*call("get_ui_state", Json::object()))["camera"];
    if (std::abs(camera["pitch"].get<double>() - 90.0) < 0.5) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_NEAR(camera["pitch"].get<double>(), 90.0, 0.5);
  EXPECT_NEAR(camera["yaw"].get<double>(), -90.0, 0.5);
  EXPECT_TRUE(wait_widget("label", "Vue : Dessus"));
  // The band shows the projection as two segments, or compacted over a narrow view as one button.
  std::optional<Widget> ortho;
  for (Patience waiting; waiting.more() && !ortho;) {
    ortho = widget("segment", "Orthogonale");
    if (!ortho) ortho = widget("view-band", "projection");
    if (!ortho) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(ortho);
  click(*ortho);
  bool orthographic = false;
  for (Patience waiting; waiting.more() && !orthographic;) {
    orthographic = (*call("get_ui_state", Json::object()))["camera"]["orthographic"].get<bool>();
    if (!orthographic) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(orthographic);
  EXPECT_EQ(close(), 0);
}

TEST_F(BrowserWindowTest, TheOperationLogHiddenStaysHiddenAfterARestart) {
  start();
  const auto panel = settled_widget("panel", "vextrel-operation-log");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->y1, 774.0f);
  EXPECT_EQ(panel->y1 - panel->y0, 118.0f);
  // The log lists what was done; the eraser empties it.
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  bool rows = false;
  for (Patience waiting; waiting.more() && !rows;) {
    for (const Widget& w : widgets()) rows = rows || w.role == "log-row";
    if (!rows) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(rows);
  const auto eraser = wait_widget("button", "Vider le cadre");
  ASSERT_TRUE(eraser);
  click(*eraser);
  for (Patience waiting; waiting.more() && rows;) {
    rows = false;
    for (const Widget& w : widgets()) rows = rows || w.role == "log-row";
    if (rows) std::this_thread::sleep_for(50ms);
  }
  EXPECT_FALSE(rows);

  const auto hide = wait_widget("button", "Masquer le journal");
  ASSERT_TRUE(hide);
  click(*hide);
  bool gone = false;
  wait_until([&] { return (gone = !widget("panel", "vextrel-operation-log")); });
  EXPECT_TRUE(gone);
  EXPECT_EQ(close(), 0);
  start();
  EXPECT_TRUE(wait_widget("panel", "pennox_status_bar"));
  EXPECT_FALSE(widget("panel", "vextrel-operation-log"));
  EXPECT_EQ(close(), 0);
}

// A phone: the tree sheet's Timeline tab lists the history in large rows; the arrow of the first row rolls
// the rebuild back after it, the red bar rebuilds everything again, and a tapped row selects its feature
// and closes the sheet.
TEST_F(BrowserWindowTest, OnAPhoneTheTimelineRollsBackAndSelects) {
  start();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10 + i}, {"depth", 10}, {"height", 10}}));
  const Json features = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(features.size(), 3u);
  const auto tree = phone_cell("Arbre");
  ASSERT_TRUE(tree) << "the phone's Tree cell";
  click(*tree);
  const auto tab = settled_widget("segment", "Chronologie");
  ASSERT_TRUE(tab);
  click(*tab);
  const std::string first = features[0]["name"].get<std::string>(), second = features[1]["name"].get<std::string>();
  ASSERT_TRUE(settled_widget("timeline-row", second));
  const auto rollback = [&] { return (*call("get_history", Json::object()))["rollback"]; };

  const auto arrow = wait_widget("button", "phone-rollback/" + std::to_string(features[0]["id"].get<int>()));
  ASSERT_TRUE(arrow);
  click(*arrow);
  Json at;
  wait_until([&] { return !((at = rollback()).is_null()); });
  EXPECT_EQ(at, 1);
  // The marker now stands between the first two rows.
  std::optional<Widget> marker, second_row;
  for (Patience waiting; waiting.more();) {
    marker = widget("rollback-marker", "Reconstruit jusqu'ici");
    second_row = widget("timeline-row", second);
    if (marker && second_row && std::abs(marker->y1 - second_row->y0) < 0.5f) break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(marker && second_row);
  EXPECT_NEAR(marker->y1, second_row->y0, 0.5f);
  click(*marker);
  wait_until([&] { return (at = rollback()).is_null(); });
  EXPECT_TRUE(at.is_null()) << "the whole history rebuilt";

  click(*settled_widget("timeline-row", second));
  std::string selected;
  for (Patience waiting; waiting.more();) {
    const Json state = *call("get_ui_state", Json::object());
    if (state["selected_feature"].is_object()) selected = state["selected_feature"]["name"].get<std::string>();
    if (selected == second) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(selected, second);
  bool closed = false;
  for (Patience waiting; waiting.more() && !closed;) {
    closed = !widget("sheet", "phone-sheet");
    if (!closed) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(closed) << "a tapped row closes the sheet";
  EXPECT_EQ(close(), 0);
}

// F2 with the part's root row clicked and nothing in the part chosen opens that row's name field, so the
// name typed next renames the part instead of reaching the view's shortcuts (its digits turn the view).
TEST_F(BrowserWindowTest, F2OnThePartsRootRowRenamesThePart) {
  start();
  const auto root = settled_widget("tree-row", "p0");
  ASSERT_TRUE(root);
  click(root->cx(), root->cy());
  const Json camera = (*call("get_ui_state", Json::object()))["camera"];
  key("F2");
  ASSERT_TRUE(wait_keyboard("text-field", "tree-rename")) << "F2 opens the root row's name field";
  type("Support2");
  key("Return");
  const auto part_name = [&] {
    const Json part = *call("get_part", Json::object());
    return (part.contains("part") ? part["part"] : part)["name"].get<std::string>();
  };
  std::string name;
  for (Patience waiting; waiting.more() && (name = part_name()) != "Support2";) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(name, "Support2");
  EXPECT_FALSE(widget("text-field", "tree-rename"));
  EXPECT_EQ((*call("get_ui_state", Json::object()))["camera"], camera) << "the typed 2 is no shortcut";
  EXPECT_EQ(close(), 0);
}

// F2 with a feature selected renames the feature, also once a click on the part's root row has folded the
// tree: the tree opens on the feature's row, whose field takes the name typed next. The field stayed out of
// sight in the folded tree, and the typed digits turned the view.
TEST_F(BrowserWindowTest, F2WithAFeatureSelectedOpensItsNameFieldInAFoldedTree) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  const auto row = feature_row();
  ASSERT_TRUE(row);
  click(*row);
  ASSERT_TRUE(wait_until([&] { return !(*call("get_ui_state", Json::object()))["selected_feature"].is_null(); }));
  const auto root = settled_widget("tree-row", "p0");
  ASSERT_TRUE(root);
  click(*root);
  ASSERT_TRUE(wait_until([&] { return !widget("tree-row", row->label); })) << "the click folds the tree";
  const Json camera = (*call("get_ui_state", Json::object()))["camera"];
  key("F2");
  ASSERT_TRUE(wait_keyboard("text-field", "tree-rename")) << "F2 opens the feature's name field";
  type("Bloc2");
  key("Return");
  const auto feature_name = [&] { return (*call("list_features", Json::object()))["features"][0]["name"].get<std::string>(); };
  std::string name;
  for (Patience waiting; waiting.more() && (name = feature_name()) != "Bloc2";) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(name, "Bloc2");
  EXPECT_EQ((*call("get_ui_state", Json::object()))["camera"], camera) << "the typed 2 is no shortcut";
  EXPECT_EQ(close(), 0);
}

// Two bodies: a double click on the second solid's row renames it in place (one "Renommer" step), and the
// timeline chip's menu moves the second box before the first.
TEST_F(BrowserWindowTest, ASolidRenamedByADoubleClickAndABoxMovedEarlierFromItsChip) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 10}}));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 10}, {"position", {30, 0, 0}}}));
  const Json features = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(features.size(), 2u);
  const std::string second = std::to_string(features[1]["id"].get<int>());
  const auto solid = settled_widget("tree-row", "p0/body/" + second + ".0");
  ASSERT_TRUE(solid) << "the second box is a body of its own";
  double_click_until(*solid, [&] {
    const auto field = widget("text-field", "tree-rename");
    return field && field->selected;
  });
  bool focused = false;
  for (Patience waiting; waiting.more() && !focused;) {
    const auto field = widget("text-field", "tree-rename");
    focused = field && field->selected;
    if (!focused) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(focused) << "the double click opens the rename field";
  type("Cadre");
  key("Return");
  const auto last_step = [&] {
    const Json done = (*call("get_history", Json::object()))["done"];
    return done.empty() ? std::string() : done.back().get<std::string>();
  };
  std::string step;
  for (Patience waiting; waiting.more() && (step = last_step()).find("-> Cadre") == std::string::npos;)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(step.find("-> Cadre"), std::string::npos) << step;
  const Json part = *call("get_part", Json::object());
  const Json& names = part.contains("part") ? part["part"]["body_names"] : part["body_names"];
  EXPECT_NE(names.dump().find("Cadre"), std::string::npos) << names.dump();

  // The second box's chip: its menu's "Monter" puts it first.
  std::optional<Widget> chip;
  for (Patience waiting; waiting.more() && !chip;) {
    chip = widget("timeline-chip", features[1]["name"].get<std::string>());
    if (!chip) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(chip);
  right_click(*chip);
  const auto earlier = settled_widget("menu_item", "Monter");
  ASSERT_TRUE(earlier);
  click(*earlier);
  std::string first;
  for (Patience waiting; waiting.more() && (first = first_feature()["name"].get<std::string>()) != features[1]["name"];)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(first, features[1]["name"].get<std::string>());
  EXPECT_EQ(last_step(), "Deplacer");
  EXPECT_EQ(close(), 0);
}


// A part parameter `w` drives the extrusion's depth: typed over in the Parameters tab, the value row, the
// volume and the view follow.
TEST_F(BrowserWindowTest, ABoundParameterTypedInTheParametersTabLengthensTheBody) {
  start();
  ASSERT_TRUE(call("set_parameter", {{"name", "w"}, {"expression", "10"}, {"scope", "part"}}));
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [-20, -15],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 10}}));
  ASSERT_TRUE(call("bind", {{"feature", 2}, {"field", "depth"}, {"expression", "w"}}));
  ASSERT_TRUE(call("set_view", {{"view", "front"}}));
  close_feature_window();
  const auto volume = [&] {
    const auto r = call("mass_properties", Json::object());
    return r && (*r).contains("volume_mm3") && (*r)["volume_mm3"].is_number() ? (*r)["volume_mm3"].get<double>() : 0.0;
  };
  wait_until([&] { return !(std::abs(volume() - 12000.0) > 1e-6); });
  ASSERT_NEAR(volume(), 12000.0, 1e-6);
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  // Above the body's top, in front of it: the backdrop now, the longer body later.
  const auto above = project_in(*view, {0, -15, 20});
  const auto before = picture();
  ASSERT_TRUE(before);
  const Rgb backdrop = before->at(int(above[0]), int(above[1]));

  ASSERT_NO_FATAL_FAILURE(open_parameters());
  const auto field = settled_widget("text-field", "parameter/part/0");
  ASSERT_TRUE(field);
  EXPECT_TRUE(wait_widget("label", "= 10,000"));
  click(*field);
  wait_frames(3);
  key("End");
  key("BackSpace");
  key("BackSpace");
  type("30");
  key("Return");
  EXPECT_TRUE(wait_widget("label", "= 30,000"));
  double v = 0;
  wait_until([&] { return !(std::abs((v = volume()) - 36000.0) > 1e-6); });
  EXPECT_NEAR(v, 40.0 * 30.0 * 30.0, 1e-6);
  const Json list = parameters();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0]["expression"], "30");
  Rgb now = backdrop;
  for (Patience waiting; waiting.more() && now == backdrop;) {
    if (auto p = picture()) now = p->at(int(above[0]), int(above[1]));
    if (now == backdrop) std::this_thread::sleep_for(50ms);
  }
  EXPECT_NE(now, backdrop) << "the body reaches above its old top";
  EXPECT_EQ(close(), 0);
}

// A solid's eye takes the body out of the view: where it was, the view shows what it shows with the body's
// feature suppressed; the eye again brings it back.
TEST_F(BrowserWindowTest, ASolidsEyeHidesItsBodyInTheView) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 10}}));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 10}, {"position", {30, 0, 0}}}));
  const Json features = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(features.size(), 2u);
  const int second = features[1]["id"].get<int>();
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  close_feature_window();
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  // Inside the second box whether it stands on its corner or its centre.
  const auto inside = project_in(*view, {32.5f, 2.5f, 2.5f});
  const int x = int(inside[0]), y = int(inside[1]);
  // The colour there once it has stood still for a few frames.
  const auto steady = [&] {
    Rgb last{1, 2, 3};
    for (Patience waiting; waiting.more();) {
      std::this_thread::sleep_for(150ms);
      const auto p = picture();
      if (!p) continue;
      const Rgb now = p->at(x, y);
      if (now == last) return now;
      last = now;
    }
    return last;
  };
  const auto suppress = [&](bool on) {
    ASSERT_TRUE(call("update_feature", {{"id", second}, {"changes", {{"suppressed", on}}}}));
    bool done = false;
    for (Patience waiting; waiting.more() && !done;) {
      done = (*call("list_features", Json::object()))["features"][1]["suppressed"].get<bool>() == on;
      if (!done) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(done);
  };
  suppress(true);
  const Rgb without = steady();
  suppress(false);
  const Rgb body = steady();
  ASSERT_NE(body, without) << "the second box covers the sample";

  const std::string row = "p0/body/" + std::to_string(second) + ".0";
  auto eye = settled_widget("tree-eye", row);
  ASSERT_TRUE(eye);
  EXPECT_TRUE(eye->selected) << "shown";
  click(*eye);
  EXPECT_EQ(wait_pixel(x, y, without), without);
  eye = wait_widget("tree-eye", row);
  ASSERT_TRUE(eye);
  EXPECT_FALSE(eye->selected);
  EXPECT_EQ((*call("list_features", Json::object()))["features"].size(), 2u) << "hiding edits nothing";
  click(*eye);
  EXPECT_EQ(wait_pixel(x, y, body), body);
  EXPECT_EQ(close(), 0);
}

// A feature chosen in the tree lights its faces in the view, and only its own: the other box keeps its
// colour.
TEST_F(BrowserWindowTest, AFeatureChosenInTheTreeLightsItsFaces) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 10}}));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 10}, {"position", {30, 0, 0}}}));
  const Json features = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(features.size(), 2u);
  const int second = features[1]["id"].get<int>();
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  close_feature_window();
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  // Inside each box whether it stands on its corner or its centre.
  const auto one = project_in(*view, {2.5f, 2.5f, 2.5f});
  const auto two = project_in(*view, {32.5f, 2.5f, 2.5f});
  // The colour at a point once it has stood still for a few frames.
  const auto steady = [&](std::array<float, 2> at) {
    Rgb last{1, 2, 3};
    for (Patience waiting; waiting.more();) {
      std::this_thread::sleep_for(150ms);
      const auto p = picture();
      if (!p) continue;
      const Rgb now = p->at(int(at[0]), int(at[1]));
      if (now == last) return now;
      last = now;
    }
    return last;
  };
  const Rgb first_before = steady(one), second_before = steady(two);
  const auto row = settled_widget("tree-row", "p0/f" + std::to_string(second));
  ASSERT_TRUE(row);
  click(*row);
  ASSERT_TRUE(wait_until([&] {
    const Json chosen = (*call("get_ui_state", Json::object()))["selected_feature"];
    return chosen.is_object() && chosen["id"] == second;
  }));
  Rgb lit = second_before;
  for (Patience waiting; waiting.more() && lit == second_before;) {
    if (auto p = picture()) lit = p->at(int(two[0]), int(two[1]));
    if (lit == second_before) std::this_thread::sleep_for(50ms);
  }
  EXPECT_NE(lit, second_before) << "the chosen box is lit";
  EXPECT_EQ(steady(one), first_before) << "the other box is not";
  EXPECT_EQ(close(), 0);
}

// Rows ignore drags: a feature row dragged onto the next one neither moves nor selects anything.
TEST_F(BrowserWindowTest, AFeatureRowDraggedOntoAnotherChangesNothing) {
  start();
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 10}, {"position", {30 * i, 0, 0}}}));
  const Json features = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(features.size(), 2u);
  const auto steps = [&] { return (*call("get_history", Json::object()))["done"].size(); };
  const std::size_t before = steps();
  const std::string a = std::to_string(features[0]["id"].get<int>()), b = std::to_string(features[1]["id"].get<int>());
  const auto first = settled_widget("tree-row", "p0/f" + a);
  const auto other = settled_widget("tree-row", "p0/f" + b);
  ASSERT_TRUE(first && other) << [&] {
    std::string rows;
    for (const Widget& w : widgets("p0")) rows += w.role + " " + w.label + "\n";
    return rows;
  }();
  const Json selected = (*call("get_ui_state", Json::object()))["selected_feature"];
  drag(first->cx(), first->cy(), 0.0f, other->cy() - first->cy());
  wait_idle();
  const Json after = (*call("list_features", Json::object()))["features"];
  EXPECT_EQ(after[0]["id"], features[0]["id"]);
  EXPECT_EQ(after[1]["id"], features[1]["id"]);
  EXPECT_EQ(steps(), before);
  EXPECT_EQ((*call("get_ui_state", Json::object()))["selected_feature"], selected);
  EXPECT_EQ(close(), 0);
}

// Each solid lists the body's features: a Form joined to the box but standing apart is a solid of its own,
// listed with the box and the Form as the box's solid is. A click on the Form's row under its solid selects
// the Form.
TEST_F(BrowserWindowTest, EachSolidListsTheBodysFeatures) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("create_form", {{"shape", "box"}, {"position", {100, 0, 0}}, {"operation", "union"}, {"smoothness", 1}}));
  close_feature_window();
  const Json features = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(features.size(), 2u);
  const std::string box = std::to_string(features[0]["id"].get<int>()), form = std::to_string(features[1]["id"].get<int>());
  const auto rows = [&] {
    std::string text;
    for (const Widget& w : widgets("p0")) text += w.role + " " + w.label + "\n";
    return text;
  };
  const auto apart = settled_widget("tree-row", "p0/body/" + form + ".1");
  ASSERT_TRUE(apart) << "the Form's solid of its own\n" << rows();
  const auto box_row = settled_widget("tree-row", "p0/f" + box);
  const auto form_row = settled_widget("tree-row", "p0/body/" + form + ".1/f" + form);
  ASSERT_TRUE(box_row && form_row) << rows();
  EXPECT_LT(box_row->cy(), apart->cy()) << "the box under the box's solid";
  EXPECT_GT(form_row->cy(), apart->cy()) << "the Form under the solid apart";
  EXPECT_TRUE(widget("tree-row", "p0/body/" + form + ".1/f" + box)) << "the box under the solid apart too\n" << rows();
  EXPECT_TRUE(widget("tree-row", "p0/f" + form)) << "the Form under the box's solid too\n" << rows();

  click(*form_row);
  const auto selected = [&] {
    const Json s = (*call("get_ui_state", Json::object()))["selected_feature"];
    return s.is_object() && s.contains("id") ? s["id"] : Json();
  };
  Json now;
  for (Patience waiting; waiting.more() && (now = selected()) != features[1]["id"];) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(now, features[1]["id"]);
  EXPECT_EQ(close(), 0);
}

// A corner of the box clicked in the view, then the Hole tool: the new hole drills at that corner.
TEST_F(BrowserWindowTest, AVertexClickedInTheViewIsWhereTheNewHoleDrills) {
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 20}, {"depth", 20}, {"height", 20}}));
  ASSERT_TRUE(call("set_view", {{"view", "iso"}}));
  close_feature_window();
  const Json top = (*call("mass_properties", Json::object()))["bbox_max"];
  ASSERT_TRUE(top.is_array() && top.size() == 3u);
  const auto view = settled_widget("view", "part-view");
  ASSERT_TRUE(view);
  const auto corner = project_in(*view, {top[0].get<float>(), top[1].get<float>(), top[2].get<float>()});
  click(corner[0], corner[1]);
  wait_idle();
  ASSERT_TRUE(call("run_command", {{"command", "Solid(hole)"}}));
  const Json features = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(features.size(), 2u);
  const auto got = call("get_feature", {{"id", features[1]["id"]}});
  ASSERT_TRUE(got);
  const Json points = (*got)["feature"]["kind"]["Hole"]["points"];
  ASSERT_TRUE(points.is_array()) << got->dump();
  EXPECT_EQ(points.size(), 1u) << "the corner clicked\n" << got->dump();
  EXPECT_EQ(close(), 0);
}

// What the browser and the feature window tell the user, in French and then in English: a name already
// taken refused by the rename field, a move the history cannot make, a new feature without geometry
// dropped on OK.
TEST_F(BrowserWindowTest, TheBrowsersMessagesInEitherLanguage) {
  start();
  ASSERT_TRUE(call("create_sketch", {{"plane", "XY"},
                                     {"entities", Json::parse(R"([{"type": "rectangle", "corner": [0, 0],
                                                                   "width": 40, "height": 30}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 10}}));
  const Json features = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(features.size(), 2u);
  const std::string sketch = features[0]["name"], extrusion = features[1]["name"];
  // The status line's message holding `part`, once it shows.
  const auto status_with = [&](const std::string& part) {
    for (Patience waiting; waiting.more();) {
      for (const Widget& w : widgets())
        if (w.role == "status" && w.label.find(part) != std::string::npos) return w.label;
      std::this_thread::sleep_for(50ms);
    }
    return std::string();
  };
  const auto rename_extrusion_as_sketch = [&](const std::string& item) {
    const auto row = settled_widget("tree-row", "p0/f2");
    ASSERT_TRUE(row);
    right_click(*row);
    const auto rename = settled_widget("menu_item", item);
    ASSERT_TRUE(rename) << item;
    click(*rename);
    bool focused = false;
    for (Patience waiting; waiting.more() && !focused;) {
      const auto field = widget("text-field", "tree-rename");
      focused = field && field->selected;
      if (!focused) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(focused);
    type(sketch);
    key("Return");
  };
  const auto move_extrusion_earlier = [&](const std::string& item) {
    const auto chip = settled_widget("timeline-chip", extrusion);
    ASSERT_TRUE(chip);
    right_click(*chip);
    const auto earlier = settled_widget("menu_item", item);
    ASSERT_TRUE(earlier) << item;
    click(*earlier);
  };

  rename_extrusion_as_sketch("Renommer");
  EXPECT_EQ(status_with("Nom deja"), "Nom deja utilise : " + sketch);
  key("Escape");
  move_extrusion_earlier("Monter");
  EXPECT_EQ(status_with("doit suivre"), extrusion + " doit suivre " + sketch);
  EXPECT_EQ((*call("list_features", Json::object()))["features"][1]["name"], extrusion) << "nothing moved";

  ASSERT_TRUE(call("set_preferences", {{"language", "en"}}));
  rename_extrusion_as_sketch("Rename");
  EXPECT_EQ(status_with("already"), "Name already used : " + sketch);
  key("Escape");
  move_extrusion_earlier("Move earlier");
  EXPECT_EQ(status_with("must come after"), extrusion + " must come after " + sketch);
  EXPECT_EQ((*call("list_features", Json::object()))["features"][1]["name"], extrusion);

  // An extrusion started with nothing selected has no sketch: OK drops it again.
  ASSERT_TRUE(call("set_preferences", {{"language", "fr"}}));
  ASSERT_TRUE(call("select", Json::object()));
  std::optional<Widget> tool;
  for (Patience waiting; waiting.more() && !tool;) {
    for (const Widget& w : widgets())
      if (w.role == "ribbon-tool" && w.label == "Extrusion") tool = w;
    if (!tool) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(tool);
  click(*tool);
  ASSERT_TRUE(settled_widget("window", "feature-properties"));
  const Json added = (*call("list_features", Json::object()))["features"];
  ASSERT_EQ(added.size(), 3u);
  const std::string empty = added[2]["name"];
  const auto ok = settled_widget("button", "feature-ok");
  ASSERT_TRUE(ok);
  click(*ok);
  EXPECT_EQ(status_with("retiree"), empty + " retiree : elle ne cree aucune geometrie");
  std::size_t left = 3;
  for (Patience waiting; waiting.more() && (left = (*call("list_features", Json::object()))["features"].size()) != 2;)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(left, 2u);
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
