// The Form editor without a window: entering and leaving, its own undo, the tool table, the tools by
// case and the tool window's accept.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/browser/browser_actions.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/form_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/open_edit.hpp"
#include "app/form/created_cages.hpp"
#include "app/form/form_tools.hpp"
#include "app/form/tool_table.hpp"
#include "app/form/view_logic.hpp"
#include "app/start/app_start.hpp"
#include "app/state/form_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "freeform/primitives.hpp"
#include "freeform/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

using freeform::test::cube;
using freeform::test::grid;
using Kind = CageElement::Kind;

// Builds a Form that owns its cage and makes a new body. The id is chosen by hand, so a caller
// that adds features to a document must also put next_id above the highest one.
doc::Feature form_feature(std::uint32_t id, Cage cage, std::uint32_t smoothness = 3) {
  return doc::Feature{doc::FeatureId{id}, "Forme" + std::to_string(id), false,
                      doc::feature_kind::Form{doc::FormFeature{std::move(cage), smoothness, doc::BooleanOp::NewBody}},
                      std::nullopt};
}

// Two Forms to edit: feature 1 is a closed cube of six faces, feature 2 an open strip of two
// quads. No rebuild is waited for here; tests that need the evaluated part build their own
// document and wait for it.
AppState form_app() {
  doc::Document d = doc::new_document();
  d.parts[0].features = {form_feature(1, cube(0, 10)), form_feature(2, grid(2, 1))};
  d.parts[0].next_id = 3;
  return init_app_state(doc::Settings{}, std::move(d));
}

// Reads the cage held by the document, not the editor's working copy, which is how the tests tell
// a kept edit from a discarded one. The feature must exist and be a Form. The reference points
// into the document, so it is read at once and not held over an edit.
const doc::FormFeature& stored_form(const AppState& app, std::uint32_t id) {
  return std::get<doc::feature_kind::Form>(doc::find_feature(app.document->parts[0], doc::FeatureId{id})->kind).value;
}

// Gives an editor state without an application around it: smoothness 3, no context mesh and no
// reference sketches. Tests that need sketches or pull targets set them afterwards.
FormEditState editing(Cage cage) {
  FormEditState s;
  open_form_edit_state(s, cage, 3, nullptr, render::Camera{}, {});
  return s;
}

TEST(FormEntry, OpensOnlyAFormAndCopiesItsCageWithTheEntryStatus) {
  i18n::LanguageScope english(true);
  AppState app = form_app();
  // No feature has id 9, so the editor must not open and the mode stays as it was.
  edit_form_feature(app, doc::FeatureId{9});
  EXPECT_EQ(app.edit_mode, EditMode::Part);

  app.form->tool.length = 77;  // tool parameters outlive one edit
  // A snapshot and a selection are planted as leftovers of an earlier edit. Opening must drop
  // both, since they refer to another cage, while the tool parameters stay.
  app.form->undo_stack.push_back(Cage{});
  app.form->selection = {CageElement::face(0)};
  edit_form_feature(app, doc::FeatureId{1});
  EXPECT_EQ(app.edit_mode, EditMode::Form);
  EXPECT_EQ(app.editing_feature, doc::FeatureId{1});
  EXPECT_EQ(app.selected_feature, doc::FeatureId{1});
  EXPECT_EQ(app.form->cage, cube(0, 10));
  EXPECT_TRUE(app.form->undo_stack.empty());
  EXPECT_TRUE(app.form->selection.empty());
  EXPECT_TRUE(app.form->display_dirty);
  EXPECT_EQ(app.form->tool.length, 77);
  EXPECT_EQ(app.form->status_text, "Form workspace: create a primitive then shape the cage");
  EXPECT_EQ(app.form->status_kind, StatusKind::Neutral);
}

// The cases edit the working copy directly and then count the journal's steps. Whether a step is
// written depends on how the cage and smoothness compare with the stored ones at the end, not on
// whether something was touched on the way.
TEST(FormEntry, LeavingWritesOneStepOnlyForAChangedCageKept) {
  struct Case {
    const char* name;
    std::function<void(FormEditState&)> edit;
    bool keep;
    std::size_t steps;
  };
  const std::vector<Case> cases = {
      {"unchanged", [](FormEditState&) {}, true, 0},
      {"moved and moved back",
       [](FormEditState& s) {
         // The cube's coordinates are 0 or 10 and 1.5 is exact in binary, so adding and
         // subtracting it gives back the very same value. A step such as 0.1 could leave a
         // rounding difference and count as a change.
         s.cage.vertices[3][2] += 1.5;
         s.cage.vertices[3][2] -= 1.5;
       },
       true, 0},
      {"smoothness only", [](FormEditState& s) { s.smoothness = 2; }, true, 1},
      {"moved", [](FormEditState& s) { s.cage.vertices[3][2] += 1.5; }, true, 1},
      {"a NaN coordinate counts as changed", [](FormEditState& s) { s.cage.vertices[0][0] = std::nan(""); }, true, 1},
      {"moved, not kept", [](FormEditState& s) { s.cage.vertices[3][2] += 1.5; }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState app = form_app();
    edit_form_feature(app, doc::FeatureId{1});
    c.edit(*app.form);
    // Copied before closing, so that the stored cage is compared with what was edited rather than
    // with whatever the editor state holds afterwards.
    const Cage edited = app.form->cage;
    close_form_edit(app, c.keep);
    EXPECT_EQ(app.edit_mode, EditMode::Part);
    EXPECT_FALSE(app.selected_feature);
    ASSERT_EQ(app.journal->done.size(), c.steps);
    if (c.steps) {
      EXPECT_EQ(stored_form(app, 1).smoothness, app.form->smoothness);
    }
    // NaN is not equal to itself, so a correctly stored cage would still compare unequal here. For
    // that case the step count is the proof.
    if (c.steps && !std::isnan(edited.vertices[0][0])) {
      EXPECT_EQ(stored_form(app, 1).cage, edited);
    }
  }
}

// Leaving clears the selection of the Form left, finished or discarded: the Form tab right after adds a
// new empty Form, and the Form selected again reopens with its cage.
TEST(FormEntry, TheFormLeftIsNoLongerSelected) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "finished" : "discarded");
    AppState app = form_app();
    edit_form_feature(app, doc::FeatureId{2});
    app.form->cage.vertices[0][2] += 1.0;
    close_form_edit(app, keep);
    EXPECT_FALSE(app.selected_feature);
    const std::size_t count = app.document->parts[0].features.size();
    switch_workspace(app, WorkspaceTab::Form);
    EXPECT_EQ(app.edit_mode, EditMode::Form);
    // The tab acts on the selection. Had Form 2 stayed selected, this switch would have reopened
    // it instead of adding a Form.
    EXPECT_NE(app.editing_feature, doc::FeatureId{2});
    EXPECT_EQ(app.document->parts[0].features.size(), count + 1) << "a new empty Form";
    // The empty Form just added is discarded so that only the two original Forms remain when Form
    // 2 is selected again.
    close_form_edit(app, false);
    app.selected_feature = doc::FeatureId{2};
    switch_workspace(app, WorkspaceTab::Form);
    EXPECT_EQ(app.editing_feature, doc::FeatureId{2});
    // The kept run finds the vertex 1.0 higher than in the original grid, the discarded run finds
    // it where it was.
    EXPECT_EQ(app.form->cage.vertices[0][2], grid(2, 1).vertices[0][2] + (keep ? 1.0 : 0.0));
  }
}

