#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "tool_test_support.hpp"
#include "tools/helpers.hpp"
#include "tools/model_refs.hpp"

namespace vx::tools {
namespace {

TEST(ToolHelpers, ChipsPlanesAndFormArguments) {
  std::vector<doc::Feature> history{{doc::FeatureId{1}, "Esquisse1", false, doc::feature_kind::Sketch{}, {}},
                                    {doc::FeatureId{2}, "Esquisse2", false, doc::feature_kind::Sketch{}, {}}};
  FeatureOutcomes outcomes{{doc::FeatureId{1}, features::feature_status::Ok{}}};
  auto chips = chip_feature_statuses(history, &outcomes);
  EXPECT_TRUE(chips[0] && std::holds_alternative<features::feature_status::Ok>(*chips[0]));
  EXPECT_FALSE(chips[1]);
  EXPECT_FALSE(chip_feature_statuses(history, nullptr)[0]);

  std::vector<doc::BasePlane> planes{doc::BasePlane::XY, doc::BasePlane::YZ};
  English en(true);
  auto entries = base_plane_entries(planes, doc::BasePlane::YZ);
  EXPECT_EQ(entries[1].name, "YZ plane");
  EXPECT_EQ(entries[1].x_direction, (Vec3{0, 1, 0}));
  EXPECT_EQ(entries[1].y_direction, (Vec3{0, 0, 1}));
  EXPECT_TRUE(entries[1].current);
  EXPECT_FALSE(entries[0].current);

  EXPECT_EQ(*read_size_argument(json(R"({"size": 30})"), 3), (std::vector<double>{30, 30, 30}));
  EXPECT_EQ(*read_size_argument(json(R"({"size": [10, 20]})"), 2), (std::vector<double>{10, 20}));
  EXPECT_EQ(read_size_argument(json(R"({"size": [10, 20]})"), 3).error(), "size : a number or a list of 3 numbers");
  EXPECT_EQ(read_size_argument(json(R"({"size": [10, "a", 5]})"), 3).error(), "size : numbers expected");
  EXPECT_EQ(*read_size_argument(json(R"({"size": null})"), 3), (std::vector<double>{20, 20, 20}));
  EXPECT_EQ(read_faces_argument(json(R"({"faces": 0})"), 2), (std::vector<std::uint32_t>{1, 1}));
  EXPECT_EQ(read_faces_argument(json(R"({"faces": 2.5})"), 2), (std::vector<std::uint32_t>{2, 2}));
  EXPECT_EQ(read_faces_argument(json(R"({"faces": [4, 0, "x"]})"), 3), (std::vector<std::uint32_t>{4, 1, 2}));
  EXPECT_EQ(read_faces_argument(json(R"({"faces": "4"})"), 3), (std::vector<std::uint32_t>{2, 2, 2}));

  EXPECT_EQ(feature_error_entry(history, 2, "profil ouvert"),
            json(R"({"id": 2, "name": "Esquisse2", "error": "profil ouvert"})"));
  EXPECT_EQ(feature_error_entry(history, 9, "x")["name"], nullptr);
}

TEST(ToolHelpers, DiscoveryFilter) {
  DiscoveryItem fillet{"Fillet", "Rounds edges", json(R"({"Fillet": {"radius": 2}})")};
  EXPECT_TRUE(discovery_filter_matches({}, fillet));
  EXPECT_TRUE(discovery_filter_matches({"fillet", std::nullopt}, fillet));
  EXPECT_FALSE(discovery_filter_matches({"fill", std::nullopt}, fillet));
  EXPECT_TRUE(discovery_filter_matches({std::nullopt, "radius"}, fillet));  // only in the value
  EXPECT_FALSE(discovery_filter_matches({std::nullopt, "chamfer"}, fillet));
}

features::TopologyEdge edge(std::vector<features::Point3> points, bool circle, std::uint64_t a, std::uint64_t b) {
  features::TopologyEdge e;
  e.points = std::move(points);
  e.face_a = a;
  e.face_b = b;
  if (circle) e.circle = kernel::adapter::CircleData{{0, 0, 0}, {0, 0, 1}, 1};
  e.mid_point = e.points.empty() ? features::Point3{} : e.points[e.points.size() / 2];
  return e;
}

TEST(ModelReferences, EdgesBecomeCurvesAndMissingOnesAreNamed) {
  features::BodyTopology t;
  t.names = {"a", "b", "c", "d", "e", "f"};
  t.faces.resize(6);
  std::vector<features::Point3> full, half;
  for (int i = 0; i <= 32; ++i) {
    double th = 2 * 3.141592653589793 * i / 32;
    full.push_back({std::cos(th), std::sin(th), 0});
    if (i <= 16) half.push_back({std::cos(th), std::sin(th), 0});
  }
  full.back() = full.front();
  t.edges = {edge({{0, 0, 0}, {5, 0, 0}}, false, 0, 1), edge(full, true, 1, 2), edge(half, true, 2, 3),
             edge({{0, 0, 0}, {1, 1e-7, 0}, {2, 0, 0}, {0, 0, 0}}, false, 3, 4)};
  std::vector<doc::EdgeRef> refs;
  for (const auto& e : t.edges)
    refs.push_back({{t.names[*e.face_a], t.names[*e.face_b]}, {e.mid_point.x, e.mid_point.y, e.mid_point.z}});
  auto curves = edge_ref_curves(refs, t);
  ASSERT_TRUE(curves) << curves.error();
  EXPECT_EQ((*curves)[0], EdgeCurve(edge_curve::Line{{0, 0, 0}, {5, 0, 0}}));
  EXPECT_TRUE(std::holds_alternative<edge_curve::Circle>((*curves)[1]));
  ASSERT_TRUE(std::holds_alternative<edge_curve::Arc>((*curves)[2]));
  EXPECT_NEAR(std::get<edge_curve::Arc>((*curves)[2]).middle[1], 1.0, 1e-12);
  EXPECT_TRUE(std::holds_alternative<edge_curve::Polyline>((*curves)[3]));

  std::vector<doc::EdgeRef> missing{refs[0], {{"x", "y"}, {}}, refs[1]};
  EXPECT_EQ(edge_ref_curves(missing, t).error(), "arete introuvable : x | y");
  {
    English en(true);
    EXPECT_EQ(resolve_edge_refs(missing, t).error(), "edge not found: x | y");
    EXPECT_EQ(resolve_section_edges(missing, t).error(), "edge not found");
    EXPECT_EQ(resolve_face_refs({{"zz", {}}}, t).error(), "face not found: zz");
  }
  EXPECT_EQ(*resolve_edge_refs({refs[2]}, t), (std::vector<std::size_t>{2}));
  std::vector<doc::FaceRef> faces{{"nowhere", {1, 2, 3}}};
  EXPECT_EQ(face_ref_points(faces, nullptr), (std::vector<Vec3>{{1, 2, 3}}));
}

}  // namespace
}  // namespace vx::tools
