#include "gui/assembly/assembly_workspace.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly/assembly_panes.hpp"
#include "app/assembly/assembly_picking.hpp"
#include "app/assembly/assembly_view.hpp"
#include "app/assembly/in_place.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/browser/browser_action.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "fmt/format.h"
#include "gui/kit/tests/title_buttons.hpp"
#include "gui/kit/tree_row.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/containers.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::gui::assembly {
namespace {

using namespace app::testing;
using pennox::Ui;

struct Pane {
  pennox::Harness h{{360.0f, 800.0f}};
  app::AppState app;
  explicit Pane(doc::Document d) : app(assembly_state(std::move(d))) {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::update_assembly_scene(app, false);
  }
  void draw(int n = 2) {
    h.frames(n, [&](Ui& root) { assembly_panel(app, root); });
  }
  void click(std::string_view role, std::string_view label) {
    const auto* w = h.widget(role, label);
    ASSERT_TRUE(w) << role << " " << label;
    h.click(w->rect.center());
    draw(3);
  }
  const doc::Assembly& assembly() const { return app.document->assemblies[0]; }
  // The inspector in the window's right pane, which scrolls it.
  void inspect(Ui& root) {
    widgets::inspector(root, 340.0f, [&](Ui& pane) { assembly_inspector(app, pane); });
  }
  // The drag field `key` of the pane (or the inspector) held and moved `dx` points in `steps` frames, then let go.
  void drag(std::string_view key, float dx, int steps, bool inspector = false) {
    const auto* label = h.widget("drag-field", key);
    ASSERT_TRUE(label) << key;
    const pennox::Vec2 from = label->rect.center();
    const auto frame = [&](int n) {
      h.frames(n, [&](Ui& root) { inspector ? inspect(root) : assembly_panel(app, root); });
    };
    h.move(from);
    h.press();
    frame(2);
    for (int i = 1; i <= steps; ++i) {
      h.move({from.x + dx * float(i) / float(steps), from.y + 1.0f});
      frame(1);
    }
    h.release();
    frame(2);
  }
};

doc::Document distance_pair() {
  doc::Document d = two_copies(plate(), {0, 0, 35});
  doc::Mate m{1, "Distance1", mk::Distance{25}, face(1, "F2/end"), face(2, "F2/start"), false, std::nullopt};
  d.assemblies[0].mates = {m};
  d.assemblies[0].next_mate = 2;
  return d;
}

// The registry names each instance on the view with its box on the screen: the frames of a still view
// project no instance again, a moved component projects itself alone, another camera all of them, and
// the boxes are those found from nothing.
TEST(AssemblyViewHarness, InstanceBoxesAreFoundAgainOnlyForWhatMoved) {
  doc::Document d = two_copies(plate(), {100, 0, 0});
  d.assemblies[0].components.push_back(component(3, doc::component_source::Part{0}, {0, 100, 0}));
  d.assemblies[0].next_component = 4;
  pennox::Harness h{{900.0f, 700.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = assembly_state(std::move(d));
  app::update_assembly_scene(app, false);
  const auto draw = [&] { h.frame([&](Ui& root) { assembly_view(app, root); }); };
  const auto boxes = [&] {
    std::vector<std::pair<std::string, pennox::Rect>> out;
    for (const pennox::WidgetInfo& w : h.ctx().widgets())
      if (w.role == "assembly-instance") out.emplace_back(w.label, w.rect);
    return out;
  };
  const app::AssemblyPaneState& kept = *app.assembly->panes;
  draw();
  draw();
  const auto first = boxes();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(kept.registry_projected, 0u);

  app.document->assemblies[0].components[1].transform.translation = {100, 0, 30};
  app::update_assembly_scene(app, true);
  draw();
  EXPECT_EQ(kept.registry_projected, 1u);
  const auto moved = boxes();
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved[0], first[0]);
  EXPECT_NE(moved[1].second.y0, first[1].second.y0);
  app.assembly->panes->registry_boxes_found.clear();
  draw();
  EXPECT_EQ(kept.registry_projected, 3u);
  EXPECT_EQ(boxes(), moved);

  app.assembly_viewport.camera.yaw += 0.2f;
  draw();
  EXPECT_EQ(kept.registry_projected, 3u);
  EXPECT_NE(boxes(), moved);
}

TEST(AssemblyPaneHarness, TheEightMateButtonsWrapInsideTheLeftPane) {
  // The left pane's width in the window; the French names are the longer ones.
  for (const bool english : {false, true}) {
    i18n::LanguageScope language(english);
    Pane pane(two_copies(plate(), {60, 0, 0}));
    const pennox::Rect room{12.0f, 0.0f, 260.0f, 800.0f};
    pane.h.frames(2, [&](Ui& root) {
      Ui left = root.child(room, pennox::Layout::column());
      assembly_panel(pane.app, left);
    });
    for (const doc::MateKind& kind : app::picker_mate_kinds()) {
      const auto* b = pane.h.widget("mate-create", app::mate_button_label(kind));
      ASSERT_TRUE(b) << app::mate_button_label(kind);
      EXPECT_LE(b->rect.x1, room.x1 + 0.5f) << app::mate_button_label(kind) << " english " << english;
    }
  }
}

TEST(AssemblyPaneHarness, ComponentRowsAndTheEmptyMateList) {
  i18n::LanguageScope english(true);
  Pane pane(two_copies(plate(), {60, 0, 0}));
  pane.draw();
  EXPECT_TRUE(pane.h.widget("component-row", "C1 | included · fixed"));
  EXPECT_TRUE(pane.h.widget("mate-hint", "Select two faces on different components (Ctrl + click)."));
  const auto* coincident = pane.h.widget("mate-create", "Coincident");
  ASSERT_TRUE(coincident);
  EXPECT_FALSE(coincident->enabled) << "no two picks yet";
  EXPECT_TRUE(pane.h.widget("mate-create", "Perp."));
  EXPECT_TRUE(pane.h.widget("callout", "No mate."));

  // Ground, then Remove, on the selected second plate: each applied at once, one step each.
  const auto* c2 = pane.h.widget("component-row", "C2 | included · free");
  ASSERT_TRUE(c2) << "C2 free after its solve";
  pane.h.click(c2->rect.center());
  pane.draw(3);
  ASSERT_EQ(pane.app.assembly->selected_component, doc::ComponentId{2});
  const std::size_t steps = pane.app.journal->done.size();
  pane.click("button", "Ground");
  EXPECT_TRUE(pane.assembly().components[1].grounded);
  EXPECT_EQ(doc::step_label(pane.app.journal->done.back()), "Ground");
  pane.click("button", "Remove");
  EXPECT_EQ(pane.assembly().components.size(), 1u);
  EXPECT_EQ(pane.app.journal->done.size(), steps + 2);
  EXPECT_EQ(doc::step_label(pane.app.journal->done.back()), "Remove component");
}

// The components' rows out of the pane's sight only take their place: of 300 components the first rows
// are drawn and named, the last are not, and a selection revealed from the view scrolls the pane onto
// its row, which is then named, so that a frame of the pane follows the rows on screen.
TEST(AssemblyPaneHarness, ComponentRowsOutOfSightOnlyTakeTheirPlace) {
  i18n::LanguageScope english(true);
  doc::Document d = two_copies(plate(), {60, 0, 0});
  doc::Assembly& a = d.assemblies[0];
  for (std::uint32_t id = 3; id <= 300; ++id)
    a.components.push_back(component(id, doc::component_source::Part{0}, {60.0 * id, 0, 0}));
  a.next_component = 301;
  Pane pane(std::move(d));
  const pennox::Rect room{0.0f, 0.0f, 260.0f, 600.0f};
  const auto draw = [&](int n) {
    pane.h.frames(n, [&](Ui& root) {
      Ui left = root.child(room, pennox::Layout::column());
      widgets::scroll_area(left, "assembly-pane-scroll", room.height(), [&](Ui& inner) { assembly_panel(pane.app, inner); });
    });
  };
  draw(2);
  const auto named = [&](std::string_view label) { return pane.h.widget("component-row", label) != nullptr; };
  EXPECT_TRUE(named("C1 | included · fixed"));
  EXPECT_FALSE(named("C300 | included · free"));
  app::select_component_path(pane.app, {doc::ComponentId{300}});
  draw(4);
  EXPECT_TRUE(named("C300 | included · free"));
  EXPECT_FALSE(named("C1 | included · fixed"));
}

// Rows out of sight take their place together, so the rows in sight stand where one row after another
// puts them: scrolled onto the middle of 300 rows, each row lies one line under the last, an open part's
// own tree between its row and the next, and the rows far above and below are not drawn.
TEST(AssemblyPaneHarness, RowsInSightStandWhereTheRowsBeforeThemPutThem) {
  i18n::LanguageScope english(true);
  doc::Document d = two_copies(plate(), {60, 0, 0});
  doc::Assembly& a = d.assemblies[0];
  for (std::uint32_t id = 3; id <= 300; ++id)
    a.components.push_back(component(id, doc::component_source::Part{0}, {60.0 * id, 0, 0}));
  a.next_component = 301;
  Pane pane(std::move(d));
  pane.app.tree_view->flipped.insert("a0/150");
  const pennox::Rect room{0.0f, 0.0f, 260.0f, 600.0f};
  const auto draw = [&](int n) {
    pane.h.frames(n, [&](Ui& root) {
      Ui left = root.child(room, pennox::Layout::column());
      widgets::scroll_area(left, "assembly-pane-scroll", room.height(), [&](Ui& inner) { assembly_panel(pane.app, inner); });
    });
  };
  draw(2);
  const auto row = [&](std::string_view id) { return pane.h.widget("tree-row", id); };
  const auto* first = row("a0/1");
  ASSERT_TRUE(first);
  const float top = first->rect.y0;
  EXPECT_FLOAT_EQ(row("a0/10")->rect.y0, top + 9 * kit::kTreeRowHeight);
  EXPECT_FALSE(row("a0/150"));
  app::select_component_path(pane.app, {doc::ComponentId{152}});
  draw(4);
  EXPECT_FALSE(row("a0/1"));
  EXPECT_FALSE(row("a0/300"));
  const auto* part = row("a0/150");
  const auto* bodies = row("a0/150/body");
  ASSERT_TRUE(part && bodies && row("a0/151") && row("a0/152"));
  EXPECT_FLOAT_EQ(row("a0/151")->rect.y0, bodies->rect.y1) << "the part's own tree between its row and the next";
  EXPECT_GT(bodies->rect.y0, part->rect.y0);
  int pairs = 0;
  for (int k = 130; k < 170; ++k) {
    const auto* at = row(fmt::format("a0/{}", k));
    const auto* next = row(fmt::format("a0/{}", k + 1));
    if (!at || !next || k == 150) continue;
    EXPECT_FLOAT_EQ(next->rect.y0 - at->rect.y0, kit::kTreeRowHeight) << k;
    ++pairs;
  }
  EXPECT_GE(pairs, 10) << "the rows in sight";
}

// The insert row keeps the item chosen, not its place in the list: a part added before the chosen
// assembly in the list leaves the assembly chosen, and Insert inserts it.
TEST(AssemblyPaneHarness, TheInsertChoiceStaysWithItsItemWhenCandidatesChange) {
  i18n::LanguageScope english(true);
  doc::Document d = two_copies(plate(), {60, 0, 0});
  for (const char* name : {"Other", "Spare"}) {
    d.assemblies.emplace_back().name = name;
  }
  Pane pane(std::move(d));
  pane.draw();
  const auto* shown = pane.h.widget("drop-down", "insert-choice");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->rect.width(), 130.0f);
  pane.click("drop-down", "insert-choice");
  pane.click("menu_check", "Spare");
  ASSERT_EQ(pane.app.assembly->panes->insert_choice, (doc::ComponentSource{doc::component_source::Assembly{2}}));

  pane.app.document->parts.push_back(doc::new_part("Added"));  // one more candidate ahead of "Spare"
  pane.draw();
  const auto texts = pane.h.shapes(pennox::ShapeKind::Text);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const pennox::Shape& t) { return t.text == "Spare"; }))
      << "still the closed text";
  pane.click("button", "assembly-insert");
  ASSERT_EQ(pane.assembly().components.size(), 3u);
  EXPECT_EQ(pane.assembly().components.back().source, (doc::ComponentSource{doc::component_source::Assembly{2}}));

  // A choice no longer offered falls back to the first candidate.
  pane.app.document->assemblies.pop_back();
  pane.app.document->assemblies[0].components.pop_back();
  pane.draw();
  EXPECT_EQ(pane.app.assembly->panes->insert_choice, (doc::ComponentSource{doc::component_source::Part{0}}));
}

