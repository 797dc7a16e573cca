// The Form tool window and side panel in the toolkit's harness: where the window floats, ✓ applying
// the waiting tool and closing only when the cage changed, ✗ dropping it, the rows of a tool, and the
// side panel's rows and remove-symmetry button by state.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "app/form/display.hpp"
#include "app/form/form_tools.hpp"
#include "app/state/form_state.hpp"
#include "freeform/tests/fixtures.hpp"
#include "gui/form/form_tool_window.hpp"
#include "gui/form/form_view.hpp"
#include "gui/kit/tests/title_buttons.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "render/projection.hpp"
#include "render/viewport.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::gui::form {
namespace {

using pennox::Ui;

// The fixture shared by these tests: a harness and one edit state. Nothing here draws the view
// itself, so the helpers run the window or the panel alone against the same state, and a change
// made in one frame is read back from `state` or from the shapes and widgets of the harness.
struct Editor {
  pennox::Harness h;
  app::FormEditState state;
  Editor() {
    // A fixed theme, so that colours compared with the active palette do not depend on a setting
    // elsewhere.
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::open_form_edit_state(state, freeform::test::cube(0, 10), 3, nullptr, render::Camera{}, {});
    // Set by hand as no view step runs here: 740 wide and 600 high, its right edge at 1012. The
    // window's expected position is reckoned from these numbers.
    state.viewport_rect = std::array<float, 4>{272, 174, 1012, 774};
  }
  // The window takes the context rather than a region of the root, so it places itself from
  // `viewport_rect`.
  void window_frames(int n) {
    h.frames(n, [&](Ui& root) { form_tool_window(state, root.ctx()); });
  }
  void panel_frames(int n) {
    h.frames(n, [&](Ui& root) {
      // The panel's pane starts at x 1012, where the view ends, and has the view's height.
      Ui pane = root.child(pennox::Rect{1012, 174, 1280, 774}, pennox::Layout::column());
      form_side_panel(state, pane);
    });
  }
  // Compares whole text shapes: a label that merely contains `text` does not count, so a row is
  // looked for with its full wording.
  bool shows(std::string_view text) const {
    for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text))
      if (shape.text == text) return true;
    return false;
  }
  // Clicks the centre of the first match and stops there. If two shapes carry the same text, the
  // one listed first gets the click; if none does, the test fails but goes on.
  void click_text(std::string_view text) {
    for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text))
      if (shape.text == text) return h.click(shape.rect.center());
    ADD_FAILURE() << text;
  }
  void click(const char* role, const char* label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    // A fatal assertion leaves this helper, not the test that called it, so after a missing widget
    // the test still runs its next lines without a click.
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
  }
};

// A tool's window opening over a cage that fills the view sets the cage beside it, once: a later turn of
// the view under the open window is the user's.
TEST(FormToolWindow, ACageItCoversGoesBesideItAsItOpens) {
  Editor e;
  app::rebuild_form_display(e.state);
  ASSERT_TRUE(e.state.viewport.mesh);
  const auto& points = e.state.viewport.mesh->positions;
  // Fits the cage to the view first, so that the window, which opens inside the view, has
  // something to cover.
  ASSERT_TRUE(render::fit_camera(e.state.viewport.camera, points));
  const auto [x0, y0, x1, y1] = *e.state.viewport_rect;
  const render::ScreenRect rect{x0, y0, x1 - x0, y1 - y0};
  // Projects the mesh points with the camera as it stands at the call and keeps their extremes as
  // left, top, right, bottom. The infinities make the first point set all four.
  const auto screen_box = [&] {
    std::array<float, 4> b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& p : points) {
      const auto s = render::project_point(e.state.viewport.camera, rect, p);
      b = {std::min(b[0], s[0]), std::min(b[1], s[1]), std::max(b[2], s[0]), std::max(b[3], s[1])};
    }
    return b;
  };
  app::choose_form_tool(e.state, app::FormTool::Box);
  e.window_frames(3);
  const pennox::WidgetInfo* window = e.h.widget("window", "form-tool");
  ASSERT_TRUE(window);
  const auto b = screen_box();
  // Two boxes are apart as soon as one lies wholly past a side of the other, so one true
  // comparison of the four is enough.
  EXPECT_TRUE(b[2] <= window->rect.x0 || b[0] >= window->rect.x1 || b[3] <= window->rect.y0 || b[1] >= window->rect.y1)
      << "the cage from " << b[0] << ", " << b[1] << " to " << b[2] << ", " << b[3] << " under the window from "
      << window->rect.x0;
  // Moving aside must not push the cage out through the view's left edge.
  EXPECT_GE(b[0], x0);
  // Framed back under the window by the user: it stays.
  ASSERT_TRUE(render::fit_camera(e.state.viewport.camera, points));
  // A copy, compared exactly below: even a small nudge of the camera while the window stays open
  // would fail.
  const render::Camera user = e.state.viewport.camera;
  e.window_frames(2);
  EXPECT_EQ(e.state.viewport.camera, user);
}