// Opening the tab with nothing selected inserts a third feature at once. Discarding must take out
// that insertion as well as the shaping, so the count returns to 2; finishing keeps the Form even
// when it is empty.
TEST(FormEntry, ANewFormDiscardedGoesWithItsInsertion) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* name;
    bool keep;
    bool shaped;
    std::size_t features;
  };
  for (const Case& c : {Case{"discarded", false, false, 2}, Case{"discarded after shaping", false, true, 2},
                        Case{"finished empty", true, false, 3}, Case{"finished", true, true, 3}}) {
    SCOPED_TRACE(c.name);
    AppState app = form_app();
    switch_workspace(app, WorkspaceTab::Form);  // nothing selected: a new empty Form
    ASSERT_EQ(app.edit_mode, EditMode::Form);
    ASSERT_EQ(app.document->parts[0].features.size(), 3u);
    if (c.shaped) app.form->cage = cube(0, 5);
    close_form_edit(app, c.keep);
    EXPECT_EQ(app.edit_mode, EditMode::Part);
    EXPECT_EQ(app.document->parts[0].features.size(), c.features);
    if (c.features == 2) {
      // The step that inserted the Form is gone too, so an undo after discarding cannot act on a
      // Form that no longer exists.
      EXPECT_TRUE(app.journal->done.empty());
      EXPECT_FALSE(app.selected_feature);
      EXPECT_EQ(app.status.current ? app.status.current->text : "", "Form discarded");
      // Still once the rebuild it asked for is in, over that rebuild's routine report.
      wait_for_rebuild(app);
      judge_pending_feature(app);
      EXPECT_EQ(app.status.current ? app.status.current->text : "", "Form discarded");
    }
    if (c.keep && c.shaped) {
      // The document starts with next_id at 3, so the inserted Form is feature 3.
      EXPECT_EQ(stored_form(app, 3).cage, cube(0, 5));
    }
  }
  // An existing Form discarded stays as it was.
  AppState app = form_app();
  edit_form_feature(app, doc::FeatureId{2});
  app.form->cage = cube(0, 5);
  close_form_edit(app, false);
  EXPECT_EQ(app.document->parts[0].features.size(), 2u);
  EXPECT_EQ(stored_form(app, 2).cage, grid(2, 1));
}

TEST(FormEntry, LeavingKeepsAnotherSelectionAndEndsAnyDrag) {
  AppState app = form_app();
  edit_form_feature(app, doc::FeatureId{1});
  // Leaving clears the selection only while it still names the edited Form. Here it has moved to
  // Form 2 during the edit, so it must survive.
  app.selected_feature = doc::FeatureId{2};
  // An empty drag is enough: what counts is that one is set. It must not outlive the edit, as undo
  // and redo refuse to work while a drag is there.
  app.form->drag = GizmoDrag{};
  close_form_edit(app, true);
  EXPECT_EQ(app.selected_feature, doc::FeatureId{2});
  EXPECT_FALSE(app.form->drag);

  // Opened through the common editor entry as the window and the tools do.
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{2}, false));
  EXPECT_EQ(app.edit_mode, EditMode::Form);
  EXPECT_EQ(app.form->cage, grid(2, 1));
  // The general way out must end a Form edit just as close_form_edit does.
  leave_open_edit(app);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
}

