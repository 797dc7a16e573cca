/*
 * Checks measuring in the app on evaluated solids: the report for picked faces, edges and points,
 * the click rules of the measure tool, the measures kept in the document, and the panel state that
 * carries requests back. Most tests build an AppState from a fixture part, find faces and edges by
 * their geometry, place them in the view's selection or send them through the tool, and compare
 * the text that comes out. Rows are looked up by their French keys, which stay the same when the
 * language shown changes. Selection, reference points, items and precision all live in the
 * AppState, so each step inherits what the step before it left there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/measure_items.hpp"
#include "app/interaction/measure_panel_state.hpp"
#include "app/interaction/measure_report.hpp"
#include "tessellate/display_mesh.hpp"
#include "app/interaction/hover_targets.hpp"
#include "app/interaction/pinned_measures.hpp"
#include "app/interaction/point_targets.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using features::Point3;
using tessellate::ModelPick;

// Puts the part in slot 0 of a new document and starts the app on it. The lookups below read
// app.evaluation straight afterwards, without waiting for a rebuild.
AppState state_of(doc::Part part) {
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  return init_app_state(doc::Settings{}, std::move(d));
}

// Refers into the current evaluation, so the reference is good only while that evaluation is
// alive. It dereferences app.evaluation unchecked: a test that resets the evaluation must do its
// lookups first.
const features::BodyTopology& topology(const AppState& app) { return app.evaluation->model->topology; }

// The planar face whose outward normal is `n` and whose plane passes through `offset` along it.
ModelPick plane_face(const AppState& app, Point3 n, double offset) {
  const auto& faces = topology(app).faces;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    // The dot product of p and n is the plane's signed position along n, so the offset is measured
    // along the normal asked for. The plate's top is {0, 0, 1} at 10 and its bottom {0, 0, -1} at
    // 0. Comparing normals by distance keeps opposite faces apart, since those two normals are 2
    // from each other.
    const auto [p, normal] = face_plane(faces[i]);
    if (features::surface_kind(faces[i]) == features::SurfaceKind::Plane && features::distance(normal, n) < 1e-9 &&
        std::fabs(features::dot(p, n) - offset) < 1e-6)
      return render::face_pick(std::uint32_t(i));
  }
  // ADD_FAILURE records the failure without leaving the function; the ASSERT macros cannot be used
  // here because the function returns a value. The caller carries on with a default pick.
  ADD_FAILURE() << "no such face";
  return {};
}

// Takes the lowest index of that kind, so it names a definite face only where the part has a
// single one, or where the check holds for each of them.
ModelPick first_face(const AppState& app, features::SurfaceKind kind) {
  const auto& faces = topology(app).faces;
  for (std::size_t i = 0; i < faces.size(); ++i)
    if (features::surface_kind(faces[i]) == kind) return render::face_pick(std::uint32_t(i));
  ADD_FAILURE() << "no such face";
  return {};
}

// The circular edges of the drilled plate's hole at height z.
ModelPick circle_at(const AppState& app, double z) {
  // Matches on the height of the circle's centre, within 1e-6; of several circles at one height
  // the first by index is returned.
  const auto& edges = topology(app).edges;
  for (std::size_t i = 0; i < edges.size(); ++i)
    if (edges[i].circle && std::fabs(edges[i].circle->centre.z - z) < 1e-6) return render::edge_pick(std::uint32_t(i));
  ADD_FAILURE() << "no such edge";
  return {};
}

// Straight means no circle and exactly two points. Which edge comes first is left to the topology,
// so tests compare against that edge's own length and not a fixed number.
ModelPick straight_edge(const AppState& app) {
  const auto& edges = topology(app).edges;
  for (std::size_t i = 0; i < edges.size(); ++i)
    if (!edges[i].circle && edges[i].points.size() == 2) return render::edge_pick(std::uint32_t(i));
  ADD_FAILURE() << "no straight edge";
  return {};
}

// Pairs keys and rows by index, so both vectors must have the same length. A key that occurs twice
// keeps its last value, which makes this unfit for checking repeated rows.
std::map<std::string, std::string> rows_of(const MeasureReport& r) {
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < r.rows.size(); ++i) out[r.keys[i]] = r.rows[i].second;
  return out;
}

// Overwrites both inputs of the report. Because the points default to empty, points from an
// earlier call cannot slip into the next report. The measure tool is not involved: no click rule
// or filter applies.
std::optional<MeasureReport> report_of(AppState& app, std::vector<ModelPick> picks, std::vector<ElementRef> points = {}) {
  app.viewport.selection.picks = std::move(picks);
  app.interaction->reference_picks = std::move(points);
  return measure_report(app, current_measure_inputs(app));
}

ElementRef origin_point() { return element_ref::Point{doc::point_ref::Origin{}}; }
// A vertex of the model as the view picks it: an end of a straight edge.
ElementRef vertex_point(const AppState& app, ModelPick edge, bool end) {
  // Goes from a pick, which is an index, to the reference by which the document names the edge,
  // then takes one of its ends. The pick must be an edge of the current model: std::get throws on
  // another kind of reference, and the optional is dereferenced unchecked.
  const auto ref = measure_ref_of(topology(app), measure_item::Pick{edge});
  const doc::EdgeRef e = std::get<doc::measure_ref::Edge>(*ref).value;
  if (end) return element_ref::Point{doc::point_ref::End{e}};
  return element_ref::Point{doc::point_ref::Start{e}};
}

TEST(MeasureReport, RowsStayPairedWithTheirFrenchKeys) {
  MeasureReport r;
  add_measurement_row(r, "Distance au plan", "Distance to the plane", "12,5 mm");
  // The key "Distance" is added twice, by both functions, and gives two rows: neither merges nor
  // replaces, and each appends to keys and rows together.
  push_measurement_row(r, "Distance", "Distance", "3 mm");
  add_measurement_row(r, "Distance", "Distance", "4 mm");
  EXPECT_EQ(r.keys, (std::vector<std::string>{"Distance au plan", "Distance", "Distance"}));
  EXPECT_EQ(r.rows, (ReportRows{{"Distance to the plane", "12,5 mm"}, {"Distance", "3 mm"}, {"Distance", "4 mm"}}));
}

TEST(MeasureReport, TwoPicksOnRealSolids) {
  // The expected texts are English, so the language is fixed by a named object that lives until
  // the test ends; an unnamed temporary would end at once.
  i18n::LanguageScope english(true);
  AppState plate_app = state_of(plate());
  AppState blocks = state_of(two_blocks());
  AppState drilled = state_of(drilled_plate());
  struct Case {
    const char* name;
    AppState* app;
    // A function rather than a list, so that the lookup runs inside the loop under the case's
    // trace and a face that is not found is reported with the case's name.
    std::function<std::vector<ModelPick>(const AppState&)> picks;
    std::map<std::string, std::string> rows;  // key -> value, every one expected
    std::vector<std::string> absent;
  };
  // The expected values follow from the fixtures. The plate's planes z = 10 and z = 0 face away
  // from each other, hence 180 degrees. The blocks' faces at x = 10 and x = 40 are 30 apart.
  // Perpendicular faces that meet are 0 apart and have no gap between planes, as that needs
  // parallel ones. Two circles on one axis have axes 0 apart but centres 10 apart.
  const std::vector<Case> cases = {
      {"opposite faces of a plate", &plate_app,
       [](const AppState& a) { return std::vector{plane_face(a, {0, 0, 1}, 10), plane_face(a, {0, 0, -1}, 0)}; },
       {{"Distance mini", "10.00 mm"}, {"Ecart des plans", "10.00 mm"}, {"Angle", "180.00 deg"}},
       {"Entraxe"}},
      {"parallel faces facing the same way", &blocks,
       [](const AppState& a) { return std::vector{plane_face(a, {1, 0, 0}, 10), plane_face(a, {1, 0, 0}, 40)}; },
       {{"Distance mini", "30.00 mm"}, {"dX ; dY ; dZ", "30.0 ; 0.0 ; 0.0"}, {"Ecart des plans", "30.00 mm"},
        {"Angle", "0.00 deg"}},
       {}},
      {"perpendicular faces", &plate_app,
       [](const AppState& a) { return std::vector{plane_face(a, {0, 0, 1}, 10), plane_face(a, {1, 0, 0}, 40)}; },
       {{"Distance mini", "0.00 mm"}, {"Angle", "90.00 deg"}},
       {"Ecart des plans"}},
      {"two circles on one axis", &drilled,
       [](const AppState& a) { return std::vector{circle_at(a, 0), circle_at(a, 10)}; },
       {{"Distance mini", "10.00 mm"}, {"Entraxe", "0.00 mm"}, {"Distance des centres", "10.00 mm"},
        {"Angle", "0.00 deg"}},
       {"Ecart des plans"}},
      {"a hole's wall and the top face", &drilled,
       [](const AppState& a) {
         // The hole's axis and the top face's normal both run along z, yet the angle is 90: a
         // cylinder counts by its axis, as a line, and the angle is taken between line and plane,
         // not between line and normal.
         return std::vector{first_face(a, features::SurfaceKind::Cylinder), plane_face(a, {0, 0, 1}, 10)};
       },
       {{"Distance mini", "0.00 mm"}, {"Angle", "90.00 deg"}},
       {"Entraxe", "Ecart des plans"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto report = report_of(*c.app, c.picks(*c.app));
    ASSERT_TRUE(report);
    const auto rows = rows_of(*report);
    // Falls back to "(none)" where the key is absent, because at() would throw and end the test
    // before the remaining keys and cases are checked.
    for (const auto& [key, value] : c.rows) EXPECT_EQ(rows.count(key) ? rows.at(key) : "(none)", value) << key;
    for (const std::string& key : c.absent) EXPECT_FALSE(rows.count(key)) << key;
    // Even touching entities at distance 0 must give a line, with both ends at the same place; the
    // next check reads it unguarded.
    ASSERT_TRUE(report->line);
    // Ties the drawn line to the number: its two ends must lie exactly as far apart as the
    // distance it carries.
    EXPECT_NEAR(features::distance(Point3{report->line->a[0], report->line->a[1], report->line->a[2]},
                                   Point3{report->line->b[0], report->line->b[1], report->line->b[2]}),
                report->line->distance, 1e-9);
  }
}

TEST(MeasureReport, OnePickRowsAndTotalsOfThree) {
  i18n::LanguageScope english(true);
  AppState app = state_of(drilled_plate());
  // Dereferences the report unchecked, so it is for picks that are known to give one.
  auto keys = [&](std::vector<ModelPick> picks) { return report_of(app, std::move(picks))->keys; };
  using Keys = std::vector<std::string>;
  EXPECT_EQ(keys({plane_face(app, {0, 0, 1}, 10)}), (Keys{"Face", "Aire", "Normale", "Centre"}));
  EXPECT_EQ(keys({first_face(app, features::SurfaceKind::Cylinder)}),
            (Keys{"Face", "Aire", "Rayon", "Diametre", "Axe (point)", "Axe (direction)", "Centre"}));
  EXPECT_EQ(keys({straight_edge(app)}), (Keys{"Longueur", "Direction"}));

  auto circle = report_of(app, {circle_at(app, 10)});
  EXPECT_EQ(circle->keys, (Keys{"Longueur", "Rayon", "Diametre", "Centre"}));
  // The hole's diameter is 10, so its circumference is 10 times pi, 31.42 after rounding.
  EXPECT_EQ(circle->rows[0].second, "31.42 mm");
  EXPECT_EQ(circle->rows[2], (std::pair<std::string, std::string>{"Diameter", "10.00 mm"}));
  EXPECT_EQ(circle->rows[3], (std::pair<std::string, std::string>{"Center", "20.0 ; 15.0 ; 10.0"}));
  // A lone circle tags its centre but has nothing to be measured against, hence no line.
  ASSERT_EQ(circle->centers.size(), 1u);
  EXPECT_FALSE(circle->line);

  // From three picks on, the pair rows give way to totals, with a note telling how to get them
  // back. A total appears only if something picked contributes to it: two circles and a face give
  // length and area, the three faces below give area alone.
  auto three = report_of(app, {circle_at(app, 0), circle_at(app, 10), plane_face(app, {0, 0, 1}, 10)});
  EXPECT_EQ(three->keys, (Keys{"Longueur totale", "Aire totale"}));
  EXPECT_EQ(three->note, "Distance and angle: select two entities.");
  EXPECT_FALSE(three->line);
  auto faces = report_of(app, {plane_face(app, {0, 0, 1}, 10), plane_face(app, {0, 0, -1}, 0),
                               plane_face(app, {1, 0, 0}, 40)});
  EXPECT_EQ(faces->keys, (Keys{"Aire totale"}));

  // Out of range after a rebuild, with no points: nothing to show.
  EXPECT_FALSE(report_of(app, {render::face_pick(999), render::edge_pick(999)}));
}

TEST(MeasureReport, PrecisionAndLanguage) {
  AppState app = state_of(plate());
  const std::vector<ModelPick> top{plane_face(app, {0, 0, 1}, 10)};
  const std::vector<ModelPick> pair{plane_face(app, {0, 0, 1}, 10), plane_face(app, {0, 0, -1}, 0)};
  struct Case {
    bool english;
    std::uint32_t decimals;
    std::string distance, area, normal;
  };
  // The setting applies in full to the distance, while area and normal get one decimal fewer, but
  // not less than none: 3 gives "10.000" and "1200.00", 0 gives none in either. The last two cases
  // share a precision, so the decimal comma is all that differs between them.
  for (const Case& c : {Case{true, 0, "10 mm", "1200 mm2", "0 ; 0 ; 1"}, Case{true, 3, "10.000 mm", "1200.00 mm2", "0.00 ; 0.00 ; 1.00"},
                        Case{false, 3, "10,000 mm", "1200,00 mm2", "0,00 ; 0,00 ; 1,00"}}) {
    SCOPED_TRACE(c.decimals);
    i18n::LanguageScope language(c.english);
    app.interaction->measure_decimals = c.decimals;
    EXPECT_EQ(rows_of(*report_of(app, pair))["Distance mini"], c.distance);
    const auto face = rows_of(*report_of(app, top));
    EXPECT_EQ(face.at("Aire"), c.area);
    EXPECT_EQ(face.at("Normale"), c.normal);
    // The label shown changes with the language; the lookups above still work because the key does
    // not.
    EXPECT_EQ(report_of(app, pair)->rows[0].first, c.english ? "Min distance" : "Distance mini");
  }
}

TEST(MeasureReport, PickedPoints) {
  i18n::LanguageScope english(true);
  AppState app = state_of(plate());
  const ModelPick edge = straight_edge(app);
  using Keys = std::vector<std::string>;

  // A single point has its coordinates both joined in one row and split over three.
  auto one = report_of(app, {}, {origin_point()});
  EXPECT_EQ(one->keys, (Keys{"Point (X ; Y ; Z)", "X", "Y", "Z"}));
  EXPECT_EQ(one->rows[0], (std::pair<std::string, std::string>{"Point (X; Y; Z)", "0.000 ; 0.000 ; 0.000"}));

  auto two = report_of(app, {}, {vertex_point(app, edge, false), vertex_point(app, edge, true)});
  EXPECT_EQ(two->keys, (Keys{"Point 1", "Point 2", "Distance", "dX ; dY ; dZ"}));
  ASSERT_TRUE(two->line);
  // Holds because the edge is straight: the distance from its start to its end is its length.
  EXPECT_NEAR(two->line->distance, topology(app).edges[edge.index].length, 1e-6);

  // Picking one point twice is not folded into one: the pair is measured, with zero for the
  // distance and for each component.
  auto same = report_of(app, {}, {origin_point(), origin_point()});
  EXPECT_EQ(rows_of(*same)["Distance"], "0.00 mm");
  EXPECT_EQ(rows_of(*same)["dX ; dY ; dZ"], "0.0 ; 0.0 ; 0.0");

  // Three points are listed by coordinates only; neither a distance nor a line is chosen among
  // them.
  auto three = report_of(app, {}, {origin_point(), vertex_point(app, edge, false), vertex_point(app, edge, true)});
  EXPECT_EQ(three->keys, (Keys{"Point 1", "Point 2", "Point 3"}));
  EXPECT_FALSE(three->line);

  // The origin against the plate's top face 10 above it: to the nearest point of its triangles.
  auto to_face = report_of(app, {plane_face(app, {0, 0, 1}, 10)}, {origin_point()});
  // For a face and a point the face's own rows come first, then the point, then the rows of the
  // pair. The point has just its joined row here, without the separate X, Y and Z.
  EXPECT_EQ(to_face->keys, (Keys{"Face", "Aire", "Normale", "Centre", "Point (X ; Y ; Z)", "Distance mini",
                                 "dX ; dY ; dZ", "Distance au plan"}));
  EXPECT_EQ(rows_of(*to_face)["Distance mini"], "10.00 mm");
  EXPECT_EQ(rows_of(*to_face)["Distance au plan"], "10.00 mm");
  // The origin lies below a corner of the top face, so the nearest point is that corner, straight
  // above. The line runs from the picked point, a, to the face, b.
  EXPECT_EQ(to_face->line->b, (MeasurePoint{0, 0, 10}));

  // Without an evaluated part there is nothing to measure, points or not.
  app.evaluation.reset();
  EXPECT_FALSE(report_of(app, {}, {origin_point()}));
}

TEST(MeasureReport, DirectionsThatCannotBeNormalisedMeasureNoGapOrAngle) {
  // Built by hand, as a modelled solid would not readily supply faces and edges this degenerate.
  features::BodyTopology t;
  t.faces.resize(3);
  t.faces[0].kind = 0;  // a plane with a zero normal
  t.faces[1].kind = 0;
  // Length 2 is deliberate: a normal need not be of unit length, only long enough to be
  // normalised.
  t.faces[1].normal = {0, 0, 2};
  t.faces[1].mid_point = {0, 0, 5};
  t.faces[2].kind = 5;  // no axis
  t.edges.resize(2);
  // Both ends coincide, so the edge has no direction.
  t.edges[0].points = {{0, 0, 0}, {0, 0, 0}};
  // Runs along x, at right angles to the normal of face 1, and so parallel to that plane. The 0
  // degree check at the end of the test uses this pair.
  t.edges[1].points = {{0, 0, 0}, {3, 0, 0}};
  using K = MeasureDirection::Kind;
  // The second argument chooses between faces (0) and edges (1), the third is the index within
  // them.
  EXPECT_EQ(measure_direction_of(t, 0, 0).kind, K::None);
  EXPECT_EQ(measure_direction_of(t, 0, 1).kind, K::Plane);
  EXPECT_EQ(measure_direction_of(t, 0, 2).kind, K::None);
  EXPECT_EQ(measure_direction_of(t, 1, 0).kind, K::None);
  // The index is past the three faces and must give no direction instead of reading out of range.
  EXPECT_EQ(measure_direction_of(t, 0, 7).kind, K::None);
  // One side without a direction is enough to leave the angle out altogether.
  EXPECT_FALSE(measure_angle(measure_direction_of(t, 0, 0), measure_direction_of(t, 0, 1)));
  // A line parallel to a plane is at 0 degrees to it.
  EXPECT_NEAR(*measure_angle(measure_direction_of(t, 0, 1), measure_direction_of(t, 1, 1)), 0.0, 1e-12);
}

// A distance the kernel cannot compute (here a face the kernel's shape does not have) becomes a "Distance" row
// carrying the build error in the model's language, with no line; the pair's other rows are still there.
TEST(MeasureReport, AFailedDistanceShowsTheBuildErrorInBothLanguages) {
  AppState app = state_of(plate());
  // The change is made on a copy of the evaluation, which takes the place of the shared one
  // further down.
  auto evaluation = std::make_shared<features::PartEvaluation>(*app.evaluation);
  // The topology is copied and the shape cloned. Only the topology is altered below, which is what
  // makes the two disagree.
  features::BodyData model{evaluation->model->topology, kernel::bridge::clone_shape_handle(evaluation->model->shape)};
  const ModelPick top = plane_face(app, {0, 0, 1}, 10);
  // The top face is entered a second time. Its name must be added as well, since faces and names
  // are read by the same index.
  model.topology.faces.push_back(model.topology.faces[top.index]);
  model.topology.names.push_back(model.topology.names[top.index]);
  // The new last index is valid in the topology but has no face behind it in the kernel's shape,
  // so looking the pick up works and the distance fails.
  const ModelPick ghost = render::face_pick(std::uint32_t(model.topology.faces.size() - 1));
  evaluation->model = features::share(std::move(model));
  app.evaluation = evaluation;
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english);
    i18n::LanguageScope language(english);
    const auto r = report_of(app, {top, ghost});
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->line);
    const auto rows = rows_of(*r);
    EXPECT_EQ(rows.at("Distance"), english ? "the build failed: distance cannot be computed"
                                           : "la construction a echoue : distance incalculable");
    EXPECT_FALSE(rows.contains("Distance mini"));
    // The angle needs only the topology. The added face is a copy of the top one, with the same
    // normal, hence 0 degrees, and it is still reported beside the failed distance.
    EXPECT_EQ(rows.at("Angle"), english ? "0.00 deg" : "0,00 deg");
  }
}

// The nearest point of a face's display triangles: only that face's triangles, the earlier of two at the
// same distance, and a triangle that yields no distance (NaN corners) never holds the place.
TEST(MeasureReport, NearestPointOnAMeshFace) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  tessellate::DisplayMesh m;
  // Thirteen corners: 0 to 2 for face 1, 3 to 8 for the two triangles of face 2, 9 to 12 for face
  // 3. Corner 9 holds the NaN, and corner 12 is the valid one that replaces it in the last
  // triangle.
  m.positions = {{0, 0, 5},  {1, 0, 5},  {0, 1, 5},  {-2, 0, 0}, {-1, 0, 0}, {-1, 1, 0},
                 {1, 0, 0},  {2, 0, 0},  {1, 1, 0},  {nan, 0, 9}, {1, 0, 9}, {0, 1, 9}, {0, 0, 9}};
  // Three indices per triangle, so the fifteen make five triangles. The NaN triangle 9, 10, 11
  // stands before the good one of its face on purpose: comparisons with NaN are false, so if its
  // distance were once kept as the best, no later triangle could beat it.
  m.triangles = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 10, 11};
  // One entry per triangle, giving the face it belongs to. Face 7, asked for below, has none and
  // must yield no point.
  m.triangle_faces = {1, 2, 2, 3, 3};
  struct Case {
    std::uint32_t face;
    Point3 from;
    std::optional<Point3> want;
  };
  const Case cases[] = {
      {1, {0.2, 0.2, 5}, Point3{0.2, 0.2, 5}},  // on the triangle
      {2, {0, 0.5, 0}, Point3{-1, 0.5, 0}},     // 1 from both: the earlier
      {3, {0, 0, 9}, Point3{0, 0, 9}},
      {7, {0, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto q = nearest_point_on_mesh_face(m, c.face, c.from);
    ASSERT_EQ(q.has_value(), c.want.has_value()) << c.face;
    if (q) {
      EXPECT_LT(features::distance(*q, *c.want), 1e-6) << c.face;
    }
  }
}

TEST(MeasureReport, ClosestPointOnPolylineKeepsTheEarlierOfEqualSegments) {
  // No points means no answer, while a single point, having no segment, is its own nearest point.
  EXPECT_FALSE(closest_point_on_polyline({1, 1, 1}, {}));
  const std::vector<Point3> one{{2, 0, 0}};
  EXPECT_EQ(closest_point_on_polyline({0, 0, 0}, one)->x, 2);
  // Both segments of the V are 1 away from (0, 1, 0): the first wins.
  const std::vector<Point3> v{{-1, 0, 0}, {-1, 2, 0}, {1, 2, 0}};
  // The nearest points are (-1, 1, 0) on the first segment and (0, 2, 0) on the second. The
  // coordinates are small whole numbers, which is why exact comparison is fine here.
  const Point3 q = *closest_point_on_polyline({0, 1, 0}, v);
  EXPECT_EQ(q.x, -1);
  EXPECT_EQ(q.y, 1);
}

TEST(MeasureReport, SelectionCacheFollowsItsInputs) {
  i18n::LanguageScope english(true);
  AppState app = state_of(plate());
  EXPECT_EQ(measure_selection(app), nullptr);
  app.viewport.selection.picks = {plane_face(app, {0, 0, 1}, 10)};
  const MeasureReport* first = measure_selection(app);
  ASSERT_TRUE(first);
  // Compares addresses, not contents: a report computed again with equal rows would fail this.
  EXPECT_EQ(measure_selection(app), first);  // same inputs: the kept report
  // Precision is one of the cache's inputs. After this change the old pointer is not used again,
  // as the report behind it may have been replaced.
  app.interaction->measure_decimals = 4;
  // Coordinates of a centre show one decimal fewer than the setting, so 4 gives three.
  EXPECT_EQ(rows_of(*measure_selection(app))["Centre"], "20.000 ; 15.000 ; 10.000");
  // No target has the id 42, and the lookup then answers with the identity frame instead of
  // failing.
  EXPECT_EQ(find_point_target(point_target_key::Datum{doc::FeatureId{42}}, part_point_targets(app)), identity_frame());
  EXPECT_EQ(part_point_targets(app).size(), 1u);
}

// ---- the measure tool's items

TEST(MeasureItems, ToggleRule) {
  using L = std::vector<MeasureItem>;
  // The face and the edge share index 1, so they must be told apart by kind and not by index
  // alone.
  const MeasureItem a = measure_item::Pick{render::face_pick(1)}, b = measure_item::Pick{render::edge_pick(1)},
                    c = measure_item::Point{doc::point_ref::Origin{}};
  struct Case {
    L before;
    MeasureItem x;
    L after;
  };
  // In order: a first item is added, a second joins it, a third starts over with itself alone, and
  // an item already in the list is taken out, from two items or from one. The list therefore never
  // grows past two.
  for (const Case& k : {Case{{}, a, {a}}, Case{{a}, b, {a, b}}, Case{{a, b}, c, {c}}, Case{{a, b}, a, {b}},
                        Case{{a}, a, {}}}) {
    L list = k.before;
    toggle_measure_item(list, k.x);
    EXPECT_EQ(list, k.after);
  }
}

// One click of the view: what the view's own picking left, then the tool.
void click(AppState& app, std::vector<ModelPick> selection, std::vector<ElementRef> references = {}) {
  // Copies, taken before the selection is overwritten: the tool is handed the state before the
  // click and finds the state after it in the app. The selection passed in is thus the whole
  // selection after the click, not just the pick that was added.
  const auto before = app.viewport.selection.picks;
  const auto before_refs = app.interaction->reference_picks;
  app.viewport.selection.picks = std::move(selection);
  app.interaction->reference_picks = std::move(references);
  measure_after_pick(app, before, before_refs);
}

// A vertex picked for a measure is no longer marked once the tool closes, by its button or otherwise.
TEST(MeasureItems, ThePointsPickedGoWhenTheToolCloses) {
  AppState app = state_of(plate());
  // Names no real edge; the test only counts the points and does not look this one up.
  const ElementRef vertex = element_ref::Point{doc::point_ref::Start{}};
  for (const bool by_button : {true, false}) {
    toggle_measure_tool(app);
    ASSERT_TRUE(app.commands.measure_mode);
    app.interaction->reference_picks = {vertex};
    if (by_button) toggle_measure_tool(app);
    else close_measure_tool(app);
    EXPECT_FALSE(app.commands.measure_mode);
    EXPECT_TRUE(app.interaction->reference_picks.empty()) << by_button;
  }
  // Picks made with the tool shut are left alone.
  app.interaction->reference_picks = {vertex};
  // With the tool already shut this must do nothing. Clearing the points belongs to the step from
  // open to shut, not to the call itself.
  close_measure_tool(app);
  EXPECT_EQ(app.interaction->reference_picks.size(), 1u);
}

TEST(MeasureItems, ClicksChooseTwoItemsThroughTheFilter) {
  i18n::LanguageScope english(true);
  AppState app = state_of(plate());
  toggle_measure_tool(app);
  ASSERT_TRUE(app.commands.measure_mode);
  const ModelPick A = render::face_pick(0), B = render::edge_pick(3), C = render::face_pick(2);
  using L = std::vector<MeasureItem>;
  // A reference, so the checks below see the list as the tool changes it. It stays good as long as
  // app.interaction holds the same object.
  auto& items = app.interaction->measure_items;
  click(app, {A});
  click(app, {A, B});  // a toggling click keeps the earlier pick
  EXPECT_EQ(items, (L{measure_item::Pick{A}, measure_item::Pick{B}}));
  EXPECT_EQ(app.viewport.selection.picks, (std::vector{A, B}));
  // Two items are held already, so this third one replaces both, as the toggle rule has it.
  click(app, {C});
  EXPECT_EQ(items, (L{measure_item::Pick{C}}));
  // Selection before and after are both [C], so comparing them shows nothing added; the click must
  // still count as one on C and take it out.
  click(app, {C});  // the same item again, the selection left as [C]
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(app.viewport.selection.picks.empty());

  // A point wins over the pick of the same click; the report then sees exactly the items.
  click(app, {A}, {origin_point()});
  EXPECT_EQ(items, (L{measure_item::Point{doc::point_ref::Origin{}}}));
  EXPECT_TRUE(app.viewport.selection.picks.empty());
  EXPECT_EQ(app.interaction->reference_picks.size(), 1u);

  // A click that adds nothing keeps the items.
  click(app, {}, {});
  EXPECT_EQ(items.size(), 1u);
  // Emptied by hand, items and points both, so that the filter checks start from nothing.
  items.clear();
  app.interaction->reference_picks.clear();

  app.commands.measure_pick = MeasureFilter::Face;
  click(app, {B});  // refused: the edge does not stay selected
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(app.viewport.selection.picks.empty());

  // Under this filter a face is refused but a point is taken, the part's origin included.
  app.commands.measure_pick = MeasureFilter::Vertex;
  click(app, {A});
  EXPECT_TRUE(items.empty());
  click(app, {}, {origin_point()});
  EXPECT_EQ(items.size(), 1u);

  // Turning the tool off and on starts an empty measurement with the overlay shown again.
  app.interaction->measure_overlay_shown = false;
  // The first call shuts the tool, the second opens it again; the flag set to false above shows
  // that opening restores it.
  toggle_measure_tool(app);
  toggle_measure_tool(app);
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(app.interaction->reference_picks.empty());
  EXPECT_TRUE(app.interaction->measure_overlay_shown);
}

TEST(MeasureItems, BodyFilterTakesWholeBodies) {
  AppState app = state_of(two_blocks());
  ASSERT_EQ(app.evaluation->body_face_ranges.size(), 2u);
  // The range is half open: the body's faces run from first up to but not including end, so end -
  // first is their number.
  const auto [first, end] = app.evaluation->body_face_ranges[1];
  toggle_measure_tool(app);
  app.commands.measure_pick = MeasureFilter::Body;
  // Clicks the body's second face, not its first, to show that one face stands for the whole body:
  // the selection then holds all its faces, beginning with first.
  click(app, {render::face_pick(std::uint32_t(first + 1))});
  EXPECT_EQ(app.interaction->measure_items, (std::vector<MeasureItem>{measure_item::Body{1}}));
  EXPECT_EQ(app.viewport.selection.picks.size(), end - first);
  EXPECT_EQ(app.viewport.selection.picks.front(), render::face_pick(std::uint32_t(first)));
  // A different face of the same body, and one the tool had selected already. It still counts as
  // the body clicked again, and removes it.
  click(app, {render::face_pick(std::uint32_t(first))});
  EXPECT_TRUE(app.interaction->measure_items.empty());
  EXPECT_TRUE(app.viewport.selection.picks.empty());
}

TEST(MeasureItems, CurrentItemsJoinWhatIsSelectedElsewhereAndLabels) {
  i18n::LanguageScope english(true);
  AppState app = state_of(drilled_plate());
  toggle_measure_tool(app);
  const ModelPick top = plane_face(app, {0, 0, 1}, 10);
  click(app, {top});
  // Set directly, without the tool's click handling, so the stored items still name the top face
  // when they are next read.
  app.viewport.selection.picks = {circle_at(app, 10)};  // chosen in the tree: the face left, the edge joined
  // Brings the items into line with the selection: a pick no longer selected is dropped and a
  // newly selected one is added.
  const auto items = current_measure_items(app);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], MeasureItem{measure_item::Pick{circle_at(app, 10)}});

  // Made-up face names: the label of a vertex depends on the kind of point, not on finding its
  // edge in the model.
  const doc::EdgeRef e{{"a", "b"}, {}};
  // Stale items must still get a label. A face index out of range gives "Face ()" with no kind
  // inside, and a body index out of range gives "Body" with no name.
  const std::vector<std::pair<MeasureItem, std::string>> labels = {
      {measure_item::Pick{top}, "Face (plane)"},
      {measure_item::Pick{first_face(app, features::SurfaceKind::Cylinder)}, "Face (cylinder)"},
      {measure_item::Pick{render::face_pick(999)}, "Face ()"},
      {measure_item::Pick{circle_at(app, 0)}, "Circular edge"},
      {measure_item::Pick{straight_edge(app)}, "Edge"},
      {measure_item::Point{doc::point_ref::Start{e}}, "Vertex"},
      {measure_item::Point{doc::point_ref::SketchPoint{doc::FeatureId{1}, 0}}, "Sketch point"},
      {measure_item::Point{doc::point_ref::Origin{}}, "Point"},
      {measure_item::Body{0}, "Body " + app.evaluation->bodies[0].name},
      {measure_item::Body{9}, "Body"},
  };
  for (const auto& [item, label] : labels) EXPECT_EQ(measure_item_label(app, item), label);
  // Overrides the English scope while that one is still alive; the two end in reverse order when
  // the test returns.
  i18n::LanguageScope french(false);
  EXPECT_EQ(measure_item_label(app, measure_item::Pick{top}), "Face (plan)");
}

// ---- pinned measures

const std::vector<doc::SavedMeasure>& measures(const AppState& app) { return app.document->parts[0].measures; }

// Empties the tool's items so that what is measured comes from the selection alone.
void choose(AppState& app, std::vector<ModelPick> picks) {
  app.interaction->measure_items.clear();
  app.viewport.selection.picks = std::move(picks);
}

TEST(PinnedMeasures, TickingKeysMakesOneMeasureAndUntickingRemovesIt) {
  i18n::LanguageScope english(true);
  AppState app = state_of(plate());
  choose(app, {plane_face(app, {0, 0, 1}, 10), plane_face(app, {0, 0, -1}, 0)});
  EXPECT_FALSE(matching_saved_measure(app));
  // A pin request toggles one key on the saved measure that matches the current picks. The first
  // key creates the measure, later ones are added to it, and removing the last key removes the
  // measure.
  apply_pin_request(app, "Distance mini");
  ASSERT_EQ(measures(app).size(), 1u);
  EXPECT_EQ(measures(app)[0].name, "Mesure1");
  EXPECT_EQ(measures(app)[0].values, std::vector<std::string>{"Distance mini"});
  EXPECT_EQ(app.journal->done.size(), 1u);
  EXPECT_EQ(matching_saved_measure(app), 0u);

  apply_pin_request(app, "Angle");
  EXPECT_EQ(measures(app)[0].values, (std::vector<std::string>{"Distance mini", "Angle"}));
  auto views = pinned_measure_views(app);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].rows, (ReportRows{{"Min distance", "10.00 mm"}, {"Angle", "180.00 deg"}}));
  ASSERT_TRUE(views[0].line && views[0].anchor);
  EXPECT_NEAR((*views[0].anchor)[2], 5.0, 1e-6);  // the line's midpoint

  apply_pin_request(app, "Distance mini");
  apply_pin_request(app, "Angle");
  EXPECT_TRUE(measures(app).empty());
  // Each of the four requests is one step in the journal, the two that untick as much as the two
  // that tick.
  EXPECT_EQ(app.journal->done.size(), 4u);
  EXPECT_TRUE(pinned_measure_views(app).empty());

  // Nothing measured: nothing pinned.
  choose(app, {});
  apply_pin_request(app, "Distance mini");
  EXPECT_TRUE(measures(app).empty());
}

TEST(PinnedMeasures, NamesDefaultsAndRemoval) {
  i18n::LanguageScope english(true);
  AppState app = state_of(plate());
  const ModelPick top = plane_face(app, {0, 0, 1}, 10), bottom = plane_face(app, {0, 0, -1}, 0);
  const auto ref = [&](ModelPick p) { return *measure_ref_of(topology(app), measure_item::Pick{p}); };
  // The part is copied, changed and handed to edit_part, so that the setup passes through the
  // journal instead of altering the document behind its back.
  doc::Part part = app.document->parts[0];
  // The names leave 2 free and the second measure has no keys; both matter further down.
  part.measures = {{"Mesure1", {ref(top)}, {"Aire"}}, {"Mesure3", {ref(top), ref(bottom)}, {}}};
  ASSERT_TRUE(doc::edit_part(*app.journal, *app.document, part, "setup", false));

  // Stored without keys: the default rows that the report shows (it has no "Distance" row).
  auto views = pinned_measure_views(app);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].rows, (ReportRows{{"Area", "1200.0 mm2"}}));
  EXPECT_FALSE(views[0].line);
  EXPECT_NEAR((*views[0].anchor)[2], 10.0, 1e-6);  // the face's centroid
  EXPECT_EQ(views[1].rows, (ReportRows{{"Min distance", "10.00 mm"}}));

  choose(app, {top, bottom});
  // The picks are matched by what they refer to, so the measure stored above is found although it
  // was never pinned from this selection.
  EXPECT_EQ(matching_saved_measure(app), 1u);
  apply_pin_request(app, "Angle");
  // The measure had no keys and showed its default row. Ticking another key first writes that
  // default down, so the row on show does not vanish when "Angle" is added.
  EXPECT_EQ(measures(app)[1].values, (std::vector<std::string>{"Distance mini", "Angle"}));

  choose(app, {plane_face(app, {1, 0, 0}, 40)});
  apply_pin_request(app, "Aire");
  ASSERT_EQ(measures(app).size(), 3u);
  // The lowest free number is used. Counting the two existing measures would have given 3, a name
  // already taken.
  EXPECT_EQ(measures(app)[2].name, "Mesure2");

  const std::size_t steps = app.journal->done.size();
  apply_remove_request(app, 7);
  // An index past the end is ignored and leaves no empty step in the journal.
  EXPECT_EQ(app.journal->done.size(), steps);
  apply_remove_request(app, 0);
  ASSERT_EQ(measures(app).size(), 2u);
  // Removal closes the gap, so later measures move down one index; an index read before a removal
  // must not be used after it.
  EXPECT_EQ(measures(app)[0].name, "Mesure3");

  // A face name the model no longer has: listed without rows or anchor.
  doc::SavedMeasure lost{"Lost", {doc::measure_ref::Face{doc::FaceRef{"nowhere", {}}}}, {}};
  const PinnedMeasureView view = evaluate_saved_measure(app, lost);
  EXPECT_EQ(view.name, "Lost");
  EXPECT_TRUE(view.rows.empty());
  EXPECT_FALSE(view.anchor);
}

// A kept circle centre stands where the live measure tags that centre; its length, at the edge.
TEST(PinnedMeasures, ACirclesCentreIsLabelledAtTheCentre) {
  i18n::LanguageScope english(true);
  AppState app = state_of(drilled_plate());
  const ModelPick circle = circle_at(app, 10);
  const doc::MeasureRef ref = *measure_ref_of(topology(app), measure_item::Pick{circle});
  // The same circle is evaluated twice with different keys, since it is the key kept that decides
  // where the label goes.
  const PinnedMeasureView centre = evaluate_saved_measure(app, {"Mesure1", {ref}, {"Centre"}});
  ASSERT_TRUE(centre.anchor);
  EXPECT_NEAR((*centre.anchor)[0], 20.0, 1e-6);
  EXPECT_NEAR((*centre.anchor)[1], 15.0, 1e-6);
  EXPECT_NEAR((*centre.anchor)[2], 10.0, 1e-6);
  const PinnedMeasureView length = evaluate_saved_measure(app, {"Mesure2", {ref}, {"Longueur"}});
  ASSERT_TRUE(length.anchor);
  const features::Point3 mid = topology(app).edges[circle.index].mid_point;
  EXPECT_NEAR((*length.anchor)[0], mid.x, 1e-6);
  EXPECT_NEAR((*length.anchor)[1], mid.y, 1e-6);
}

TEST(PinnedMeasures, FollowTheModelThroughARebuild) {
  i18n::LanguageScope english(true);
  AppState app = state_of(plate());
  choose(app, {plane_face(app, {0, 0, 1}, 10), plane_face(app, {0, 0, -1}, 0)});
  apply_pin_request(app, "Distance mini");
  EXPECT_EQ(pinned_measure_views(app)[0].rows, (ReportRows{{"Min distance", "10.00 mm"}}));

  // A copy of the feature with id 2, which must be the plate's extrusion: std::get on the next
  // line throws for any other kind. The document itself changes only through the commit.
  doc::Feature extrude = *doc::find_feature(app.document->parts[0], doc::FeatureId{2});
  std::get<doc::feature_kind::Extrude>(extrude.kind).value.depth = 25;
  commit_feature_edit(app, extrude, false);
  // The views must be read after this wait; before it the model may still be the one of depth 10.
  wait_for_rebuild(app);
  const auto views = pinned_measure_views(app);
  // The measure stores references to the faces, not their positions, so evaluating it again finds
  // the top at z = 25, with the middle of the line at 12.5.
  EXPECT_EQ(views[0].rows, (ReportRows{{"Min distance", "25.00 mm"}}));
  EXPECT_NEAR((*views[0].anchor)[2], 12.5, 1e-6);
}

// The tool and a feature dialog never share the view's clicks: a dialog opened while the tool is on shuts
// it, with the points it picked; with no dialog the tool stays.
TEST(MeasureItems, AnOpenFeatureDialogShutsTheTool) {
  AppState app = state_of(plate());
  toggle_measure_tool(app);
  app.interaction->reference_picks = {element_ref::Point{doc::point_ref::Origin{}}};
  yield_view_to_dialog(app);
  // No feature is being edited yet, so the call must leave the tool open.
  EXPECT_TRUE(app.commands.measure_mode);
  // A feature set in the dialog session is what counts as an open dialog here.
  app.dialog->feature = doc::FeatureId{2};
  yield_view_to_dialog(app);
  EXPECT_FALSE(app.commands.measure_mode);
  EXPECT_TRUE(app.interaction->reference_picks.empty());
}

TEST(MeasurePanelState, PinsRestartsAndCloses) {
  i18n::LanguageScope english(true);
  AppState app = state_of(plate());
  toggle_measure_tool(app);
  MeasurePanelState panel = measure_panel_state(app);
  EXPECT_TRUE(panel.item_labels.empty());
  EXPECT_TRUE(panel.rows.empty());

  const ModelPick top = plane_face(app, {0, 0, 1}, 10), bottom = plane_face(app, {0, 0, -1}, 0);
  click(app, {top});
  // Passes both faces, as a toggling click leaves them; passing the bottom alone would drop the
  // top from the selection.
  click(app, {top, bottom});
  panel = measure_panel_state(app);
  EXPECT_EQ(panel.item_labels, (std::vector<std::string>{"Face (plane)", "Face (plane)"}));
  EXPECT_EQ(panel.rows.front(), (std::pair<std::string, std::string>{"Min distance", "10.00 mm"}));
  EXPECT_EQ(panel.keys.size(), panel.rows.size());
  // The panel state is a detached copy: edits to it have no effect until it is applied, and one
  // call then takes both the new precision and the pin request.
  panel.decimals = 3;
  panel.pin_request = "Distance mini";
  apply_measure_panel(app, panel);
  ASSERT_EQ(measures(app).size(), 1u);
  // Read again before the next use. The copy already sent still holds its pin request, and
  // applying that a second time would untick the key.
  panel = measure_panel_state(app);
  EXPECT_EQ(panel.rows.front().second, "10.000 mm");
  EXPECT_EQ(panel.pinned_keys, std::vector<std::string>{"Distance mini"});
  ASSERT_EQ(panel.views.size(), 1u);
  EXPECT_EQ(panel.views[0].name, "Mesure1");

  // Closing keeps the items; a new filter empties the measurement.
  panel.close = true;
  apply_measure_panel(app, panel);
  EXPECT_FALSE(app.commands.measure_mode);
  EXPECT_EQ(app.interaction->measure_items.size(), 2u);
  panel = measure_panel_state(app);
  // The filter takes effect even though the tool is shut. The faces measured so far would not pass
  // an edge filter, so items and selection both go.
  panel.filter = MeasureFilter::Edge;
  apply_measure_panel(app, panel);
  EXPECT_EQ(app.commands.measure_pick, MeasureFilter::Edge);
  EXPECT_TRUE(app.interaction->measure_items.empty());
  EXPECT_TRUE(app.viewport.selection.picks.empty());
}

// The Body filter: per measured body, in pick order, its volume, area and centre of gravity, and its mass once the
// part has a material; totals from two bodies on; nothing to tick. The rows follow the precision and language.
TEST(MeasurePanelState, BodyRowsAndTotals) {
  i18n::LanguageScope english(true);
  AppState app = state_of(two_blocks());
  ASSERT_EQ(app.evaluation->bodies.size(), 2u);
  toggle_measure_tool(app);
  app.commands.measure_pick = MeasureFilter::Body;
  const auto [first0, end0] = app.evaluation->body_face_ranges[0];
  const auto [first1, end1] = app.evaluation->body_face_ranges[1];
  // The second block first: the rows keep the order of the picks.
  click(app, {render::face_pick(std::uint32_t(first1))});
  // After the first click the selection holds all faces of the second block. Adding a single face
  // of the first block is enough, as the tool widens it to the whole body.
  std::vector<ModelPick> both = app.viewport.selection.picks;
  both.push_back(render::face_pick(std::uint32_t(first0 + 2)));
  click(app, both);
  ASSERT_EQ(app.interaction->measure_items, (std::vector<MeasureItem>{measure_item::Body{1}, measure_item::Body{0}}));
  const std::string a = app.evaluation->bodies[1].name + " : ", b = app.evaluation->bodies[0].name + " : ";
  using Rows = std::vector<std::pair<std::string, std::string>>;
  MeasurePanelState panel = measure_panel_state(app);
  // Each block is a cube of side 10, hence 1000 mm3 and 600 mm2; the centres, at x = 35 and x = 5,
  // show which block comes first.
  EXPECT_EQ(panel.rows, (Rows{{a + "volume", "1000.0 mm3"},
                              {a + "area", "600.0 mm2"},
                              {a + "center of mass", "35.000 ; 5.000 ; 5.000"},
                              {b + "volume", "1000.0 mm3"},
                              {b + "area", "600.0 mm2"},
                              {b + "center of mass", "5.000 ; 5.000 ; 5.000"},
                              {"Total volume", "2000.0 mm3"},
                              {"Total area", "1200.0 mm2"}}));
  // Rows without keys cannot be ticked, so here, unlike with faces and edges, keys and rows differ
  // in number.
  EXPECT_TRUE(panel.keys.empty());
  EXPECT_FALSE(panel.note);

  // Steel: 1000 mm3 at 7850 kg/m3 is 7.85 g a block. In French at precision 0.
  app.document->parts[0].material = doc::Material{"Acier", 7850};
  // Precision 0 drops the decimals of volume and area, while the centre keeps three and the mass
  // two.
  app.interaction->measure_decimals = 0;
  i18n::LanguageScope french(false);
  panel = measure_panel_state(app);
  // Four rows for each of the two bodies, now with the mass, and three totals.
  ASSERT_EQ(panel.rows.size(), 11u);
  EXPECT_EQ(panel.rows[0], (std::pair<std::string, std::string>{a + "volume", "1000 mm3"}));
  EXPECT_EQ(panel.rows[1], (std::pair<std::string, std::string>{a + "aire", "600 mm2"}));
  EXPECT_EQ(panel.rows[2], (std::pair<std::string, std::string>{a + "centre de gravite", "35,000 ; 5,000 ; 5,000"}));
  EXPECT_EQ(panel.rows[3], (std::pair<std::string, std::string>{a + "masse", "7,85 g"}));
  EXPECT_EQ(panel.rows[10], (std::pair<std::string, std::string>{"Masse totale", "15,70 g"}));

  // One body alone: no totals.
  click(app, {render::face_pick(std::uint32_t(first1))});
  ASSERT_EQ(app.interaction->measure_items, (std::vector<MeasureItem>{measure_item::Body{0}}));
  EXPECT_EQ(measure_panel_state(app).rows.size(), 4u);
}

}  // namespace
}  // namespace vx::app