// Over the tree, the hint follows the joint picks in joints mode, and otherwise shows the last solve.
TEST(AssemblyPaneHarness, TheHintFollowsTheJointPicks) {
  i18n::LanguageScope english(true);
  Pane pane(two_copies(plate(), {60, 0, 0}));
  const auto hint = [&] {
    pane.draw();
    for (const pennox::WidgetInfo& w : pane.h.ctx().widgets())
      if (w.role == "assembly-hint") return w.label;
    return std::string("(none)");
  };
  pane.app.assembly->last_solve.reset();
  EXPECT_EQ(hint(), "No assembly");
  pane.app.assembly->mating = true;
  EXPECT_EQ(hint(), "Joints: click an element (face, edge, vertex, construction element) of a component - Esc to leave");
  pane.app.assembly->mate_picks.push_back({});
  EXPECT_EQ(hint(), "Click an element of another component (one element per component)");
  pane.app.assembly->mate_picks.push_back({});
  EXPECT_EQ(hint(), "Pick the joint type in the view (or Type button) ; Esc clears the picks");
  pane.app.assembly->mating = false;
  pane.app.assembly->mate_picks.clear();
  app::solve_active_assembly(pane.app, doc::Assembly(pane.assembly()), "solve", false);
  ASSERT_TRUE(pane.app.assembly->last_solve);
  EXPECT_EQ(hint(), app::solve_status_text(*pane.app.assembly->last_solve).first);
}