// The context mesh is what surrounds the Form being edited: the displayed part without the faces
// named after that feature. Triangles, edges and silhouettes of those faces go, while positions
// and face numbers stay as they were.
TEST(FormEntry, TheContextMeshLeavesOutExactlyTheFormsFaces) {
  // Four triangles, faces 0..3 named by features 7, 70, 7 and 3.
  tessellate::DisplayMesh mesh;
  // The triangles share no vertices: triangle k uses 3k to 3k + 2. Any vertex index therefore
  // tells which face an edge or silhouette belongs to.
  for (int i = 0; i < 12; ++i) mesh.positions.push_back({float(i), 0, 0}), mesh.normals.push_back({0, 0, 1});
  mesh.triangles = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  mesh.triangle_faces = {0, 1, 2, 3};
  mesh.edges = {{0, 1}, {3, 4}, {6, 7}, {9, 10}};
  // The first entry uses vertices 3 to 5, which belong to face 1 and are kept. The second uses 0,
  // 1, 2 and 6, from faces 0 and 2, which both belong to feature 7.
  mesh.silhouettes = {{3, 4, 5, 3}, {0, 1, 2, 6}};
  // F70 guards against a comparison by the bare prefix F7, which would drop another feature's face
  // as well.
  const std::vector<std::string> names = {"F7/Face1", "F70/Face1", "F7/Face2", "F3/Face1"};
  const tessellate::DisplayMesh context = form_context_mesh(mesh, names, doc::FeatureId{7});
  // The positions of removed faces remain, so the indices that are left need no renumbering.
  EXPECT_EQ(context.positions.size(), 12u);
  EXPECT_EQ(context.triangles, (std::vector<std::uint32_t>{3, 4, 5, 9, 10, 11}));
  EXPECT_EQ(context.triangle_faces, (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(context.edges, (std::vector<std::array<std::uint32_t, 2>>{{3, 4}, {9, 10}}));
  EXPECT_EQ(context.silhouettes, (std::vector<std::array<std::uint32_t, 4>>{{3, 4, 5, 3}}));

  FormEditState s;
  open_form_edit_state(s, cube(), 3, std::make_shared<const tessellate::DisplayMesh>(context), render::Camera{}, {});
  // The surviving faces are still numbered 1 and 3, so the count has to cover numbers 0 to 3
  // although only two faces are left.
  EXPECT_EQ(s.context_face_count, 4u);
  // One target for each remaining triangle: Pull must not bring vertices onto the Form's own body.
  EXPECT_EQ(s.pull_targets.size(), 2u);
}

TEST(FormEntry, AnOpenSketchChainReachesItsLastEndPoint) {
  // Successive lines share a point id rather than just equal coordinates, which makes them one
  // connected chain. At least one corner is needed, and n corners give n - 1 lines.
  const auto open_chain = [](std::vector<std::array<double, 2>> corners) {
    sketch::Sketch s = sketch::empty_sketch();
    sketch::PointId last = sketch::add_point(s, corners[0][0], corners[0][1]);
    for (std::size_t i = 1; i < corners.size(); ++i) {
      const sketch::PointId next = sketch::add_point(s, corners[i][0], corners[i][1]);
      sketch::add_line(s, last, next);
      last = next;
    }
    return s;
  };
  doc::Document d = doc::new_document();
  // The plate brings features 1 and 2, so the sketches added here take 3 and 4, the Form takes 5,
  // and next_id becomes 6.
  d.parts[0] = features::testing::plate();
  d.parts[0].features.push_back(features::testing::sketch_feature(3, open_chain({{0, 0}, {10, 0}, {10, 5}})));
  d.parts[0].features.push_back(features::testing::sketch_feature(4, open_chain({{-5, -5}, {-5, 8}})));
  d.parts[0].features.push_back(form_feature(5, cube(60, 70)));
  d.parts[0].next_id = 6;
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  request_rebuild(app);
  // The editor gathers its reference sketches from the evaluated part when it opens, so the
  // rebuild has to be finished before the Form is edited.
  wait_for_rebuild(app);
  edit_form_feature(app, doc::FeatureId{5});
  const auto& sketches = app.form->sketches;
  // Finds a sketch that gave exactly one polyline; a chain broken into several pieces yields null
  // and fails the test. The pointer refers to the editor's own list and holds only while that list
  // is unchanged.
  const auto line_of = [&](std::uint32_t id) -> const SketchPolyline* {
    for (const auto& r : sketches)
      if (r.feature == doc::FeatureId{id} && r.polylines.size() == 1) return &r.polylines[0];
    return nullptr;
  };
  const SketchPolyline* corner = line_of(3);
  ASSERT_NE(corner, nullptr);
  EXPECT_FALSE(corner->closed);
  // Two lines give three points. Taking just the start of each line would lose the last one, {10,
  // 5, 0}.
  EXPECT_EQ(corner->points, (std::vector<FormVec3>{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}));
  // A lone line is a polyline of its two ends, not a single point dropped from the list.
  const SketchPolyline* single = line_of(4);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->points, (std::vector<FormVec3>{{-5, -5, 0}, {-5, 8, 0}}));
}

TEST(FormEntry, TheEvaluatedPartGivesTheContextAndTheReferenceSketches) {
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::plate();  // sketch 1, a 40 x 30 rectangle, extruded by feature 2
  d.parts[0].features.push_back(form_feature(3, cube(60, 70)));
  d.parts[0].next_id = 4;
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  request_rebuild(app);
  wait_for_rebuild(app);
  ASSERT_TRUE(app.viewport.mesh);
  edit_form_feature(app, doc::FeatureId{3});
  const FormEditState& s = *app.form;
  ASSERT_EQ(s.sketches.size(), 1u);
  EXPECT_EQ(s.sketches[0].feature, doc::FeatureId{1});
  ASSERT_EQ(s.sketches[0].polylines.size(), 1u);
  EXPECT_TRUE(s.sketches[0].polylines[0].closed);
  // The rectangle has four corners and the closed flag stands for the segment back to the first,
  // so the first point is not repeated as a fifth.
  EXPECT_EQ(s.sketches[0].polylines[0].points.size(), 4u);
  EXPECT_EQ(s.sketch_slots[0], doc::FeatureId{1});
  // The plate stays around the cage, the Form's own body does not.
  ASSERT_TRUE(s.context_mesh);
  EXPECT_LT(s.context_mesh->triangles.size(), app.viewport.mesh->triangles.size());
  // The plate ends at 40 at most and the Form's cube runs from 60 to 70. A target point beyond 50
  // would mean that the Form's own body had slipped in.
  for (const auto& t : s.pull_targets)
    for (const auto& p : t) EXPECT_LT(p[0], 50);
  // The loop above would also pass on an empty list, so the targets must be shown to exist.
  EXPECT_FALSE(s.pull_targets.empty());
}

// A sketch dimension bound to a parameter shapes the reference sketch as it shapes the model: the
// plate's 40 mm bottom edge bound to 60 gives an outline 60 wide.
TEST(FormEntry, AReferenceSketchTakesItsBoundDimensions) {
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::plate();
  auto& sketch = std::get<doc::feature_kind::Sketch>(d.parts[0].features[0].kind).value.sketch;
  // The field names a constraint by its index, c0 for the first. The size is read before the
  // constraint is appended, so it is exactly the index that the new one gets.
  const std::string field = "c" + std::to_string(sketch.constraints.size());
  // The stored length agrees with the drawing at 40. A width of 60 can then come only from the
  // binding.
  sketch.constraints.push_back(sketch::kind::Length{sketch::LineId{2}, 40});
  d.parts[0].bindings.push_back({doc::FeatureId{1}, field, "60"});
  d.parts[0].features.push_back(form_feature(3, cube(80, 90)));
  d.parts[0].next_id = 4;
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  request_rebuild(app);
  wait_for_rebuild(app);
  edit_form_feature(app, doc::FeatureId{3});
  const FormEditState& s = *app.form;
  ASSERT_EQ(s.sketches.size(), 1u);
  ASSERT_EQ(s.sketches[0].polylines.size(), 1u);
  // Starting from the opposite infinities lets the first point set both ends. The outline's width
  // is the largest x less the smallest.
  double low = INFINITY, high = -INFINITY;
  for (const FormVec3& p : s.sketches[0].polylines[0].points) {
    low = std::min(low, p[0]);
    high = std::max(high, p[0]);
  }
  EXPECT_NEAR(high - low, 60.0, 1e-6);
}

TEST(FormToolChoice, ATreeClickOnASketchFillsTheWaitingToolsSlot) {
  doc::Document d = doc::new_document();
  d.parts[0] = features::testing::plate();  // sketch 1 extruded by feature 2
  d.parts[0].features.push_back(form_feature(3, cube(60, 70)));
  d.parts[0].next_id = 4;
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  request_rebuild(app);
  wait_for_rebuild(app);
  edit_form_feature(app, doc::FeatureId{3});
  FormEditState& s = *app.form;
  ASSERT_EQ(s.sketches.size(), 1u);
  // Opening the editor has already put the only sketch into slot 0. Both slots are emptied so that
  // the clicks below are what fills them.
  s.sketch_slots = {std::nullopt, std::nullopt};

  // No tool waiting: the click selects the row as anywhere else.
  ASSERT_TRUE(apply_browser_action(app, browser_action::Select{doc::FeatureId{1}}));
  EXPECT_EQ(app.selected_feature, doc::FeatureId{1});
  // Puts the selection back on the edited Form, as it is during an edit, after the plain click
  // moved it.
  app.selected_feature = doc::FeatureId{3};

  // Sweep asks for its profile first, so the turn starts at slot 1 and passes to slot 0 after a
  // click. The same sketch may fill both.
  choose_form_tool(s, FormTool::Sweep);
  ASSERT_TRUE(apply_browser_action(app, browser_action::Select{doc::FeatureId{1}}));
  EXPECT_EQ(s.sketch_slots[1], doc::FeatureId{1}) << "the profile first";
  EXPECT_EQ(s.active_sketch_slot, 0);
  EXPECT_EQ(app.selected_feature, doc::FeatureId{3}) << "the edited Form stays selected";
  ASSERT_TRUE(apply_browser_action(app, browser_action::Select{doc::FeatureId{1}}));
  EXPECT_EQ(s.sketch_slots[0], doc::FeatureId{1}) << "then the path";
  // A row that is no sketch is not offered to the tool.
  ASSERT_TRUE(apply_browser_action(app, browser_action::Select{doc::FeatureId{2}}));
  // Feature 2 is the extrusion, so the click falls through to the ordinary selection. The turn
  // stays at slot 1, where the second sketch click left it.
  EXPECT_EQ(app.selected_feature, doc::FeatureId{2});
  EXPECT_EQ(s.active_sketch_slot, 1);
}

TEST(FormEntry, TheSketchSlotsTakeTheLastTwoSketches) {
  // The slots depend on the order of the list and the feature ids alone, so the curves and the
  // frame are left empty.
  const auto sketch = [](std::uint32_t id) { return ReferenceSketch{"S", {}, {}, {}, {}, {}, doc::FeatureId{id}}; };
  FormEditState s;
  open_form_edit_state(s, cube(), 3, nullptr, render::Camera{}, {sketch(4), sketch(5), sketch(6)});
  // The newest sketch goes to slot 0 and the one before it to slot 1; with 4, 5 and 6 given, 4
  // gets no slot.
  EXPECT_EQ(s.sketch_slots[0], doc::FeatureId{6});
  EXPECT_EQ(s.sketch_slots[1], doc::FeatureId{5});
  // The same state is opened again on purpose: a slot filled by the previous opening must be
  // emptied when there are fewer sketches.
  open_form_edit_state(s, cube(), 3, nullptr, render::Camera{}, {sketch(4)});
  EXPECT_EQ(s.sketch_slots[0], doc::FeatureId{4});
  EXPECT_FALSE(s.sketch_slots[1]);
  open_form_edit_state(s, cube(), 3, nullptr, render::Camera{}, {});
  EXPECT_FALSE(s.sketch_slots[0]);
}

TEST(FormUndo, KeepsTwoHundredSnapshotsAndRedoesWhatWasUndone) {
  FormEditState s = editing(cube());
  for (int i = 0; i < 205; ++i) {
    // A snapshot is taken before the change, so the one pushed in round i holds the coordinate
    // written in the round before, which is i from round 1 on.
    push_undo_snapshot(s);
    s.cage.vertices[0][0] = i + 1;
  }
  ASSERT_EQ(s.undo_stack.size(), kFormUndoLimit);
  // Of 205 snapshots the first five, rounds 0 to 4, are dropped at the limit of 200. The oldest
  // left is that of round 5, holding 5, while the cage itself stands at 205.
  EXPECT_EQ(s.undo_stack.front().vertices[0][0], 5);  // the five oldest went
  s.selection = {CageElement::vertex(0)};
  ASSERT_TRUE(undo_form_edit(s));
  EXPECT_EQ(s.cage.vertices[0][0], 204);
  // A selection names elements by their numbers in the cage, which can mean something else in the
  // restored one, so undo clears it.
  EXPECT_TRUE(s.selection.empty());
  ASSERT_TRUE(redo_form_edit(s));
  EXPECT_EQ(s.cage.vertices[0][0], 205);
  ASSERT_TRUE(undo_form_edit(s));
  push_undo_snapshot(s);  // a new edit forgets what was undone
  EXPECT_FALSE(redo_form_edit(s));

  s.drag = GizmoDrag{};  // the drag holds the cage
  // The push above left a snapshot to go back to, so this refusal comes from the drag and not from
  // an empty stack.
  EXPECT_FALSE(undo_form_edit(s));
  EXPECT_FALSE(redo_form_edit(s));
}

TEST(FormToolTable, NamesIconsHintsAndWhatRunsAtOnce) {
  i18n::LanguageScope english(true);
  std::vector<std::size_t> now;
  for (std::size_t i = 0; i < kFormToolCount; ++i)
    if (form_tool_runs_now(FormTool(i))) now.push_back(i);
  // These are positions in the FormTool enumeration. Adding, removing or moving a tool shifts
  // them, and the list has to follow.
  EXPECT_EQ(now, (std::vector<std::size_t>{14, 19, 21, 22, 23, 26, 31, 32, 33, 38, 39, 40, 42, 43, 44, 45, 46, 47,
                                           48, 49, 50, 51}));
  EXPECT_EQ(form_tool_name(FormTool::Box), "Box");
  EXPECT_EQ(form_tool_name(FormTool::RingGrow), "Ring grow");
  EXPECT_EQ(form_tool_icon(FormTool::Unweld), "unstitch");
  EXPECT_EQ(form_tool_icon(FormTool::MirrorDuplicate), form_tool_icon(FormTool::MirrorInternal));
  EXPECT_EQ(form_tool_hint(FormTool::Slide), "Select one or more edges");
  EXPECT_EQ(form_tool_hint(FormTool::Bridge), "Select the first side, store it, then the second");
  EXPECT_EQ(form_tool_hint(FormTool::Subdivide), "Pick elements then apply");
  for (const FormTool primitive :
       {FormTool::Box, FormTool::Plane, FormTool::Cylinder, FormTool::Sphere, FormTool::Torus, FormTool::Quadball})
    EXPECT_EQ(form_tool_hint(primitive), "Set the sizes, then apply") << form_tool_name(primitive);
  // The inner scope overrides the English one around it. Names and hints are looked up on each
  // call, so the same functions answer in French from here on.
  i18n::LanguageScope french(false);
  EXPECT_EQ(form_tool_name(FormTool::SelectNonManifold), "Selectionner le non-manifold");
  EXPECT_EQ(form_tool_hint(FormTool::FillHole), "Selectionnez une arete du bord du trou");
}

// One run of a tool on a fresh state. A case that needs to look further than the history and the
// status supplies a check; by default it does nothing.
struct ToolCase {
  const char* name;
  Cage cage;
  std::vector<CageElement> selection;
  FormTool tool;
  // The snapshots left on the stack afterwards, also expected as the edit count. It is 0 both for
  // a tool that changes no geometry and for one that was refused.
  std::size_t undo_entries;
  StatusKind kind;
  std::string status;  // empty: the status is left as it was
  std::function<void(const FormEditState&)> check = [](const FormEditState&) {};
};

TEST(FormTools, EachToolByCase) {
  i18n::LanguageScope english(true);
  const Cage box = cube(0, 10);
  const Cage quad = grid(1, 1);
  // A quad wholly on one side of the XY plane: no edge on it, none crossing it.
  Cage off_plane = grid(1, 1);
  // Lifts the quad to height 5, so that neither its edges nor its faces meet the plane of the
  // mirror.
  for (auto& v : off_plane.vertices) v[2] += 5;
  const std::string untouched = "untouched";
  const std::vector<ToolCase> cases = {
      {"subdivide without a face", box, {}, FormTool::Subdivide, 0, StatusKind::Warn, "Pick elements then apply"},
      {"subdivide one face", box, {CageElement::face(0)}, FormTool::Subdivide, 1, StatusKind::Neutral, untouched,
       [](const FormEditState& s) {
         // The chosen face gives way to four: 6 - 1 + 4 = 9.
         EXPECT_EQ(s.cage.faces.size(), 9u);
         EXPECT_TRUE(s.selection.empty());
       }},
      {"bevel without an edge", box, {CageElement::vertex(0)}, FormTool::Bevel, 0, StatusKind::Warn,
       "Select one or more edges"},
      {"a pair that is no edge counts as none", box, {CageElement::edge(0, 7)}, FormTool::Bevel, 0, StatusKind::Warn,
       "Select one or more edges"},
      {"delete with nothing selected", box, {}, FormTool::Delete, 0, StatusKind::Neutral, untouched},
      {"delete faces before edges", box, {CageElement::edge(0, 1), CageElement::face(1)}, FormTool::Delete, 1,
       StatusKind::Neutral, untouched, [](const FormEditState& s) { EXPECT_EQ(s.cage.faces.size(), 5u); }},
      {"boundary of a closed body", box, {CageElement::face(0)}, FormTool::SelectBoundary, 0, StatusKind::Neutral,
       "No open boundary: the body is closed", [](const FormEditState& s) { EXPECT_TRUE(s.selection.empty()); }},
      {"boundary of a quad", quad, {}, FormTool::SelectBoundary, 0, StatusKind::Neutral, untouched,
       [](const FormEditState& s) {
         // A lone quad has no neighbour, so its four edges are all boundary.
         EXPECT_EQ(s.selection.size(), 4u);
         for (const auto& e : s.selection) EXPECT_EQ(e.kind, Kind::Edge);
       }},
      {"weld two vertices however far", box, {CageElement::vertex(0), CageElement::vertex(7)}, FormTool::Weld, 1,
       StatusKind::Neutral, untouched, [](const FormEditState& s) { EXPECT_EQ(s.cage.vertices.size(), 7u); }},
      {"weld three by the tolerance only", box,
       {CageElement::vertex(0), CageElement::vertex(1), CageElement::vertex(7)}, FormTool::Weld, 1,
       StatusKind::Neutral, untouched, [](const FormEditState& s) { EXPECT_EQ(s.cage.vertices.size(), 8u); }},
      {"mirror without an edge on the plane", off_plane, {}, FormTool::MirrorInternal, 0, StatusKind::Warn,
       "Symmetry refused : the symmetry line must follow a continuous path of edges",
       [&](const FormEditState& s) { EXPECT_EQ(s.cage, off_plane); }},
      {"repair of a clean cage", box, {}, FormTool::Repair, 1, StatusKind::Neutral, "Body repaired (0)"},
      {"interpolate everything", box, {}, FormTool::Interpolate, 1, StatusKind::Neutral, untouched,
       [&](const FormEditState& s) { EXPECT_NE(s.cage.vertices, box.vertices); }},
      {"insert an edge loop", box, {CageElement::edge(0, 1)}, FormTool::InsertEdge, 1, StatusKind::Neutral,
       "4 faces split", [](const FormEditState& s) {
         // The loop cuts the four faces around the cube in two and leaves the two end faces whole:
         // 2 + 4 * 2 = 10.
         EXPECT_EQ(s.cage.faces.size(), 10u);
         EXPECT_TRUE(s.selection.empty());
       }},
      {"insert points", box, {CageElement::edge(0, 1), CageElement::edge(2, 3)}, FormTool::InsertPoint, 1,
       StatusKind::Neutral, untouched,
       [](const FormEditState& s) {
         // The cube has vertices 0 to 7, so the two new points are appended as 8 and 9, in the
         // order of the chosen edges.
         EXPECT_EQ(s.selection, (std::vector{CageElement::vertex(8), CageElement::vertex(9)}));
         // The point goes to the middle of its edge, here halfway between x = 0 and x = 10.
         EXPECT_EQ(s.cage.vertices[8], (doc::Vec3{5, 0, 0}));
       }},
      {"a face through three vertices", quad,
       {CageElement::vertex(1), CageElement::vertex(3), CageElement::vertex(2)}, FormTool::Face, 1,
       StatusKind::Neutral, "Face added", [](const FormEditState& s) { EXPECT_EQ(s.cage.faces.size(), 2u); }},
      {"a square face body", Cage{}, {}, FormTool::Face, 1, StatusKind::Neutral, "Body created : 1 faces",
       [](const FormEditState& s) { EXPECT_EQ(s.selection, (std::vector{CageElement::face(0)})); }},
      {"pull without the part", box, {CageElement::vertex(0)}, FormTool::Pull, 0, StatusKind::Warn,
       "Pulls the selected vertices onto the part (closest point)"},
      {"crease without edges or vertices", box, {}, FormTool::Crease, 0, StatusKind::Warn,
       "Select edges or vertices"},
      {"crease a face's rim", box, {CageElement::face(0)}, FormTool::Crease, 1, StatusKind::Neutral, untouched,
       [](const FormEditState& s) { EXPECT_EQ(s.cage.creases.size(), 4u); }},
      {"loop without an edge", box, {}, FormTool::SelectLoop, 0, StatusKind::Warn, "Select an edge"},
      {"select all", box, {}, FormTool::SelectAll, 0, StatusKind::Neutral, untouched,
       [](const FormEditState& s) { EXPECT_EQ(s.selection.size(), 6u); }},
      {"grow one face", box, {CageElement::face(0)}, FormTool::Grow, 0, StatusKind::Neutral, untouched,
       [](const FormEditState& s) { EXPECT_EQ(s.selection.size(), 5u); }},
      {"fill what is no hole", box, {CageElement::edge(0, 1)}, FormTool::FillHole, 0, StatusKind::Warn,
       "This edge does not bound a hole", [&](const FormEditState& s) {
         // FillHole is refused after its snapshot was taken. Putting the cage back must not look
         // like an undo the user made, or redo would offer an edit that never happened.
         EXPECT_EQ(s.cage, box);
         EXPECT_TRUE(s.redo_stack.empty());
       }},
      {"thicken nothing", Cage{}, {}, FormTool::Thicken, 0, StatusKind::Warn, "Pick elements then apply"},
      {"circular symmetry", cube(-5, 5), {}, FormTool::CircularInternal, 1, StatusKind::Neutral, "Symmetry on",
       [](const FormEditState& s) { EXPECT_TRUE(std::holds_alternative<doc::symmetry::Circular>(s.cage.symmetry)); }},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormEditState s = editing(c.cage);
    s.selection = c.selection;
    // A marker text and a cleared redraw flag are set just before the tool runs. A tool that
    // reports nothing is then known by the text still being there.
    set_form_status(s, untouched, StatusKind::Neutral);
    s.display_dirty = false;
    apply_form_tool(s, c.tool);
    EXPECT_EQ(s.undo_stack.size(), c.undo_entries);
    // The count is checked beside the stack because the stack stops growing at its limit, so only
    // the count can always tell whether a tool did something.
    EXPECT_EQ(s.edit_count, c.undo_entries);
    EXPECT_EQ(s.status_kind, c.kind);
    if (!c.status.empty()) {
      EXPECT_EQ(s.status_text, c.status);
    }
    // A missing selection changes nothing at all; the refused operations took a snapshot and put it back.
    const bool refused = c.tool == FormTool::FillHole || c.tool == FormTool::MirrorInternal;
    if (c.undo_entries == 0 && c.kind == StatusKind::Warn && !refused) {
      EXPECT_EQ(s.cage, c.cage);
      // The Bevel case with the pair 0 and 7 shows the point: the pair is no edge of the box, yet
      // it is still selected afterwards.
      EXPECT_EQ(s.selection, c.selection);  // unchanged: neither pruned
      EXPECT_FALSE(s.display_dirty);        // nor redrawn
    }
    c.check(s);
  }
}

// Pull takes each chosen vertex to its nearest point of the rest of the part; a frozen one stays and
// still counts.
TEST(FormTools, PullBringsTheChosenVerticesOntoTheTarget) {
  i18n::LanguageScope english(true);
  FormEditState s = editing(cube());
  // Vertex 1 is selected as well as frozen, so the test sees both that it does not move and that
  // the status counts three.
  s.cage.frozen = {1};
  // One level triangle at height 50, wide enough that the nearest point lies straight above or
  // below each chosen vertex. A pulled vertex keeps its x and y and takes 50 as its z.
  s.pull_targets = {{{{-100, -100, 50}, {100, -100, 50}, {0, 100, 50}}}};
  s.selection = {CageElement::vertex(0), CageElement::vertex(1), CageElement::vertex(2)};
  apply_form_tool(s, FormTool::Pull);
  EXPECT_EQ(s.status_text, "3 vertices pulled");
  EXPECT_EQ(s.undo_stack.size(), 1u);
  for (const std::uint32_t v : {0u, 2u})
    EXPECT_EQ(s.cage.vertices[v], (doc::Vec3{cube().vertices[v][0], cube().vertices[v][1], 50})) << v;
  EXPECT_EQ(s.cage.vertices[1], cube().vertices[1]);
}

TEST(FormTools, BridgeBetweenUnequalSidesIsForgottenAndKeepsTheFirstSide) {
  i18n::LanguageScope english(true);
  FormEditState s = editing(grid(3, 1));  // bottom edges 0-1-2-3, top 4-5-6-7
  s.selection = {CageElement::edge(0, 1), CageElement::edge(1, 2)};
  // Storing moves the selection into first_side and empties it, leaving room to choose the second
  // side.
  store_first_side(s);
  EXPECT_EQ(s.first_side.size(), 2u);
  EXPECT_TRUE(s.selection.empty());
  // One edge against the two stored ones: the sides cannot be paired edge by edge, so the bridge
  // is refused.
  s.selection = {CageElement::edge(6, 7)};
  apply_form_tool(s, FormTool::Bridge);
  EXPECT_EQ(s.cage, grid(3, 1));
  EXPECT_TRUE(s.undo_stack.empty());
  EXPECT_TRUE(s.redo_stack.empty());
  // The stored side survives the refusal, so only the second side needs to be chosen again.
  EXPECT_EQ(s.first_side.size(), 2u);
  EXPECT_EQ(s.status_text, "Both sides must be boundaries with the same edge count");
  EXPECT_EQ(s.status_kind, StatusKind::Warn);
}

TEST(FormTools, CreatedBodiesArePlacedOnTheWorkPlaneAndUndoneInOneStep) {
  i18n::LanguageScope english(true);
  FormEditState s = editing(Cage{});
  s.tool.work_plane = WorkPlane::XZ;
  s.tool.height = 20;  // the box's own Z, which the XZ plane turns onto world Y
  s.tool.centre = {1, 2, 3};
  apply_form_tool(s, FormTool::Box);
  EXPECT_EQ(s.status_text, "Body created : 24 faces");
  EXPECT_EQ(s.selection.size(), 24u);
  // The bounds start far outside the body, so the first vertex replaces them. The extents then
  // show which world axis took the height.
  doc::Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
  for (const auto& v : s.cage.vertices)
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
  EXPECT_NEAR(hi[0] - lo[0], 40, 1e-9);
  EXPECT_NEAR(hi[1] - lo[1], 20, 1e-9);
  EXPECT_NEAR(hi[2] - lo[2], 40, 1e-9);
  // The box lies evenly about its centre: with a height of 20 around y = 2 it runs from -8 to 12
  // rather than standing on the plane.
  EXPECT_NEAR((hi[1] + lo[1]) / 2, 2, 1e-9);

  s.tool.height_faces = 1;  // a sphere has at least two rings
  apply_form_tool(s, FormTool::Sphere);
  // One height face was asked for, and the expected count is taken from a sphere of two rings. The
  // comparison therefore fails if the request for one is used as it stands.
  const std::size_t sphere = freeform::primitive_cage(freeform::primitive::Sphere{40, 8, 2}).faces.size();
  EXPECT_EQ(s.cage.faces.size(), 24 + sphere);
  // A new body is appended after the box's faces 0 to 23, so its first face is 24. Only the new
  // body is selected.
  EXPECT_EQ(s.selection.front(), CageElement::face(24));
  // Creating, placing and appending a body share one snapshot, so a single undo removes the whole
  // sphere and leaves the box.
  ASSERT_TRUE(undo_form_edit(s));
  EXPECT_EQ(s.cage.faces.size(), 24u);

  // A box and one subdivided face: 27 faces.
  s.selection = {CageElement::face(0)};
  apply_form_tool(s, FormTool::Subdivide);
  EXPECT_EQ(s.cage.faces.size(), 27u);
}

TEST(FormTools, SketchToolsNameTheSketchesTheyMiss) {
  i18n::LanguageScope english(true);
  FormEditState s = editing(Cage{});
  // A closed 10 by 10 square in the XY plane, given with its origin, two axes and normal. The
  // sketch tools place their result by that frame.
  const ReferenceSketch square{"Esquisse1",
                               {{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true}},
                               {0, 0, 0},
                               {1, 0, 0},
                               {0, 1, 0},
                               {0, 0, 1},
                               doc::FeatureId{4}};
  s.sketches = {square};
  // Both slots are emptied although a sketch is available: a tool must ask for its sketch rather
  // than take one from the list.
  s.sketch_slots = {std::nullopt, std::nullopt};
  apply_form_tool(s, FormTool::Extrude);
  EXPECT_EQ(s.status_text, "Choose a sketch");
  EXPECT_EQ(s.status_kind, StatusKind::Warn);
  s.sketch_slots[0] = doc::FeatureId{4};
  // One filled slot is enough for Extrude but not for Loft or Sweep, whose texts each say what
  // they need.
  apply_form_tool(s, FormTool::Loft);
  EXPECT_EQ(s.status_text, "Choose two sketches");
  apply_form_tool(s, FormTool::Sweep);
  EXPECT_EQ(s.status_text, "Choose a profile and a path");

  apply_form_tool(s, FormTool::Extrude);
  // The three refused calls left nothing behind; the single snapshot belongs to this extrusion.
  ASSERT_EQ(s.undo_stack.size(), 1u);
  double top = -1;
  for (const auto& v : s.cage.vertices) top = std::max(top, v[2]);
  EXPECT_NEAR(top, 20, 1e-9);  // the distance along the sketch's normal

  // Revolve about the sketch's y axis unless X is asked.
  const auto revolved = std::get<Cage>(cage_from_sketches(s, FormTool::Revolve));
  const auto pts = freeform::resample_polyline(square.polylines[0].points, 9, true);
  // The angle is written as degrees turned into radians, 360 for a full turn. The cages are
  // compared exactly, so the same arithmetic has to give the same double.
  EXPECT_EQ(revolved, freeform::revolve_cage(pts, square.origin, square.y_axis, 2 * 3.14159265358979323846 * 360 / 360,
                                             s.tool.section_faces));

  // The slot still names the sketch, which now has no curve. That is a different refusal from an
  // empty slot, and the cage made before must stay as it was.
  s.sketches[0].polylines.clear();
  const std::size_t faces = s.cage.faces.size();
  apply_form_tool(s, FormTool::Extrude);
  EXPECT_EQ(s.status_text, "Nothing to create");
  EXPECT_EQ(s.cage.faces.size(), faces);
}

// The refusals' texts in each language: a sketch click that finds no curve, a mirror without an edge on
// its plane, and a sketch tool whose sketch gives no cage; each a warning that changes no cage.
TEST(FormTools, RefusalsReadInBothLanguages) {
  Cage off_plane = grid(1, 1);
  for (auto& v : off_plane.vertices) v[2] += 5;
  struct Case {
    const char* what;
    std::function<void(FormEditState&)> act;
    const char* fr;
    const char* en;
  };
  const Case cases[] = {
      {"a sketch click without a curve",
       [](FormEditState& s) {
         // The list holds only sketch 4, while the click below names 9. A sketch that is not in
         // the list counts as one without a usable curve.
         s.sketches = {ReferenceSketch{"A", {}, {}, {}, {}, {}, doc::FeatureId{4}}};
         choose_form_tool(s, FormTool::Extrude);
         EXPECT_FALSE(assign_clicked_sketch(s, doc::FeatureId{9}));
       },
       "Cette esquisse n'a pas de courbe utilisable", "This sketch has no usable curve"},
      {"a mirror off every edge", [](FormEditState& s) { apply_form_tool(s, FormTool::MirrorInternal); },
       "Symetrie refusee : la ligne de symetrie doit suivre un chemin continu d'aretes",
       "Symmetry refused : the symmetry line must follow a continuous path of edges"},
      {"an empty sketch extruded",
       [](FormEditState& s) {
         // This sketch has a complete frame and fills its slot but holds no curve, so the refusal
         // comes from building the cage and not from a missing choice.
         s.sketches = {ReferenceSketch{"A", {}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, doc::FeatureId{4}}};
         s.sketch_slots = {doc::FeatureId{4}, std::nullopt};
         apply_form_tool(s, FormTool::Extrude);
       },
       "Rien a creer", "Nothing to create"},
  };
  for (const bool english : {false, true}) {
    i18n::LanguageScope language(english);
    for (const Case& c : cases) {
      // A fresh state for each case and language, so a warning left by the case before cannot
      // satisfy the checks.
      FormEditState s = editing(off_plane);
      c.act(s);
      EXPECT_EQ(s.status_text, english ? c.en : c.fr) << c.what;
      EXPECT_EQ(s.status_kind, StatusKind::Warn) << c.what;
      EXPECT_EQ(s.cage, off_plane) << c.what;
      EXPECT_TRUE(s.undo_stack.empty()) << c.what;
    }
  }
}

// After Weld, and after its undo and redo, the status line no longer reads the tool's instruction.
TEST(FormToolChoice, TheLineSaysWhatWasDoneRatherThanTheInstruction) {
  i18n::LanguageScope english(true);
  FormEditState s = editing(cube(0, 10));
  choose_form_tool(s, FormTool::Weld);
  ASSERT_EQ(s.status_text, "Pick elements then apply");
  s.selection = {CageElement::vertex(0), CageElement::vertex(1)};
  // Accepting runs the tool and closes its window, after which the line names the finished
  // operation.
  ASSERT_TRUE(accept_pending_tool(s));
  ASSERT_FALSE(s.pending_tool);
  EXPECT_EQ(s.status_text, "Weld vertices");
  // False steps back and true steps forward again. With no tool open there is no instruction to
  // return to, so the line is emptied.
  ASSERT_TRUE(step_form_history(s, false));
  EXPECT_EQ(s.status_text, "");
  // Stands for a message left by some other action: stepping through the history must clear it
  // too, as it no longer describes the cage.
  set_form_status(s, "Move 6.59 mm", StatusKind::Neutral);
  ASSERT_TRUE(step_form_history(s, true));
  EXPECT_EQ(s.status_text, "");
  // A tool still open keeps its instruction through an undo.
  choose_form_tool(s, FormTool::Bevel);
  // The redo above put the weld back, so there is a step to undo here. The line goes back to
  // Bevel's instruction instead of being emptied.
  ASSERT_TRUE(step_form_history(s, false));
  EXPECT_EQ(s.status_text, "Select one or more edges");
}

TEST(FormToolChoice, RunsNowOrWaitsInTheWindowAndAcceptsByTheEditCount) {
  i18n::LanguageScope english(true);
  FormEditState s = editing(cube(0, 10));
  choose_form_tool(s, FormTool::Subdivide);  // runs now, nothing selected
  EXPECT_FALSE(s.pending_tool);
  EXPECT_EQ(s.status_kind, StatusKind::Warn);

  choose_form_tool(s, FormTool::Bevel);
  EXPECT_EQ(s.pending_tool, FormTool::Bevel);
  EXPECT_EQ(s.status_text, "Select one or more edges");
  EXPECT_EQ(s.status_kind, StatusKind::Neutral);
  // The result says that a waiting tool was run, not that it changed the cage. Whether the window
  // closes is seen from pending_tool.
  EXPECT_TRUE(accept_pending_tool(s));  // no edge: the window stays
  EXPECT_EQ(s.pending_tool, FormTool::Bevel);
  EXPECT_EQ(s.status_kind, StatusKind::Warn);

  // At the undo cap the stack no longer grows, yet the tool did its work: the window closes once.
  for (std::size_t i = 0; i < kFormUndoLimit; ++i) push_undo_snapshot(s);
  s.selection = {CageElement::edge(0, 1)};
  const std::size_t faces = s.cage.faces.size();
  // Success is judged by the edit count. With 200 snapshots already there, comparing the stack's
  // size before and after would take this bevel for a failure and leave the window open.
  EXPECT_TRUE(accept_pending_tool(s));
  EXPECT_FALSE(s.pending_tool);
  EXPECT_GT(s.cage.faces.size(), faces);
  const Cage once = s.cage;
  // Nothing waits any more, so a second accept, as from a repeated key press, returns false and
  // does not bevel the cage twice.
  EXPECT_FALSE(accept_pending_tool(s));
  EXPECT_EQ(s.cage, once);

  choose_form_tool(s, FormTool::MirrorDuplicate);
  EXPECT_TRUE(accept_pending_tool(s));
  EXPECT_FALSE(s.pending_tool);

  // Values left by an earlier move. Choosing EditForm sets them back to no movement and a scale of
  // 1, unlike the sizes of the other tools, which are kept.
  s.tool.move_delta = {1, 2, 3};
  s.tool.scale_factor = 4;
  choose_form_tool(s, FormTool::EditForm);
  EXPECT_EQ(s.tool.move_delta, (doc::Vec3{0, 0, 0}));
  EXPECT_EQ(s.tool.scale_factor, 1);
  choose_form_tool(s, FormTool::Sweep);
  EXPECT_EQ(s.active_sketch_slot, 1);
  choose_form_tool(s, FormTool::Pipe);
  // Choosing a tool also sets whose turn it is: Pipe begins at slot 0 even though Sweep had just
  // pointed at slot 1.
  EXPECT_EQ(s.active_sketch_slot, 0);
  discard_pending_tool(s);
  EXPECT_FALSE(s.pending_tool);
}

TEST(FormToolChoice, SketchClicksFillTheSlotsInTurn) {
  i18n::LanguageScope english(true);
  FormEditState s = editing(Cage{});
  // Neither sketch has a curve here, and the clicks are still accepted: the click looks for the
  // sketch in the list and leaves the curves to the tool.
  s.sketches = {ReferenceSketch{"A", {}, {}, {}, {}, {}, doc::FeatureId{4}},
                ReferenceSketch{"B", {}, {}, {}, {}, {}, doc::FeatureId{5}}};
  EXPECT_FALSE(assign_clicked_sketch(s, doc::FeatureId{4}));  // nothing pending
  choose_form_tool(s, FormTool::Match);
  EXPECT_FALSE(assign_clicked_sketch(s, doc::FeatureId{4}));  // Match takes its curve from its row
  choose_form_tool(s, FormTool::Sweep);
  ASSERT_TRUE(assign_clicked_sketch(s, doc::FeatureId{4}));
  EXPECT_EQ(s.sketch_slots[1], doc::FeatureId{4});  // the profile first
  ASSERT_TRUE(assign_clicked_sketch(s, doc::FeatureId{5}));
  EXPECT_EQ(s.sketch_slots[0], doc::FeatureId{5});  // then the path
  // The turn alternates between the two slots, so a third click replaces the profile and leaves
  // the path alone.
  ASSERT_TRUE(assign_clicked_sketch(s, doc::FeatureId{5}));
  EXPECT_EQ(s.sketch_slots[1], doc::FeatureId{5});  // the profile again

  choose_form_tool(s, FormTool::Extrude);
  s.sketch_slots[0] = doc::FeatureId{4};
  EXPECT_FALSE(assign_clicked_sketch(s, doc::FeatureId{9}));
  // A refused click must not empty or change a slot that was already filled.
  EXPECT_EQ(s.sketch_slots[0], doc::FeatureId{4});
  EXPECT_EQ(s.status_text, "This sketch has no usable curve");
  EXPECT_EQ(s.status_kind, StatusKind::Warn);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// The same undo and redo commands serve the whole application and follow the edit mode. In Form
// mode they step through the editor's snapshots, here between 6 and 9 faces.
TEST(FormUndo, TheApplicationsUndoUsesTheEditorsHistoryInFormMode) {
  AppState app = form_app();
  edit_form_feature(app, doc::FeatureId{1});
  // Noted after the editor has opened, so the final comparison covers just the tool, the undo and
  // the redos.
  const std::size_t steps = app.journal->done.size();
  app.form->selection = {CageElement::face(0)};
  apply_form_tool(*app.form, FormTool::Subdivide);
  ASSERT_EQ(app.form->cage.faces.size(), 9u);
  redo(app);  // nothing undone yet
  EXPECT_EQ(app.form->cage.faces.size(), 9u);
  undo(app);
  EXPECT_EQ(app.form->cage.faces.size(), 6u);
  redo(app);
  EXPECT_EQ(app.form->cage.faces.size(), 9u);
  EXPECT_EQ(app.journal->done.size(), steps);  // the document's history untouched
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

TEST(FormClicks, ReplaceAddToggleAndTakeWholeBodies) {
  Cage two = cube(0, 1);
  // The second cube's elements are numbered after the first's, faces 6 to 11 and vertices 8 to 15.
  // That makes the two bodies easy to tell apart by number.
  freeform::append_cage(two, cube(5, 6));
  FormEditState s = editing(two);
  // The last argument says whether the click adds to the selection. False starts a new selection;
  // true adds the element, or takes it out if it is already there.
  select_clicked(s, CageElement::face(1), false);
  select_clicked(s, CageElement::edge(0, 1), true);
  EXPECT_EQ(s.selection, (std::vector{CageElement::face(1), CageElement::edge(0, 1)}));
  select_clicked(s, CageElement::edge(0, 1), true);  // already selected: toggled off
  EXPECT_EQ(s.selection, (std::vector{CageElement::face(1)}));
  // The two cubes have 16 vertices, so 99 names none and the adding click changes nothing.
  select_clicked(s, CageElement::vertex(99), true);  // names nothing
  EXPECT_EQ(s.selection.size(), 1u);
  select_clicked(s, std::nullopt, true);
  EXPECT_EQ(s.selection.size(), 1u);
  // A click on empty space clears the selection unless it is an adding click, which leaves it
  // alone.
  select_clicked(s, std::nullopt, false);
  EXPECT_TRUE(s.selection.empty());

  s.selection_filter = SelectionFilter::Body;
  // With the body filter, one face stands for its connected body: face 7 brings in faces 6 to 11
  // and none of the first cube.
  select_clicked(s, CageElement::face(7), false);
  ASSERT_EQ(s.selection.size(), 6u);
  EXPECT_EQ(s.selection.front(), CageElement::face(6));

  // A double click takes the edge's loop: once around a torus of four by three quads.
  FormEditState t = editing(freeform::test::torus(4, 3));
  select_clicked_loop(t, CageElement::edge(0, 1));
  EXPECT_EQ(t.selection.size(), 4u);
  for (const CageElement& e : t.selection) EXPECT_EQ(e.kind, CageElement::Kind::Edge);
}

TEST(FormPreviews, InsertEdgeShowsOnlyTheNewEdges) {
  const std::vector<CageElement> picked{CageElement::vertex(0), CageElement::vertex(3), CageElement::edge(0, 1)};
  // The two vertices are counted and the edge is passed over.
  EXPECT_EQ(selected_vertex_count(picked), 2u);
  EXPECT_EQ(selected_vertex_count({}), 0u);

  FormEditState s = editing(cube(0, 10));
  s.selection = {CageElement::edge(0, 1)};
  rebuild_insert_edge_preview(s);
  EXPECT_TRUE(s.insert_edge_preview.empty());  // only while Insert edge waits
  choose_form_tool(s, FormTool::InsertEdge);
  rebuild_insert_edge_preview(s);
  ASSERT_EQ(s.insert_edge_preview.size(), 4u);  // the loop through vertices 8 to 11, not its joins
  for (const auto& [a, b] : s.insert_edge_preview) {
    // The loop starts at the middle of the edge from x = 0 to x = 10, so every new edge lies in
    // the plane x = 5. A join to an old vertex would have an end at 0 or 10.
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(b[0], 5);
  }
  EXPECT_EQ(s.cage, cube(0, 10));  // worked on a copy
  // With no edge selected there is nothing to insert. The rebuild must empty the list rather than
  // leave the previous lines on screen.
  s.selection = {CageElement::vertex(0)};
  rebuild_insert_edge_preview(s);
  EXPECT_TRUE(s.insert_edge_preview.empty());

  s.sketches = {ReferenceSketch{"S", {{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, true}}, {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                doc::FeatureId{4}}};
  s.sketch_slots[0] = doc::FeatureId{4};
  choose_form_tool(s, FormTool::Extrude);
  rebuild_creation_preview(s);
  EXPECT_FALSE(s.creation_preview.empty());
  // The sketch still fills its slot, so the preview can vanish only because no tool is waiting.
  discard_pending_tool(s);
  rebuild_creation_preview(s);
  EXPECT_TRUE(s.creation_preview.empty());
}

}  // namespace
}  // namespace vx::app
