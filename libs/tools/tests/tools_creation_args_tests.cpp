/*
 * Runs the calls that create features (extrude, revolve, primitive, fillet, chamfer) from JSON
 * text and checks the record each one leaves. A test builds a state, sends a call through ok()
 * when it must succeed or call() when the refusal text is compared, then reads the newest feature
 * back with last_record. Expected values are thus those stored in the part, not those of the
 * answer. Ids such as F1 follow from the order of the calls on a new state.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/handler_support.hpp"

namespace vx::tools {
namespace {

// The alternative is tested twice because EXPECT_TRUE notes a failure without leaving the
// function, and std::get on another alternative would throw. A default value is returned then, so
// the caller's comparisons still run. The part must hold a feature, since back() on an empty list
// is undefined. The result is a copy that stays valid when later calls add features.
template <class Kind>
auto last_record(app::AppState& app) {
  const auto& kind = active_part_of(app).features.back().kind;
  EXPECT_TRUE(std::holds_alternative<Kind>(kind));
  return std::holds_alternative<Kind>(kind) ? std::get<Kind>(kind).value : decltype(std::get<Kind>(kind).value){};
}

// F1: a 40 x 30 rectangle, with a line that `centerline` marks as the sketch's own centre line.
app::AppState sketch_state(bool centerline) {
  auto app = fresh_state();
  ok(app, "create_sketch", R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 40, "height": 30},
                                             {"type": "line", "from": [-5, 0], "to": [-5, 30]}]})");
  // The mark is set straight in the stored record. The line is the last entity drawn, after the
  // rectangle, so lines.back() is the one from (-5, 0) to (-5, 30).
  if (centerline)
    std::get<doc::feature_kind::Sketch>(active_part_of(app).features[0].kind).value.sketch.lines.back().centerline =
        true;
  return app;
}

TEST(FeatureCreationTools, ExtrudeDefaultsAndLimits) {
  auto app = sketch_state(false);
  ok(app, "extrude", R"({"sketch": 1})");
  doc::ExtrudeFeature e = last_record<doc::feature_kind::Extrude>(app);
  EXPECT_EQ(e.depth, 10.0);
  // The second depth is filled with the same 10 although a one-sided extrusion is asked.
  EXPECT_EQ(e.depth2, 10.0);
  EXPECT_EQ(e.extent, doc::Extent::OneSide);
  EXPECT_EQ(e.limit, doc::ExtrudeLimit(doc::extrude_limit::Distance{}));
  EXPECT_EQ(e.taper, 0.0);
  EXPECT_EQ(e.op, doc::BooleanOp::Union);
  EXPECT_TRUE(e.profiles.empty());

  // A direction or a flag of another kind is refused, never taken as the default.
  EXPECT_EQ(call(app, "extrude", R"({"sketch": 1, "distance": 25, "direction": 3})"),
            "error: direction : texte attendu, 3");
  EXPECT_EQ(call(app, "extrude", R"({"sketch": 1, "through_all": 1})"), "error: through_all : true ou false attendu, 1");

  struct Case {
    const char* args;
    doc::ExtrudeLimit limit;
  };
  // through_all wins when both flags are true; given as false it counts as left out, so to_next
  // decides.
  const Case limits[] = {
      {R"({"sketch": 1, "through_all": true, "to_next": true})", doc::extrude_limit::All{}},
      {R"({"sketch": 1, "through_all": false, "to_next": true})", doc::extrude_limit::Next{}},
  };
  for (const Case& c : limits) {
    ok(app, "extrude", c.args);
    EXPECT_EQ(last_record<doc::feature_kind::Extrude>(app).limit, c.limit) << c.args;
  }
  // Of the three profiles just [1, 2] is a pair of numbers. "x" and [3] are dropped without a
  // refusal, which leaves one point in the record.
  ok(app, "extrude", R"({"sketch": 1, "profiles": [[1, 2], "x", [3]], "direction": "two_sides", "distance2": 4})");
  e = last_record<doc::feature_kind::Extrude>(app);
  EXPECT_EQ(e.profiles, (std::vector<doc::Vec2>{{1, 2}}));
  EXPECT_EQ(e.extent, doc::Extent::TwoSides);
  EXPECT_EQ(e.depth2, 4.0);
  EXPECT_EQ(call(app, "extrude", R"({"sketch": 9})"), "error: fonction introuvable : F9");
}

TEST(FeatureCreationTools, RevolveAxes) {
  struct Case {
    bool centerline;
    const char* args;
    doc::RevolveAxis axis;
  };
  // With no axis named, the sketch decides: its centre line if it has one, otherwise its Y axis. A
  // named axis overrides the centre line, as the third row shows, and the letter is taken in
  // either case.
  const Case cases[] = {
      {false, R"({"sketch": 1})", doc::revolve_axis::SketchY{}},
      {true, R"({"sketch": 1})", doc::revolve_axis::Centerline{}},
      {true, R"({"sketch": 1, "axis": "Y"})", doc::revolve_axis::SketchY{}},
      {false, R"({"sketch": 1, "axis": "x"})", doc::revolve_axis::SketchX{}},
      // A datum is taken on trust: the tool does not check that F7 is an axis (here it is a sketch).
      {false, R"({"sketch": 1, "axis": 7})", doc::revolve_axis::Datum{doc::FeatureId{7}}},
      {false, R"({"sketch": 1, "axis": "F7"})", doc::revolve_axis::Datum{doc::FeatureId{7}}},
  };
  for (const Case& c : cases) {
    // The loop below fills the part up to seven features, F1 and six empty sketches, so that F7
    // names a feature that exists.
    auto app = sketch_state(c.centerline);
    while (active_part_of(app).features.size() < 7) ok(app, "create_sketch", "{}");
    ok(app, "revolve", c.args);
    const doc::RevolveFeature r = last_record<doc::feature_kind::Revolve>(app);
    EXPECT_EQ(r.axis, c.axis) << c.args << " " << c.centerline;
    EXPECT_EQ(r.angle, 360.0);
  }
}

TEST(FeatureCreationTools, PrimitivesAndEdgeFinishes) {
  auto app = fresh_state();
  EXPECT_EQ(call(app, "primitive", R"({"shape": "box", "width": 5, "depth": 4})"), "error: argument manquant : height");
  EXPECT_TRUE(active_part_of(app).features.empty());
  EXPECT_EQ(call(app, "primitive", R"({"shape": "prism"})"), "error: forme inconnue : prism");
  // Sizes are positive: a negative width is no 10-wide box, a zero radius no empty success.
  const ErrorRow sizes[] = {
      {"primitive", R"({"shape": "box", "width": -10, "depth": 4, "height": 5})",
       "width : nombre positif attendu, -10", "width: a positive number expected, -10"},
      {"primitive", R"({"shape": "sphere", "radius": 0})", "radius : nombre positif attendu, 0",
       "radius: a positive number expected, 0"},
      {"primitive", R"({"shape": "cylinder", "radius": 5, "height": -10})", "height : nombre positif attendu, -10",
       "height: a positive number expected, -10"},
  };
  expect_errors(app, sizes);
  EXPECT_TRUE(active_part_of(app).features.empty());
  {
    // A draft of 90 degrees or more folds the sides over.
    auto drafted = sketch_state(false);
    const ErrorRow tapers[] = {
        {"extrude", R"({"sketch": 1, "distance": 10, "taper": 95})",
         "taper : nombre entre -90 et 90 (exclus) attendu, 95",
         "taper: a number between -90 and 90 (excluded) expected, 95"},
        {"extrude", R"({"sketch": 1, "distance": 10, "taper": -90})",
         "taper : nombre entre -90 et 90 (exclus) attendu, -90",
         "taper: a number between -90 and 90 (excluded) expected, -90"},
    };
    expect_errors(drafted, tapers);
  }
  // The first body joins the empty part; later ones stand apart.
  ok(app, "primitive", R"({"shape": "box", "width": 20, "depth": 20, "height": 20})");
  EXPECT_EQ(last_record<doc::feature_kind::Primitive>(app).op, doc::BooleanOp::Union);
  ok(app, "primitive", R"({"shape": "cone", "bottom_radius": 3, "height": 5, "position": [40, 0, 0]})");
  const doc::PrimitiveFeature cone = last_record<doc::feature_kind::Primitive>(app);
  EXPECT_EQ(cone.op, doc::BooleanOp::NewBody);
  // No top_radius was given, so the cone is stored with 0 there and comes to a point: bottom 3,
  // top 0, height 5.
  EXPECT_EQ(cone.shape, doc::Primitive(doc::primitive::Cone{3, 0, 5}));
  EXPECT_EQ(cone.translation, (Vec3{40, 0, 0}));

  EXPECT_EQ(call(app, "fillet", R"({"edges": "ALL", "radius": 1})"), "error: argument manquant : edges");
  // The single distance fills both values, 1.5 and 1.5, and the style is Equal.
  ok(app, "chamfer", R"({"edges": [0, 1], "distance": 1.5})");
  const doc::FinishFeature chamfer = last_record<doc::feature_kind::Chamfer>(app);
  EXPECT_EQ(chamfer.edges.size(), 2u);
  EXPECT_EQ(chamfer.value, 1.5);
  EXPECT_EQ(chamfer.value2, 1.5);
  EXPECT_EQ(chamfer.style, doc::BlendStyle::Equal);
}

}  // namespace
}  // namespace vx::tools