// A sub-assembly's row opens onto its components; its eye hides it with everything below it, in the
// rows and in the scene, and a click on a nested row selects that component's path.
TEST(AssemblyPaneHarness, NestedRowsAndTheirEyes) {
  i18n::LanguageScope english(true);
  doc::Document d = two_copies(plate(), {60, 0, 0});
  doc::Assembly top;
  top.name = "Top";
  top.components = {component(4, doc::component_source::Assembly{0}, {}, true),
                    component(5, doc::component_source::Part{0}, {0, 80, 0})};
  d.assemblies.push_back(top);
  Pane pane(std::move(d));
  pane.app.active_assembly = 1;
  app::update_assembly_scene(pane.app, false);
  const std::size_t all = pane.app.assembly->scene.face_map.size();
  pane.draw();
  EXPECT_TRUE(pane.h.widget("tree-row", "a1"));
  EXPECT_TRUE(pane.h.widget("tree-row", "a1/components"));
  ASSERT_TRUE(pane.h.widget("component-row", "C4 | included · fixed"));
  EXPECT_FALSE(pane.h.widget("tree-row", "a1/4.1")) << "a sub-assembly starts closed";

  pane.click("tree-chevron", "a1/4");
  ASSERT_TRUE(pane.h.widget("tree-row", "a1/4.2"));
  pane.click("tree-row", "a1/4.2");
  EXPECT_EQ(pane.app.assembly->selected_path, (std::vector{doc::ComponentId{4}, doc::ComponentId{2}}));
  EXPECT_EQ(pane.app.assembly->selected_component, doc::ComponentId{4});
  EXPECT_TRUE(pane.h.widget("tree-row", "a1/4.2")->selected);

  pane.click("tree-eye", "a1/4");
  EXPECT_EQ(pane.app.assembly->scene.face_map.size() * 3, all) << "only C5 is drawn";
  for (const char* id : {"a1/4", "a1/4.1", "a1/4.2"}) {
    const auto* eye = pane.h.widget("tree-eye", id);
    ASSERT_TRUE(eye) << id;
    EXPECT_FALSE(eye->selected) << id << " shows hidden";
  }
  EXPECT_TRUE(pane.h.widget("tree-eye", "a1/5")->selected);
  pane.click("tree-eye", "a1/4");
  EXPECT_EQ(pane.app.assembly->scene.face_map.size(), all);
}

