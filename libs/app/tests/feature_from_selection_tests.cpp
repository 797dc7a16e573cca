#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "app/commands/app_command.hpp"
#include "app/commands/construction.hpp"
#include "app/commands/creation.hpp"
#include "app/commands/run_command.hpp"
#include "app/control/dispatch.hpp"
#include "app/control/feature_templates.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_picks.hpp"
#include "app/state/edits.hpp"
#include "app/state/feature_from_selection.hpp"
#include "app/state/feature_icon.hpp"
#include "app/state/rebuild_requests.hpp"
#include "app/state/selection_refs.hpp"
#include "app/state/surface_from_selection.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "record/engine.hpp"
#include "tool_test_support.hpp"

namespace vx::tools {
namespace {

using namespace std::chrono_literals;
using app::CreationKind;
using K = CreationKind;
namespace fk = doc::feature_kind;
namespace c = doc::construction;

const features::BodyTopology& topology(const app::AppState& app) { return app.evaluation->snapshot->topology; }

std::size_t face_where(const app::AppState& app, const std::function<bool(const features::TopologyFace&)>& pred) {
  const auto& t = topology(app);
  for (std::size_t i = 0; i < t.faces.size(); ++i)
    if (pred(t.faces[i])) return i;
  ADD_FAILURE() << "no such face";
  return 0;
}

std::size_t edge_where(const app::AppState& app, const std::function<bool(const features::TopologyEdge&)>& pred) {
  const auto& t = topology(app);
  for (std::size_t i = 0; i < t.edges.size(); ++i)
    if (!t.edges[i].degenerate && pred(t.edges[i])) return i;
  ADD_FAILURE() << "no such edge";
  return 0;
}

features::SurfaceKind kind_of(const features::TopologyFace& f) { return features::surface_kind(f); }

void pick(app::AppState& app, std::uint32_t kind, std::size_t index) {
  app.viewport.selection.picks.push_back({kind, static_cast<std::uint32_t>(index)});
}

doc::FaceRef face_ref(const app::AppState& app, std::size_t i) { return *features::face_ref_of(topology(app), i); }
doc::EdgeRef edge_ref(const app::AppState& app, std::size_t i) { return *features::edge_ref_of(topology(app), i); }

// The rebuilds a test started end before the process does.
void settle(app::AppState& app) {
  app::wait_for_rebuild(app);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

std::string text(const doc::FeatureKind& kind) { return record::text_form(kind); }

app::AppState box_state(const char* box) {
  auto app = fresh_state();
  ok(app, "primitive", box);
  app::wait_for_rebuild(app);
  return app;
}

// A 50 x 20 x 10 box with its top face and one of its 50 mm edges picked.
struct PickedBox {
  app::AppState app = box_state(R"({"shape": "box", "width": 50, "depth": 20, "height": 10})");
  std::size_t top =
      face_where(app, [](const auto& f) { return kind_of(f) == features::SurfaceKind::Plane && f.normal.z > 0.5; });
  std::size_t edge = edge_where(app, [](const auto& e) { return !e.circle && std::abs(e.length - 50.0) < 1e-6; });
  PickedBox() {
    pick(app, render::kFacePick, top);
    pick(app, render::kEdgePick, edge);
  }
};

TEST(FeatureFromSelection, BodyKindsNeedAnEvaluatedModelAndSayWhy) {
  auto app = fresh_state();
  for (std::uint8_t i = 0; i <= static_cast<std::uint8_t>(K::Emboss); ++i) {
    const auto kind = static_cast<K>(i);
    const bool always = kind == K::Sweep || kind == K::Loft || kind == K::Pipe || kind == K::Coil ||
                        kind == K::Thicken || kind == K::PressPull || kind == K::Draft;
    EXPECT_EQ(app::feature_from_selection(app, kind).has_value(), always) << int(i);
    EXPECT_EQ(app::creation_hint(kind).empty(), always) << int(i);
  }
  // The kinds that always give one keep their empty lists and unset references.
  const auto thicken = app::feature_from_selection(app, K::Thicken);
  EXPECT_EQ(*thicken, doc::FeatureKind(fk::Thicken{{{}, 2.0, false, false, doc::BooleanOp::NewBody}}));
  const auto draft = app::feature_from_selection(app, K::Draft);
  EXPECT_EQ(*draft, doc::FeatureKind(fk::Draft{{{}, doc::plane_ref::Datum{}, 3.0, false}}));
  {
    English en(true);
    EXPECT_EQ(app::creation_hint(K::Thread), "Thread: select a cylindrical face first");
    EXPECT_EQ(app::creation_hint(K::Move), "A body is required first");
  }
  EXPECT_EQ(app::creation_hint(K::Web), "Ame : il faut un corps et une esquisse de courbes ouvertes");
}

TEST(FeatureFromSelection, RecordsFromPickedFacesAndEdges) {
  PickedBox box;
  const auto& app = box.app;
  const doc::FaceRef face = face_ref(app, box.top);
  const doc::EdgeRef edge = edge_ref(app, box.edge);

  doc::PipeFeature pipe;
  pipe.size = 5.0;
  pipe.edges = {edge};
  doc::LoftFeature loft;
  loft.sections.emplace_back(std::in_place_type<doc::loft_section::Edges>, doc::loft_section::Edges{{edge}});
  doc::SplitFeature split;
  split.plane = doc::plane_ref::Face{face};
  doc::MoveBodyFeature move;
  move.translation = {10.0, 0.0, 0.0};
  move.axis = doc::axis_ref::Edge{edge};
  doc::PatternFeature rect;
  rect.first = {doc::axis_ref::Edge{edge}, 3, 20.0};
  doc::PatternFeature circ;
  circ.circular = true;
  circ.first = {doc::axis_ref::Edge{edge}, 6, 360.0};
  doc::PatternFeature along;
  along.first = {doc::axis_ref::Base{doc::BaseAxis::X}, 4, 0.0};
  along.path = doc::path_ref::Edge{edge};
  doc::EmbossFeature emboss;
  emboss.face = face;
  emboss.depth = 1.0;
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
    ASSERT_TRUE(made) << int(kind);
    EXPECT_EQ(text(*made), text(expected)) << int(kind);
  }
  // Nothing was added.
  EXPECT_EQ(app.document->parts[0].features.size(), 1u);

  // A coil on a 50 mm straight edge takes its sizes from the edge.
  const auto coil = app::feature_from_selection(app, K::Coil);
  const auto& c = std::get<fk::Coil>(*coil).value;
  EXPECT_EQ(c.axis, doc::AxisRef(doc::axis_ref::Edge{edge}));
  EXPECT_NEAR(c.pitch, 10.0, 1e-9);
  EXPECT_NEAR(c.diameter, 40.0, 1e-9);
  EXPECT_NEAR(c.size, 4.0, 1e-9);
  EXPECT_EQ(c.turns, 5.0);
  EXPECT_EQ(c.position, doc::SectionPosition::Center);
}

TEST(FeatureFromSelection, SelectedSketchesAndPlanes) {
  auto app = box_state(R"({"shape": "box", "width": 50, "depth": 20, "height": 10})");
  ok(app, "create_sketch", R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 10, "height": 5}]})");
  app::wait_for_rebuild(app);
  const doc::FeatureId sketch{2};
  app.selected_feature = sketch;

  EXPECT_EQ(std::get<fk::Sweep>(*app::feature_from_selection(app, K::Sweep)).value.profile, sketch);
  EXPECT_EQ(std::get<fk::Rib>(*app::feature_from_selection(app, K::Rib)).value.sketch, sketch);
  EXPECT_TRUE(std::get<fk::Rib>(*app::feature_from_selection(app, K::Web)).value.web);
  EXPECT_EQ(std::get<fk::Hole>(*app::feature_from_selection(app, K::Hole)).value.sketch, sketch);
  const auto pipe = std::get<fk::Pipe>(*app::feature_from_selection(app, K::Pipe)).value;
  EXPECT_EQ(pipe.path, sketch);
  const auto loft = std::get<fk::Loft>(*app::feature_from_selection(app, K::Loft)).value;
  ASSERT_EQ(loft.sections.size(), 1u);
  EXPECT_EQ(loft.sections[0], doc::LoftSection(doc::loft_section::Sketch{sketch}));
  // No plane: the split follows the sketch.
  const auto split = std::get<fk::Split>(*app::feature_from_selection(app, K::Split)).value;
  EXPECT_TRUE(split.by_sketch);
  EXPECT_EQ(split.sketch, sketch);
  EXPECT_EQ(split.plane, doc::PlaneRef(doc::plane_ref::Datum{}));
  // The path of a pattern is the sketch's profile.
  const auto along = std::get<fk::Pattern>(*app::feature_from_selection(app, K::PathPattern)).value;
  ASSERT_TRUE(along.path);
  const auto* chain = std::get_if<doc::path_ref::Sketch>(&*along.path);
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->sketch, sketch);
  EXPECT_EQ(chain->curves.size(), 4u);

  // A base plane chosen in the tree wins over the sketch and gives the draft its plane.
  app.commands.sketch_plane = doc::BasePlane::XZ;
  EXPECT_EQ(std::get<fk::Split>(*app::feature_from_selection(app, K::Split)).value.plane,
            doc::PlaneRef(doc::plane_ref::Base{doc::BasePlane::XZ}));
  EXPECT_EQ(std::get<fk::Draft>(*app::feature_from_selection(app, K::Draft)).value.plane,
            doc::PlaneRef(doc::plane_ref::Base{doc::BasePlane::XZ}));
  settle(app);
}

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

