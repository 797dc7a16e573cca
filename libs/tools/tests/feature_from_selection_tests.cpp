/*
 * Checks how the current selection is turned into a feature record, and how the creation commands
 * put that record into the document. The first tests call feature_from_selection, which only
 * builds a record or returns nothing; the later ones go through create_from_selection,
 * run_app_command or the run_command tool, which also insert it, open its dialog and empty the
 * selection. Selections come from picked faces and edges, reference picks, the selected feature or
 * the base plane chosen in the tree, and several cases fix which source wins. Ids follow insertion
 * order, the box being 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "app/base/feature_icon.hpp"
#include "app/commands/app_command.hpp"
#include "app/commands/construction.hpp"
#include "app/commands/creation.hpp"
#include "app/commands/run_command.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/selection/feature_from_selection.hpp"
#include "app/selection/selection_refs.hpp"
#include "app/selection/surface_from_selection.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "record/engine.hpp"
#include "selection_fixtures.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/feature_templates.hpp"

namespace vx::tools {
namespace {

using namespace std::chrono_literals;
using namespace selection_testing;
using app::CreationKind;
using K = CreationKind;
namespace fk = doc::feature_kind;
namespace c = doc::construction;

// On an empty document a kind either gives a record or has a hint telling what is missing, never
// both and never neither.
TEST(FeatureFromSelection, BodyKindsNeedAnEvaluatedModelAndSayWhy) {
  auto app = fresh_state();
  // Walks the raw values from 0 up to Emboss, so it needs enumerators without gaps, and a kind
  // declared after Emboss would go untested.
  for (std::uint8_t i = 0; i <= static_cast<std::uint8_t>(K::Emboss); ++i) {
    const auto kind = static_cast<K>(i);
    // These seven can start empty and be filled in from their dialog; a new kind that behaves this
    // way has to be added here.
    const bool always = kind == K::Sweep || kind == K::Loft || kind == K::Pipe || kind == K::Coil ||
                        kind == K::Thicken || kind == K::PressPull || kind == K::Draft;
    EXPECT_EQ(app::feature_from_selection(app, kind).has_value(), always) << int(i);
    // The hint is empty for exactly the kinds that always succeed, so a blank message can never
    // explain a refusal.
    EXPECT_EQ(app::creation_hint(kind).empty(), always) << int(i);
  }
  // The kinds that always give one keep their empty lists and unset references.
  const auto thicken = app::feature_from_selection(app, K::Thicken);
  // With nothing selected the face list is empty, and the rest shows the starting values: 2.0
  // thick and a new body.
  EXPECT_EQ(*thicken, doc::FeatureKind(fk::Thicken{{{}, 2.0, false, false, doc::BooleanOp::NewBody}}));
  const auto draft = app::feature_from_selection(app, K::Draft);
  EXPECT_EQ(*draft, doc::FeatureKind(fk::Draft{{{}, doc::plane_ref::Datum{}, 3.0, false}}));
  {
    // The English scope ends with this block, which is why the check after it expects French.
    English en(true);
    EXPECT_EQ(app::creation_hint(K::Thread), "Thread: select a cylindrical face first");
    EXPECT_EQ(app::creation_hint(K::Move), "A body is required first");
  }
  EXPECT_EQ(app::creation_hint(K::Web), "Ame : il faut un corps et une esquisse de courbes ouvertes");
}

// One picked face and one picked edge serve all the rows; what differs is which of the two a kind
// uses and in what role.
TEST(FeatureFromSelection, RecordsFromPickedFacesAndEdges) {
  PickedBox box;
  // Bound as const, which shows that building a record does not change the state; the picks stay
  // in place from row to row.
  const auto& app = box.app;
  const doc::FaceRef face = face_ref(app, box.top);
  const doc::EdgeRef edge = edge_ref(app, box.edge);

  // The expected records set only what the selection or the kind's starting values provide. Fields
  // left alone must keep their defaults, so an extra value filled in by mistake also fails.
  doc::PipeFeature pipe;
  pipe.size = 5.0;
  pipe.edges = {edge};
  doc::LoftFeature loft;
  // The edge becomes a single loft section; further sections are left to the dialog.
  loft.sections.emplace_back(std::in_place_type<doc::loft_section::Edges>, doc::loft_section::Edges{{edge}});
  doc::SplitFeature split;
  split.plane = doc::plane_ref::Face{face};
  doc::MoveBodyFeature move;
  move.translation = {10.0, 0.0, 0.0};
  move.axis = doc::axis_ref::Edge{edge};
  doc::PatternFeature rect;
  // The edge gives the direction, with 3 and 20.0 as starting values; the circular pattern below
  // takes the same edge as its axis with 6 and 360.0.
  rect.first = {doc::axis_ref::Edge{edge}, 3, 20.0};
  doc::PatternFeature circ;
  circ.circular = true;
  circ.first = {doc::axis_ref::Edge{edge}, 6, 360.0};
  doc::PatternFeature along;
  // Here the edge is used up as the path, so the first direction falls back to the base X axis.
  along.first = {doc::axis_ref::Base{doc::BaseAxis::X}, 4, 0.0};
  along.path = doc::path_ref::Edge{edge};
  doc::EmbossFeature emboss;
  emboss.face = face;
  emboss.depth = 1.0;
  // The record is still made, with its face left unset, because a body exists.
  doc::ThreadFeature thread;  // a flat face carries no thread
  thread.cosmetic = true;
  doc::ScaleFeature scale;
  scale.factor = 2.0;

  const std::pair<K, doc::FeatureKind> rows[] = {
      {K::Thicken, fk::Thicken{{{face}, 2.0, false, false, doc::BooleanOp::NewBody}}},
      {K::PressPull, fk::PressPull{{{face}, 2.0}}},
      {K::Draft, fk::Draft{{{face}, doc::plane_ref::Datum{}, 3.0, false}}},
      {K::Pipe, fk::Pipe{pipe}},
      {K::Loft, fk::Loft{loft}},
      {K::Split, fk::Split{split}},
      {K::Mirror, fk::Mirror{{doc::plane_ref::Face{face}}}},
      {K::Move, fk::Move{move}},
      {K::RectangularPattern, fk::Pattern{rect}},
      {K::CircularPattern, fk::Pattern{circ}},
      {K::PathPattern, fk::Pattern{along}},
      {K::Emboss, fk::Emboss{emboss}},
      {K::Thread, fk::Thread{thread}},
      {K::Scale, fk::Scale{scale}},
  };
  for (const auto& [kind, expected] : rows) {
    const auto made = app::feature_from_selection(app, kind);
    // Stops before the dereference below when a kind gives no record.
    ASSERT_TRUE(made) << int(kind);
    EXPECT_EQ(text(*made), text(expected)) << int(kind);
  }
  // Nothing was added.
  EXPECT_EQ(app.document->parts[0].features.size(), 1u);

  // A coil on a 50 mm straight edge takes its sizes from the edge.
  const auto coil = app::feature_from_selection(app, K::Coil);
  // Within this test the name c hides the namespace alias of the same name.
  const auto& c = std::get<fk::Coil>(*coil).value;
  EXPECT_EQ(c.axis, doc::AxisRef(doc::axis_ref::Edge{edge}));
  // Five turns at a pitch of 10 cover the 50 mm edge exactly: 5 x 10 = 50.
  EXPECT_NEAR(c.pitch, 10.0, 1e-9);
  EXPECT_NEAR(c.diameter, 40.0, 1e-9);
  EXPECT_NEAR(c.size, 4.0, 1e-9);
  EXPECT_EQ(c.turns, 5.0);
  EXPECT_EQ(c.position, doc::SectionPosition::Center);
}

// The same selected sketch has to land in a different field for each kind: profile, sketch, path
// or loft section.
TEST(FeatureFromSelection, SelectedSketchesAndPlanes) {
  auto app = box_state(R"({"shape": "box", "width": 50, "depth": 20, "height": 10})");
  ok(app, "create_sketch", R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 10, "height": 5}]})");
  app::wait_for_rebuild(app);
  const doc::FeatureId sketch{2};
  // Selected in the tree only; nothing is picked in the view, so every reference below comes from
  // this id or from a default.
  app.selected_feature = sketch;

  EXPECT_EQ(std::get<fk::Sweep>(*app::feature_from_selection(app, K::Sweep)).value.profile, sketch);
  EXPECT_EQ(std::get<fk::Rib>(*app::feature_from_selection(app, K::Rib)).value.sketch, sketch);
  // Web and Rib share one record type and differ by this flag.
  EXPECT_TRUE(std::get<fk::Rib>(*app::feature_from_selection(app, K::Web)).value.web);
  EXPECT_EQ(std::get<fk::Hole>(*app::feature_from_selection(app, K::Hole)).value.sketch, sketch);
  const auto pipe = std::get<fk::Pipe>(*app::feature_from_selection(app, K::Pipe)).value;
  EXPECT_EQ(pipe.path, sketch);
  const auto loft = std::get<fk::Loft>(*app::feature_from_selection(app, K::Loft)).value;
  ASSERT_EQ(loft.sections.size(), 1u);
  EXPECT_EQ(loft.sections[0], doc::LoftSection(doc::loft_section::Sketch{sketch}));
  // No plane: the split follows the sketch.
  const auto split = std::get<fk::Split>(*app::feature_from_selection(app, K::Split)).value;
  // The flag makes the sketch do the cutting, so the plane keeps its default Datum.
  EXPECT_TRUE(split.by_sketch);
  EXPECT_EQ(split.sketch, sketch);
  EXPECT_EQ(split.plane, doc::PlaneRef(doc::plane_ref::Datum{}));
  // The path of a pattern is the sketch's profile.
  const auto along = std::get<fk::Pattern>(*app::feature_from_selection(app, K::PathPattern)).value;
  ASSERT_TRUE(along.path);
  // The path is an optional holding a variant, so it is first checked for a value and then for the
  // sketch alternative.
  const auto* chain = std::get_if<doc::path_ref::Sketch>(&*along.path);
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->sketch, sketch);
  // The four sides of the rectangle, listed one by one as curves.
  EXPECT_EQ(chain->curves.size(), 4u);

  // A base plane chosen in the tree wins over the sketch and gives the draft its plane.
  app.commands.sketch_plane = doc::BasePlane::XZ;
  // The sketch is still selected here, so this shows the order of preference and not just a lone
  // plane being used.
  EXPECT_EQ(std::get<fk::Split>(*app::feature_from_selection(app, K::Split)).value.plane,
            doc::PlaneRef(doc::plane_ref::Base{doc::BasePlane::XZ}));
  EXPECT_EQ(std::get<fk::Draft>(*app::feature_from_selection(app, K::Draft)).value.plane,
            doc::PlaneRef(doc::plane_ref::Base{doc::BasePlane::XZ}));
  settle(app);
}

// Points and sketch lines picked in the view reach the records: a hole at every picked point after the
// selected construction point, once each; a pattern about a picked sketch line. The insertion takes them.
TEST(FeatureFromSelection, PointsAndLinesPickedInTheViewReachTheRecord) {
  auto app = box_state(R"({"shape": "box", "width": 50, "depth": 20, "height": 10})");
  ok(app, "create_sketch", R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 10, "height": 5}]})");
  app::wait_for_rebuild(app);
  const doc::FeatureId sketch{2};
  // Any edge would do; its start serves as a body vertex, beside a point of the sketch.
  const doc::PointRef vertex = doc::point_ref::Start{edge_ref(app, 0)};
  const doc::PointRef corner = doc::point_ref::SketchPoint{sketch, 1};
  // A reference to the state's own list: the assignments below change the selection itself, and
  // the insertion's clearing shows through it.
  auto& picks = app.interaction->reference_picks;
  picks = {app::element_ref::Point{vertex}, app::element_ref::Point{corner}, app::element_ref::Point{vertex}};
  const auto hole = std::get<fk::Hole>(*app::feature_from_selection(app, K::Hole)).value;
  // The vertex was picked twice, before and after the corner: {vertex, corner, vertex} becomes
  // {vertex, corner}, each point keeping its first place.
  EXPECT_EQ(hole.points, (std::vector<doc::PointRef>{vertex, corner}));

  const doc::AxisRef line = doc::axis_ref::SketchLine{sketch, "L0"};
  picks = {app::element_ref::Axis{line}};
  EXPECT_EQ(std::get<fk::Pattern>(*app::feature_from_selection(app, K::CircularPattern)).value.first.axis, line);

  picks = {app::element_ref::Point{corner}};
  app::create_from_selection(app, K::Hole);
  // The box, the sketch and the new hole.
  ASSERT_EQ(app.document->parts[0].features.size(), 3u);
  EXPECT_EQ(std::get<fk::Hole>(app.document->parts[0].features.back().kind).value.points,
            (std::vector<doc::PointRef>{corner}));
  EXPECT_TRUE(picks.empty()) << "the insertion took them";
  settle(app);
}

// The flat cap is picked before the side, so the thread has to search the picks for a cylindrical
// face and cannot simply take the first.
TEST(FeatureFromSelection, ThreadTakesAWholeCylinder) {
  auto app = box_state(R"({"shape": "cylinder", "radius": 5, "height": 20})");
  const std::size_t side = face_where(app, [](const auto& f) { return kind_of(f) == features::SurfaceKind::Cylinder; });
  const std::size_t cap = face_where(app, [](const auto& f) { return kind_of(f) == features::SurfaceKind::Plane; });
  pick(app, render::kFacePick, cap);
  pick(app, render::kFacePick, side);
  const auto thread = std::get<fk::Thread>(*app::feature_from_selection(app, K::Thread)).value;
  EXPECT_EQ(thread.face, face_ref(app, side));
  EXPECT_TRUE(thread.cosmetic);
  // The cylinder also gives the selection its axis.
  EXPECT_EQ(std::get<fk::Pattern>(*app::feature_from_selection(app, K::CircularPattern)).value.first.axis,
            doc::AxisRef(doc::axis_ref::Face{face_ref(app, side)}));
}

// Follows one creation through everything it touches: document, journal, selected feature, dialog,
// picks, and then the way back through cancel.
TEST(CreateFromSelection, InsertsOpensTheDialogAndEmptiesTheSelection) {
  PickedBox box;
  auto& app = box.app;
  // The journal length before the insertion, compared below both with the new length and with the
  // dialog's mark.
  const std::size_t steps = app.journal->done.size();
  ASSERT_TRUE(app::run_app_command(app, app::app_command::Solid{K::Thicken}));
  const auto& part = app.document->parts[0];
  ASSERT_EQ(part.features.size(), 2u);
  const doc::Feature& added = part.features.back();
  // The generated name is in French because no English scope is active in this test.
  EXPECT_EQ(added.name, "Epaississement1") << added.name;
  EXPECT_EQ(std::get<fk::Thicken>(added.kind).value.faces, std::vector{face_ref(app, box.top)});
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(app.selected_feature, added.id);
  EXPECT_EQ(app.dialog->feature, added.id);
  EXPECT_TRUE(app.dialog->is_new);
  // The mark is the journal length from before the insertion, so going back to it removes the
  // insertion as well as later edits.
  EXPECT_EQ(app.dialog->mark, steps);
  app::wait_for_rebuild(app);
  EXPECT_TRUE(app.viewport.selection.picks.empty());

  // Cancelling the dialog takes the insertion back.
  ok(app, "close_dialog", R"({"cancel": true})");
  // Read from the document again, since the feature that the reference above named has been taken
  // out.
  EXPECT_EQ(app.document->parts[0].features.size(), 1u);
  settle(app);
}

TEST(CreateFromSelection, ThroughTheRunCommandTool) {
  auto app = box_state(R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
  // The x delimiter is needed because the text contains a closing parenthesis followed by a quote,
  // which would end a plain raw string early.
  Json loft = ok(app, "run_command", R"x({"command": "Solid(loft)"})x");
  ASSERT_EQ(loft["created"].size(), 1u) << loft;
  EXPECT_EQ(loft["created"][0]["type"], "Loft");
  EXPECT_EQ(loft["dialog"]["id"], 2u);
  // The loft's dialog is still open; a second creation works without closing it first.
  Json plane = ok(app, "run_command", R"x({"command": "Construct(OffsetPlane)"})x");
  EXPECT_EQ(plane["created"][0]["id"], 3u) << plane;
  // A selected loft offers no plane, so the offset starts from the default Datum at 10.0.
  EXPECT_EQ(std::get<fk::Construction>(app.document->parts[0].features.back().kind).value,
            doc::Construction(c::OffsetPlane{doc::plane_ref::Datum{}, 10.0}));
  settle(app);
}

TEST(CreateFromSelection, AnUnfitSelectionShowsTheHintAndAddsNothing) {
  auto app = fresh_state();
  English en(true);
  // The document is empty, so each kind reports its own missing input; Mirror needs a body before
  // a plane matters.
  for (const auto& [kind, hint] :
       {std::pair{K::Hole, "Hole: sketch points, construction points or vertices"},
        std::pair{K::Emboss, "A sketch of closed profiles and a face of the body are required"},
        std::pair{K::Mirror, "A body is required first"}}) {
    // The command returns true although nothing was created: it was handled, and the status line
    // carries the refusal.
    ASSERT_TRUE(app::run_app_command(app, app::app_command::Solid{kind}));
    EXPECT_EQ(status_text(app), hint);
    EXPECT_EQ(app.status.current->kind, app::StatusKind::Warn);
  }
  // Checked once after all three attempts, so none of them may leave a feature, a journal step or
  // an open dialog.
  EXPECT_TRUE(app.document->parts[0].features.empty());
  EXPECT_TRUE(app.journal->done.empty());
  EXPECT_FALSE(app.dialog->feature);
}

TEST(SurfaceFromSelection, SheetToolsNeedSheetsOthersAlwaysGiveOne) {
  PickedBox box;
  auto& app = box.app;
  using ST = doc::SurfaceTool;
  // The box is a solid and the model has no sheet, so these tools give nothing even with a face
  // and an edge picked.
  for (ST tool : {ST::Trim, ST::Stitch, ST::Split, ST::Mirror, ST::Remove, ST::ExtendEdge})
    EXPECT_FALSE(app::surface_from_selection(app, tool)) << int(tool);
  const doc::FaceRef face = face_ref(app, box.top);
  const doc::EdgeRef edge = edge_ref(app, box.edge);
  // Extrude and Revolve cannot use a face or an edge as profile here, so they start with empty
  // ones; the other rows take the face or the edge, whichever suits them.
  const std::pair<ST, doc::SurfaceOp> rows[] = {
      {ST::Extrude, doc::surface_op::Extrude{{}, 10.0, doc::Extent::OneSide, 0.0, {}}},
      {ST::Revolve, doc::surface_op::Revolve{{}, doc::revolve_axis::SketchY{}, 360.0, {}}},
      {ST::Patch, doc::surface_op::Patch{std::nullopt, {edge}}},
      {ST::Ruled, doc::surface_op::Ruled{{edge}, 10.0, 0.0, false}},
      {ST::Offset, doc::surface_op::Offset{{face}, 5.0}},
      {ST::Extend, doc::surface_op::Extend{{face}, 5.0}},
      {ST::Reverse, doc::surface_op::Reverse{{face}}},
      // A face of a solid picked, the solid's body designated: that body is unstitched.
      {ST::Unstitch, doc::surface_op::Unstitch{}},
  };
  for (const auto& [tool, op] : rows)
    EXPECT_EQ(text(*app::surface_from_selection(app, tool)), text(fk::Surface{op})) << int(tool);

  English en(true);
  // The refused command adds nothing, so the Unstitch below still finds the box as it was picked.
  ASSERT_TRUE(app::run_app_command(app, app::app_command::Surface{ST::Stitch}));
  EXPECT_EQ(status_text(app), "A surface body is required first");
  ASSERT_TRUE(app::run_app_command(app, app::app_command::Surface{ST::Unstitch}));
  const doc::Feature& added = app.document->parts[0].features.back();
  ASSERT_TRUE(std::holds_alternative<fk::Surface>(added.kind));
  // The operation itself is empty; the body to unstitch is recorded on the feature that holds it.
  EXPECT_EQ(added.body, app.evaluation->bodies.at(0).id);
  EXPECT_TRUE(app.viewport.selection.picks.empty());
  settle(app);
}

}  // namespace
}  // namespace vx::tools