// The assembly row opens onto the document's parameters and its datums before the components; a part
// component opens onto its part's own tree, whose Bodies eye hides the part in the view and whose click
// opens the part. The datums' planes are plain rows here, and the origin's eye shows the frames.
TEST(AssemblyPaneHarness, AssemblyAndPartComponentNodes) {
  i18n::LanguageScope english(true);
  doc::Document d = two_copies(plate(), {60, 0, 0});
  d.parameters.push_back(doc::Parameter{"gap", "2"});
  Pane pane(std::move(d));
  pane.draw();
  ASSERT_TRUE(pane.h.widget("tree-row", "a0/params"));
  pane.click("tree-row", "a0/params");
  EXPECT_TRUE(pane.h.widget("tree-row", "a0/params/doc/0"));
  EXPECT_FALSE(pane.h.widget("tree-row", "a0/params/material")) << "the assembly has no material";
  ASSERT_TRUE(pane.h.widget("tree-row", "a0/datums/origin"));
  EXPECT_FALSE(pane.h.widget("tree-row", "a0/datums/origin/0")) << "the origin starts closed";
  pane.click("tree-chevron", "a0/datums/origin");
  ASSERT_TRUE(pane.h.widget("tree-row", "a0/datums/origin/0"));
  EXPECT_FALSE(pane.h.widget("tree-eye", "a0/datums/origin/0"));
  pane.click("tree-row", "a0/datums/origin/0");
  EXPECT_FALSE(pane.app.commands.sketch_plane) << "no plane is chosen in an assembly";

  EXPECT_FALSE(pane.h.widget("tree-eye", "a0/datums/origin")->selected);
  pane.click("tree-eye", "a0/datums/origin");
  EXPECT_TRUE(pane.app.assembly->show_frames);
  EXPECT_TRUE(pane.h.widget("tree-eye", "a0/datums/origin")->selected);
  app::refresh_assembly_draw_list(pane.app);
  EXPECT_EQ(pane.app.assembly->scene_datums.size(), 3u * 7u) << "both instances' frames and the origin's";
  EXPECT_TRUE(pane.app.assembly_viewport.edge_polylines.empty()) << "no edge picks outside the picking modes";

  EXPECT_FALSE(pane.h.widget("tree-row", "a0/1/body")) << "a part component starts closed";
  pane.click("tree-chevron", "a0/1");
  EXPECT_TRUE(pane.h.widget("tree-row", "a0/1/params"));
  EXPECT_TRUE(pane.h.widget("tree-row", "a0/1/datums"));
  EXPECT_FALSE(pane.h.widget("tree-row", "a0/2/body"));
  const std::size_t all = pane.app.assembly->scene.face_map.size();
  ASSERT_GT(all, 0u);
  pane.click("tree-eye", "a0/1/body");
  EXPECT_TRUE(pane.app.tree_view->bodies.contains(0));
  EXPECT_EQ(pane.app.assembly->scene.face_map.size(), 0u) << "both components are of the hidden part";
  EXPECT_FALSE(pane.h.widget("tree-eye", "a0/1/body")->selected);
  pane.click("tree-eye", "a0/1/body");
  EXPECT_EQ(pane.app.assembly->scene.face_map.size(), all);
  pane.click("tree-row", "a0/1/body");
  EXPECT_EQ(pane.app.edit_mode, app::EditMode::Part);
}

TEST(AssemblyPaneHarness, MateRowControls) {
  i18n::LanguageScope english(true);
  Pane pane(distance_pair());
  pane.draw();
  EXPECT_TRUE(pane.h.widget("button", "drive-Distance1"));
  EXPECT_TRUE(pane.h.widget("check-box", "mate-limits-1"));
  EXPECT_FALSE(pane.h.widget("callout", "No mate."));

  // Limits on: 25 ± 10, one "Joint limits" step.
  // The name at 12 points; the play button's icon at 18 in the accent colour.
  {
    const pennox::WidgetInfo* row = pane.h.widget("mate-row", "Distance1   Distance");
    ASSERT_TRUE(row);
    int names = 0;
    for (const pennox::Shape& s : pane.h.shapes(pennox::ShapeKind::Text))
      if (s.text == "Distance1" && row->rect.contains(s.rect.center())) {
        ++names;
        EXPECT_FLOAT_EQ(s.font.size, 12.0f);
      }
    EXPECT_EQ(names, 1);
    const pennox::WidgetInfo* play = pane.h.widget("button", "drive-Distance1");
    int icons = 0;
    for (const pennox::Shape& s : pane.h.shapes(pennox::ShapeKind::Image, theme::active_palette().accent()))
      if (play->rect.contains(s.rect.center())) {
        ++icons;
        EXPECT_FLOAT_EQ(s.rect.width(), 18.0f);
        EXPECT_FLOAT_EQ(s.rect.height(), 18.0f);
      }
    EXPECT_EQ(icons, 1);
  }

  pane.click("check-box", "mate-limits-1");
  ASSERT_TRUE(pane.assembly().mates[0].limits);
  EXPECT_EQ(*pane.assembly().mates[0].limits, (doc::Vec2{15, 35}));
  EXPECT_EQ(doc::step_label(pane.app.journal->done.back()), "Joint limits");
  EXPECT_TRUE(pane.h.widget("drag-field", "mate-low-1"));

  // The high limit dragged 150 points left, 0.1 a point: 35 becomes 20 and the value 25 is kept inside,
  // in the same "Joint limits" step.
  {
    const std::size_t steps = pane.app.journal->done.size();
    const auto* high = pane.h.widget("drag-field", "mate-high-1");
    ASSERT_TRUE(high);
    const pennox::Vec2 from = high->rect.center();
    pane.h.move(from);
    pane.h.press();
    pane.draw(2);
    for (int i = 1; i <= 5; ++i) {
      pane.h.move({from.x - 30.0f * float(i), from.y});
      pane.draw(1);
    }
    pane.h.release();
    pane.draw(2);
    EXPECT_EQ(*pane.assembly().mates[0].limits, (doc::Vec2{15, 20}));
    EXPECT_EQ(std::get<doc::mate_kind::Distance>(pane.assembly().mates[0].kind).value, 20.0);
    EXPECT_EQ(pane.app.journal->done.size(), steps);
    EXPECT_EQ(doc::step_label(pane.app.journal->done.back()), "Joint limits");
  }

  pane.click("button", "suspend-Distance1");
  EXPECT_TRUE(pane.assembly().mates[0].suppressed);
  EXPECT_EQ(doc::step_label(pane.app.journal->done.back()), "Susp.");
  EXPECT_TRUE(pane.h.widget("button", "suspend-Distance1"));

  pane.click("button", "remove-Distance1");
  EXPECT_TRUE(pane.assembly().mates.empty());
  EXPECT_EQ(doc::step_label(pane.app.journal->done.back()), "Remove mate");
  EXPECT_TRUE(pane.h.widget("callout", "No mate."));
}