TEST(FormToolWindow, FloatsAtTheViewsTopRightAndAcceptsOnlyAChange) {
  // `false` selects French and `true` English. The scope is made before the editor and holds to
  // the end of the test.
  i18n::LanguageScope french(false);
  Editor e;
  e.window_frames(2);
  EXPECT_FALSE(e.h.widget("window", "form-tool")) << "no tool waits";

  app::choose_form_tool(e.state, app::FormTool::Bevel);
  e.window_frames(3);
  const pennox::WidgetInfo* window = e.h.widget("window", "form-tool");
  ASSERT_TRUE(window);
  // With a width of 300 from x 700, the window ends at 1000, 12 short of the view's right edge;
  // its top at 184 is 10 below the view's.
  EXPECT_FLOAT_EQ(window->rect.x0, 1012 - 312);
  EXPECT_FLOAT_EQ(window->rect.y0, 184);
  EXPECT_FLOAT_EQ(window->rect.width(), 300);
  EXPECT_TRUE(e.h.widget("drag-field", "form-row-0")) << "the ratio row";
  kit::testing::expect_title_buttons(e.h, "form-tool-discard", "form-tool-accept");

  // Without edges ✓ leaves the window open with the hint as a warning.
  e.click("button", "form-tool-accept");
  e.window_frames(2);
  // The refused tool must still be waiting, and the undo stack empty: a failed attempt leaves no
  // step to undo.
  EXPECT_EQ(e.state.pending_tool, app::FormTool::Bevel);
  EXPECT_EQ(e.state.status_kind, app::StatusKind::Warn);
  EXPECT_TRUE(e.state.undo_stack.empty());

  // With an edge it bevels once and closes, even at the undo stack's cap.
  e.state.undo_stack.assign(app::kFormUndoLimit, e.state.cage);
  // Selected after the refusal, under the same open window, so the second click on ✓ differs from
  // the first by the selection and the full undo stack.
  e.state.selection = {app::CageElement::edge(4, 5)};
  e.click("button", "form-tool-accept");
  e.window_frames(2);
  EXPECT_FALSE(e.state.pending_tool);
  // At the cap the stack's size cannot grow, so it says nothing about whether the cage changed.
  // The vertex count does: the cube has 8 and the bevel adds more.
  EXPECT_EQ(e.state.undo_stack.size(), app::kFormUndoLimit);
  EXPECT_GT(e.state.cage.vertices.size(), 8u);
  e.window_frames(2);
  EXPECT_FALSE(e.h.widget("window", "form-tool"));

  // ✗ drops the waiting tool and changes nothing.
  const app::Cage before = e.state.cage;
  app::choose_form_tool(e.state, app::FormTool::Thicken);
  e.window_frames(3);
  e.click("button", "form-tool-discard");
  e.window_frames(2);
  EXPECT_FALSE(e.state.pending_tool);
  EXPECT_EQ(e.state.cage, before);
}

// The symmetrize tool's note stands in the muted text colour, under which come its plane and buttons.
TEST(FormToolWindow, TheMirrorNoteIsMuted) {
  i18n::LanguageScope english(true);
  Editor e;
  app::choose_form_tool(e.state, app::FormTool::MirrorInternal);
  e.window_frames(3);
  // Counted because the colour is checked inside the loop: if the note were missing, the loop
  // would check nothing and the test would pass without the count.
  int notes = 0;
  for (const pennox::Shape& shape : e.h.shapes(pennox::ShapeKind::Text))
    if (shape.text.starts_with("A selected edge (or loop) gives the plane")) {
      ++notes;
      EXPECT_EQ(shape.color, theme::active_palette().text_muted());
    }
  EXPECT_EQ(notes, 1);
}