std::string status_text(const app::AppState& app) { return app.status.current ? app.status.current->text : ""; }

TEST(CreateFromSelection, InsertsOpensTheDialogAndEmptiesTheSelection) {
  PickedBox box;
  auto& app = box.app;
  const std::size_t steps = app.journal->done.size();
  ASSERT_TRUE(app::run_app_command(app, app::app_command::Solid{K::Thicken}));
  const auto& part = app.document->parts[0];
  ASSERT_EQ(part.features.size(), 2u);
  const doc::Feature& added = part.features.back();
  EXPECT_EQ(added.name, "Epaississement1") << added.name;
  EXPECT_EQ(std::get<fk::Thicken>(added.kind).value.faces, std::vector{face_ref(app, box.top)});
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(app.selected_feature, added.id);
  EXPECT_EQ(app.edited_feature, added.id);
  EXPECT_TRUE(app.edited_feature_is_new);
  EXPECT_EQ(app.edited_feature_journal, steps);
  app::wait_for_rebuild(app);
  EXPECT_TRUE(app.viewport.selection.picks.empty());
  EXPECT_TRUE(app.saved_selection.empty());

  // Cancelling the dialog takes the insertion back.
  ok(app, "close_dialog", R"({"cancel": true})");
  EXPECT_EQ(app.document->parts[0].features.size(), 1u);
  settle(app);
}