// In the window's left pane a Distance row reads, left to right, its whole name, then x, Susp., play and the
// value on the same line, the field narrower for the name; a longer name puts the controls on the line
// under it. None of them covers the name, in either language.
TEST(AssemblyPaneHarness, AMateRowsNameStandsClearOfItsControls) {
  struct Case {
    const char* name;
    bool one_line;
  };
  for (const bool english : {false, true})
    for (const Case& c : {Case{"Distance1", true}, Case{"Distance between the two flanges", false}}) {
      SCOPED_TRACE(std::string(english ? "English " : "French ") + c.name);
      i18n::LanguageScope language(english);
      doc::Document d = distance_pair();
      d.assemblies[0].mates[0].name = c.name;
      Pane pane(std::move(d));
      const pennox::Rect room{12.0f, 0.0f, 260.0f, 800.0f};
      pane.h.frames(3, [&](Ui& root) {
        Ui left = root.child(room, pennox::Layout::column());
        assembly_panel(pane.app, left);
      });
      std::optional<pennox::Rect> name;
      for (const pennox::Shape& s : pane.h.shapes(pennox::ShapeKind::Text))
        if (s.text == c.name) name = s.rect;
      ASSERT_TRUE(name) << "the whole name is drawn";
      const std::string n = c.name;
      const pennox::WidgetInfo* x = pane.h.widget("button", "remove-" + n);
      const pennox::WidgetInfo* suspend = pane.h.widget("button", "suspend-" + n);
      const pennox::WidgetInfo* play = pane.h.widget("button", "drive-" + n);
      const pennox::WidgetInfo* value = pane.h.widget("drag-field", "mate-value-1");
      ASSERT_TRUE(x && suspend && play && value);
      EXPECT_LT(x->rect.x1, suspend->rect.x0 + 0.5f);
      EXPECT_LT(suspend->rect.x1, play->rect.x0 + 0.5f);
      EXPECT_LT(play->rect.x1, value->rect.x0 + 0.5f);
      EXPECT_GE(value->rect.width(), 60.0f);
      EXPECT_EQ(value->rect.y0 < name->y1, c.one_line);
      for (const pennox::WidgetInfo* w : {x, suspend, play, value}) {
        EXPECT_LE(w->rect.x1, room.x1 + 0.5f) << w->label;
        const bool clear = w->rect.x0 >= name->x1 || w->rect.y0 >= name->y1 || w->rect.y1 <= name->y0;
        EXPECT_TRUE(clear) << w->label << " covers the name";
      }
    }
}

// A mate's value stands whole in its field, its unit too, whatever room the row's name leaves it: names
// from 6 to 24 letters long, the field narrowed for them or moved under them.
TEST(AssemblyPaneHarness, AMateValueStandsWholeInItsField) {
  i18n::LanguageScope english(true);
  const std::string longest = "Distance to the far wall";
  for (std::size_t letters = 6; letters <= longest.size(); ++letters) {
    const std::string name = longest.substr(0, letters);
    SCOPED_TRACE(name);
    doc::Document d = distance_pair();
    d.assemblies[0].mates[0].name = name;
    d.assemblies[0].mates[0].kind = mk::Distance{159.936};
    Pane pane(std::move(d));
    const pennox::Rect room{12.0f, 0.0f, 260.0f, 800.0f};
    pane.h.frames(3, [&](Ui& root) {
      Ui left = root.child(room, pennox::Layout::column());
      assembly_panel(pane.app, left);
    });
    const pennox::WidgetInfo* value = pane.h.widget("drag-field", "mate-value-1");
    ASSERT_TRUE(value);
    std::optional<pennox::Rect> text;
    for (const pennox::Shape& s : pane.h.shapes(pennox::ShapeKind::Text))
      if (s.text == "159.936 mm") text = s.rect;
    ASSERT_TRUE(text);
    EXPECT_LE(text->x1, value->rect.x1 - 4.0f) << "cut by its field";
    EXPECT_LE(value->rect.x1, room.x1 + 0.5f);
  }
}

