/*
 * Exercises the tools that work on solid bodies (shell, mirror, pattern, combine, remove_body,
 * measure, mass_properties) by sending them JSON arguments and checking the reply, the stored
 * feature or the refusal text in French and English. Most tests start from a sketched box, often
 * with a separate cube beside it, and find faces by geometry instead of fixed indices. Tools that
 * change the document go through the journal, so tests can undo a feature and compare the number
 * of steps to show that a refusal or a reading left no trace. The last test calls the entry
 * builders directly on hand-made data, with no application state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "sketch/model/model.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/entry_builders.hpp"
#include "tools/handler_support.hpp"

namespace vx::tools {
namespace {

// A 40 x 30 x 10 box from a sketch (F1, F2) and a 10 mm cube as a second body (F3) at x = 100.
app::AppState two_bodies() {
  auto app = extruded_block_state();
  // The cube stands well clear of the box, which ends at x = 40, so the two stay separate bodies:
  // index 0 is the box and index 1 the cube. The tests below rely on that order.
  ok(app, "primitive", R"({"shape": "box", "width": 10, "depth": 10, "height": 10, "position": [100, 0, 0]})");
  EXPECT_EQ(app.evaluation->bodies.size(), 2u);
  return app;
}

// Returns a reference into the current evaluation, not a copy. Call it again after a tool that
// changes the document rather than keep the old reference. The evaluation and its model must
// exist.
const features::BodyTopology& topology(const app::AppState& app) { return app.evaluation->model->topology; }

// The face whose normal is `n` and whose centre is below x = 50 (on the sketched box).
std::size_t box_face(const app::AppState& app, features::Point3 n) {
  // Both bodies have a face for each axis direction, so the normal alone is ambiguous. The limit
  // at x = 50 falls between the box, which ends at 40, and the cube near 100. Normals are compared
  // per component within 1e-9, so `n` must be a unit vector.
  const auto& t = topology(app);
  for (std::size_t i = 0; i < t.faces.size(); ++i) {
    const auto& f = t.faces[i];
    if (f.centroid.x < 50 && std::abs(f.normal.x - n.x) < 1e-9 && std::abs(f.normal.y - n.y) < 1e-9 &&
        std::abs(f.normal.z - n.z) < 1e-9)
      return i;
  }
  // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with face 0
  // and later failures may only follow from this one.
  ADD_FAILURE() << "no such face";
  return 0;
}

// Reads the newest feature back through get_feature, so the checks see the JSON a client would
// get, with the kind's name as the outer key, as in {"Mirror": {...}}. The active part must have
// at least one feature, since back() on an empty list is undefined.
Json kind_of_last(app::AppState& app) {
  const doc::Part& part = active_part_of(app);
  Json f = ok(app, "get_feature", "{\"id\": " + std::to_string(part.features.back().id.value) + "}");
  return f["feature"]["kind"];
}

// The rows pin the order of the checks on a part with no body. For shell, thickness comes first,
// then its type, then faces, and the absence of a body is reported last. A null plane counts as a
// missing argument. An edge index gives "edge not found", while a face reference reports that
// there is no body.
TEST(BodyTools, NothingToWorkOnWithoutABody) {
  auto app = fresh_state();
  const ErrorRow cases[] = {
      {"shell", "{}", "argument manquant : thickness", "missing argument : thickness"},
      {"shell", R"({"thickness": "2", "faces": [0]})", "thickness : nombre attendu, \"2\"",
       "thickness: a number expected, \"2\""},
      {"shell", R"({"thickness": 2})", "argument manquant : faces", "missing argument : faces"},
      {"shell", R"({"thickness": 2, "faces": [0]})", "aucun corps", "no body"},
      {"mirror", R"({"plane": null})", "argument manquant : plane", "missing argument : plane"},
      {"mirror", R"({"plane": "Top"})", "la piece n'a pas de corps", "the part has no body"},
      {"pattern", R"({"axis": {"face": 0}})", "la piece n'a pas de corps", "the part has no body"},
      {"pattern", R"({"axis": 0})", "arete introuvable : 0", "edge not found : 0"},
      {"remove_body", R"({"body": {"near": [0, 0, 0]}})", "corps introuvable : {\"near\":[0,0,0]}",
       "body not found : {\"near\":[0,0,0]}"},
      {"remove_body", R"({"body": 0})", "corps introuvable : 0", "body not found : 0"},
      {"combine", R"({"tools": []})", "argument manquant : target", "missing argument : target"},
      {"measure", "{}", "argument manquant : a", "missing argument : a"},
      {"measure", R"({"a": {"edge": 0}})", "arete introuvable : 0", "edge not found : 0"},
      {"measure", R"({"a": {"face": 0}})", "la piece n'a pas de corps", "the part has no body"},
      {"mass_properties", "{}", "aucun solide mesure", "no measured solid"},
  };
  expect_errors(app, cases);
  // A refused call must leave neither a feature nor an undo step behind.
  EXPECT_TRUE(active_part_of(app).features.empty());
  EXPECT_TRUE(app.journal->done.empty());
}

TEST(BodyTools, ReferencesAndTheirRefusals) {
  auto app = two_bodies();
  // The setup already made journal steps, so the count is compared with this starting value and
  // not with zero.
  const auto steps = app.journal->done.size();
  // Each row is a tool, its arguments, then the French and the English message. Some rows have
  // arguments that are valid one by one but not together: counts of 200 and 51 are both within 2
  // to 10,000, yet 200 x 51 = 10,200 copies exceeds the bound per feature. Likewise tools [1, 0]
  // is refused because 0 is the target itself, even though 1 is acceptable.
  const ErrorRow cases[] = {
      {"shell", R"({"thickness": 1, "faces": ["Top"]})", "face introuvable : \"Top\"", "face not found : \"Top\""},
      {"shell", R"({"thickness": 1, "faces": [0, 999]})", "face introuvable : 999", "face not found : 999"},
      {"mirror", R"({"plane": "Top"})", "face introuvable : \"Top\"", "face not found : \"Top\""},
      {"mirror", R"({"plane": {"datum": "x"}})", "identifiant de fonction invalide : \"x\"",
       "invalid feature id : \"x\""},
      {"mirror", R"({"plane": "xy", "body": "Corps9"})", "corps introuvable : \"Corps9\"",
       "body not found : \"Corps9\""},
      {"combine", R"({"target": 0, "tools": []})", "tools : corps differents de la cible",
       "tools : bodies other than the target"},
      {"combine", R"({"target": 0, "tools": [1, 0]})", "tools : corps differents de la cible",
       "tools : bodies other than the target"},
      {"combine", R"({"target": 0, "tools": 1})", "argument manquant : tools", "missing argument : tools"},
      {"combine", R"({"target": 0, "tools": [1], "operation": "new"})", "operation : join, cut ou intersect",
       "operation : join, cut or intersect"},
      {"combine", R"({"target": 0, "tools": [1], "operation": "Union"})", "operation inconnue : Union",
       "unknown operation : Union"},
      {"pattern", "{}", "argument manquant : axis", "missing argument : axis"},
      // Counts are whole numbers from 2 to the copy bound, spacings are not zero: nothing is rounded.
      {"pattern", R"({"axis": "z", "count": 1})", "count : entier de 2 a 10 000 attendu, 1",
       "count: a whole number from 2 to 10,000 expected, 1"},
      {"pattern", R"({"axis": "z", "count": -3})", "count : entier de 2 a 10 000 attendu, -3",
       "count: a whole number from 2 to 10,000 expected, -3"},
      {"pattern", R"({"axis": "z", "count": 2.5})", "count : entier de 2 a 10 000 attendu, 2.5",
       "count: a whole number from 2 to 10,000 expected, 2.5"},
      {"pattern", R"({"axis": "z", "count": "abc"})", "count : entier de 2 a 10 000 attendu, \"abc\"",
       "count: a whole number from 2 to 10,000 expected, \"abc\""},
      {"pattern", R"({"axis": "z", "count": 1000000000})", "count : entier de 2 a 10 000 attendu, 1000000000",
       "count: a whole number from 2 to 10,000 expected, 1000000000"},
      {"pattern", R"({"axis": "x", "count": 200, "second": {"axis": "y", "count": 51}})",
       "10200 exemplaires : au plus 10 000 par fonction", "10200 copies: at most 10,000 per feature"},
      {"pattern", R"({"axis": "z", "spacing": 0})", "spacing : nombre non nul attendu, 0",
       "spacing: a non-zero number expected, 0"},
      {"pattern", R"({"axis": "z", "spacing": "5"})", "spacing : nombre attendu, \"5\"",
       "spacing: a number expected, \"5\""},
      {"pattern", R"({"axis": "w"})", "axe inconnu : w", "unknown axis : w"},
      {"pattern", R"({"axis": [0, 0, 1]})", "axe inconnu : [0,0,1]", "unknown axis : [0,0,1]"},
      {"pattern", R"({"axis": 999})", "arete introuvable : 999", "edge not found : 999"},
      {"pattern", R"({"axis": 1.5})", "arete introuvable : 1.5", "edge not found : 1.5"},
      {"pattern", R"({"axis": "x", "type": "grid"})", "reseau inconnu : grid", "unknown pattern : grid"},
      {"pattern", R"({"axis": "x", "type": "circular", "second": {"axis": "y"}})",
       "second : reseau rectangulaire seulement", "second : rectangular patterns only"},
      {"pattern", R"({"axis": "x", "second": {"count": 2}})", "argument manquant : axis", "missing argument : axis"},
      {"remove_body", "{}", "argument manquant : body", "missing argument : body"},
      {"remove_body", R"({"body": [0, "Nope"]})", "corps introuvable : \"Nope\"", "body not found : \"Nope\""},
  };
  expect_errors(app, cases);
  EXPECT_EQ(app.journal->done.size(), steps);
}

// Each feature is undone once checked, so that the next one is evaluated on the two plain bodies.
TEST(BodyTools, EachToolAddsItsFeature) {
  auto app = two_bodies();
  // Face indices belong to one evaluation, so the top face is looked up on the two plain bodies
  // just before the shell uses it.
  const std::size_t top = box_face(app, {0, 0, 1});
  Json shell = ok(app, "shell", "{\"thickness\": 1, \"faces\": [" + std::to_string(top) + "], \"name\": \"Creux\"}");
  EXPECT_EQ(shell["name"], "Creux");
  EXPECT_EQ(shell["status"], "ok") << shell;
  Json k = kind_of_last(app)["Shell"];
  EXPECT_EQ(k["thickness"], 1.0);
  // ASSERT stops the test here, because the next check reads element 0.
  ASSERT_EQ(k["faces"].size(), 1u);
  // The feature stores a face name, not just the index it was given. `top` was found before the
  // shell was added while the names are read after it, so this also needs the same name to stand
  // at that index.
  EXPECT_EQ(k["faces"][0]["name"], topology(app).names.at(top));
  ok(app, "undo", "{}");

  // The id is taken before the call. The mirror then gets the body by name, and the stored feature
  // must hold the matching id.
  const doc::BodyId second = app.evaluation->bodies.at(1).id;
  ok(app, "mirror", std::string(R"({"plane": "xz", "body": ")") + app.evaluation->bodies.at(1).name + "\"}");
  EXPECT_EQ(kind_of_last(app), json(R"({"Mirror": {"plane": {"Base": "XZ"}}})"));
  EXPECT_EQ(active_part_of(app).features.back().body, second);
  ok(app, "undo", "{}");
  // A datum that names no feature is refused by the insertion.
  EXPECT_TRUE(call(app, "mirror", R"({"plane": {"datum": 12}})").ends_with(" : F12 n'existe pas"));

  // With only an axis given, a linear pattern takes 3 copies at a spacing of 10. The circular one
  // below also takes 3, but its spacing is 360, a full turn. The axis is accepted as "z" or "Z"
  // and stored in upper case.
  ok(app, "pattern", R"({"axis": "z"})");
  Json p = kind_of_last(app)["Pattern"];
  EXPECT_EQ(p["circular"], false);
  EXPECT_EQ(p["first"]["axis"], json(R"({"Base": "Z"})"));
  EXPECT_EQ(p["first"]["count"], 3u);
  EXPECT_EQ(p["first"]["spacing"], 10.0);
  ok(app, "undo", "{}");
  ok(app, "pattern", R"({"type": "circular", "axis": "Z"})");
  p = kind_of_last(app)["Pattern"];
  EXPECT_EQ(p["circular"], true);
  EXPECT_EQ(p["first"]["count"], 3u);
  EXPECT_EQ(p["first"]["spacing"], 360.0);
  ok(app, "undo", "{}");
  // The second direction has its own default spacing: it gets 10, not the 50 given for the first.
  ok(app, "pattern", R"({"axis": "x", "count": 2, "spacing": 50, "second": {"axis": "y", "count": 2}})");
  p = kind_of_last(app)["Pattern"];
  EXPECT_EQ(p["second"]["count"], 2u);
  EXPECT_EQ(p["second"]["spacing"], 10.0);
  ok(app, "undo", "{}");

  // An empty list is accepted here and still adds a feature, unlike combine, which refuses empty
  // tools.
  ok(app, "remove_body", R"({"body": []})");
  EXPECT_EQ(kind_of_last(app), json(R"({"RemoveBody": {"bodies": []}})"));
  ok(app, "undo", "{}");

  // Kept for the last check of this test, which compares the stored body id after the cut has been
  // made and undone.
  const doc::BodyId cube = app.evaluation->bodies.at(1).id;
  // The target is given by name and the tool body by index, so both forms of reference are covered
  // in one call. "cut" is stored as "Difference", and keep_tools is false when left out.
  Json cut = ok(
      app, "combine",
      std::string(R"({"target": ")") + app.evaluation->bodies.at(0).name + R"(", "tools": [1], "operation": "cut"})");
  EXPECT_EQ(cut["status"], "ok") << cut;
  Json c = kind_of_last(app)["Combine"];
  EXPECT_EQ(c["op"], "Difference");
  EXPECT_EQ(c["keep_tools"], false);
  EXPECT_EQ(c["tools"].size(), 1u);
  ok(app, "undo", "{}");
  // A point near the small cube names its body.
  ok(app, "remove_body", R"({"body": {"near": [105, 5, 12]}})");
  // The point is 65 mm past the end of the box in x, so the cube is clearly the nearer body. The
  // whole feature kind is compared, which also proves that no other body is listed.
  EXPECT_EQ(active_part_of(app).features.back().kind,
            doc::FeatureKind(doc::feature_kind::RemoveBody{doc::RemoveBodyFeature{{cube}}}));
}

TEST(MeasureTool, FacesEdgesDistancesAndAngles) {
  auto app = two_bodies();
  const auto& t = topology(app);
  const std::size_t top = box_face(app, {0, 0, 1}), bottom = box_face(app, {0, 0, -1});
  Json faces =
      ok(app, "measure",
         "{\"a\": {\"face\": " + std::to_string(top) + "}, \"b\": {\"face\": " + std::to_string(bottom) + "}}");
  EXPECT_EQ(faces["a"]["surface"], "plane");
  // The top face is 40 x 30 = 1200.
  EXPECT_NEAR(faces["a"]["area"].get<double>(), 1200, 1e-6);
  EXPECT_EQ(faces["a"]["radius"], nullptr);
  EXPECT_NEAR(faces["distance"].get<double>(), 10, 1e-6);
  // The angle is taken between outward normals. Top and bottom face opposite ways, which gives 180
  // degrees, and such faces still count as parallel.
  EXPECT_NEAR(faces["angle"].get<double>(), 180, 1e-9);
  EXPECT_EQ(faces["parallel"], true);
  EXPECT_NEAR(faces["points"][0][2].get<double>(), 10, 1e-6);
  EXPECT_NEAR(faces["points"][1][2].get<double>(), 0, 1e-6);

  // A straight edge lying in the top face: its chord is square to the face's normal.
  std::optional<std::size_t> edge;
  // An edge borders two faces and the top may be on either side, so both are tested. The loop ends
  // at the first match.
  for (std::size_t i = 0; i < t.edges.size() && !edge; ++i)
    if (t.edges[i].face_a == top || t.edges[i].face_b == top) edge = i;
  // The optional is dereferenced from here on, so the test must stop if no edge was found.
  ASSERT_TRUE(edge);
  Json across =
      ok(app, "measure",
         "{\"a\": {\"face\": " + std::to_string(top) + "}, \"b\": {\"edge\": " + std::to_string(*edge) + "}}");
  EXPECT_NEAR(across["distance"].get<double>(), 0, 1e-6);
  EXPECT_NEAR(across["angle"].get<double>(), 90, 1e-6);
  // The edge lies in the face's plane, yet parallel is false: the edge is compared with the
  // normal, at 90 degrees to it.
  EXPECT_EQ(across["parallel"], false);
  Json one = ok(app, "measure", "{\"a\": {\"edge\": " + std::to_string(*edge) + "}}");
  // Without `b` the reply holds only `a`, with no distance, angle or points.
  EXPECT_EQ(one.size(), 1u);
  EXPECT_EQ(one["a"]["radius"], nullptr);
  EXPECT_EQ(one["a"]["edge"], *edge);

  const std::string last = std::to_string(t.edges.size());
  // An edge given as text or as a negative number is treated as if no reference had been given,
  // while a whole number past the end is reported as not found. The last row has a valid `a`, so
  // it shows that `b` is checked too.
  const ErrorRow cases[] = {
      {"measure", R"({"a": {"edge": "3"}})", "argument manquant : face | edge", "missing argument : face | edge"},
      {"measure", R"({"a": {"edge": -1}})", "argument manquant : face | edge", "missing argument : face | edge"},
      {"measure", R"({"a": 3})", "a : objet attendu, 3", "a: an object expected, 3"},
      {"measure", R"({"a": {"face": "Nowhere"}})", "face introuvable : \"Nowhere\"", "face not found : \"Nowhere\""},
      {"measure", R"({"a": {"edge": 0}, "b": {"edge": 100000}})", "arete introuvable : 100000",
       "edge not found : 100000"},
  };
  expect_errors(app, cases);

  auto round = app::init_app_state(doc::Settings{}, doc::new_document());
  ok(round, "primitive", R"({"shape": "cylinder", "radius": 5, "height": 20})");
  const auto& rt = topology(round);
  // No face order is assumed: each face is measured, and the radius is checked on those reported
  // as a cylinder.
  for (std::size_t i = 0; i < rt.faces.size(); ++i) {
    Json m = ok(round, "measure", "{\"a\": {\"face\": " + std::to_string(i) + "}}");
    if (m["a"]["surface"] == "cylinder") {
      EXPECT_NEAR(m["a"]["radius"].get<double>(), 5, 1e-9);
    }
  }
  // One circular edge is enough, so the loop stops after the first. Its radius is that of the
  // cylinder, 5.
  for (std::size_t i = 0; i < rt.edges.size(); ++i)
    if (rt.edges[i].circle) {
      EXPECT_NEAR(ok(round, "measure", "{\"a\": {\"edge\": " + std::to_string(i) + "}}")["a"]["radius"].get<double>(),
                  5, 1e-9);
      break;
    }
}

TEST(MassPropertiesTool, TheMeasuredSolidAndItsMass) {
  auto app = extruded_block_state();
  Json m = ok(app, "mass_properties", "{}");
  // 40 x 30 x 10 = 12,000 mm3. The area below is twice the sum of the three face sizes, 2 x (1200
  // + 400 + 300) = 3800 mm2.
  EXPECT_NEAR(m["volume_mm3"].get<double>(), 12000, 1e-6);
  EXPECT_NEAR(m["area_mm2"].get<double>(), 2 * (1200 + 400 + 300), 1e-6);
  EXPECT_NEAR(m["center"][0].get<double>(), 20, 1e-6);
  EXPECT_NEAR(m["center"][2].get<double>(), 5, 1e-6);
  EXPECT_NEAR(m["size"][0].get<double>(), 40, 1e-3);
  EXPECT_NEAR(m["size"][1].get<double>(), 30, 1e-3);
  EXPECT_NEAR(m["size"][2].get<double>(), 10, 1e-3);
  // With no material on the part, density and mass are null rather than zero, while the geometric
  // values are still given.
  EXPECT_EQ(m["material"], nullptr);
  EXPECT_EQ(m["density_kg_m3"], nullptr);
  EXPECT_EQ(m["mass_kg"], nullptr);
  // The material is set directly on the part and not through a tool, so it adds no journal step
  // and the count at the end stays at the two steps of the setup.
  active_part_of(app).material = doc::Material{"Acier", 7850};
  m = ok(app, "mass_properties", "{}");
  EXPECT_EQ(m["material"], "Acier");
  // The factor 1e-9 turns mm3 into m3: 7850 kg/m3 x 12,000 mm3 x 1e-9 = 0.0942 kg.
  EXPECT_NEAR(m["mass_kg"].get<double>(), 7850 * 12000 * 1e-9, 1e-12);
  EXPECT_EQ(app.journal->done.size(), 2u);  // reading changes nothing
}

TEST(EntryBuilders, GeometryEdgesSkipTheUnnameableAndSketchPointsTheAxisEnds) {
  std::vector<features::TopologyEdge> edges(4);
  // Degenerate edges get no entry, but the others keep their index in the full list: the first
  // entry below has index 2, not 0. A client can therefore pass that index back to a tool.
  edges[0].degenerate = edges[1].degenerate = true;
  // Only one side is set, so the other must come out as null in `faces`. This edge also has no
  // points, which gives a midpoint at zero.
  edges[2].face_a = 3;
  edges[2].length = 7;
  edges[3].face_a = 1;
  edges[3].face_b = 3;
  edges[3].circle = kernel::adapter::CircleData{{0, 0, 0}, {0, 0, 1}, 2};
  edges[3].points = {{2, 0, 0}, {0, 2, 0}};
  Json entries = geometry_edge_entries(edges, 400);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], json(R"({"index": 2, "faces": [3, null], "length": 7.0, "midpoint": [0.0, 0.0, 0.0],
                                 "circle": null})"));
  EXPECT_EQ(entries[1]["circle"], json(R"({"axis": [0.0, 0.0, 1.0], "center": [0.0, 0.0, 0.0], "radius": 2.0})"));
  // The limit counts the entries produced, not the edges read. With a limit of 1 the two
  // degenerate edges are passed over and edge 2 is still returned.
  EXPECT_EQ(geometry_edge_entries(edges, 1).size(), 1u);

  auto s = sketch::empty_sketch();
  // An empty sketch already lists one point, the fixed origin P0. The `origin` key appears on that
  // entry and is left out for the ordinary point below.
  EXPECT_EQ(sketch_point_entries(s), json(R"([{"id": "P0", "at": [0.0, 0.0], "fixed": true, "origin": true}])"));
  sketch::add_point(s, 3, 4);
  // The added point is the second entry but its id is P3, so a position in this list must not be
  // used as a point id.
  EXPECT_EQ(sketch_point_entries(s)[1], json(R"({"id": "P3", "at": [3.0, 4.0], "fixed": false})"));

  // One row per body that has a face range, in body order.
  features::BodyList bodies(2);
  bodies[0].name = "Corps1";
  bodies[1].name = "Corps2";
  // There are three ranges for two bodies: the third has no body and gives no row. The end of a
  // range equals the start of the next, so the end is not part of it: faces 0 to 5 belong to
  // Corps1 and 6 to 8 to Corps2.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges{{0, 6}, {6, 9}, {9, 12}};
  EXPECT_EQ(body_rows(bodies, ranges),
            json(R"([{"faces": [0, 6], "name": "Corps1"}, {"faces": [6, 9], "name": "Corps2"}])"));
  // The opposite case: with one range for two bodies, the second body gets no row.
  EXPECT_EQ(body_rows(bodies, std::span(ranges).first(1)).size(), 1u);
}

}  // namespace
}  // namespace vx::tools
