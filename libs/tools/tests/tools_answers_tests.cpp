/*
 * Checks the JSON records that make up tool answers, by building document and topology values in
 * memory and comparing whole records or single members. No application state or dispatcher takes
 * part, and the tests share nothing. Several expectations hold the same rule: a missing name, link
 * or finite number is written as null with its key kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc-model/records/app_values.hpp"
#include "record/parser.hpp"
#include "tool_test_support.hpp"
#include "tools/answers.hpp"

namespace vx::tools {
namespace {

TEST(DocumentAnswers, FeatureRowsFollowTheLastEvaluation) {
  doc::Feature sketch{doc::FeatureId{1}, "Esquisse1", false, doc::feature_kind::Sketch{}, std::nullopt};
  doc::Feature later{doc::FeatureId{3}, "Esquisse2", true, doc::feature_kind::Sketch{}, std::nullopt};
  // Feature 1 appears twice, Failed before Ok, and the record below shows the error: the first
  // outcome for an id counts. The list need not be in id order.
  FeatureOutcomes outcomes{{doc::FeatureId{3}, features::feature_status::Suppressed{}},
                           {doc::FeatureId{1}, features::feature_status::Failed{"profil ouvert", std::nullopt}},
                           {doc::FeatureId{1}, features::feature_status::Ok{}}};
  EXPECT_EQ(feature_list_record(sketch, &outcomes),
            json(R"({"id": 1, "name": "Esquisse1", "type": "Sketch", "suppressed": false, "status": "error",
                     "error": "profil ouvert"})"));
  EXPECT_EQ(feature_list_record(later, &outcomes)["status"], "suppressed");
  // The feature's own suppressed flag is true, yet without outcomes the status is not
  // "suppressed": it comes from the evaluation alone. An empty list gives the same answer as a
  // null pointer.
  EXPECT_EQ(feature_list_record(later, nullptr)["status"], "not_evaluated");
  FeatureOutcomes none;
  EXPECT_EQ(feature_list_record(sketch, &none)["status"], "not_evaluated");
}

TEST(DocumentAnswers, SummariesParametersComponentsAndMates) {
  doc::Part linked;
  linked.name = "Axe";
  linked.link = doc::Link{"/lib/axe.vxtl", "Axe"};
  EXPECT_EQ(part_summary_record(linked, 2), json(R"({"index": 2, "name": "Axe", "features": 0,
                                                     "link": "/lib/axe.vxtl"})"));
  EXPECT_EQ(part_summary_record(doc::Part{}, 0)["link"], nullptr);

  expr::ValueMap values{{"depth", 12.5}, {"width", 40.0}};
  EXPECT_EQ(parameter_record({"depth", "width / 4 + 2.5", doc::Unit::Length}, values),
            json(R"({"name": "depth", "expression": "width / 4 + 2.5", "unit": "length", "value": 12.5})"));
  // The value is looked up by name, not worked out from the expression. For "depth" the map's 12.5
  // agrees with 40 / 4 + 2.5; "2x" has no entry, so its value is null although its expression is
  // plainly 3.
  EXPECT_EQ(parameter_record({"2x", "3", doc::Unit::Angle}, values),
            json(R"({"name": "2x", "expression": "3", "unit": "angle", "value": null})"));

  std::vector<doc::Part> parts(1);
  // Source assembly 3 is looked up in an empty list: the index stays in the record while name and
  // link become null. The infinite z becomes null too, since JSON has no way to write it.
  doc::Component c{doc::ComponentId{4}, "Axe<1>", doc::component_source::Assembly{3},
                   doc::Transform{{1, 2, std::numeric_limits<double>::infinity()}, {0, 0, 0, 1}}, true};
  EXPECT_EQ(component_record(c, parts, {}),
            json(R"({"id": 4, "name": "Axe<1>", "source": {"assembly": 3, "name": null, "link": null},
                     "translation": [1.0, 2.0, null], "rotation": [0.0, 0.0, 0.0, 1.0], "grounded": true})"));
  doc::Mate m;
  m.id = 2;
  m.name = "Distance1";
  m.kind = doc::mate_kind::Distance{5.0};
  m.limits = doc::Vec2{0, 10};
  Json mate = mate_record(m);
  // The mate does have limits here; the record leaves the key out altogether instead of writing
  // null.
  EXPECT_FALSE(mate.contains("limits"));
  EXPECT_EQ(mate["kind"], json(R"({"Distance": 5.0})"));
}

TEST(GeometryAnswers, FaceRecords) {
  features::TopologyFace plane;
  plane.kind = 0;
  plane.area = std::numeric_limits<double>::quiet_NaN();
  plane.normal = {0, 0, 1};
  plane.solid = 1;
  features::TopologyFace cylinder;
  cylinder.kind = 1;
  cylinder.area = 12.0;
  cylinder.axis = kernel::adapter::AxisData{{0, 0, 0}, {0, 0, 1}, 5};
  // One name for two faces: index 1 lies past the end of the list, so the cylinder's name is null.
  // Its solid is also left unset, which gives a null body.
  std::vector<std::string> names{"Extrusion1/top"};
  EXPECT_EQ(face_info_record(plane, 0, names),
            json(R"({"index": 0, "name": "Extrusion1/top", "surface": "plane", "area": null,
                     "centroid": [0.0, 0.0, 0.0], "normal": [0.0, 0.0, 1.0], "axis": null, "body": 1})"));
  Json side = face_info_record(cylinder, 1, names);
  EXPECT_EQ(side["name"], nullptr);
  EXPECT_EQ(side["surface"], "cylinder");
  EXPECT_EQ(side["axis"], json(R"({"origin": [0.0, 0.0, 0.0], "direction": [0.0, 0.0, 1.0], "radius": 5.0})"));
  EXPECT_EQ(side["body"], nullptr);
}

TEST(SketchAnswers, ThreeDimensionalRecords) {
  doc::Point3d free{{1, 2, 3}, std::nullopt};
  // Only index 0 has a solved position, and it wins over the point's own (1, 2, 3).
  std::vector<Vec3> solved{{4, 5, 6}};
  EXPECT_EQ(sketch3d_point_record(free, 0, solved), json(R"({"index": 0, "at": [4.0, 5.0, 6.0], "anchored": false})"));
  EXPECT_EQ(sketch3d_point_record(free, 1, solved)["at"], json("[1.0, 2.0, 3.0]"));  // never solved at 1
  doc::Curve3d helix;
  helix.kind = doc::Curve3dKind::Helix;
  helix.points = {0, 1};
  EXPECT_EQ(sketch3d_curve_record(helix, 3),
            json(R"({"index": 3, "name": "C3", "type": "helix", "points": [0, 1], "construction": false})"));
  doc::Relation3d relation{doc::constraint3d::Length{0, 12.5}, true, {}};
  Json r = sketch3d_relation_record(relation, 0);
  EXPECT_EQ(r["driven"], true);
  // The expected value comes from the document model's own writer, so the tool's answer has to
  // keep the same form as that one.
  EXPECT_EQ(r["constraint"], doc::constraint3d_to_value_app(relation.constraint));
}

TEST(GeometryAnswers, BodyRowsPairBodiesWithTheirFaceRanges) {
  std::vector<features::EvaluatedBody> bodies(2);
  bodies[0].name = "Corps1";
  bodies[1].name = "Corps2";
  // Two bodies but one range: rows stop at the shorter list, so Corps2 gets none.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges{{0, 6}};
  EXPECT_EQ(body_rows(bodies, ranges), json(R"([{"name": "Corps1", "faces": [0, 6]}])"));
}

}  // namespace
}  // namespace vx::tools