// A mate row's first frame is laid out as it stays: its name whole and its controls where the next frames
// keep them (they came 21 points further left over a cut name until a second frame, which only the pointer
// brought).
TEST(AssemblyPaneHarness, AMateRowsFirstFrameIsTheOneItKeeps) {
  i18n::LanguageScope english(true);
  Pane pane(distance_pair());
  const pennox::Rect room{12.0f, 0.0f, 260.0f, 800.0f};
  const auto draw = [&](int n) {
    pane.h.frames(n, [&](Ui& root) {
      Ui left = root.child(room, pennox::Layout::column());
      assembly_panel(pane.app, left);
    });
  };
  const auto shown = [&] {
    std::vector<std::pair<std::string, pennox::Rect>> out;
    for (const auto& [role, label] : {std::pair<std::string, std::string>{"button", "remove-Distance1"},
                                      {"button", "suspend-Distance1"},
                                      {"button", "drive-Distance1"},
                                      {"drag-field", "mate-value-1"}})
      if (const pennox::WidgetInfo* w = pane.h.widget(role, label)) out.push_back({label, w->rect});
    // The name: the text on the row's line.
    const pennox::WidgetInfo* x = pane.h.widget("button", "remove-Distance1");
    for (const pennox::Shape& s : pane.h.shapes(pennox::ShapeKind::Text))
      if (x && s.text.starts_with("Dist") && s.rect.center().y > x->rect.y0 && s.rect.center().y < x->rect.y1)
        out.push_back({s.text, s.rect});
    return out;
  };
  draw(1);
  const auto first = shown();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first.back().first, "Distance1") << "the name is drawn whole";
  draw(3);
  EXPECT_EQ(shown(), first);
}

// The Move tool's window at the view's corner on C2: a typed X moves it as one Move step, Reset puts it
// back, and the cross rewinds every step the tool made.
TEST(AssemblyMoveHarness, TypedValuesMoveAndTheCrossTakesThemBack) {
  i18n::LanguageScope english(true);
  Pane pane(two_copies(plate(), {60, 0, 0}));
  app::select_component_path(pane.app, {doc::ComponentId{2}});
  app::toggle_component_move(pane.app);
  ASSERT_TRUE(pane.app.assembly->component_move && pane.app.assembly->component_move->component);
  const pennox::Rect room{20, 10, 340, 780};
  const auto draw = [&](int n) { pane.h.frames(n, [&](Ui& root) { move_component_window(pane.app, root, room); }); };
  draw(12);  // the window's height settles as it measures its rows
  const auto* area = pane.h.widget("area", "assembly-move");
  ASSERT_TRUE(area);
  EXPECT_FLOAT_EQ(area->rect.x0, 34.0f);
  EXPECT_FLOAT_EQ(area->rect.y0, 58.0f);
  EXPECT_NEAR(area->rect.width(), 250.0f, 0.5f);
  kit::testing::expect_title_buttons(pane.h, "assembly-move-close", "assembly-move-confirm");
  const std::size_t steps = pane.app.journal->done.size();
  const auto* x = pane.h.widget("drag-field", "assembly-move-0");
  ASSERT_TRUE(x);
  pane.h.click(x->rect.center());
  draw(4);
  pane.h.type("5");
  draw(1);
  pane.h.key(GLFW_KEY_ENTER);
  draw(3);
  const auto x_of = [&] { return pane.assembly().components[1].transform.translation[0]; };
  EXPECT_NEAR(x_of(), 65.0, 1e-6);
  ASSERT_EQ(pane.app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::step_label(pane.app.journal->done.back()), "Move");
  // A drag of Y 20 points to the right: 0.5 mm a point, in the same step.
  const pennox::Vec2 y = pane.h.widget("drag-field", "assembly-move-1")->rect.center();
  pane.h.move(y);
  pane.h.press();
  draw(2);
  for (float dx : {5.0f, 12.0f, 20.0f}) {
    pane.h.move({y.x + dx, y.y});
    draw(1);
  }
  pane.h.release();
  draw(3);
  EXPECT_NEAR(pane.assembly().components[1].transform.translation[1], 10.0, 1e-6);
  EXPECT_EQ(pane.app.journal->done.size(), steps + 1);
  pane.h.click(pane.h.widget("button", "assembly-move-reset")->rect.center());
  draw(3);
  EXPECT_NEAR(x_of(), 60.0, 1e-6);
  EXPECT_EQ(pane.app.journal->done.size(), steps + 1) << "the tool's moves merge into one step";
  pane.h.click(pane.h.widget("button", "assembly-move-close")->rect.center());
  draw(3);
  EXPECT_FALSE(pane.app.assembly->component_move);
  EXPECT_EQ(pane.app.journal->done.size(), steps) << "the cross takes the tool's step back";
  EXPECT_NEAR(x_of(), 60.0, 1e-6);
}

