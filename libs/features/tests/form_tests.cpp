// Form features evaluated on real kernel bodies: closed cages become solids meeting the target, open
// cages become sheets, and a cage from a damaged document fails with its fault's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "features/evaluate.hpp"
#include "features/kind_hooks.hpp"
#include "features/tests/fixtures.hpp"
#include "freeform/primitives.hpp"
#include "freeform/subdivide.hpp"
#include "freeform/symmetry.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

using namespace testing;
namespace fs = feature_status;

doc::Feature form_feature(std::uint32_t id, doc::Cage cage, std::uint32_t smoothness,
                          doc::BooleanOp op = doc::BooleanOp::NewBody) {
  return doc::Feature{doc::FeatureId{id}, "Form" + std::to_string(id), false,
                      doc::feature_kind::Form{doc::FormFeature{std::move(cage), smoothness, op}}, std::nullopt};
}

doc::Cage cube_cage(double size) { return freeform::box_cage({size, size, size}, {1, 1, 1}); }

// The volume enclosed by the limit mesh the subdivision gives at that level (its quads split in two).
double limit_mesh_volume(const doc::Cage& cage, std::uint32_t level) {
  const freeform::SmoothMesh smooth = freeform::subdivide_cage(cage, level);
  const auto tet = [](const doc::Vec3& a, const doc::Vec3& b, const doc::Vec3& c) {
    return (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
            a[2] * (b[0] * c[1] - b[1] * c[0])) /
           6.0;
  };
  double v = 0;
  for (const auto& q : smooth.quads) {
    const auto& p = smooth.positions;
    v += tet(p[q[0]], p[q[1]], p[q[2]]) + tet(p[q[0]], p[q[2]], p[q[3]]);
  }
  return std::abs(v);
}

double volume(const SharedBody& body) { return kernel::adapter::measure_volume(body->shape).volume; }

const fs::Failed* failure_of(const PartEvaluation& e, std::uint32_t id) {
  for (const auto& [fid, status] : e.statuses)
    if (fid.value == id) return std::get_if<fs::Failed>(&status);
  return nullptr;
}

PartEvaluation evaluate(const doc::Part& part) {
  EvaluationCache cache;
  return evaluate_part(cache, part, {});
}

TEST(FormFeature, ClosedCagesBecomeOneSolidOnTheirLimitSurface) {
  // A tetrahedron's triangles make three patches each; quads one each.
  doc::Cage tetra;
  tetra.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
  tetra.faces = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
  struct Case {
    const char* name;
    doc::Cage cage;
    std::size_t faces;
  };
  const Case cases[] = {{"cube", cube_cage(20), 6},
                        {"tetrahedron", tetra, 12},
                        {"box of 3 x 2 x 2 faces", freeform::box_cage({30, 20, 20}, {3, 2, 2}), 32}};
  for (const Case& c : cases) {
    // Four levels of the limit mesh stand for the limit surface; its flat quads cut a little inside it.
    const double limit = limit_mesh_volume(c.cage, 4);
    std::vector<std::string> names;
    for (std::size_t k = 0; k < c.faces; ++k) names.push_back("F1/f" + std::to_string(k));
    for (std::uint32_t level = 1; level <= 4; ++level) {
      SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
      const PartEvaluation e = evaluate(part_of({form_feature(1, c.cage, level)}));
      ASSERT_EQ(failure_of(e, 1), nullptr) << failure_of(e, 1)->text;
      ASSERT_EQ(e.bodies.size(), 1u);
      EXPECT_FALSE(e.surfaces);
      EXPECT_EQ(e.bodies[0].name, "Corps1");
      std::vector<std::string> got = e.bodies[0].data->topology.names;
      std::sort(got.begin(), got.end(), [](const std::string& a, const std::string& b) {
        return std::make_pair(a.size(), a) < std::make_pair(b.size(), b);
      });
      EXPECT_EQ(got, names);
      // The faces pass through the limit points of their level: outside that level's mesh where they
      // are curved (a triangle's patches are flat quads on the first level), and from the third level
      // on within a percent of the limit.
      const double body = volume(e.model);
      if (level >= 2) {
        EXPECT_GT(body, limit_mesh_volume(c.cage, level) * (1 - 1e-6));
      }
      if (level >= 3) {
        EXPECT_NEAR(body, limit, 0.01 * limit);
      }
    }
  }
}

