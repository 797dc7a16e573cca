/*
 * Creates and edits Form features through the tools, then checks the stored cage, the solid
 * evaluated from it and the undo journal. The tools number features from 1, while the helpers here
 * index the part's feature list from 0, so id 1 is `form_of(app, 0)`. Arguments are mostly raw
 * JSON text; `ok` serves calls that must succeed and `call` gives a refusal as text starting with
 * "error: ". A call can succeed while the feature it leaves behind fails to build, which shows in
 * the answer's `status`.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

// Gives a reference into the live document, so a test that compares before and after an edit
// copies the cage first. It throws if the index is past the list or the feature is not a Form.
const doc::FormFeature& form_of(const app::AppState& app, std::size_t at) {
  return std::get<doc::feature_kind::Form>(app.document->parts[0].features.at(at).kind).value;
}

// Goes through the `mass_properties` tool, so it measures the evaluated part, all its bodies
// together, and not the cage.
double volume_of(app::AppState& app) { return ok(app, "mass_properties", "{}")["volume_mm3"].get<double>(); }

// Every vertex of the cage, as a selection argument.
Json all_vertices(const doc::Cage& cage) {
  // The list holds vertex indices, 0 to 25 for the default box, not coordinates.
  Json list = Json::array();
  for (std::size_t i = 0; i < cage.vertices.size(); ++i) list.push_back(record::num_u(i));
  return list;
}

TEST(FormTools, CreateFormMakesAPrimitiveCageAndChoosesHowItJoins) {
  auto app = fresh_state();
  Json made = ok(app, "create_form", R"({"shape": "box"})");
  EXPECT_EQ(made["id"], 1);
  EXPECT_EQ(made["status"], "ok");
  EXPECT_EQ(made["cage"]["vertex_count"], 26);  // 3 x 3 x 3 lattice points less the centre
  // Six sides of 2 x 2 quads.
  EXPECT_EQ(made["cage"]["face_count"], 24);
  EXPECT_EQ(made["cage"]["closed"], true);
  EXPECT_EQ(made["cage"]["vertices"][0]["at"], json("[-10.0, -10.0, -10.0]"));  // 20 mm sides
  EXPECT_EQ(form_of(app, 0).op, doc::BooleanOp::Union);                         // nothing to join yet
  EXPECT_EQ(form_of(app, 0).smoothness, 3u);

  // With a body in the part, a new Form is a body of its own; its cage moved by `position`.
  ok(app, "primitive", R"({"shape": "box", "width": 5, "depth": 5, "height": 5})");
  // This is the third feature, after the first Form and the primitive, hence index 2 below.
  ok(app, "create_form", R"({"shape": "box", "size": 10, "position": [100, 0, 0]})");
  EXPECT_EQ(form_of(app, 2).op, doc::BooleanOp::NewBody);
  double x = 0;
  for (const auto& v : form_of(app, 2).cage.vertices) x += v[0];
  // The box cage is symmetric about its position, so the mean x of its vertices is the position's
  // x: a 10 mm box at 100 spans 95 to 105.
  EXPECT_NEAR(x / static_cast<double>(form_of(app, 2).cage.vertices.size()), 100.0, 1e-9);

  // Smoothness outside 1 to 5, or no whole number, is refused rather than brought into range.
  for (const char* given : {"0", "9", "\"3\""})
    EXPECT_EQ(call(app, "create_form", std::string(R"({"shape": "sphere", "smoothness": )") + given + "}"),
              std::string("error: smoothness : entier de 1 a 5 attendu, ") + given);
  // Both ends of the range and a value inside it are accepted, and `form_info` reads back the
  // number given.
  for (const std::uint32_t kept : {1u, 5u, 2u}) {
    Json r = ok(app, "create_form", R"({"shape": "sphere", "smoothness": )" + std::to_string(kept) + "}");
    EXPECT_EQ(ok(app, "form_info", Json::object({{"id", r["id"]}}))["smoothness"], kept);
  }
  // Three features from above and the three accepted spheres make six; the three refused values
  // left no step.
  EXPECT_EQ(app.journal->done.size(), 6u);  // one step per feature
}

TEST(FormTools, ArgumentErrorsChangeNothing) {
  auto app = fresh_state();
  // The sketch takes id 1, so the rows below can name a feature that exists but is not a Form, as
  // well as id 5, which does not exist.
  ok(app, "create_sketch", "{}");
  // Each row holds the tool, its arguments and the expected message in French and in English.
  const ErrorRow rows[] = {
      {"create_form", "{}", "argument manquant : shape", "missing argument : shape"},
      {"create_form", R"({"shape": 3})", "shape : texte attendu, 3", "shape: text expected, 3"},
      {"create_form", R"({"shape": "cone"})", "forme inconnue : cone", "unknown shape : cone"},
      {"create_form", R"({"shape": "box", "size": [10, 20]})", "size : nombre ou liste de 3 nombres",
       "size : a number or a list of 3 numbers"},
      {"create_form", R"({"shape": "box", "diameter": "x"})", "diameter : nombre attendu, \"x\"",
       "diameter: a number expected, \"x\""},
      {"create_form", R"({"shape": "box", "position": [1, 2]})", "position : [x, y, z] attendu",
       "position : [x, y, z] expected"},
      {"form_info", "{}", "argument manquant : id", "missing argument : id"},
      {"form_info", R"({"id": 1})", "F1 n'est pas une forme", "F1 is not a form"},
      {"form_info", R"({"id": 5})", "fonction introuvable : F5", "feature not found : F5"},
      {"edit_form", R"({"id": 1, "operations": []})", "F1 n'est pas une forme", "F1 is not a form"},
  };
  expect_errors(app, rows);
  // Only the sketch and its single step remain after all the refusals.
  EXPECT_EQ(app.document->parts[0].features.size(), 1u);
  EXPECT_EQ(app.journal->done.size(), 1u);
}

TEST(FormTools, EditFormAppliesEveryOperationAsOneStepOrNone) {
  auto app = fresh_state();
  ok(app, "create_form", R"({"shape": "box"})");
  // A copy, since the edits below change the document's own cage.
  const doc::Cage before = form_of(app, 0).cage;

  // Leaving `operations` out is refused, whereas an empty list is accepted further down.
  EXPECT_EQ(call(app, "edit_form", R"({"id": 1})"), "error: argument manquant : operations");
  // Operations are counted from 0 in the message, so the second one is "operation 1". The move
  // before it is valid, yet the cage must stay untouched: the list is applied whole or not at all.
  EXPECT_EQ(call(app, "edit_form",
                 R"({"id": 1, "operations": [{"op": "move", "vertices": [0], "delta": [0, 0, 5]}, {"op": "twist"}]})"),
            "error: operation 1 : operation inconnue : twist");
  EXPECT_EQ(form_of(app, 0).cage, before);
  EXPECT_EQ(app.journal->done.size(), 1u);

  // No operation and a smoothness: only the smoothness changes.
  Json smoother = ok(app, "edit_form", R"({"id": 1, "operations": [], "smoothness": 2})");
  // The answer to an edit sums up the cage without listing its vertices, unlike the answer to
  // `create_form`.
  EXPECT_EQ(smoother["cage"], json(R"({"vertex_count": 26, "face_count": 24, "closed": true})"));
  EXPECT_EQ(form_of(app, 0).smoothness, 2u);
  EXPECT_EQ(form_of(app, 0).cage, before);

  // Both operations work on one cage in order: vertex 0 goes from z = -10 to -5, then face 0 is
  // extruded, which adds faces to the 24.
  Json edited = ok(app, "edit_form", R"({"id": 1, "operations": [{"op": "move", "vertices": [0], "delta": [0, 0, 5]},
                                                               {"op": "extrude", "faces": [0], "distance": 4}]})");
  EXPECT_EQ(edited["id"], 1);
  EXPECT_EQ(edited["status"], "ok");
  EXPECT_GT(edited["cage"]["face_count"].get<std::size_t>(), 24u);
  EXPECT_EQ(form_of(app, 0).cage.vertices[0][2], before.vertices[0][2] + 5);
  EXPECT_EQ(form_of(app, 0).smoothness, 2u);  // kept when not given
  // The creation, the smoothness change and the edit with two operations make three steps; the
  // refused calls add none.
  EXPECT_EQ(app.journal->done.size(), 3u);
  // One undo takes back both the move and the extrusion, as they form a single step.
  ok(app, "undo", "{}");
  EXPECT_EQ(form_of(app, 0).cage, before);
}

TEST(FormTools, TheFormsBodyFollowsItsCage) {
  auto app = fresh_state();
  ok(app, "create_form", R"({"shape": "box", "smoothness": 2})");
  Json geometry = ok(app, "geometry", R"({"edges": false})");
  ASSERT_EQ(geometry["bodies"].size(), 1u);
  EXPECT_EQ(geometry["face_count"], 24);  // one face per cage quad
  // Kept as the reference for the scaled, moved and restored volumes below.
  const double rounded = volume_of(app);
  EXPECT_GT(rounded, 0.5 * 8000.0);  // inside the 20 mm cage, well outside its inscribed ball
  EXPECT_LT(rounded, 8000.0);

  // The limit surface scales and moves with its cage.
  Json twice = Json::object(
      {{"id", 1},
       {"operations", Json::array({Json::object(
                          {{"op", "scale"}, {"vertices", all_vertices(form_of(app, 0).cage)}, {"factor", 2}})})}});
  EXPECT_EQ(ok(app, "edit_form", twice)["status"], "ok");
  // Doubling the cage in three directions multiplies the volume by 2 * 2 * 2 = 8.
  EXPECT_NEAR(volume_of(app), 8 * rounded, 1e-6 * rounded);
  Json moved = Json::object({{"id", 1},
                             {"operations", Json::array({Json::object({{"op", "move"},
                                                                       {"vertices", all_vertices(form_of(app, 0).cage)},
                                                                       {"delta", json("[100, 0, 0]")}})})}});
  ok(app, "edit_form", moved);
  // Moving the whole cage by 100 mm leaves the volume as it was.
  EXPECT_NEAR(volume_of(app), 8 * rounded, 1e-6 * rounded);
  // Two undos, one for the move and one for the scale, to get back to the first cage.
  ok(app, "undo", "{}");
  ok(app, "undo", "{}");
  EXPECT_NEAR(volume_of(app), rounded, 1e-9 * rounded);

  // A cage squeezed onto one point makes no body: the feature fails and says why.
  Json squeezed = Json::object(
      {{"id", 1},
       {"operations", Json::array({Json::object(
                          {{"op", "scale"}, {"vertices", all_vertices(form_of(app, 0).cage)}, {"factor", 0}})})}});
  // The call itself succeeds and the edit is made; the failure is reported in the answer as the
  // feature's status and error.
  Json failed = ok(app, "edit_form", squeezed);
  EXPECT_EQ(failed["status"], "error");
  EXPECT_EQ(failed["error"], "le solide resultat est vide");
  EXPECT_EQ(ok(app, "geometry", "{}")["bodies"].size(), 0u);
}

TEST(FormTools, FormsCutJoinOrStandBesideTheBlock) {
  // An 8 mm cage inside the 40 x 30 x 10 block, at its middle height.
  struct Case {
    const char* operation;
    std::size_t bodies;
    int sign;  // of the Form's volume in the part's
  };
  // The Form's own volume, measured in a state where it is alone. The cases below use it as the
  // expected change to the block's volume, so no figure for the rounded shape is written down.
  double form = 0;
  {
    auto alone = fresh_state();
    ok(alone, "create_form", R"({"shape": "box", "size": 8, "position": [20, 15, 5]})");
    form = volume_of(alone);
  }
  // The change must stand well above the 12 mm3 tolerance used below, or the three operations
  // could not be told apart.
  ASSERT_GT(form, 100.0);
  // The cage spans 16 to 24, 11 to 19 and 1 to 9, so it lies wholly inside the block. A difference
  // hollows the block and removes the Form's volume, a union adds nothing, and a new body overlaps
  // the block and is counted in full beside it.
  for (const Case& c : {Case{"difference", 1, -1}, Case{"union", 1, 0}, Case{"new_body", 2, 1}}) {
    SCOPED_TRACE(c.operation);
    auto app = extruded_block_state();
    Json made =
        ok(app, "create_form",
           std::string(R"({"shape": "box", "size": 8, "position": [20, 15, 5], "operation": ")") + c.operation + "\"}");
    EXPECT_EQ(made["status"], "ok");
    EXPECT_EQ(ok(app, "geometry", R"({"faces": false, "edges": false})")["bodies"].size(), c.bodies);
    // The block is 40 * 30 * 10 = 12000 mm3.
    EXPECT_NEAR(volume_of(app), 12000.0 + c.sign * form, 1e-3 * 12000.0);
  }
}

TEST(FormTools, AnOpenCageMakesASheetAndNoBody) {
  auto app = extruded_block_state();
  // The sheet lies at z = 30, clear of the 10 mm high block. An open cage is a valid result, so
  // the status is "ok".
  Json sheet = ok(app, "create_form", R"({"shape": "plane", "size": 20, "position": [0, 0, 30]})");
  EXPECT_EQ(sheet["status"], "ok");
  EXPECT_EQ(sheet["cage"]["closed"], false);
  // The one body is the block; the sheet is not counted as a body and adds no volume.
  EXPECT_EQ(ok(app, "geometry", R"({"faces": false, "edges": false})")["bodies"].size(), 1u);
  EXPECT_NEAR(volume_of(app), 12000.0, 1e-6);
}

TEST(FormTools, ADamagedCageIsRefusedBeforeItIsRead) {
  // As a document file can hold it: a face naming a vertex past the list.
  auto app = fresh_state();
  ok(app, "create_form", R"({"shape": "box"})");
  auto& form = std::get<doc::feature_kind::Form>(app.document->parts[0].features[0].kind).value;
  // The box has vertices 0 to 25, so 40 points past the list. Writing straight into the document
  // goes round the tools and records no step.
  form.cage.faces[3][2] = 40;
  // A copy to compare with later, because `form` refers to the live cage.
  const doc::Cage damaged = form.cage;
  const ErrorRow rows[] = {
      {"form_info", R"({"id": 1})", "la face 3 de la cage designe un sommet absent (26 sommets)",
       "cage face 3 names a missing vertex (26 vertices)"},
      {"edit_form", R"({"id": 1, "operations": [{"op": "subdivide", "faces": [3]}]})",
       "la face 3 de la cage designe un sommet absent (26 sommets)",
       "cage face 3 names a missing vertex (26 vertices)"},
  };
  expect_errors(app, rows);
  // The refused edit neither repairs the cage nor changes it further, and the journal still holds
  // only the creation.
  EXPECT_EQ(form_of(app, 0).cage, damaged);
  EXPECT_EQ(app.journal->done.size(), 1u);
}

}  // namespace
}  // namespace vx::tools
