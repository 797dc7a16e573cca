/*
 * Checks how kernel shapes and flat lists of doubles become edge, face, triangle and polyline
 * records. The decoder tests write their number streams by hand, so they fix the layout value by
 * value without building a shape. The shape tests cut, read, triangulate and project boxes and
 * cylinders whose lengths, areas and counts can be worked out on paper. Calls return a value or a
 * BuildError, and the worded errors depend on the language in force, so a test comparing such
 * texts holds a LanguageScope while it makes the calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/adapter/adapter_sections.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {
namespace {

namespace bridge = kernel::bridge;
using kernel::traits::BuildErrorKind;
using kernel::traits::Placement;

// Wraps a text and does not choose a language: its callers hold an English scope, since the
// decoders answer in French under the other one.
BuildError english_kernel(const char* text) { return BuildError::kernel(text); }

// A 10 x 20 x 30 box from the origin.
ShapeHandle box() { return bridge::make_box({0, 0, 0}, {10, 20, 30}); }

TEST(SectionCurves, BoxAndCylinderCutByPlanes) {
  // true gives English texts and false French ones. The scope has to be a named object, because a
  // temporary would end with its own statement, before the calls below.
  const i18n::LanguageScope english(true);
  // Origin, then the two in-plane axes; x cross y gives the normal z, so this plane cuts the box
  // and the cylinder at half height or lower, clear of their end faces.
  const Placement at_z5{{0, 0, 5}, {1, 0, 0}, {0, 1, 0}};
  auto square = section_curves(box(), at_z5, {});
  ASSERT_TRUE(square.has_value()) << square.error().text;
  ASSERT_EQ(square->size(), 4u);
  double perimeter = 0;
  for (const EdgeRecord& e : *square) {
    perimeter += e.length;
    EXPECT_NEAR(e.mid_point.z, 5, 1e-9);
    EXPECT_FALSE(e.degenerate);
    EXPECT_FALSE(e.circle.has_value());
    EXPECT_GE(e.points.size(), 2u);
  }
  // The cut is the 10 x 20 rectangle of the box: 2 * (10 + 20) = 60.
  EXPECT_NEAR(perimeter, 60, 1e-6);

  const ShapeHandle cylinder = bridge::make_cylinder({0, 0, 0}, {0, 0, 1}, 4, 10);
  auto circle = section_curves(cylinder, at_z5, {});
  ASSERT_TRUE(circle.has_value());
  // Lengths are summed so that the test does not depend on how many arcs the circle is split into.
  // Their total is the circumference, about 25.13 for radius 4.
  double length = 0;
  for (const EdgeRecord& e : *circle) {
    length += e.length;
    ASSERT_TRUE(e.circle.has_value());
    EXPECT_NEAR(e.circle->radius, 4, 1e-9);
    EXPECT_NEAR(e.circle->centre.z, 5, 1e-9);
  }
  EXPECT_NEAR(length, 2 * M_PI * 4, 1e-6);

  // A plane missing the body gives a count of zero, an empty list.
  auto missed = section_curves(box(), Placement{{0, 0, 100}, {1, 0, 0}, {0, 1, 0}}, {});
  ASSERT_TRUE(missed.has_value());
  EXPECT_TRUE(missed->empty());
  // An empty compound is an error, unlike the missed body above: there was a shape to cut there
  // and the cut was empty, here there is nothing to cut.
  EXPECT_EQ(section_curves(make_compound({}), at_z5, {}).error(), BuildError::empty_solid());
}

// A section stream is a record count followed by the records. A record holds a leading value,
// three mid point coordinates, the length, two face indices, a circle flag, seven circle values if
// the flag is above one half, a point count and three coordinates per point.
TEST(SectionDecoder, CountsFlagsAndRejections) {
  const i18n::LanguageScope english(true);
  // A count of zero is a valid answer with no edges, while a stream without even a count is an
  // error with its own text.
  const std::vector<double> zero{0};
  EXPECT_TRUE(decode_section(zero)->empty());
  EXPECT_EQ(decode_section({}).error(), english_kernel("empty section"));

  // Two points on a straight edge, faces 3 and -1; circle flag below and above one half.
  const std::vector<double> plain{1, 1, 0.5, 0.5, 0.5, 2.0, 3, -1, 0.4, 2, 0, 0, 0, 1, 1, 1};
  auto one = decode_section(plain);
  ASSERT_TRUE(one.has_value());
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].face_a, 3u);
  EXPECT_FALSE((*one)[0].face_b.has_value());
  EXPECT_FALSE((*one)[0].circle.has_value());
  EXPECT_EQ((*one)[0].points.size(), 2u);
  EXPECT_EQ((*one)[0].points[1], (Point3{1, 1, 1}));

  // The leading -2 is expected to read as degenerate. The flag 0.6 announces a circle block:
  // centre (0, 0, 0), axis (0, 0, 1) and radius 1. The last 0 is the point count, so the points
  // are empty although the circle is there.
  const std::vector<double> circle{1, -2, 0, 0, 0, 6.28, -1, -1, 0.6, 0, 0, 0, 0, 0, 1, 1, 0};
  auto round = decode_section(circle);
  ASSERT_TRUE(round.has_value());
  EXPECT_TRUE((*round)[0].degenerate);
  ASSERT_TRUE((*round)[0].circle.has_value());
  EXPECT_EQ((*round)[0].circle->radius, 1);
  EXPECT_TRUE((*round)[0].points.empty());

  const BuildError inconsistent = english_kernel("inconsistent section");
  // Such a count does not fit an integer type, and converting an out-of-range double to one is
  // undefined in C++, so it has to be refused while still a double.
  const double huge = std::numeric_limits<double>::max();
  const std::vector<std::vector<double>> bad{
      {2, 1, 0.5, 0.5, 0.5, 2.0, 3, -1, 0.4, 0},            // second record missing
      {1, 1, 0.5, 0.5, 0.5, 2.0, 3, -1, 0.4, 2, 0, 0, 0},  // second point cut
      {1, 1, 0.5, 0.5, 0.5, 2.0, 3, -1, 0.6, 0, 0, 0},     // circle block cut
      {huge},                                              // a count no list could hold
      {1, 1, 0.5, 0.5, 0.5, 2.0, 3, -1, 0.4, 1e300},       // a point count no list could hold
  };
  for (const auto& values : bad) EXPECT_EQ(decode_section(values).error(), inconsistent);
}

// The points of all edges are cut from one allocation in edge order, an edge without points between.
TEST(SectionDecoder, EdgesShareOnePointBlock) {
  // The point counts are 2, 0 and 3, so five points are expected in the shared block: the first
  // edge takes places 0 and 1, the last one places 2 to 4.
  const std::vector<double> three{3,
                                  1, 0, 0, 0, 1.0, 0, 1, 0.4, 2, 0, 0, 0, 1, 0, 0,
                                  1, 0, 0, 0, 1.0, 0, 1, 0.4, 0,
                                  1, 0, 0, 0, 1.0, 0, 1, 0.4, 3, 1, 0, 0, 1, 1, 0, 2, 2, 2};
  auto edges = decode_section(three);
  ASSERT_TRUE(edges.has_value());
  ASSERT_EQ(edges->size(), 3u);
  const auto& e = *edges;
  ASSERT_EQ(e[0].points.size(), 2u);
  EXPECT_TRUE(e[1].points.empty());
  ASSERT_EQ(e[2].points.size(), 3u);
  // Compares addresses, not coordinates: the last edge starts right where the first one's two
  // points end, so the edge without points took no room.
  EXPECT_EQ(e[0].points.data() + 2, e[2].points.data());
  EXPECT_EQ(e[0].points[1], (Point3{1, 0, 0}));
  EXPECT_EQ(e[2].points[2], (Point3{2, 2, 2}));
}

TEST(SectionDecoder, FrenchTexts) {
  const i18n::LanguageScope french(false);
  EXPECT_EQ(decode_section({}).error(), BuildError::kernel("section vide"));
  // Announces three records and holds none, which is a different failure from the empty stream
  // above.
  const std::vector<double> cut{3};
  EXPECT_EQ(decode_section(cut).error(), BuildError::kernel("section incoherente"));
  // Projection and topology have no separate text for an empty stream: it counts as inconsistent,
  // where a section has its own wording.
  EXPECT_EQ(decode_projection({}).error(), BuildError::kernel("projection incoherente"));
  EXPECT_EQ(decode_topology({}).error(), BuildError::kernel("topologie incoherente"));
}

TEST(ProjectionDecoder, KindsFlagsAndRejections) {
  const i18n::LanguageScope english(true);
  // Two records of a visibility value, an edge kind, a point count and two coordinates per point.
  // The first is visible with kind 7, which is read as 2; the second has visibility 0.5, which is
  // not enough to be visible, and keeps kind 1 with three points.
  const std::vector<double> two{2, 1, 7, 2, 0, 0, 1, 1, 0.5, 1, 3, 0, 0, 1, 0, 2, 0};
  auto lines = decode_projection(two);
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_TRUE((*lines)[0].visible);
  EXPECT_EQ((*lines)[0].edge_kind, 2);
  EXPECT_EQ((*lines)[0].points.size(), 2u);
  EXPECT_FALSE((*lines)[1].visible);
  EXPECT_EQ((*lines)[1].edge_kind, 1);
  EXPECT_EQ((*lines)[1].points[2], (std::array<double, 2>{2, 0}));

  const BuildError inconsistent = english_kernel("inconsistent projection");
  // In turn: no count, a count without its record, a second point lacking its last coordinate, a
  // record count far beyond the data, and a point count that fits an integer but not the six
  // values given.
  const std::vector<std::vector<double>> bad{{}, {1}, {1, 1, 0, 2, 0, 0, 1}, {1e19}, {1, 1, 0, 1e12, 0, 0}};
  for (const auto& values : bad) EXPECT_EQ(decode_projection(values).error(), inconsistent);
}

TEST(TopologyDecoder, KindsSolidsAndRejections) {
  const i18n::LanguageScope english(true);
  // Faces of kind 9 and -3 (no axis), then kind 1 with an axis; no edges.
  const std::vector<double> faces{3, 9,  0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0,  -3, 0, 0, 0, 0, 0, 1, 1, 0, 0,
                                  0, 0,  1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0,  0, 0, 0, 0, 1, 5, 0};
  // A face takes twelve values, the last an axis flag; when it is set, seven more follow, ending
  // with the radius, here 5. The closing 0 of the stream is the edge count. The kinds 9 and -3
  // both come out as 5.
  auto without_solids = decode_topology(faces);
  ASSERT_TRUE(without_solids.has_value());
  ASSERT_EQ(without_solids->faces.size(), 3u);
  EXPECT_EQ(without_solids->faces[0].kind, 5);
  EXPECT_EQ(without_solids->faces[1].kind, 5);
  EXPECT_EQ(without_solids->faces[2].kind, 1);
  ASSERT_TRUE(without_solids->faces[2].axis.has_value());
  EXPECT_EQ(without_solids->faces[2].axis->radius, 5);
  for (const FaceRecord& f : without_solids->faces) EXPECT_FALSE(f.solid.has_value());

  std::vector<double> with_solids = faces;
  // Solid indices may follow the edges, one per face. 0 names the first solid, while -1 and a
  // value that is not there both leave the face without one, so a short tail is accepted.
  with_solids.insert(with_solids.end(), {0, -1});  // the third face's value is missing
  auto solids = decode_topology(with_solids);
  ASSERT_TRUE(solids.has_value());
  EXPECT_EQ(solids->faces[0].solid, 0u);
  EXPECT_FALSE(solids->faces[1].solid.has_value());
  EXPECT_FALSE(solids->faces[2].solid.has_value());

  const BuildError inconsistent = english_kernel("inconsistent topology");
  // Dropping the last value removes the edge count. Twenty values end inside the second face: one
  // for the count, twelve for the first face and seven of the next twelve.
  std::vector<double> no_edge_count(faces.begin(), faces.end() - 1);
  std::vector<double> cut_face(faces.begin(), faces.begin() + 20);
  const std::vector<std::vector<double>> bad{{}, no_edge_count, cut_face, {1e300, 0}, {0, 1e30}};
  for (const auto& values : bad) EXPECT_EQ(decode_topology(values).error(), inconsistent);
}

// Polylines cut from one block keep their own points; copies share them and compare by value.
TEST(Polyline, BlocksCopiesAndComparisons) {
  // The capacity is fixed here, and the two takes use it up: 2 + 3 = 5. Each take returns a
  // polyline and the writable room behind it, so what is written to the room later shows in the
  // polyline.
  PolylineBlock block(5);
  auto [first, room_a] = block.take(2);
  auto [second, room_b] = block.take(3);
  room_a[0] = {1, 0, 0};
  room_a[1] = {2, 0, 0};
  for (std::size_t i = 0; i < room_b.size(); ++i) room_b[i] = {0, 0, 10.0 + static_cast<double>(i)};
  EXPECT_EQ(first, (Polyline{{1, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(second.to_vector(), (std::vector<Point3>{{0, 0, 10}, {0, 0, 11}, {0, 0, 12}}));
  EXPECT_EQ(second.front(), (Point3{0, 0, 10}));
  EXPECT_EQ(second.back(), (Point3{0, 0, 12}));
  // The block is full, so one more point throws instead of growing, which would move points that
  // polylines already refer to. Taking none still works.
  EXPECT_THROW(block.take(1), std::length_error);
  EXPECT_TRUE(block.take(0).first.empty());

  // The block lives on while a polyline cut from it does.
  Polyline kept;
  {
    PolylineBlock scoped(1);
    auto [line, room] = scoped.take(1);
    room[0] = {7, 8, 9};
    kept = line;
  }
  EXPECT_EQ(kept, (Polyline{{7, 8, 9}}));

  const Polyline copy = first;
  // The same address proves that copying shares the points; the comparisons below go by value, and
  // polylines of different length differ.
  EXPECT_EQ(copy.data(), first.data());
  EXPECT_NE(first, second);
  EXPECT_NE(first, (Polyline{{1, 0, 0}}));
  EXPECT_EQ(Polyline{}, Polyline(std::vector<Point3>{}));
  EXPECT_TRUE(Polyline{}.empty());
  const Polyline from_vector(std::vector<Point3>{{1, 2, 3}, {4, 5, 6}});
  const std::span<const Point3> view = from_vector;
  ASSERT_EQ(view.size(), 2u);
  EXPECT_EQ(view[1], (Point3{4, 5, 6}));
}

TEST(ReadShapeTopology, BoxAndCylinder) {
  auto topology = read_shape_topology(box());
  ASSERT_TRUE(topology.has_value());
  EXPECT_EQ(topology->faces.size(), 6u);
  EXPECT_EQ(topology->edges.size(), 12u);
  double area = 0;
  for (const FaceRecord& f : topology->faces) {
    EXPECT_EQ(f.kind, 0);
    EXPECT_EQ(f.solid, 0u);
    area += f.area;
  }
  // Pairs of faces of 10 x 20, 10 x 30 and 20 x 30, 2200 in total.
  EXPECT_NEAR(area, 2 * (200 + 300 + 600), 1e-6);
  // In a closed box each edge lies between two faces, so both indices must be set.
  for (const EdgeRecord& e : topology->edges) {
    EXPECT_TRUE(e.face_a.has_value());
    EXPECT_TRUE(e.face_b.has_value());
  }
  auto cylinder = read_shape_topology(bridge::make_cylinder({0, 0, 0}, {0, 0, 1}, 2, 5));
  ASSERT_TRUE(cylinder.has_value());
  int cylinders = 0;
  for (const FaceRecord& f : cylinder->faces) {
    // Kind 1 is the curved wall; the flat caps are skipped, and the count after the loop makes
    // sure that the wall was met once.
    if (f.kind != 1) continue;
    ++cylinders;
    ASSERT_TRUE(f.axis.has_value());
    EXPECT_NEAR(f.axis->radius, 2, 1e-9);
  }
  EXPECT_EQ(cylinders, 1);
  // The edges alone are those of the whole read, in the same order, free edges included.
  for (const ShapeHandle& shape : {box(), bridge::make_cylinder({0, 0, 0}, {0, 0, 1}, 2, 5)}) {
    auto edges = read_shape_edges(shape);
    ASSERT_TRUE(edges.has_value());
    EXPECT_EQ(*edges, read_shape_topology(shape)->edges);
  }
  const ShapeHandle solid = box();
  // One face taken out of its box has four edges with no neighbour across them, so the second face
  // index stays empty.
  auto explorer = bridge::explore_shapes(solid, bridge::SubShape::Face);
  auto face = bridge::next_face(explorer);
  ASSERT_TRUE(face.has_value());
  auto free = read_shape_edges(bridge::face_to_shape(std::move(*face)));
  ASSERT_TRUE(free.has_value());
  ASSERT_EQ(free->size(), 4u);
  for (const EdgeRecord& e : *free) EXPECT_FALSE(e.face_b.has_value());
}

TEST(FaceTriangles, ByFaceFromACopy) {
  auto triangles = face_triangles(box());
  ASSERT_TRUE(triangles.has_value());
  ASSERT_EQ(triangles->size(), 6u);
  // A flat rectangle needs two triangles.
  for (const auto& face : *triangles) EXPECT_EQ(face.size(), 2u);
  EXPECT_EQ(face_triangles(make_compound({})).error(), BuildError::empty_solid());
}

// One row of the projection table: two switches and the record counts they should give. hidden
// asks for hidden lines, hidden_count is how many are expected.
struct ViewCase {
  const char* name;
  bool exact;
  bool hidden;
  std::size_t visible;
  std::size_t hidden_count;
};

// A box seen along a space diagonal: three faces in front, nine visible edges, three hidden ones.
TEST(ProjectView, BoxAlongTheDiagonal) {
  const ViewCase cases[] = {
      {"exact with hidden", true, true, 9, 3},
      {"exact visible only", true, false, 9, 0},
      {"mesh with hidden", false, true, 9, 3},
      {"mesh visible only", false, false, 9, 0},
  };
  const ShapeHandle cube = bridge::make_box({0, 0, 0}, {10, 10, 10});
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewRequest request;
    request.direction = {1, 1, 1};
    request.x_direction = {1, -1, 0};
    request.hidden_lines = c.hidden ? 1 : 0;
    request.exact = c.exact ? 1 : 0;
    request.deflection = 0;  // raised to the smallest deflection
    auto lines = project_view(cube, request);
    ASSERT_TRUE(lines.has_value()) << lines.error().text;
    std::size_t visible = 0, hidden = 0;
    // Set at the first hidden record; a visible one after that breaks the order that readers of
    // the list may rely on.
    bool hidden_seen = false;
    for (const ProjectedPolyline& line : *lines) {
      EXPECT_EQ(line.points.size(), 2u);  // straight edges: two points whatever the deflection
      EXPECT_EQ(line.edge_kind, 0);
      if (line.visible) {
        EXPECT_FALSE(hidden_seen) << "hidden records follow the visible ones";
        ++visible;
      } else {
        hidden_seen = true;
        ++hidden;
      }
    }
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(hidden, c.hidden_count);
  }
}

TEST(ProjectView, FailuresAndTexts) {
  const i18n::LanguageScope english(true);
  // An x direction along the view direction leaves no way to orient the picture, and a zero view
  // direction gives none at all. Both end in the same general text, while an empty shape keeps its
  // own error.
  ViewRequest parallel;
  parallel.direction = {0, 0, 1};
  parallel.x_direction = {0, 0, 2};
  EXPECT_EQ(project_view(box(), parallel).error(), BuildError::failed("projection failed"));
  ViewRequest zero;
  zero.direction = {0, 0, 0};
  EXPECT_EQ(project_view(box(), zero).error(), BuildError::failed("projection failed"));
  EXPECT_EQ(project_view(make_compound({}), ViewRequest{}).error(), BuildError::empty_solid());
}

}  // namespace
}  // namespace vx::kernel::adapter