TEST(FormToolWindow, TheRowsScrollInAViewTooShortForThem) {
  i18n::LanguageScope french(false);
  Editor e;
  app::choose_form_tool(e.state, app::FormTool::Box);
  e.window_frames(4);
  const pennox::WidgetInfo* tall = e.h.widget("window", "form-tool");
  ASSERT_TRUE(tall);
  // Kept as a number, since the window is measured again after the view shrinks.
  const float full = tall->rect.height();
  const pennox::WidgetInfo* last = e.h.widget("drag-field", "form-row-9");
  ASSERT_TRUE(last) << "Centre Z";
  EXPECT_LE(last->rect.y1, tall->rect.y1) << "a tall view shows every row";

  // 200 high: the rows get max(200 - 90, 80) = 110 and scroll.
  e.state.viewport_rect = std::array<float, 4>{272, 174, 1012, 374};
  e.window_frames(4);
  const pennox::Rect window = e.h.widget("window", "form-tool")->rect;
  EXPECT_LT(window.height(), full);
  // Rows of total height R cut to 110 take R - 110 off the window. That comes to 110 or more once
  // R reaches 220, which ten rows, 0 to 9, do at 22 each.
  EXPECT_LE(window.height(), full - 110.0f) << "rows at most 110 high under the title and hint";
  const float hidden = e.h.widget("drag-field", "form-row-9")->rect.y0;
  // A row scrolled out of sight is still in the widget registry with its position, which is what
  // lets the test measure how far it is hidden.
  EXPECT_GT(hidden, window.y1) << "Centre Z is below the window";
  // The pointer goes over the window before the wheel turns, so that the scroll is meant for its
  // rows. A negative amount brings lower rows up.
  e.h.move(window.center());
  e.h.ctx().input().scroll({0.0f, -20.0f});
  e.window_frames(4);
  const pennox::Rect shown = e.h.widget("drag-field", "form-row-9")->rect;
  EXPECT_LT(shown.y0, hidden);
  EXPECT_LE(shown.y1, window.y1) << "scrolled into view";
}