TEST(CreateFromSelection, ThroughTheRunCommandTool) {
  auto app = box_state(R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
  Json loft = ok(app, "run_command", R"x({"command": "Solid(loft)"})x");
  ASSERT_EQ(loft["created"].size(), 1u) << loft;
  EXPECT_EQ(loft["created"][0]["type"], "Loft");
  EXPECT_EQ(loft["dialog"]["id"], 2u);
  Json plane = ok(app, "run_command", R"x({"command": "Construct(OffsetPlane)"})x");
  EXPECT_EQ(plane["created"][0]["id"], 3u) << plane;
  EXPECT_EQ(std::get<fk::Construction>(app.document->parts[0].features.back().kind).value,
            doc::Construction(c::OffsetPlane{doc::plane_ref::Datum{}, 10.0}));
  settle(app);
}

TEST(CreateFromSelection, AnUnfitSelectionShowsTheHintAndAddsNothing) {
  auto app = fresh_state();
  English en(true);
  for (const auto& [kind, hint] :
       {std::pair{K::Hole, "Hole: sketch points, construction points or vertices"},
        std::pair{K::Emboss, "A sketch of closed profiles and a face of the body are required"},
        std::pair{K::Mirror, "A body is required first"}}) {
    ASSERT_TRUE(app::run_app_command(app, app::app_command::Solid{kind}));
    EXPECT_EQ(status_text(app), hint);
    EXPECT_EQ(app.status.current->kind, app::StatusKind::Warn);
  }
  EXPECT_TRUE(app.document->parts[0].features.empty());
  EXPECT_TRUE(app.journal->done.empty());
  EXPECT_FALSE(app.edited_feature);
}

TEST(SurfaceFromSelection, SheetToolsNeedSheetsOthersAlwaysGiveOne) {
  PickedBox box;
  auto& app = box.app;
  using ST = doc::SurfaceTool;
  for (ST tool : {ST::Trim, ST::Stitch, ST::Split, ST::Mirror, ST::Remove, ST::ExtendEdge})
    EXPECT_FALSE(app::surface_from_selection(app, tool)) << int(tool);
  const doc::FaceRef face = face_ref(app, box.top);
  const doc::EdgeRef edge = edge_ref(app, box.edge);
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
  ASSERT_TRUE(app::run_app_command(app, app::app_command::Surface{ST::Stitch}));
  EXPECT_EQ(status_text(app), "A surface body is required first");
  ASSERT_TRUE(app::run_app_command(app, app::app_command::Surface{ST::Unstitch}));
  const doc::Feature& added = app.document->parts[0].features.back();
  ASSERT_TRUE(std::holds_alternative<fk::Surface>(added.kind));
  EXPECT_EQ(added.body, app.evaluation->bodies.at(0).id);
  EXPECT_TRUE(app.viewport.selection.picks.empty());
  settle(app);
}

// One construction made from a selection, read back from the new feature.
struct ConstructionRow {
  app::ConstructionKind kind;
  std::function<void(app::AppState&)> select;
  std::function<doc::Construction(const app::AppState&)> expected;
};

TEST(CreateConstruction, ReferencesFromPicksAndTheTree) {
  using CK = app::ConstructionKind;
  const auto top = [](const app::AppState& app) {
    return face_where(app,
                      [](const auto& f) { return kind_of(f) == features::SurfaceKind::Plane && f.normal.z > 0.5; });
  };
  const auto straight = [](const app::AppState& app) {
    return edge_where(app, [](const auto& e) { return !e.circle && std::abs(e.length - 50.0) < 1e-6; });
  };
  const auto face = [&](const app::AppState& app) { return doc::FaceRef(face_ref(app, top(app))); };
  const auto edge = [&](const app::AppState& app) { return doc::EdgeRef(edge_ref(app, straight(app))); };
  const auto pick_face = [&](app::AppState& app) { pick(app, render::kFacePick, top(app)); };
  const auto pick_edge = [&](app::AppState& app) { pick(app, render::kEdgePick, straight(app)); };
  const doc::PlaneRef to_pick_plane = doc::plane_ref::Datum{};
  const doc::PointRef to_pick_point = doc::point_ref::Datum{};

  const ConstructionRow rows[] = {
      {CK::OffsetPlane, [](app::AppState& app) { app.commands.sketch_plane = doc::BasePlane::XZ; },
       [](const app::AppState&) {
         return c::OffsetPlane{doc::plane_ref::Base{doc::BasePlane::XZ}, 10.0};
       }},
      // A picked face wins over a construction plane selected in the tree.
      {CK::OffsetPlane,
       [&](app::AppState& app) {
         app::create_construction(app, CK::OffsetPlane);
         pick_face(app);
       },
       [&](const app::AppState& app) {
         return c::OffsetPlane{doc::plane_ref::Face{face(app)}, 10.0};
       }},
      {CK::MidPlane, pick_face,
       [&](const app::AppState& app) {
         return c::MidPlane{doc::plane_ref::Face{face(app)}, to_pick_plane};
       }},
      {CK::ThreePointsPlane, pick_edge,
       [&](const app::AppState& app) {
         return c::ThreePointsPlane{doc::point_ref::Start{edge(app)}, doc::point_ref::End{edge(app)}, to_pick_point};
       }},
      {CK::VertexPoint, pick_edge,
       [&](const app::AppState& app) { return c::VertexPoint{doc::point_ref::End{edge(app)}}; }},
      {CK::AnglePlane, pick_edge,
       [&](const app::AppState& app) {
         return c::AnglePlane{doc::axis_ref::Edge{edge(app)}, to_pick_plane, 45.0};
       }},
      {CK::PathPoint, pick_edge,
       [&](const app::AppState& app) {
         return c::PathPoint{doc::path_ref::Edge{edge(app)}, 0.5};
       }},
      {CK::CoordinatesPoint, [](app::AppState&) {}, [](const app::AppState&) { return c::CoordinatesPoint{}; }},
  };
  for (const ConstructionRow& row : rows) {
    auto app = box_state(R"({"shape": "box", "width": 50, "depth": 20, "height": 10})");
    row.select(app);
    const std::size_t count = app.document->parts[0].features.size();
    app::create_construction(app, row.kind);
    const auto& features = app.document->parts[0].features;
    ASSERT_EQ(features.size(), count + 1) << int(row.kind);
    const auto& made = std::get<fk::Construction>(features.back().kind).value;
    EXPECT_EQ(record::text_form(made), record::text_form(row.expected(app))) << int(row.kind);
    EXPECT_EQ(app.edited_feature, features.back().id);
    EXPECT_TRUE(app.viewport.selection.picks.empty());
    settle(app);
  }
}

TEST(CreateConstruction, CentresAndPlacementMode) {
  using CK = app::ConstructionKind;
  auto app = box_state(R"({"shape": "cylinder", "radius": 5, "height": 20})");
  ok(app, "primitive", R"({"shape": "sphere", "radius": 3, "position": [30, 0, 0]})");
  app::wait_for_rebuild(app);
  const std::size_t circle = edge_where(app, [](const auto& e) { return e.circle.has_value(); });
  const std::size_t sphere = face_where(app, [](const auto& f) { return kind_of(f) == features::SurfaceKind::Sphere; });
  const doc::EdgeRef rim = edge_ref(app, circle);
  const doc::FaceRef ball = face_ref(app, sphere);

  pick(app, render::kFacePick, sphere);
  pick(app, render::kEdgePick, circle);
  app::create_construction(app, CK::CenterPoint);
  const auto last = [&] { return std::get<fk::Construction>(app.document->parts[0].features.back().kind).value; };
  EXPECT_EQ(last(), doc::Construction(c::CenterPoint{doc::point_ref::Center{rim}}));
  pick(app, render::kFacePick, sphere);
  app::create_construction(app, CK::CenterPoint);
  EXPECT_EQ(last(), doc::Construction(c::CenterPoint{doc::point_ref::FaceCenter{ball}}));

  // A point on a face starts on the face, anchored where the face stands now.
  pick(app, render::kFacePick, sphere);
  app::create_construction(app, CK::FacePoint);
  const auto on_face = std::get<c::FacePoint>(last());
  EXPECT_EQ(on_face.face, ball);
  EXPECT_NEAR(std::hypot(on_face.at[0] - 30.0, on_face.at[1], on_face.at[2]), 3.0, 1e-6);
  EXPECT_NEAR(on_face.anchor[0], 30.0, 1e-6);

  English en(true);
  app.selected_feature.reset();
  ASSERT_TRUE(app::run_app_command(app, app::app_command::Construct{CK::PlanePoint}));
  const doc::Feature& placed = app.document->parts[0].features.back();
  EXPECT_EQ(app.commands.point_placement, placed.id);
  EXPECT_EQ(status_text(app),
            "Choose a plane (planar face, construction or base plane), then click in the view to place the point.");
  EXPECT_EQ(app.status.current->kind, app::StatusKind::Neutral);
  settle(app);
}

TEST(FeatureIcon, KindsAndTheValuesThatChangeThem) {
  doc::RibFeature web;
  web.web = true;
  doc::PatternFeature circular;
  circular.circular = true;
  doc::PatternFeature along;
  along.path = doc::path_ref::Sketch{};
  doc::ExternalRef external_point;
  external_point.geometry = doc::external_geometry::Point{};
  const std::pair<doc::FeatureKind, std::string_view> rows[] = {
      {fk::Sketch{}, "pencil-ruler"},
      {fk::Rib{}, "thicken"},
      {fk::Rib{web}, "grid-3x3"},
      {fk::Pattern{circular}, "pattern-circ"},
      {fk::Pattern{along}, "pattern-rect"},
      {fk::Thread{}, "coil"},
      {fk::Coil{}, "coil"},
      {fk::Primitive{}, "shapes"},
      {fk::Solid{}, "shapes"},
      {fk::Surface{doc::surface_op::Extend{}}, "extend"},
      {fk::Surface{doc::surface_op::ExtendEdges{}}, "extend"},
      {fk::Surface{doc::surface_op::UnstitchSurfaces{}}, "unstitch"},
      {fk::Surface{doc::surface_op::Reverse{}}, "reverse-normal"},
      {fk::Construction{c::PathPlane{}}, "square"},
      {fk::Construction{c::CylinderAxis{}}, "minus"},
      {fk::Construction{c::EdgeAxis{}}, "minus"},
      {fk::Construction{c::VertexPoint{}}, "crosshair"},
      {fk::Construction{c::FacePoint{}}, "crosshair"},
      {fk::Construction{c::CoordinateSystem{}}, "axis-3d"},
      {fk::Construction{c::External{external_point}}, "crosshair"},
      {fk::Sketch3d{}, "axis-3d"},
      {fk::Emboss{}, "type"},
  };
  for (const auto& [kind, icon] : rows) EXPECT_EQ(app::feature_icon(kind), icon) << text(kind);

  auto app = box_state(R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
  ok(app, "create_sketch", R"({"entities": [{"type": "circle", "center": [0, 0], "radius": 1}]})");
  const auto entries = browser_feature_entries(app.document->parts[0].features);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (BrowserFeatureEntry{app.document->parts[0].features[0].name, doc::FeatureId{1}, "shapes"}));
  EXPECT_EQ(entries[1].id, doc::FeatureId{2});
  EXPECT_EQ(entries[1].icon, "pencil-ruler");
  settle(app);
}

}  // namespace
}  // namespace vx::tools