// The rename key on the selected component puts its row in the name's field: Enter names it in one
// step, Escape leaves the name as it was.
TEST(AssemblyPaneHarness, SelectedComponentRenamedInItsRow) {
  i18n::LanguageScope english(true);
  Pane pane(two_copies(plate(), {60, 0, 0}));
  app::select_component_path(pane.app, {doc::ComponentId{2}});
  const std::size_t steps = pane.app.journal->done.size();
  const auto rename = [&](auto&& keys) {
    pane.app.commands.rename = app::rename_target(pane.app);
    pane.draw(2);  // the field takes the keyboard the frame after it shows
    ASSERT_TRUE(pane.h.widget("text-field", "tree-rename"));
    EXPECT_FALSE(pane.h.widget("tree-row", "a0/2")) << "the field stands in place of the row";
    EXPECT_TRUE(pane.h.widget("tree-row", "a0/1"));
    keys();
    pane.draw(3);
    EXPECT_FALSE(pane.app.browser->rename.has_value());
    EXPECT_TRUE(pane.h.widget("tree-row", "a0/2"));
  };
  rename([&] {
    pane.h.type("Bracket");
    pane.draw(1);
    pane.h.key(GLFW_KEY_ENTER);
  });
  EXPECT_EQ(pane.assembly().components[1].name, "Bracket");
  EXPECT_EQ(pane.app.journal->done.size(), steps + 1);
  rename([&] {
    pane.h.type("Other");
    pane.draw(1);
    pane.h.key(GLFW_KEY_ESCAPE);
  });
  EXPECT_EQ(pane.assembly().components[1].name, "Bracket");
  EXPECT_EQ(pane.app.journal->done.size(), steps + 1);
}

// The assembly's row and its components' rows open the one-entry rename menu on a right click; its entry
// puts the row's name in the rename field, as the rename key does.
TEST(AssemblyPaneHarness, TheTreesRowsOpenARenameMenu) {
  i18n::LanguageScope english(true);
  for (const char* id : {"a0", "a0/2"}) {
    Pane pane(two_copies(plate(), {60, 0, 0}));
    pane.draw();
    const auto* row = pane.h.widget("tree-row", id);
    ASSERT_TRUE(row) << id;
    pane.h.move(row->rect.center());
    pane.h.press(1);
    pane.h.release(1);
    pane.draw(4);  // the menu measures itself, then shows
    std::vector<std::string> entries;
    for (const pennox::WidgetInfo& w : pane.h.ctx().widgets())
      if (w.role == "menu_item") entries.push_back(w.label);
    EXPECT_EQ(entries, (std::vector<std::string>{"Rename"})) << id;
    pane.click("menu_item", "Rename");
    EXPECT_TRUE(pane.h.widget("text-field", "tree-rename")) << id;
    EXPECT_FALSE(pane.h.widget("tree-row", id)) << id;
  }
}

// A component selected from the view, far down a long list, is scrolled into the pane's sight once.
TEST(AssemblyPaneHarness, SelectedRowScrolledIntoThePane) {
  i18n::LanguageScope english(true);
  doc::Document d = two_copies(plate(), {60, 0, 0});
  for (std::uint32_t id = 3; id <= 60; ++id)
    d.assemblies[0].components.push_back(component(id, doc::component_source::Part{0}, {60.0 * id, 0, 0}));
  d.assemblies[0].next_component = 61;
  Pane pane(std::move(d));
  const auto draw = [&](int n) {
    pane.h.frames(n, [&](Ui& root) { widgets::pane(root, 300.0f, [&](Ui& p) { assembly_panel(pane.app, p); }); });
  };
  draw(3);
  const auto* panel = pane.h.widget("panel", "pennox_pane");
  ASSERT_TRUE(panel);
  const pennox::Rect sight = panel->rect;
  ASSERT_FALSE(pane.h.widget("tree-row", "a0/55")) << "the row starts out of sight";
  app::select_component_path(pane.app, {doc::ComponentId{55}});
  draw(3);
  const auto* row = pane.h.widget("tree-row", "a0/55");
  ASSERT_TRUE(row);
  EXPECT_GE(row->rect.y0, sight.y0);
  EXPECT_LE(row->rect.y1, sight.y1);
  EXPECT_FALSE(pane.app.assembly->reveal_selection);
}

// The value of a Distance mate dragged by its unit, 0.1 mm a point, over 40 frames: one step named after
// the mate, the value held within the limits.
TEST(AssemblyPaneHarness, MateValueDraggedAsOneStep) {
  i18n::LanguageScope english(true);
  doc::Document d = distance_pair();
  d.assemblies[0].mates[0].limits = doc::Vec2{40, 20};
  Pane pane(std::move(d));
  pane.draw(3);
  const std::size_t steps = pane.app.journal->done.size();
  pane.drag("mate-value-1", 40.0f, 40);
  const auto value = [&] { return std::get<mk::Distance>(pane.assembly().mates[0].kind).value; };
  EXPECT_NEAR(value(), 29.0, 1e-9);
  ASSERT_EQ(pane.app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::step_label(pane.app.journal->done.back()), "Distance1");
  pane.drag("mate-value-1", 400.0f, 4);
  EXPECT_NEAR(value(), 40.0, 1e-9) << "held at the higher limit";
  EXPECT_EQ(pane.app.journal->done.size(), steps + 2);
}

