/*
 * Checks planar sketch editing at three levels. apply_sketch_edit runs on bare sketches, and its
 * compact JSON answer or error text is compared along with the geometry left behind.
 * constraint_index_map is checked alone, since it tells where a constraint stands after an edit.
 * The tool tests then run whole commands on a part and look at the stored sketch, the bindings on
 * its dimensions and the undo journal together. Entities are named by their index, so the expected
 * names depend on the order in which each sketch is built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "sketch/model/model.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/handler_support.hpp"
#include "tools/sketch_edit.hpp"

namespace vx::tools {
namespace {

namespace k = sketch::kind;

// A 40 x 30 rectangle from the origin (P3..P6, L2 bottom, L3 right, L4 top, L5 left, constraints 0..3), a
// circle of radius 10 about P7 (100, 0), and an arc of radius 4 about P8 (150, 0) from 0 to 90 degrees
// with its ends P9 and P10.
sketch::Sketch shapes() {
  auto s = sketch::empty_sketch();
  sketch::add_rectangle(s, 0, 0, 40, 30);
  sketch::add_circle(s, sketch::add_point(s, 100, 0), 10);
  sketch::add_arc(s, sketch::add_point(s, 150, 0), 4, 0, std::numbers::pi / 2);
  return s;
}

// Runs one operation on s in place and flattens both outcomes into one string, so a test compares
// success and failure the same way.
std::string edit(sketch::Sketch& s, std::string_view op, std::string_view args) {
  auto r = apply_sketch_edit(s, op, json(args));
  return r ? record::to_compact(*r) : "error: " + r.error();
}

TEST(SketchEdit, ArgumentsAreReadInOrderWithTheirOwnTexts) {
  struct Case {
    const char* op;
    const char* args;
    const char* answer;
  };
  // Some rows pass two bad arguments to fix which is reported first: with factor 0 and base 3 the
  // answer is about factor, and a trim without a position complains of at before item 5. Operation
  // names are case-sensitive, so Fillet is refused. The pattern bound also applies to the product:
  // 101 x 100 = 10100 is refused although each count is under 10 000.
  const Case cases[] = {
      {"Fillet", "{}",
       "error: operation inconnue : Fillet (fillet, chamfer, trim, extend, offset, mirror, circular_pattern, "
       "rectangular_pattern, scale, construction, centerline)"},
      {"scale", "{}", "error: argument manquant : factor"},
      {"scale", R"({"factor": "2"})", "error: factor : nombre attendu"},
      {"scale", R"({"factor": 0, "base": 3})", "error: factor : positif"},
      {"scale", R"({"factor": -1})", "error: factor : positif"},
      {"scale", R"({"factor": 2, "base": [1]})", "error: base : [x, y] attendu"},
      {"scale", R"({"factor": 2})",
       "error: items : liste de noms d'elements attendue (P3, L2, C0, A1, L2.start\u2026)"},
      {"trim", R"({"item": 5})", "error: at : [x, y] attendu"},
      {"trim", R"({"at": [0, 0], "item": 5})", "error: argument manquant : item"},
      {"trim", R"({"at": [0, 0], "item": "L99"})", "error: element d'esquisse introuvable : L99"},
      {"trim", R"({"at": [0, 0], "item": "P3"})", "error: trim : segment, cercle ou arc attendu"},
      {"trim", R"({"at": [110, 0], "item": "C0"})", "error: trim : rien a couper"},
      {"extend", R"({"at": [110, 0], "item": "C0"})", "error: extend : segment, cercle ou arc attendu"},
      {"offset", R"({"items": ["C0"]})", "error: argument manquant : distance"},
      {"mirror", R"({"axis": 5, "items": []})", "error: argument manquant : axis"},
      {"mirror", R"({"axis": "P3", "items": []})", "error: axis : segment ou axe (x_axis, y_axis) attendu"},
      {"fillet", R"({"point": "L2", "radius": 2})", "error: point : sommet de coin attendu (P<n>, L<n>.end\u2026)"},
      {"fillet", R"({"radius": 2})", "error: argument manquant : point"},
      {"fillet", R"({"point": "P3"})", "error: argument manquant : radius"},
      {"chamfer", R"({"point": "P3"})", "error: argument manquant : distance"},
      {"chamfer", R"({"point": "P3", "distance": "1"})", "error: distance : nombre attendu"},
      {"fillet", R"({"point": "P3", "radius": 100})", "error: coin impossible : TooLarge"},
      {"fillet", R"({"point": "P7", "radius": 1})", "error: coin impossible : NotACorner"},
      {"circular_pattern", R"({"center": "C0", "items": ["C0"]})",
       "error: center : point attendu (P<n>, origin, C0.center\u2026)"},
      {"circular_pattern", R"({"center": "origin", "angle": "x", "items": ["C0"]})", "error: angle : nombre attendu"},
      // Counts are whole numbers up to the copy bound; nothing is rounded or replaced by a default.
      {"circular_pattern", R"({"center": "origin", "count": 2.5, "items": ["C0"]})",
       "error: count : entier de 2 a 10 000 attendu, 2.5"},
      {"circular_pattern", R"({"center": "origin", "count": 1, "items": ["C0"]})",
       "error: count : entier de 2 a 10 000 attendu, 1"},
      {"circular_pattern", R"({"center": "origin", "count": 1000000000, "items": ["C0"]})",
       "error: count : entier de 2 a 10 000 attendu, 1000000000"},
      {"rectangular_pattern", R"({"first": {"vector": [1, 0], "count": -3}, "items": []})",
       "error: first.count : entier de 1 a 10 000 attendu, -3"},
      {"rectangular_pattern", R"({"first": {"vector": [1, 0], "count": 101}, "second": {"vector": [0, 1], "count": 100},
                                  "items": []})",
       "error: 10100 exemplaires : au plus 10 000 par fonction"},
      {"rectangular_pattern", R"({"items": []})", "error: argument manquant : first"},
      {"rectangular_pattern", R"({"first": 5, "items": []})", "error: first.vector : [x, y] attendu"},
      {"rectangular_pattern", R"({"first": {"vector": [0, 0]}, "items": []})", "error: first.vector : direction nulle"},
      {"rectangular_pattern", R"({"first": {"vector": [1, 0]}, "second": {"count": 2}, "items": []})",
       "error: second.vector : [x, y] attendu"},
      {"construction", R"({"items": ["P3"]})", "error: construction : element non pris en charge Point(3)"},
      {"centerline", R"({"items": ["L2", "C0"]})", "error: centerline : element non pris en charge Circle(0)"},
      {"centerline", R"({"items": ["S0"]})", "error: element d'esquisse introuvable : S0"},
  };
  for (const auto& c : cases) {
    auto s = shapes();
    EXPECT_EQ(edit(s, c.op, c.args), c.answer) << c.op << " " << c.args;
  }
}

TEST(SketchEdit, OperationsAnswerWhatTheyMade) {
  {
    auto s = shapes();
    // Arc A0 exists already, so the fillet's arc is A1; likewise the chamfer below adds L6 after
    // L0 to L5. L2.end names the corner at (40, 0) through its line instead of by point number.
    EXPECT_EQ(edit(s, "fillet", R"({"point": "P3", "radius": 2})"), R"({"created":"A1"})");
    EXPECT_EQ(s.arcs.size(), 2u);
    EXPECT_NEAR(s.arcs[1].radius, 2.0, 1e-9);
    auto c = shapes();
    EXPECT_EQ(edit(c, "chamfer", R"({"point": "L2.end", "distance": 3})"), R"({"created":"L6"})");
  }
  {
    auto s = shapes();
    EXPECT_EQ(edit(s, "scale", R"({"factor": 2, "items": ["C0"]})"), R"({"factor":2.0})");
    EXPECT_NEAR(s.circles[0].radius, 20, 1e-12);
    EXPECT_NEAR(s.points[7].pos.x, 200, 1e-12);  // about the origin
    // The first scaling moved the centre from (100, 0) to (200, 0). This one uses that point as
    // its base, so the centre stays while the radius goes from 20 back to 10.
    EXPECT_EQ(edit(s, "scale", R"({"factor": 0.5, "base": [200, 0], "items": ["C0"]})"), R"({"factor":0.5})");
    EXPECT_NEAR(s.points[7].pos.x, 200, 1e-12);
    EXPECT_NEAR(s.circles[0].radius, 10, 1e-12);
  }
  {
    // Without count and angle: four instances over a full turn.
    for (const char* args : {R"({"center": "origin", "items": ["C0"]})"}) {
      auto s = shapes();
      EXPECT_EQ(edit(s, "circular_pattern", args), R"({"copies":3})") << args;
      ASSERT_EQ(s.circles.size(), 4u);
      // The answer's copies leave out the original. Four instances over 360 degrees stand 90
      // degrees apart, so C2, the second copy, is at 180 degrees: x = -100.
      EXPECT_NEAR(s.points[s.circles[2].center.index].pos.x, -100, 1e-9);
    }
    auto s = shapes();
    EXPECT_EQ(edit(s, "circular_pattern", R"({"center": "origin", "count": 3, "angle": 90, "items": ["C0"]})"),
              R"({"copies":2})");
    // A partial angle is spread from the first instance to the last: 90 / (3 - 1) = 45 degrees a
    // step, which puts C2 at 90 degrees, on (0, 100). A full turn is divided by the count instead,
    // or the last copy would land on the original.
    EXPECT_NEAR(s.points[s.circles[2].center.index].pos.y, 100, 1e-9);
  }
  {
    auto s = shapes();
    EXPECT_EQ(edit(s, "rectangular_pattern", R"({"first": {"vector": [2, 0], "count": 3, "spacing": 20},
                                                 "items": ["C0"]})"),
              R"({"copies":2})");
    ASSERT_EQ(s.circles.size(), 3u);
    // The vector gives a direction; its length 2 does not scale the step. Spacing is the whole
    // span: 20 / (3 - 1) = 10, hence centres at 110 and 120.
    EXPECT_NEAR(s.points[s.circles[1].center.index].pos.x, 110, 1e-9);
    EXPECT_NEAR(s.points[s.circles[2].center.index].pos.x, 120, 1e-9);
    auto g = shapes();
    // With no count of its own, first gets 2, so the grid is 2 x 2: four circles, three of them
    // copies.
    EXPECT_EQ(edit(g, "rectangular_pattern", R"({"first": {"vector": [1, 0]}, "second": {"vector": [0, 3],
                                                 "count": 2, "spacing": 5}, "items": ["C0"]})"),
              R"({"copies":3})");
    EXPECT_EQ(g.circles.size(), 4u);
  }
  {
    auto s = shapes();
    EXPECT_EQ(edit(s, "mirror", R"({"axis": "x_axis", "items": ["A0"]})"), R"({"arcs":1,"circles":0,"lines":0})");
    EXPECT_EQ(edit(s, "offset", R"({"distance": 2, "items": ["L2", "L3", "L4", "L5"]})"),
              R"({"arcs":0,"circles":0,"lines":4})");
    EXPECT_EQ(edit(s, "offset", R"({"distance": 2, "items": ["L2", "L4"]})"),
              "error: decalage impossible (courbes ouvertes ou trop pres)");
  }
  {
    auto s = shapes();
    sketch::add_line(s, sketch::add_point(s, 20, -10), sketch::add_point(s, 20, 40));  // L6 across the rectangle
    sketch::add_line(s, sketch::add_point(s, 60, 5), sketch::add_point(s, 80, 5));     // L7 short of the circle
    // The pick chooses the piece: (20, 35) lies on the part of L6 above the top side at y = 30. L6
    // survives the cut, so L7 keeps its number for the next call.
    EXPECT_EQ(edit(s, "trim", R"({"at": [20, 35], "item": "L6"})"), R"({"done":true})");
    EXPECT_EQ(edit(s, "extend", R"({"at": [79, 5], "item": "L7"})"), R"({"done":true})");
    // At y = 5 the circle about (100, 0) is met at x = 100 - sqrt(100 - 25), about 91.34, the near
    // side as seen from L7's end.
    EXPECT_NEAR(s.points[s.lines[7].b.index].pos.x, 100 - std::sqrt(75.0), 1e-6);
    EXPECT_EQ(edit(s, "extend", R"({"at": [0, 0], "item": "x_axis"})"), "error: extend : rien a prolonger");
  }
  {
    auto s = shapes();
    // Set beforehand to show that switching one flag on clears the other: construction removes
    // centerline here, and the centerline call further down does the reverse.
    s.lines[2].centerline = true;
    EXPECT_EQ(edit(s, "construction", R"({"items": ["L2", "C0", "A0", "x_axis"]})"), R"({"construction":true})");
    EXPECT_TRUE(s.lines[2].construction);
    EXPECT_FALSE(s.lines[2].centerline);
    EXPECT_TRUE(s.circles[0].construction && s.arcs[0].construction);
    EXPECT_EQ(s.lines[0], sketch::empty_sketch().lines[0]);
    // A value of on that is not a boolean counts as on.
    EXPECT_EQ(edit(s, "centerline", R"({"items": ["L2"], "on": "no"})"), R"({"centerline":true})");
    EXPECT_TRUE(s.lines[2].centerline);
    EXPECT_FALSE(s.lines[2].construction);
    EXPECT_EQ(edit(s, "construction", R"({"items": ["L2"], "on": false})"), R"({"construction":false})");
    EXPECT_FALSE(s.lines[2].construction);
    EXPECT_TRUE(s.lines[2].centerline);  // switching off leaves the other flag alone
  }
}

TEST(SketchEdit, ConstraintsAfterAnEditFindWhatContinuesThem) {
  const sketch::Sketch s = shapes();  // lines L2..L5, circle C0 about P7
  sketch::Sketch two = s;
  sketch::add_circle(two, sketch::add_point(two, 200, 0), 3);  // C1 about P11
  const sketch::Constraint h2 = k::Horizontal{sketch::LineId(2)};
  const sketch::Constraint v3 = k::Vertical{sketch::LineId(3)};
  const sketch::Constraint r5 = k::Radius{sketch::CircleId(0), 5};
  const sketch::Constraint r7 = k::Radius{sketch::CircleId(0), 7};
  const sketch::Constraint q3 = k::Radius{sketch::CircleId(1), 3};
  const sketch::Constraint q6 = k::Radius{sketch::CircleId(1), 6};
  const sketch::Constraint l4 = k::Length{sketch::LineId(4), 7};
  const auto with = [](sketch::Sketch base, std::vector<sketch::Constraint> constraints) {
    base.constraints = std::move(constraints);
    return base;
  };
  using Map = sketch::ConstraintMap;
  // The result has one entry for each constraint in before: its index in after, or nullopt when
  // nothing continues it. For {h2, h2, v3} against {v3, h2}, the first h2 takes index 1, the
  // second finds none left, and v3 takes 0.
  const auto map = [&](const sketch::Sketch& base, std::vector<sketch::Constraint> before, std::vector<sketch::Constraint> after) {
    return constraint_index_map(with(base, std::move(before)), with(base, std::move(after)));
  };
  // Equal texts, each taken once and in order.
  EXPECT_EQ(map(s, {h2, h2, v3}, {v3, h2}), (Map{1, std::nullopt, 0}));
  // A dimension whose value changed continues on its own entities, wherever it stands now.
  EXPECT_EQ(map(s, {h2, r5}, {v3, r7}), (Map{std::nullopt, 1}));
  // Value and place both change: r5 continues as r7 at index 1 and q3 as q6 at index 0, because
  // the circle is what ties them.
  EXPECT_EQ(map(two, {r5, q3}, {q6, r7}), (Map{1, 0}));
  // An equal constraint has priority: r7 is matched to itself, so r5 may not take it even though
  // it is on the same circle.
  EXPECT_EQ(map(s, {r5, r7}, {r7}), (Map{std::nullopt, 0}));
  // Never onto another kind or other entities, even left at its place.
  EXPECT_EQ(map(s, {r5, h2}, {l4, v3}), (Map{std::nullopt, std::nullopt}));
  EXPECT_EQ(map(two, {r5}, {q6}), (Map{std::nullopt}));
  EXPECT_EQ(map(s, {r5}, {}), (Map{std::nullopt}));
  // After an edit that removed points, the others are renumbered: a changed dimension continues as none.
  sketch::Sketch fewer = s;
  // With a point gone, the circle index 0 in r5 and r7 can no longer be taken to mean the same
  // circle.
  fewer.points.pop_back();
  EXPECT_EQ(constraint_index_map(with(s, {r5}), with(fewer, {r7})), (Map{std::nullopt}));
}

// Returns a reference into the live document, so a caller that needs the old state must copy it.
// The id must name an existing sketch feature: the pointer is used directly, and std::get throws
// for another kind.
const sketch::Sketch& stored_sketch(app::AppState& app, std::uint32_t id) {
  const doc::Feature* f = doc::find_feature(active_part_of(app), doc::FeatureId{id});
  return std::get<doc::feature_kind::Sketch>(f->kind).value.sketch;
}

TEST(SketchEditTools, FailuresChangeNothingAndEditsAreOneStepEach) {
  auto app = fresh_state();
  // Builds L2 to L5, C0 and L6 as feature 1. The extrusion after it is feature 2, the non-sketch
  // target in the refusals.
  ok(app, "create_sketch", R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 40, "height": 30},
                                             {"type": "circle", "center": [100, 0], "radius": 10},
                                             {"type": "line", "from": [60, 5], "to": [80, 5]}]})");
  ok(app, "extrude", R"({"sketch": 1, "distance": 10})");
  Json radius = ok(app, "dimension", R"({"sketch": 1, "items": ["C0"], "value": 10})");
  const std::string field = radius["field"].get<std::string>();
  ok(app, "bind", std::string(R"({"feature": 1, "field": ")") + field + R"(", "expression": "12"})");
  // A copy, taken once the setup is complete: the baseline for the refusals and for the undo at
  // the end.
  const sketch::Sketch before = stored_sketch(app, 1);
  const auto steps = app.journal->done.size();

  // Each row gives a tool, its arguments and the expected message in French and in English.
  // Deleting C0 together with x_axis shows that one forbidden item refuses the whole list, since
  // the sketch must stay equal to the copy.
  const ErrorRow refused[] = {
      {"sketch_edit", R"({"sketch": 1})", "argument manquant : op", "missing argument : op"},
      {"sketch_edit", R"({"sketch": 1, "op": "trim", "at": [110, 0], "item": "C0"})", "trim : rien a couper",
       "trim : nothing to trim"},
      {"sketch_edit", R"({"sketch": 2, "op": "trim"})", "F2 n'est pas une esquisse plane", "F2 is not a planar sketch"},
      {"move_sketch_point", R"({"sketch": 1, "point": "origin", "to": [1, 1]})",
       "origin est fixe (constrain type=unfix)", "origin is fixed (constrain type=unfix)"},
      {"move_sketch_point", R"({"sketch": 1, "point": "L0", "to": [1, 1]})", "L0 n'est pas un point",
       "L0 is not a point"},
      {"move_sketch_point", R"({"sketch": 1, "point": "L2.start", "to": [5]})", "argument manquant : to ([x, y])",
       "missing argument : to ([x, y])"},
      {"move_sketch_point", R"({"sketch": 1, "to": [5, 5]})", "argument manquant : point", "missing argument : point"},
      {"delete_sketch_items", R"({"sketch": 1, "items": ["C0", "x_axis"]})",
       "l'origine et les axes ne se suppriment pas", "the origin and axes cannot be deleted"},
      {"delete_sketch_items", R"({"sketch": 1, "items": ["P1"]})", "l'origine et les axes ne se suppriment pas",
       "the origin and axes cannot be deleted"},
  };
  expect_errors(app, refused);
  EXPECT_EQ(stored_sketch(app, 1), before);
  EXPECT_EQ(app.journal->done.size(), steps);

  // A fillet keeps the bound radius dimension and its binding.
  Json filleted = ok(app, "sketch_edit", R"({"sketch": 1, "op": "fillet", "point": "P3", "radius": 2})");
  // A0, since this sketch had no arc before. The fillet adds no line, so the loose line is still
  // L6 when its end is moved below.
  EXPECT_EQ(filleted["result"], json(R"({"created": "A0"})"));
  EXPECT_EQ(filleted["status"], "ok") << filleted;
  EXPECT_TRUE(filleted.contains("sketch"));
  ASSERT_EQ(active_part_of(app).bindings.size(), 1u);
  Json info = ok(app, "sketch_info", R"({"sketch": 1})");
  bool bound = false;
  for (const Json& c : info["constraints"]) bound = bound || c.value("bound", Json()) == "12";
  EXPECT_TRUE(bound) << info["constraints"];
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Esquisse : fillet");

  {
    English lang(true);
    Json moved = ok(app, "move_sketch_point", R"({"sketch": 1, "point": "L6.end", "to": [85, 7]})");
    EXPECT_EQ(moved["at"], json("[85.0, 7.0]"));
    EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Move a point");
    // No binding is renumbered: the step holds the one sketch, not the whole part.
    EXPECT_TRUE(std::holds_alternative<doc::step::ReplaceFeature>(app.journal->done.back()));
  }

  // Deleting the circle's centre deletes the circle, its dimension and the binding on it.
  const auto circles = stored_sketch(app, 1).circles.size();
  ok(app, "delete_sketch_items", R"({"sketch": 1, "items": ["C0.center"]})");
  EXPECT_EQ(stored_sketch(app, 1).circles.size(), circles - 1);
  EXPECT_TRUE(active_part_of(app).bindings.empty());
  EXPECT_EQ(app.journal->done.size(), steps + 3);
  // The three steps are the fillet, the move and the deletion. Undoing them has to bring back the
  // binding along with the sketch, since the deletion had removed it.
  ok(app, "undo", R"({"steps": 3})");
  EXPECT_EQ(stored_sketch(app, 1), before);
  EXPECT_EQ(active_part_of(app).bindings.size(), 1u);
}

// A trim that turns a bound dimension into another kind drops its binding rather than handing it to
// whatever dimension now stands at its place (here the trimmed circle's radius becomes the arc's, and the
// other circle's radius moves into the trimmed one's number), and the answer names the binding dropped. A
// scale changes the dimension's value on the same entities: it is carried over with its binding.
TEST(SketchEditTools, AnEditThatChangesABoundDimensionKeepsItsBindingOrSaysItDropped) {
  auto app = fresh_state();
  ok(app, "create_sketch", R"({"entities": [{"type": "circle", "center": [0, 0], "radius": 10},
                                             {"type": "line", "from": [-20, 1], "to": [20, 1]},
                                             {"type": "circle", "center": [50, 0], "radius": 5}]})");
  const Json trimmed = ok(app, "dimension", R"({"sketch": 1, "items": ["C0"], "value": 10})");
  ok(app, "dimension", R"({"sketch": 1, "items": ["C1"], "value": 5})");
  ok(app, "bind", R"({"feature": 1, "field": ")" + trimmed["field"].get<std::string>() + R"(", "expression": "10"})");
  // The line y = 1 meets the circle at x = -sqrt(99) and sqrt(99), about 9.95 either side, and the
  // pick (0, 10) is on the part above it. What is left is an arc, so the second circle moves from
  // C1 to C0, the number the bound radius referred to.
  const Json cut = ok(app, "sketch_edit", R"({"sketch": 1, "op": "trim", "at": [0, 10], "item": "C0"})");
  EXPECT_TRUE(active_part_of(app).bindings.empty());
  EXPECT_EQ(cut["dropped_bindings"], json(R"([{"field": ")" + trimmed["field"].get<std::string>() + R"(", "expression": "10"}])"))
      << cut;
  const Json info = ok(app, "sketch_info", R"({"sketch": 1})");
  // value returns null where a constraint has no bound entry, so this requires every constraint to
  // be unbound, the remaining circle's radius included.
  for (const Json& c : info["constraints"]) EXPECT_EQ(c.value("bound", Json()), Json()) << c;

  // Two circles scaled, each radius bound: both keep their bindings, each on its own circle's radius.
  auto scaled = fresh_state();
  ok(scaled, "create_sketch", R"({"entities": [{"type": "circle", "center": [0, 0], "radius": 10},
                                                {"type": "circle", "center": [40, 0], "radius": 4}]})");
  const Json first = ok(scaled, "dimension", R"({"sketch": 1, "items": ["C0"], "value": 10})");
  const Json second = ok(scaled, "dimension", R"({"sketch": 1, "items": ["C1"], "value": 4})");
  ok(scaled, "bind", R"({"feature": 1, "field": ")" + first["field"].get<std::string>() + R"(", "expression": "10"})");
  ok(scaled, "bind", R"({"feature": 1, "field": ")" + second["field"].get<std::string>() + R"(", "expression": "4"})");
  const Json bigger = ok(scaled, "sketch_edit", R"({"sketch": 1, "op": "scale", "factor": 2, "items": ["C0", "C1"]})");
  EXPECT_FALSE(bigger.contains("dropped_bindings")) << bigger;
  EXPECT_NEAR(stored_sketch(scaled, 1).circles[0].radius, 20.0, 1e-9);
  // Fields and expressions are expected unchanged: each dimension keeps its number, and the first
  // expression stays "10" although the radius is now 20.
  const std::vector<doc::Binding> kept{{doc::FeatureId{1}, first["field"].get<std::string>(), "10"},
                                       {doc::FeatureId{1}, second["field"].get<std::string>(), "4"}};
  EXPECT_EQ(active_part_of(scaled).bindings, kept);
}

// A binding written "c+03" names constraint 3 as "c3" does: an edit that takes out an earlier constraint
// renumbers it. A number too long for any constraint names none and is left as it stands.
TEST(SketchEditTools, BindingsWithAPlusOrLeadingZerosAreRenumberedAndOverlongOnesKept) {
  auto app = fresh_state();
  ok(app, "create_sketch", R"({"entities": [{"type": "line", "from": [0, 0], "to": [40, 0]},
                                             {"type": "circle", "center": [100, 0], "radius": 10}]})");
  ok(app, "dimension", R"({"sketch": 1, "items": ["L2"], "value": 40})");
  // The line's dimension is added first so that the circle's comes after it and its number drops
  // when the line goes.
  const std::string field = ok(app, "dimension", R"({"sketch": 1, "items": ["C0"], "value": 10})")["field"];
  ASSERT_TRUE(field.starts_with("c"));
  // More than a 64-bit integer can hold, so it cannot be read as an index.
  const std::string overlong = "c99999999999999999999999";
  // Written straight into the part instead of through the bind command, to put these spellings in
  // place. A field c3 would become c+03.
  active_part_of(app).bindings = {{doc::FeatureId{1}, "c+0" + field.substr(1), "12"},
                                  {doc::FeatureId{1}, overlong, "3"}};

  ok(app, "delete_sketch_items", R"({"sketch": 1, "items": ["L2"]})");
  const auto& constraints = stored_sketch(app, 1).constraints;
  const auto radius = std::ranges::find_if(
      constraints, [](const sketch::Constraint& c) { return std::holds_alternative<k::Radius>(c); });
  ASSERT_NE(radius, constraints.end());
  const auto moved = static_cast<std::size_t>(radius - constraints.begin());
  // Guards the test itself: if the radius had kept its number, the comparison below would show no
  // renumbering.
  ASSERT_LT(moved, std::stoul(field.substr(1))) << "the line's dimension came before the circle's";
  // The renumbered field comes back in plain form, c and the number, without plus sign or leading
  // zeros; the overlong one matches character for character.
  EXPECT_EQ(active_part_of(app).bindings,
            (std::vector<doc::Binding>{{doc::FeatureId{1}, "c" + std::to_string(moved), "12"},
                                       {doc::FeatureId{1}, overlong, "3"}}));
}

}  // namespace
}  // namespace vx::tools