namespace vx::tools {
namespace {

void open_dialog_on(app::AppState& app, std::uint32_t id) {
  app.edited_feature = doc::FeatureId{id};
  app.selected_feature = doc::FeatureId{id};
}

TEST(DialogPicks, WhichDialogsTakePicksAndPickedLimits) {
  auto app = fresh_state();
  ok(app, "create_sketch", R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 40, "height": 30}]})");
  ok(app, "extrude", R"({"sketch": 1, "distance": 10})");
  ok(app, "primitive", R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
  app::wait_for_rebuild(app);
  const std::size_t top = face_where(app, [](const auto& f) { return f.normal.z > 0.5; });
  const doc::PlaneRef face = doc::plane_ref::Face{face_ref(app, top)};

  EXPECT_FALSE(app::feature_dialog_active(app));
  open_dialog_on(app, 3);  // a primitive takes no reference
  EXPECT_FALSE(app::feature_dialog_active(app));
  open_dialog_on(app, 2);  // an extrusion by a distance whose sketch is chosen takes none either
  EXPECT_FALSE(app::feature_dialog_active(app));
  EXPECT_FALSE(app::apply_picked_limit(app, face));

  doc::Feature up_to = app.document->parts[0].features[1];
  std::get<fk::Extrude>(up_to.kind).value.limit = doc::extrude_limit::To{doc::plane_ref::Base{doc::BasePlane::XY}};
  app::commit_feature_edit(app, up_to, false);
  EXPECT_TRUE(app::feature_dialog_active(app));
  app.selected_feature = doc::FeatureId{1};  // the dialog is not the selected feature's
  EXPECT_FALSE(app::feature_dialog_active(app));
  app.selected_feature = doc::FeatureId{2};

  // The same face picked twice writes one step.
  const std::size_t steps = app.journal->done.size();
  EXPECT_TRUE(app::apply_picked_limit(app, face));
  EXPECT_TRUE(app::apply_picked_limit(app, face));
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(std::get<fk::Extrude>(app.document->parts[0].features[1].kind).value.limit,
            doc::ExtrudeLimit(doc::extrude_limit::To{face}));

  // A pipe's limits take the pick its dialog waits for, none without one.
  app::create_from_selection(app, K::Pipe);
  const std::uint32_t pipe = app.document->parts[0].features.back().id.value;
  ASSERT_EQ(app.edited_feature, doc::FeatureId{pipe});
  EXPECT_TRUE(app::feature_dialog_active(app));
  EXPECT_FALSE(app::apply_picked_limit(app, face));
  app.commands.pipe_limit_pick = 2;
  EXPECT_TRUE(app::apply_picked_limit(app, face));
  const auto& made = std::get<fk::Pipe>(app.document->parts[0].features.back().kind).value;
  EXPECT_EQ(made.end_limit, face);
  EXPECT_FALSE(made.start_limit);
  settle(app);
}

}  // namespace
}  // namespace vx::tools