// The inspector's placement fields drag sideways: X at 0.2 mm a point, one step per drag, named after
// the component.
TEST(AssemblyPaneHarness, PlacementDraggedFromItsField) {
  i18n::LanguageScope english(true);
  Pane pane(two_copies(plate(), {60, 0, 0}));
  app::select_component_path(pane.app, {doc::ComponentId{2}});
  const auto inspector = [&](int n) { pane.h.frames(n, [&](Ui& root) { pane.inspect(root); }); };
  inspector(3);
  const std::size_t steps = pane.app.journal->done.size();
  pane.drag("assembly-placement-0", 10.0f, 5, true);
  EXPECT_NEAR(pane.assembly().components[1].transform.translation[0], 62.0, 1e-6);
  ASSERT_EQ(pane.app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::step_label(pane.app.journal->done.back()), "C2");
  pane.drag("assembly-placement-4", -30.0f, 3, true);
  EXPECT_NEAR(app::euler_xyz_degrees(pane.assembly().components[1].transform.rotation)[1], -30.0, 1e-6);
  EXPECT_EQ(pane.app.journal->done.size(), steps + 2);
}

// Two picks in joints mode: the picker at the view's corner previews the clicked kind, and its check
// mark adds that joint.
TEST(AssemblyPickerHarness, KindPreviewedThenAdded) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{800.0f, 600.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = assembly_state(two_copies(plate(), {0, 0, 35}));
  app::update_assembly_scene(app, false);
  app::toggle_mating(app);
  const auto pick = [](std::uint32_t component, const char* name) {
    const doc::MateRef ref = face(component, name);
    app::MatePick p;
    p.reference = doc::MateRefData{ref.path, ref.element, std::nullopt};
    return p;
  };
  app.assembly->mate_picks = {pick(1, "F2/end"), pick(2, "F2/start")};
  const pennox::Rect room{100, 50, 700, 550};
  const auto draw = [&](int n) { h.frames(n, [&](Ui& root) { mate_kind_picker(app, root, room); }); };
  draw(2);
  const auto* area = h.widget("area", "mate-kind-picker");
  ASSERT_TRUE(area);
  EXPECT_FLOAT_EQ(area->rect.x0, 112.0f);
  EXPECT_FLOAT_EQ(area->rect.y0, 62.0f);
  EXPECT_NEAR(area->rect.width(), 190.0f, 0.5f);
  for (const char* kind : {"Coincident", "Align", "Coaxial", "Distance", "Angle", "Parallel", "Perpendicular", "Tangent"})
    EXPECT_TRUE(h.widget("mate-kind", kind)) << kind;
  EXPECT_TRUE(h.widget("callout", "Click a type: animated preview; the check mark adds it."));
  kit::testing::expect_title_buttons(h, "mate-kind-picker-close", "mate-kind-picker-confirm");
  // The caption as written, in the secondary text colour.
  int captions = 0;
  for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text)) {
    EXPECT_NE(s.text, "JOINT TYPE");
    if (s.text != "Joint type") continue;
    ++captions;
    EXPECT_EQ(s.color, theme::active_palette().text_secondary());
  }
  EXPECT_EQ(captions, 1);
  EXPECT_FALSE(h.widget("mate-kind", "Coincident")->selected);

  h.click(h.widget("mate-kind", "Coincident")->rect.center());
  draw(3);
  ASSERT_TRUE(app.assembly->mate_preview) << (app.status.current ? app.status.current->text : std::string("no status"));
  EXPECT_TRUE(std::holds_alternative<mk::Coincident>(app.assembly->mate_preview->kind));
  EXPECT_TRUE(h.widget("mate-kind", "Coincident")->selected);
  EXPECT_TRUE(app.document->assemblies[0].mates.empty()) << "a preview adds nothing";

  h.click(h.widget("button", "mate-kind-picker-confirm")->rect.center());
  draw(3);
  ASSERT_EQ(app.document->assemblies[0].mates.size(), 1u);
  EXPECT_EQ(app.document->assemblies[0].mates[0].name, "Coincidence1");
  EXPECT_FALSE(app.assembly->mate_preview);
}

// The bar over a part edited in place names the assembly it is edited in (the edited component is the
// part shown, the pick's label names the other one), in either language.
TEST(AssemblyPaneHarness, TheInPlaceBarNamesTheAssembly) {
  for (const bool english : {true, false}) {
    i18n::LanguageScope language(english);
    doc::Document d = two_copies(plate(), {60, 0, 0});
    d.assemblies[0].name = "Bench";
    Pane pane(std::move(d));
    app::enter_in_place(pane.app, {doc::ComponentId{2}});
    ASSERT_TRUE(app::in_place_shown(pane.app));
    pane.h.frames(3, [&](Ui& root) { in_place_bar(pane.app, root, root.max_rect()); });
    const std::string title = english ? "Editing in the assembly" : "Edition dans l'assemblage";
    EXPECT_TRUE(pane.h.widget("label", title + " \u00b7 Bench")) << english;
    EXPECT_FALSE(pane.h.widget("label", title + " \u00b7 C2")) << english;
    EXPECT_TRUE(pane.h.widget("area", "in-place-bar"));
  }
}

// The solve rows write the largest residual in exponent form with two decimals and an exponent without
// padding, as the sketch panel writes its own.
TEST(AssemblyPaneHarness, TheSolveRowsWriteTheResidualInExponentForm) {
  i18n::LanguageScope english(true);
  Pane pane(two_copies(plate(), {60, 0, 0}));
  if (!pane.app.assembly->last_solve) pane.app.assembly->last_solve.emplace();
  pane.app.assembly->last_solve->max_residual = 1.5e-9;
  pane.h.frames(2, [&](Ui& root) { pane.inspect(root); });
  EXPECT_TRUE(pane.h.widget("inspector-value", "Max residual 1.50e-9"));
}

}  // namespace
}  // namespace vx::gui::assembly