TEST(FormFeature, SmoothnessIsReadBetweenOneAndFour) {
  const auto cube_volume = [](std::uint32_t smoothness) {
    return volume(evaluate(part_of({form_feature(1, cube_cage(20), smoothness)})).model);
  };
  EXPECT_DOUBLE_EQ(cube_volume(0), cube_volume(1));
  EXPECT_DOUBLE_EQ(cube_volume(9), cube_volume(4));
  EXPECT_NE(cube_volume(2), cube_volume(3));
}

TEST(FormFeature, OpenCageBecomesASheetAndLeavesTheBodies) {
  doc::Part part = plate();
  part.features.push_back(form_feature(3, freeform::primitive_cage(freeform::primitive::Plane{{20, 20}, {2, 2}}), 2,
                                       doc::BooleanOp::Union));
  part.next_id = 4;
  const PartEvaluation e = evaluate(part);
  ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
  ASSERT_EQ(e.bodies.size(), 1u);
  EXPECT_NEAR(volume(e.model), 40.0 * 30.0 * 10.0, 1e-6);
  ASSERT_TRUE(e.surfaces);
  EXPECT_EQ(e.surfaces->topology.names.size(), 4u);
  const kernel::adapter::ShapeMeasure sheet = kernel::adapter::measure_volume(e.surfaces->shape);
  EXPECT_NEAR(sheet.volume, 0.0, 1e-9);
  EXPECT_GT(sheet.area, 300.0);  // corners stay, the border sags a little inside the 20 × 20 square
  EXPECT_LT(sheet.area, 400.0 + 1e-6);
}

TEST(FormFeature, CageWithoutFacesLeavesThePartAsItIs) {
  doc::Cage points;  // vertices only, as a Form whose faces were all deleted
  points.vertices = {{0, 0, 0}, {1, 0, 0}};
  for (const doc::BooleanOp op : {doc::BooleanOp::Difference, doc::BooleanOp::NewBody}) {
    doc::Part part = plate();
    part.features.push_back(form_feature(3, points, 3, op));
    part.next_id = 4;
    const PartEvaluation e = evaluate(part);
    EXPECT_EQ(failure_of(e, 3), nullptr);
    ASSERT_EQ(e.bodies.size(), 1u);
    EXPECT_EQ(e.bodies[0].features, (std::vector<doc::FeatureId>{doc::FeatureId{2}}));
    EXPECT_NEAR(volume(e.model), 40.0 * 30.0 * 10.0, 1e-6);
    EXPECT_FALSE(e.surfaces);
  }
}

TEST(FormFeature, ClosedFormMeetsItsTargetByItsOperation) {
  // A cube cage of 8 centred inside the 40 × 30 × 10 plate, at its middle height.
  doc::Cage cage = cube_cage(8);
  for (doc::Vec3& v : cage.vertices) v = {v[0] + 20, v[1] + 15, v[2] + 5};
  const double form = volume(evaluate(part_of({form_feature(1, cage, 3)})).model);
  ASSERT_GT(form, 100.0);

  struct Case {
    doc::BooleanOp op;
    std::size_t bodies;
    double volume;
  };
  const double plate_volume = 40.0 * 30.0 * 10.0;
  for (const Case& c :
       {Case{doc::BooleanOp::Difference, 1, plate_volume - form}, Case{doc::BooleanOp::Union, 1, plate_volume},
        Case{doc::BooleanOp::Intersection, 1, form}, Case{doc::BooleanOp::NewBody, 2, plate_volume + form}}) {
    SCOPED_TRACE(static_cast<int>(c.op));
    doc::Part part = plate();
    part.features.push_back(form_feature(3, cage, 3, c.op));
    part.next_id = 4;
    const PartEvaluation e = evaluate(part);
    ASSERT_EQ(failure_of(e, 3), nullptr) << failure_of(e, 3)->text;
    EXPECT_EQ(e.bodies.size(), c.bodies);
    EXPECT_NEAR(volume(e.model), c.volume, 1e-3 * plate_volume);
  }
}

