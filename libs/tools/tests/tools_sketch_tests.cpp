/*
 * Checks the path of a sketch tool call: JSON entities become geometry, item names such as "L2"
 * become typed references, a word plus references becomes a constraint or a dimension, and the
 * result is read back as JSON records. The helpers fold success and failure into one string, so a
 * table row can compare either with plain equality. Expected messages are French until a test
 * holds an English scope. The last two tests run whole calls against an app state: a long solve in
 * the window must become a cancellable job that the frame polls, while a script's solves run one
 * after another.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "app/documents/document_job.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "control/tool_call.hpp"
#include "doc-model/document/journal.hpp"
#include "record/parser.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/solve.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/sketch_answers.hpp"
#include "tools/sketch_entities.hpp"
#include "tools/sketch_tool_support.hpp"

namespace vx::tools {
namespace {

namespace k = sketch::kind;

// Adds the entities to s in place and returns either the count reported or the error text, so "2"
// and "element 0 : ..." can be compared the same way.
std::string add(sketch::Sketch& s, std::string_view entities) {
  Json list = json(entities);
  // add_sketch_entities takes a list of items, so the parsed array is unpacked first; an element
  // need not be an object, as the case [5] shows.
  std::vector<Json> items(list.begin(), list.end());
  auto r = add_sketch_entities(s, items);
  return r ? std::to_string(*r) : r.error();
}

TEST(SketchEntities, ErrorsNameTheEntityAndItsFirstBadMember) {
  // The result is a decimal count when the entities are accepted, otherwise the exact message with
  // the zero-based index of the refused element.
  struct Case {
    const char* entities;
    const char* result;
  };
  // The first bad element wins: with a bad point at index 1 and a zero radius at index 2, index 1
  // is reported, and index 2 only once the point is valid. A length of 0.00000001 already counts
  // as zero. Type names are case-sensitive. The polygon limit is inclusive: 1000 sides pass and
  // count as one entity, 1001 are refused.
  const Case cases[] = {
      {"[]", "0"},
      {R"([5])", "element 0 : type manquant"},
      {R"([{}])", "element 0 : type manquant"},
      {R"([{"type": 3}])", "element 0 : type manquant"},
      {R"([{"type": "Circle"}])", "element 0 : type inconnu : Circle"},
      {R"([{"type": "line", "from": [0, 0], "to": [0, 0.00000001]}])", "element 0 : segment de longueur nulle"},
      {R"([{"type": "line", "from": [0, 0]}])", "element 0 : to : [x, y] attendu"},
      {R"([{"type": "point", "at": [1, 2]}, {"type": "point", "at": [3]},
           {"type": "circle", "center": [0, 0], "radius": 0}])",
       "element 1 : at : [x, y] attendu"},
      {R"([{"type": "point", "at": [1, 2]}, {"type": "point", "at": [3, 3]},
           {"type": "circle", "center": [0, 0], "radius": 0}])",
       "element 2 : rayon positif attendu"},
      {R"([{"type": "circle", "center": [0, 0], "radius": "5"}])", "element 0 : radius : nombre attendu"},
      {R"([{"type": "arc", "center": [0, 0], "radius": -1, "start": 0, "end": 90}])",
       "element 0 : rayon positif attendu"},
      {R"([{"type": "rectangle", "width": 10, "height": 0.00000001, "corner": [0, 0]}])",
       "element 0 : rectangle de taille nulle"},
      {R"([{"type": "rectangle", "width": 10, "height": 5}])", "element 0 : corner : [x, y] attendu"},
      {R"([{"type": "slot", "from": [0, 0], "to": [10, 0], "width": 0}])",
       "element 0 : rainure impossible (longueur ou largeur nulle)"},
      {R"([{"type": "spline", "points": 3}])", "element 0 : points : liste de [x, y] attendue"},
      {R"([{"type": "spline", "points": [[0, 0]]}])", "element 0 : au moins deux points"},
      {R"([{"type": "polyline", "points": [[0, 0], [1]]}])", "element 0 : points : [x, y] attendu"},
      {R"([{"type": "polygon", "center": [0, 0], "radius": 5, "sides": 1001}])", "element 0 : 1000 cotes au plus"},
      {R"([{"type": "polygon", "center": [0, 0], "radius": 5, "sides": 1000}])", "1"},
  };
  for (const auto& c : cases) {
    // A new sketch for each case keeps points left by one row from being found again by the next.
    auto s = sketch::empty_sketch();
    EXPECT_EQ(add(s, c.entities), c.result) << c.entities;
  }
}

// An empty sketch already holds three points, P0 to P2, and two axis lines, L0 and L1, so the
// first entity added here is P3 or L2. The counts and indices below build on that.
TEST(SketchEntities, ShapesAndSharedPoints) {
  auto s = sketch::empty_sketch();
  ASSERT_EQ(add(s, R"([{"type": "point", "at": [0, 0]}, {"type": "point", "at": [1, 0]}])"), "2");
  EXPECT_EQ(s.points.size(), 4u);  // the origin reused, the axis end not
  // Both lines meet at (9, 5), which must become one shared point rather than two at the same
  // place. The string "true" is not a boolean, so construction stays off, while the real boolean
  // for fixed is honoured.
  ASSERT_EQ(add(s, R"([{"type": "line", "from": [5, 5], "to": [9, 5]}, {"type": "line", "from": [9, 5], "to": [9, 9],
                       "construction": "true", "fixed": true}])"),
            "2");
  EXPECT_EQ(s.lines[2].b, s.lines[3].a);
  EXPECT_FALSE(s.lines[3].construction);
  EXPECT_FALSE(s.points[s.lines[3].a.index].fixed);  // found again, not marked
  EXPECT_TRUE(s.points[s.lines[3].b.index].fixed);

  auto r = sketch::empty_sketch();
  // When both center and corner are given, center wins: 40 by 30 about (0, 0) runs from (-20, -15)
  // to (20, 15), and the corner at (100, 100) has no effect.
  ASSERT_EQ(add(r, R"([{"type": "rectangle", "center": [0, 0], "corner": [100, 100], "width": 40, "height": 30,
                       "construction": true}])"),
            "1");
  ASSERT_EQ(r.points.size(), 7u);
  EXPECT_EQ(r.points[3].pos, (sketch::DVec2{-20, -15}));
  EXPECT_EQ(r.points[5].pos, (sketch::DVec2{20, 15}));
  EXPECT_TRUE(r.lines[5].construction);
  EXPECT_EQ(r.constraints.size(), 4u);

  // Angles arrive in degrees and are stored in radians, with the end past the start: 350 to 10
  // sweeps 20 degrees across zero, and equal angles make a full turn instead of an empty arc.
  auto a = sketch::empty_sketch();
  ASSERT_EQ(add(a, R"([{"type": "arc", "center": [0, 0], "radius": 2, "start": 350, "end": 10}])"), "1");
  EXPECT_NEAR(a.arcs[0].end - a.arcs[0].start, 20 * std::numbers::pi / 180, 1e-12);
  ASSERT_EQ(add(a, R"([{"type": "arc", "center": [9, 0], "radius": 2, "start": 30, "end": 30}])"), "1");
  EXPECT_NEAR(a.arcs[1].end - a.arcs[1].start, 2 * std::numbers::pi, 1e-12);
  // At 1e300 a turn is far below the precision of a double, so no end angle can be placed just
  // after the start; the refusal names end, although start holds the huge number.
  ASSERT_EQ(add(a, R"([{"type": "arc", "center": [5, 5], "radius": 2, "start": 1e300, "end": 0}])"),
            "element 0 : end : nombre attendu");

  // Two sides are raised to the minimum of three. A count that is not a non-negative whole number,
  // such as 4.0 or -3, falls back to six. The values are spliced in as text so that 4.0 reaches
  // the parser as a floating-point literal.
  for (auto [sides, lines] : {std::pair{"2", 3u}, {"4.0", 6u}, {"-3", 6u}, {"5", 5u}}) {
    auto p = sketch::empty_sketch();
    ASSERT_EQ(add(p, std::string(R"([{"type": "polygon", "center": [0, 0], "radius": 0, "sides": )") + sides + "}]"),
              "1");
    // The two axis lines are subtracted to leave the polygon's own sides.
    EXPECT_EQ(p.lines.size() - 2, lines) << sides;
  }

  auto pl = sketch::empty_sketch();
  // Closing adds a segment only where one is needed. The first polyline already ends on its first
  // point and keeps 3 segments, the second gets a third one back to its start, and the third has a
  // single segment that is not doubled by a return.
  ASSERT_EQ(add(pl, R"([{"type": "polyline", "points": [[0, 5], [5, 5], [5, 9], [0, 5]], "closed": true},
                        {"type": "polyline", "points": [[20, 0], [30, 0], [30, 10]], "closed": true},
                        {"type": "polyline", "points": [[40, 0], [50, 0]], "closed": true}])"),
            "3");
  EXPECT_EQ(pl.lines.size() - 2, 3u + 3u + 1u);
}

// A sketch with a 40 x 30 rectangle (L2..L5, P3..P6), a circle of radius 10 (C0 about P7) and an arc
// of radius 4 (A0 about P8).
sketch::Sketch shapes(double arc_offset) {
  // The order of these calls fixes the indices that the tests quote, so a shape inserted earlier
  // would shift them. The arc also takes P9 and P10 for its ends.
  auto s = sketch::empty_sketch();
  sketch::add_rectangle(s, 0, 0, 40, 30);
  sketch::add_circle(s, sketch::add_point(s, 100, 0), 10);
  // The offset is the distance between the two centres, which decides how the radii 10 and 4 can
  // touch: 6 is their difference, 14 their sum.
  sketch::add_arc(s, sketch::add_point(s, 100 + arc_offset, 0), 4, 0, 1);
  return s;
}

// Runs the two stages of a constraint call, references first and then the word, and returns the
// text of the first one that fails.
std::string word(const sketch::Sketch& s, std::string_view w, std::string_view items) {
  Json list = json(items);
  auto refs = parse_sketch_refs(s, &list);
  if (!refs) return refs.error();
  auto r = constraint_from_word(s, w, *refs);
  if (!r) return r.error();
  // Fixing is no constraint: it comes back as a request listing point indices, so it is written
  // out here as "fix 3 4 7" instead of going through constraint_text_form.
  if (const auto* fix = std::get_if<FixRequest>(&*r)) {
    std::string out = fix->fix ? "fix" : "unfix";
    for (auto p : fix->points) out += " " + std::to_string(p);
    return out;
  }
  return sketch::constraint_text_form(std::get<sketch::Constraint>(*r));
}

TEST(SketchConstraintWords, WordsAndReferenceKinds) {
  auto s = shapes(6);
  struct Case {
    const char* word;
    const char* items;
    const char* result;
  };
  // Order matters for some words only. A point and a line may come either way round for coincident
  // and the point is put first, whereas symmetric needs its axis last. Fixing L2 and C0 expands to
  // the line's ends 3 and 4 and the circle's centre 7. An empty list is refused for fix, and words
  // are case-sensitive.
  const Case cases[] = {
      {"coincident", R"(["L2", "P7"])", "PointOnLine(PointId(7), LineId(2))"},
      {"coincident", R"(["P7", "L2"])", "PointOnLine(PointId(7), LineId(2))"},
      {"coincident", R"(["L2", "L3"])", "coincident : elements inattendus [Line(2), Line(3)]"},
      {"horizontal", R"(["P3", "P4"])", "HorizontalPoints(PointId(3), PointId(4))"},
      {"tangent", R"(["P0", "P1"])", "tangent : elements inattendus [Point(0), Point(1)]"},
      {"equal", R"(["A0", "C0"])", "EqualRounds(Arc(ArcId(0)), Circle(CircleId(0)))"},
      {"symmetric", R"(["P3", "P5", "L2"])", "Symmetric(PointId(3), PointId(5), LineId(2))"},
      {"symmetric", R"(["L2", "P3", "P5"])", "symmetric : elements inattendus [Line(2), Point(3), Point(5)]"},
      {"fix", R"(["L2", "C0"])", "fix 3 4 7"},
      {"unfix", R"(["P3"])", "unfix 3"},
      {"fix", "[]", "fix : elements inattendus []"},
      {"glue", R"(["P3"])", "contrainte inconnue : glue"},
      {"Horizontal", R"(["L2"])", "contrainte inconnue : Horizontal"},
  };
  for (const auto& c : cases) EXPECT_EQ(word(s, c.word, c.items), c.result) << c.word << " " << c.items;

  // The last argument tells internal from external tangency and is chosen from the current
  // geometry: centres 6 apart match 10 - 4, so the arc lies inside; centres 14 apart match 10 + 4,
  // so it lies outside.
  EXPECT_EQ(word(shapes(6), "tangent", R"(["C0", "A0"])"), "TangentRounds(Circle(CircleId(0)), Arc(ArcId(0)), true)");
  EXPECT_EQ(word(shapes(14), "tangent", R"(["C0", "A0"])"), "TangentRounds(Circle(CircleId(0)), Arc(ArcId(0)), false)");
}

// An absent word lets the item kinds choose the dimension, and an absent value has it measured
// from the sketch. The items must parse, because only the dimension's own error is returned.
std::string dimension(const sketch::Sketch& s, std::optional<std::string_view> w, std::string_view items,
                      std::optional<double> value) {
  Json list = json(items);
  auto refs = parse_sketch_refs(s, &list);
  auto r = dimension_from_word(s, w, *refs, value);
  return r ? sketch::constraint_text_form(*r) : r.error();
}

TEST(SketchConstraintWords, DimensionsMeasureOrTakeTheirValue) {
  auto s = shapes(6);
  // Without a value, the circle's radius of 10 and the line's length of 40 are measured. A given
  // value is kept even when the geometry disagrees, as with a diameter of 30 on a circle that
  // measures 20.
  EXPECT_EQ(dimension(s, std::nullopt, R"(["C0"])", std::nullopt), "Radius(CircleId(0), 10.0)");
  EXPECT_EQ(dimension(s, "diameter", R"(["C0"])", 30), "Diameter(CircleId(0), 30.0)");
  EXPECT_EQ(dimension(s, std::nullopt, R"(["L2"])", std::nullopt), "Length(LineId(2), 40.0)");
  // A single line stands for its two ends: L3 becomes the distance between P4 and P5.
  EXPECT_EQ(dimension(s, "vertical", R"(["L3"])", 12), "VerticalDistance(PointId(4), PointId(5), 12.0)");
  // A missing word appears as "auto" in the refusal, while a given one is quoted back.
  EXPECT_EQ(dimension(s, std::nullopt, R"(["P0", "C0"])", std::nullopt),
            "cote impossible entre [Point(0), Circle(0)] (type auto)");
  EXPECT_EQ(dimension(s, "radius", R"(["L2"])", std::nullopt), "cote impossible entre [Line(2)] (type radius)");
  // Angles are given in degrees and stored in radians, so 90 must become pi / 2. The comparison is
  // numeric because the conversion may round.
  auto angle =
      dimension_from_word(s, std::nullopt, std::vector<SketchItemRef>{item_ref::Line{2}, item_ref::Line{3}}, 90.0);
  ASSERT_TRUE(angle);
  EXPECT_NEAR(std::get<k::Angle>(*angle).v, std::numbers::pi / 2, 1e-12);
}

TEST(SketchConstraintWords, RedundantAndConflictingAdditionsAreRefused) {
  auto s = shapes(6);
  s.constraints.push_back(k::Horizontal{sketch::LineId{2}});  // the rectangle holds it already
  // The constraint is judged after it has been appended, and its index tells the check which one
  // is new.
  EXPECT_EQ(check_new_constraint(s, s.constraints.size() - 1),
            "la contrainte est redondante (deja imposee par les autres ; cote de reference : driven=true)");
  auto c = shapes(6);
  // A length of 40 agrees with the drawn side and removes a freedom that was still open, so it is
  // accepted. The 50 that follows contradicts it on the same line and is a conflict, not a
  // redundancy.
  c.constraints.push_back(k::Length{sketch::LineId{2}, 40});
  EXPECT_EQ(check_new_constraint(c, c.constraints.size() - 1), std::nullopt);
  c.constraints.push_back(k::Length{sketch::LineId{2}, 50});
  EXPECT_EQ(check_new_constraint(c, c.constraints.size() - 1),
            "la contrainte est en conflit avec les autres (cote de reference : driven=true)");
}

TEST(SketchAnswers, ItemAndConstraintRecords) {
  auto s = shapes(6);
  s.lines[1].centerline = true;
  // shapes leaves six constraints, so these two take indices 6 and 7. Constraint fields are named
  // after that index: c6 for the distance.
  s.constraints.push_back(k::Distance{sketch::PointId{0}, sketch::PointId{3}, 5.0});
  s.constraints.push_back(k::PointOnLine{sketch::PointId{7}, sketch::LineId{2}});
  s.driven.push_back(k::Length{sketch::LineId{2}, 1.0});
  s.driven.push_back(k::PointOnLine{sketch::PointId{7}, sketch::LineId{2}});
  // Stands in for the document's parameter bindings: only c7 has an expression, so the distance at
  // c6 must report a null bound.
  BindingLookup bindings = [](std::string_view field) -> std::optional<std::string> {
    if (field == "c7") return std::string("depth * 2");
    return std::nullopt;
  };
  Json summary = sketch_summary(s, bindings);
  EXPECT_EQ(summary["lines"][0], json(R"({"id": "L0", "from": "P0", "to": "P1", "length": 1.0,
                                          "construction": true, "axis": "x"})"));
  EXPECT_EQ(summary["lines"][1]["centerline"], true);
  EXPECT_FALSE(summary["lines"][2].contains("axis"));
  // Arc angles are reported in degrees: the stored end of 1 radian reads 57.29577951308232.
  EXPECT_EQ(summary["arcs"][0], json(R"({"id": "A0", "center": "P8", "radius": 4.0, "start": 0.0,
                                         "end": 57.29577951308232, "ends": ["P9", "P10"], "construction": false})"));
  EXPECT_EQ(summary["points"][0], json(R"({"id": "P0", "at": [0.0, 0.0], "fixed": true, "origin": true})"));
  // Positions in this list are therefore not point indices; a reader must go by the id.
  EXPECT_EQ(summary["points"][1]["id"], "P3");  // the axis ends are left out
  EXPECT_EQ(summary["constraints"][0],
            json(R"({"index": 0, "label": ")" + std::string(sketch::constraint_label(s.constraints[0])) +
                 R"(", "items": ["L2"]})"));
  const Json& distance = summary["constraints"][6];
  EXPECT_EQ(distance["field"], "c6");
  EXPECT_EQ(distance["bound"], nullptr);
  EXPECT_EQ(distance["items"], json(R"(["P0", "P3"])"));
  EXPECT_EQ(summary["constraints"][7]["items"], json(R"(["P7", "L2"])"));
  EXPECT_EQ(summary["driven"][0]["value"], 40.0);  // measured, not the stored 1.0
  // A driven entry that measures nothing still carries a value member, set to null.
  EXPECT_EQ(summary["driven"][1],
            json(R"({"index": 1, "label": ")" + std::string(sketch::constraint_label(s.driven[1])) +
                 R"(", "items": ["P7", "L2"], "value": null})"));
  // P3 sits on the origin, so the distance of 5 cannot hold.
  EXPECT_EQ(summary["solve"]["status"], "over_constrained");
  // The solver names the added distance alone, by its index in the constraint list.
  EXPECT_EQ(summary["solve"]["conflicting"], json("[6]"));
  EXPECT_EQ(summary["ellipses"], 0u);

  auto b = shapes(6);
  b.constraints.push_back(k::Length{sketch::LineId{2}, 40});
  // The field name is built from the index passed in, not from where the constraint sits: this one
  // is at position 6, but passing 7 makes the lookup ask for c7 and find the expression.
  Json bound = sketch_constraint_record(b, b.constraints.back(), 7, bindings);
  EXPECT_EQ(bound["bound"], "depth * 2");
  EXPECT_EQ(bound["value"], 40.0);
}

TEST(SketchAnswers, AngleValuesAsShown) {
  // Two lines from a common corner: senses follow the direction of each line away from it.
  auto s = sketch::empty_sketch();
  auto o = sketch::add_point(s, 10, 10), a = sketch::add_point(s, 20, 10), b = sketch::add_point(s, 10, 20);
  // l2 and l3 join the same two points in opposite directions, which is what separates the first
  // two expectations below.
  auto l1 = sketch::add_line(s, o, a), l2 = sketch::add_line(s, o, b), l3 = sketch::add_line(s, b, o);
  auto shown = [&](sketch::LineId x, sketch::LineId y, double v) {
    // The record must also cope with an empty binding lookup, passed here as nullptr.
    return sketch_constraint_record(s, k::Angle{x, y, v}, 0, nullptr)["value"].get<double>();
  };
  EXPECT_DOUBLE_EQ(shown(l1, l2, 1.0), 57.29577951308232);
  // l3 runs towards the corner, so the displayed angle is the supplement: 180 - 57.2958 =
  // 122.7042.
  EXPECT_DOUBLE_EQ(shown(l1, l3, 1.0), 122.70422048691768);
  // 4 radians is 229.1831 degrees, more than a half turn, so the angle is shown from the other
  // side: 360 - 229.1831 = 130.8169.
  EXPECT_DOUBLE_EQ(shown(l1, l2, 4.0), 130.8168819476707);
  EXPECT_DOUBLE_EQ(shown(l1, l2, std::numbers::pi / 2), 90.0);
}

// The stored sketch of a feature.
const sketch::Sketch& stored_sketch(const app::AppState& app, std::uint32_t id) {
  // The id must name a sketch in the active part. The reference returned points into the document,
  // so fetch it again after an edit instead of keeping it.
  const doc::Feature* f = doc::find_feature(app.document->parts[app.document->active], doc::FeatureId{id});
  return std::get<doc::feature_kind::Sketch>(f->kind).value.sketch;
}

// In the window a call that solves a long chain, a length on each of its 1,000 segments, solves as the
// window's job: the frame goes on, every other call is told at once that a task runs, the answer comes
// once the solve is over, and a call given up meanwhile stops the solve and leaves the sketch and its
// history as they were.
// A zigzag of 1,000 segments from a fixed point, a length on each: its points P3 to P1003, its lines from L2.
sketch::Sketch long_chain() {
  sketch::Sketch chain = sketch::empty_sketch();
  std::vector<sketch::PointId> points;
  // Steps of 4 across and about 3 up or down give lengths close to 5 but not equal to it, between
  // about 4.94 and 5.06, so the solver has real work to do on each segment.
  for (int i = 0; i <= 1000; ++i)
    points.push_back(sketch::add_point(chain, 4.0 * i, i % 2 == 0 ? 0.0 : 3.0 + 0.1 * std::sin(i)));
  // With the start held, 1,000 free points give 2,000 unknowns and the 1,000 lengths remove half,
  // leaving the 1,000 degrees of freedom expected below.
  chain.points[points.front().index].fixed = true;
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    chain.constraints.push_back(k::Length{sketch::add_line(chain, points[i], points[i + 1]), 5.0});
  return chain;
}

// The answer of a window call, the frames polling the document job and the rebuild meanwhile.
std::optional<control::ToolResult> window_answer(app::AppState& app, control::ToolOutcome& outcome) {
  // An outcome is either an answer already made or a function to ask again on later frames; both
  // are accepted, and an immediate answer is moved out of the outcome.
  if (auto* now = std::get_if<control::ToolResult>(&outcome)) return std::move(*now);
  auto& later = std::get<control::LaterAnswer>(outcome);
  // Gives up after 12,000 rounds of 5 ms, about a minute. The polls come before the question
  // because they move the finished work along on this thread.
  for (int i = 0; i < 12000; ++i) {
    app::poll_document_job(app);
    app::poll_rebuild(app);
    if (auto answer = later()) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

TEST(SketchSolveJob, InTheWindowALongSolveRunsAsItsJobAndItsCancelStopsIt) {
  English english(true);
  const sketch::Sketch chain = long_chain();
  // Expected figures start from 1,000 degrees of freedom, 1,000 constraints and 1,004 points,
  // which are the chain's 1,001 and the three initial ones. Removing a length frees one degree,
  // adding a distance takes one, and adding a point changes only the point count.
  struct Case {
    const char* tool;
    const char* args;  // beside the sketch
    std::optional<std::uint64_t> dof;  // of the solve status answered; none: the call answers none
    std::size_t constraints;           // once answered
    std::size_t points;
  };
  const Case cases[] = {
      {"sketch_info", "{}", 1000, 1000, 1004},
      {"remove_constraint", R"({"index": 0})", 1001, 999, 1004},
      {"dimension", R"({"items": ["P4", "P6"], "type": "distance", "value": 8})", 999, 1001, 1004},
      {"add_to_sketch", R"({"entities": [{"type": "point", "at": [1, 1]}]})", std::nullopt, 1000, 1005},
  };
  for (const Case& c : cases)
    for (const bool cancelled : {false, true}) {
      SCOPED_TRACE(std::string(c.tool) + (cancelled ? " cancelled" : " answered"));
      auto app = fresh_state();
      const auto id = ok(app, "create_sketch", R"({"plane": "XY"})")["id"].get<std::uint32_t>();
      ASSERT_EQ(commit_sketch_edit(app, doc::FeatureId{id}, chain, std::nullopt, "chain"), std::nullopt);
      app::wait_for_rebuild(app);
      // Taken after the commit and its rebuild, so that only a step written by the tool call
      // itself can change the count.
      const std::size_t steps = app.journal->done.size();
      const jobs::CancelFlag cancel = jobs::new_cancel_flag();
      Json args = json(c.args);
      args["sketch"] = std::to_string(id);
      control::ToolOutcome outcome;
      {
        // The call picks up the cancel flag from the scope around it, so the scope must be open
        // while the call is dispatched.
        control::CallCancelScope scope(cancel);
        outcome = window_dispatch(app, c.tool, args);
      }
      auto* later = std::get_if<control::LaterAnswer>(&outcome);
      ASSERT_NE(later, nullptr) << "the solve held the frame";
      ASSERT_TRUE(app.file_task->has_value());
      // Copied now because cancelling empties file_task. The copy lets the test see that the job
      // was told to stop and, through its use count, when the worker has let go.
      const jobs::CancelFlag job = (*app.file_task)->cancel;
      for (const char* other : {"ping", "list_features"}) {
        const auto busy = control_dispatch(app, other, Json::object());
        ASSERT_FALSE(busy) << other;
        EXPECT_EQ(busy.error(), "a task is running (open, import, export)");
      }
      control::CallCancelScope scope(cancel);
      std::optional<control::ToolResult> answer;
      if (cancelled) {
        // The caller's flag is raised before the answer is asked for, and one question must be
        // enough: the cancelled call may not wait for the solver to finish.
        cancel->store(true);
        answer = (*later)();
        ASSERT_TRUE(answer) << "the cancelled call did not answer at once";
        ASSERT_FALSE(*answer);
        EXPECT_EQ(answer->error(), "operation cancelled");
        // The job has its own flag, so this shows that the caller's cancel was passed on to it.
        EXPECT_TRUE(jobs::cancelled(job));
        EXPECT_FALSE(app.file_task->has_value());
        // The job's thread hears the stop and lets go of its flag.
        for (int i = 0; i < 6000 && job.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Only the test's copy remains, so no thread is still holding the job's flag when the app
        // state is destroyed.
        EXPECT_EQ(job.use_count(), 1);
        EXPECT_EQ(stored_sketch(app, id), chain);
        EXPECT_EQ(app.journal->done.size(), steps);
      } else {
        answer = window_answer(app, outcome);
        ASSERT_TRUE(answer) << "the solve was never answered";
        ASSERT_TRUE(*answer) << answer->error();
        if (c.dof) {
          // Tools place the status differently: some answer it under "solve", others inside
          // "sketch".
          const Json& solve = (**answer).contains("solve") ? (**answer)["solve"] : (**answer)["sketch"];
          EXPECT_EQ(solve["status"], "under_constrained");
          EXPECT_EQ(solve["dof"], *c.dof);
        }
        EXPECT_EQ(stored_sketch(app, id).constraints.size(), c.constraints);
        EXPECT_EQ(stored_sketch(app, id).points.size(), c.points);
        // Reading the sketch writes no history; each of the other three calls adds exactly one
        // step.
        EXPECT_EQ(app.journal->done.size(), steps + (c.tool == std::string("sketch_info") ? 0 : 1));
      }
      // A ping that was refused during the job is accepted again, whether the solve finished or
      // was cancelled.
      EXPECT_EQ(ok(app, "ping", "{}")["app"], "Vextrel");
    }
}

// The sketch calls of a window script solve in place, each after the one before it: a solve left to a job
// would have the script's next call told that a task runs.
TEST(SketchSolveJob, AWindowScriptsSketchCallsSolveOneAfterAnother) {
  English english(true);
  auto app = fresh_state();
  const auto id = ok(app, "create_sketch", R"({"plane": "XY"})")["id"].get<std::uint32_t>();
  ASSERT_EQ(commit_sketch_edit(app, doc::FeatureId{id}, long_chain(), std::nullopt, "chain"), std::nullopt);
  app::wait_for_rebuild(app);
  const std::string sketch = std::to_string(id);
  // The two distances use different point pairs, so each removes one degree of freedom: 1,000
  // becomes 998, and the constraints grow to 1,002. The printed 998 also shows that sketch_info
  // ran after both edits had been stored.
  const std::string script = "dimension sketch=" + sketch + R"( items=["P4","P6"] type=distance value=8)" +
                             "\ndimension sketch=" + sketch + R"( items=["P8","P10"] type=distance value=8)" +
                             "\ninfo = sketch_info sketch=" + sketch + "\nprint $info.solve.dof";
  control::ToolOutcome outcome = window_dispatch(app, "run_script", Json{{"script", script}});
  // The script as a whole may still answer later, so it is polled like any other window call.
  const auto answer = window_answer(app, outcome);
  ASSERT_TRUE(answer) << "the script was never answered";
  ASSERT_TRUE(*answer) << answer->error();
  EXPECT_EQ((**answer)["output"], json(R"(["998"])"));
  EXPECT_EQ(stored_sketch(app, id).constraints.size(), 1002u);
  EXPECT_FALSE(app.file_task->has_value());
}
}  // namespace
}  // namespace vx::tools