TEST(FormToolWindow, ARowsFieldDragsItsValueWithinTheRange) {
  i18n::LanguageScope english(true);
  // `dx` is the pointer's whole travel in points, and `value` picks the parameter that the row
  // edits.
  struct Case {
    const char* name;
    app::FormTool tool;
    const char* row;
    float dx;
    std::function<double(const app::FormToolParameters&)> value;
    double expected;
  };
  // Read from default parameters rather than written as a number, so the first case holds if the
  // default changes: 20 points at half a millimetre each add 10.
  const double length = app::FormToolParameters{}.length;
  const std::vector<Case> cases = {
      {"a length, half a millimetre a point", app::FormTool::Box, "form-row-1", 20,
       [](const app::FormToolParameters& p) { return p.length; }, length + 10},
      {"faces per side up to 16", app::FormTool::Quadball, "form-row-2", 300,
       [](const app::FormToolParameters& p) { return double(p.length_faces); }, 16},
      {"faces per side down to 1", app::FormTool::Quadball, "form-row-2", -300,
       [](const app::FormToolParameters& p) { return double(p.length_faces); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    app::choose_form_tool(e.state, c.tool);
    e.window_frames(4);
    const pennox::WidgetInfo* label = e.h.widget("drag-field", c.row);
    ASSERT_TRUE(label);
    const pennox::Vec2 from = label->rect.center();
    e.h.move(from);
    e.h.press();
    // The press gets frames of its own before the pointer moves, so the field takes hold of the
    // drag at its starting point.
    e.window_frames(2);
    for (int i = 1; i <= 4; ++i) {
      // The steps are measured from the start, not from the last position: a `dx` of 20 goes
      // through 5, 10, 15 and 20. The constant 3 points downwards must not count in the value.
      e.h.move({from.x + c.dx * float(i) / 4.0f, from.y + 3.0f});
      e.window_frames(1);
    }
    e.h.release();
    e.window_frames(2);
    EXPECT_DOUBLE_EQ(c.value(e.state.tool), c.expected);
  }
}

// A sketch slot's drop-down names its sketch, and reads "none" when the slot is empty or names a sketch
// the part no longer has, instead of a blank button.
TEST(FormToolWindow, ASketchSlotReadsNoneWhenEmptyOrItsSketchIsGone) {
  i18n::LanguageScope english(true);
  Editor e;
  app::ReferenceSketch profile;
  profile.name = "Sketch1";
  // Slots refer to a sketch by this id, not by its name, so id 4 finds "Sketch1" and id 9 finds
  // nothing.
  profile.feature = doc::FeatureId{4};
  e.state.sketches = {profile};
  app::choose_form_tool(e.state, app::FormTool::Sweep);
  // Joins the texts whose centres lie within the drop-down. A missing drop-down gives its own
  // message, while a blank button gives an empty string, so the two failures can be told apart.
  const auto closed_text = [&](const char* id) {
    std::string shown = "(no drop-down)";
    if (const pennox::WidgetInfo* w = e.h.widget("drop-down", id)) {
      shown.clear();
      for (const pennox::Shape& s : e.h.shapes(pennox::ShapeKind::Text))
        if (w->rect.contains(s.rect.center())) shown += s.text;
    }
    return shown;
  };
  struct Case {
    const char* name;
    std::optional<doc::FeatureId> path;
    const char* shown;
  };
  for (const Case& c : {Case{"empty", std::nullopt, "none"}, Case{"gone", doc::FeatureId{9}, "none"},
                        Case{"present", doc::FeatureId{4}, "Sketch1"}}) {
    SCOPED_TRACE(c.name);
    // Slots and rows run in opposite order: slot 0 is shown in row 1 and slot 1 in row 0. The
    // case's value goes into slot 0; slot 1 stays empty throughout.
    e.state.sketch_slots = {c.path, std::nullopt};
    e.window_frames(3);
    EXPECT_EQ(closed_text("form-row-1"), c.shown) << "the Path row, slot 0";
    EXPECT_EQ(closed_text("form-row-0"), "none") << "the Profile row, slot 1, empty";
  }
}

TEST(FormSidePanel, RowsFollowTheCageAndTheSymmetryButtonClearsIt) {
  i18n::LanguageScope french(false);
  Editor e;
  // The last number, 6, is the count that the panel shows as "x6".
  e.state.cage.symmetry = doc::symmetry::Circular{{0, 0, 0}, {0, 0, 1}, 6};
  e.panel_frames(2);
  EXPECT_TRUE(e.shows("6 faces · 8 sommets"));
  EXPECT_TRUE(e.shows("fermee : solide"));
  EXPECT_TRUE(e.shows("circulaire x6"));
  EXPECT_TRUE(e.shows("0 sommets · 0 aretes · 0 faces"));
  EXPECT_FALSE(e.shows("Repere")) << "only with an edge or a face";
  e.click("button", "form-remove-symmetry");
  e.panel_frames(3);
  EXPECT_TRUE(std::holds_alternative<doc::symmetry::None>(e.state.cage.symmetry));
  // One step exactly: removing the symmetry can be undone, and a single click does not record it
  // twice.
  EXPECT_EQ(e.state.undo_stack.size(), 1u);
  EXPECT_TRUE(e.shows("aucune"));
  EXPECT_FALSE(e.h.widget("button", "form-remove-symmetry"));

  e.state.selection = {app::CageElement::face(1)};
  e.panel_frames(2);
  EXPECT_TRUE(e.shows("Repere"));
  EXPECT_TRUE(e.shows("0 sommets · 0 aretes · 1 faces"));

  // The display mode's "Lisse" asks for the display to be rebuilt; soft modification shows its radius.
  e.state.display_dirty = false;
  e.click_text("Lisse");
  e.panel_frames(3);
  EXPECT_EQ(e.state.display_mode, app::FormDisplayMode::Smooth);
  EXPECT_TRUE(e.state.display_dirty);
  EXPECT_FALSE(e.shows("Rayon (mm)"));
  e.click("check-box", "form-soft");
  e.panel_frames(3);
  EXPECT_TRUE(e.state.soft_enabled);
  EXPECT_TRUE(e.shows("Rayon (mm)"));

  // The smoothness and the soft radius are drag fields: 0.1 level and 0.5 mm a point, within their ranges.
  const auto drag = [&](const char* id, float dx) {
    // Draws the panel before looking for the field, as an earlier change to the state may have
    // moved it. The fatal assertion below ends this lambda alone, not the test.
    e.panel_frames(2);
    const pennox::WidgetInfo* field = e.h.widget("drag-field", id);
    ASSERT_TRUE(field) << id;
    const pennox::Vec2 from = field->rect.center();
    e.h.move(from);
    e.h.press();
    e.panel_frames(2);
    for (int i = 1; i <= 4; ++i) {
      e.h.move({from.x + dx * float(i) / 4.0f, from.y});
      e.panel_frames(1);
    }
    e.h.release();
    e.panel_frames(2);
  };
  // From level 1, 20 points at 0.1 give 1 + 2 = 3. The next drag of 200 points would reach 23 and
  // is held at 4.
  e.state.smoothness = 1;
  e.state.display_dirty = false;
  drag("form-smoothness", 20.0f);
  EXPECT_EQ(e.state.smoothness, 3u);
  EXPECT_TRUE(e.state.display_dirty);
  drag("form-smoothness", 200.0f);
  EXPECT_EQ(e.state.smoothness, 4u);
  // 20 points at 0.5 mm add 10. The long drag to the left then stops at 0.01, so the radius never
  // reaches zero.
  const double radius = e.state.soft_radius;
  drag("form-soft-radius", 20.0f);
  EXPECT_NEAR(e.state.soft_radius, radius + 10.0, 1e-9);
  drag("form-soft-radius", -1e6f);
  EXPECT_NEAR(e.state.soft_radius, 0.01, 1e-12);
}

// The Frame row appears with a selected face or edge without moving the rows under it: a click meant
// for the selection filter still lands on it.
TEST(FormSidePanel, ASelectionDoesNotMoveTheSelectionFilter) {
  i18n::LanguageScope english(true);
  Editor e;
  // Finds the filter's label in the latest frame; empty if it is not drawn, which the callers
  // assert before using the position.
  const auto vertices_at = [&]() -> std::optional<pennox::Vec2> {
    for (const pennox::Shape& shape : e.h.shapes(pennox::ShapeKind::Text))
      if (shape.text == "Vertices") return shape.rect.center();
    return std::nullopt;
  };
  e.panel_frames(2);
  const auto before = vertices_at();
  ASSERT_TRUE(before);
  e.state.selection = {app::CageElement::face(1)};
  e.panel_frames(2);
  ASSERT_TRUE(e.shows("Frame"));
  const auto after = vertices_at();
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->y, before->y, 0.5f);
  // Clicks where the label was before the selection, not where it is now: the click of a user who
  // had already aimed.
  e.h.click(*before);
  e.panel_frames(2);
  EXPECT_EQ(e.state.selection_filter, app::SelectionFilter::Vertices);
  e.state.selection.clear();
  e.panel_frames(2);
  ASSERT_TRUE(vertices_at());
  EXPECT_NEAR(vertices_at()->y, before->y, 0.5f) << "nor when it goes";
}

// The extrusion's depth beside its handle is written as every number of the window is: a decimal comma in
// French and a true minus sign for a depth below the sketch.
TEST(FormOverlay, TheExtrusionDepthReadsAsTheNumberServiceWritesIt) {
  struct Case {
    bool english;
    double depth;
    const char* shown;
  };
  for (const Case& c : {Case{false, 12.5, "12,50"}, Case{false, -5.0, "\u22125,00"}, Case{true, 12.5, "12.50"}}) {
    SCOPED_TRACE(c.shown);
    i18n::LanguageScope language(c.english);
    Editor e;
    app::ReferenceSketch profile;
    profile.name = "Sketch1";
    // A closed square of side 20, from (20, 0) to (40, 20). The camera below aims at its centre,
    // (30, 10, 0).
    profile.polylines = {{{{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}}, true}};
    profile.x_axis = {1, 0, 0};
    profile.y_axis = {0, 1, 0};
    profile.normal = {0, 0, 1};
    profile.feature = doc::FeatureId{4};
    render::Camera camera;
    camera.target = {30, 10, 0};
    camera.distance = 150;
    // Opens the state again in place of the editor's own, this time with the sketch and the camera
    // that looks at it.
    app::open_form_edit_state(e.state, freeform::test::cube(0, 10), 3, nullptr, camera, {profile});
    e.state.viewport_rect = std::array<float, 4>{0, 0, 1280, 800};
    app::choose_form_tool(e.state, app::FormTool::Extrude);
    e.state.sketch_slots = {doc::FeatureId{4}, std::nullopt};
    e.state.tool.extrude_distance = c.depth;
    // Draws the overlay without the tool window, so the text found must be the one beside the
    // handle and not the window's own depth field.
    e.h.frames(2, [&](Ui& root) { form_overlay(e.state, root, app::ViewRect{0, 0, 1280, 800}); });
    EXPECT_TRUE(e.shows(c.shown));
  }
}

}  // namespace
}  // namespace vx::gui::form