TEST(FormFeature, SymmetricCageGivesASymmetricBody) {
  // Two faces along X put a vertex ring on the mirror plane; one corner dragged with its mirror image.
  doc::Cage cage = freeform::box_cage({20, 10, 10}, {2, 1, 1});
  cage.symmetry = doc::symmetry::Mirror{{0, 0, 0}, {1, 0, 0}};
  std::uint32_t corner = 0;
  for (std::uint32_t i = 0; i < cage.vertices.size(); ++i)
    if (cage.vertices[i] == doc::Vec3{10, 5, 5}) corner = i;
  ASSERT_EQ(cage.vertices[corner], (doc::Vec3{10, 5, 5}));
  const freeform::VertexTarget start{corner, cage.vertices[corner]};
  const std::uint32_t lead = corner;
  freeform::transform_vertices_symmetric(cage, {&start, 1}, {&lead, 1}, [](const doc::Vec3& p) {
    return doc::Vec3{p[0] + 6, p[1] + 4, p[2]};
  });

  const PartEvaluation e = evaluate(part_of({form_feature(1, cage, 3)}));
  ASSERT_EQ(failure_of(e, 1), nullptr) << failure_of(e, 1)->text;
  const auto mass = kernel::adapter::mass_properties(e.model->shape, std::nullopt);
  ASSERT_TRUE(mass);
  EXPECT_NEAR((*mass)[2], 0.0, 1e-6 * (*mass)[0]);  // centre on the mirror plane
  EXPECT_GT((*mass)[3], 0.1);                       // both dragged corners pull it towards +Y
  const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(e.model->shape);
  EXPECT_NEAR(box.min.x, -box.max.x, 1e-3);
}

TEST(FormFeature, BrokenCagesFailWithTheirText) {
  doc::Cage missing_vertex = cube_cage(10);
  missing_vertex.faces[2][1] = 8;
  doc::Cage empty_face = cube_cage(10);
  empty_face.faces[4].clear();
  doc::Cage flat;  // every vertex at one point: no surface to build
  flat.vertices = std::vector<doc::Vec3>(8, doc::Vec3{1, 1, 1});
  flat.faces = cube_cage(10).faces;
  struct Case {
    doc::Cage cage;
    const char* fr;
    const char* en;
  };
  const Case cases[] = {
      {missing_vertex, "la face 2 de la cage designe un sommet absent (8 sommets)",
       "cage face 2 names a missing vertex (8 vertices)"},
      {empty_face, "la face 4 de la cage n'a aucun sommet", "cage face 4 has no vertex"},
      {flat, "le solide resultat est vide", "the resulting solid is empty"},
  };
  for (const Case& c : cases) {
    for (const bool english : {false, true}) {
      SCOPED_TRACE(english ? c.en : c.fr);
      i18n::LanguageScope language(english);
      doc::Part part = plate();
      part.features.push_back(form_feature(3, c.cage, 2, doc::BooleanOp::Union));
      part.next_id = 4;
      const PartEvaluation e = evaluate(part);
      const fs::Failed* failed = failure_of(e, 3);
      ASSERT_NE(failed, nullptr);
      EXPECT_EQ(failed->text, english ? c.en : c.fr);
      // The part stays as it was before the Form.
      ASSERT_EQ(e.bodies.size(), 1u);
      EXPECT_NEAR(volume(e.model), 40.0 * 30.0 * 10.0, 1e-6);
      EXPECT_FALSE(e.surfaces);
    }
  }
}

TEST(FormFeature, PatchesAreTheLimitGrids) {
  const doc::Cage cage = cube_cage(2);
  const auto patches = subdivided_form_patches(cage, 2);
  ASSERT_TRUE(patches);
  const auto grids = freeform::subdivided_surface_points(freeform::subdivide_cage(cage, 2));
  ASSERT_EQ(patches->size(), grids.size());
  ASSERT_EQ(patches->size(), 6u);
  for (std::size_t i = 0; i < grids.size(); ++i) {
    EXPECT_EQ((*patches)[i].rows, 5u);
    EXPECT_EQ((*patches)[i].columns, 5u);
    ASSERT_EQ((*patches)[i].points.size(), grids[i].points.size());
    for (std::size_t k = 0; k < grids[i].points.size(); ++k) {
      const auto& p = (*patches)[i].points[k];
      EXPECT_EQ((doc::Vec3{p.x, p.y, p.z}), grids[i].points[k]);
    }
  }
}

}  // namespace
}  // namespace vx::features
