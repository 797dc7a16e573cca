/*
 * Runs prepare_static_problem on one or two boxes of side 10 and checks what comes out: prescribed
 * values, constraints, contact pairings, nodal loads, warnings or an error. Each test edits the
 * study of a Model and calls prepare() on it, often several times on the same Model, so a later
 * result builds on the supports, contacts and materials added before it. Faces go by number: 0, 2
 * and 4 are the three planes through the origin, with 4 the bottom and 5 the top.
 */
#include "quorlax/solver/prepare.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "pennox/i18n/text.hpp"
#include "quorlax/solver/tests/fem_grid.hpp"

namespace vx::quorlax {
namespace {

EntityRef face(std::uint64_t body, std::uint32_t id) { return {body, id, EntityKind::Face}; }

FemSupport fixed(std::vector<EntityRef> e) { return {"Encastrement", std::move(e), doc::support_type::Fixed{}}; }

// refs holds pointers into this object's own meshes, so a copied Model would still point at the
// meshes of its source. Tests may change study freely, but must not add to meshes afterwards.
struct Model {
  std::vector<FemMesh> meshes;
  std::vector<const FemMesh*> refs;
  FemStudy study;
  explicit Model(std::size_t bodies, bool quad = false) : study(bodies) {
    for (std::size_t b = 0; b < bodies; ++b) {
      auto g = test::box_grid(2, 2, 2, 10, 10, 10, quad);
      // Body b is raised by 10 * b, so the top of body 0 and the bottom of body 1 share the plane
      // z = 10, which the contact test relies on.
      for (auto& n : g.nodes) n[2] += 10.0 * static_cast<double>(b);  // stacked boxes
      meshes.push_back(test::fem_mesh(g));
    }
    // Taken only once meshes is full, because a push_back that reallocates would leave earlier
    // pointers dangling.
    for (const auto& m : meshes) refs.push_back(&m);
  }
  std::expected<StaticProblem, PrepareError> prepare() const { return prepare_static_problem(study, refs); }
};

TEST(Prepare, FixedSupportHoldsEveryComponentOfItsNodes) {
  Model m(1);
  m.study.supports.push_back(fixed({face(0, 0)}));
  auto p = m.prepare();
  ASSERT_TRUE(p);
  const auto nodes = m.meshes[0].face_nodes(0);
  EXPECT_EQ(p->support_nodes[0], nodes);
  ASSERT_EQ(p->prescribed.size(), 3 * nodes.size());
  // The order is part of the check: values run node by node, and x, y, z within a node, so entry 3
  // * i + c belongs to component c of nodes[i].
  for (std::size_t i = 0; i < nodes.size(); ++i)
    for (std::uint8_t c = 0; c < 3; ++c) EXPECT_EQ(p->prescribed[3 * i + c], (PrescribedValue{0.0, nodes[i], c}));
  EXPECT_TRUE(p->warnings.empty());
  ASSERT_EQ(p->load_cases.size(), 1u);
  // A study without loads still yields one load case, with an entry for each mesh node.
  EXPECT_EQ(p->load_cases[0].size(), m.meshes[0].nodes.size());
}

TEST(Prepare, NormalSupportsAtABoxCorner) {
  Model m(1);
  m.study.supports.push_back({"Symetrie", {face(0, 0), face(0, 2), face(0, 4)}, doc::support_type::Normal{}});
  auto p = m.prepare();
  ASSERT_TRUE(p);
  std::map<std::uint32_t, int> count;
  for (const NodeConstraint& c : p->constraints) ++count[c.node];
  EXPECT_EQ(count[m.meshes[0].vertex_nodes[0]], 3);
  // A node on the edge x = 0, y = 0 (not the corner) gets two; a face-interior node one.
  for (const auto& [node, k] : count) {
    const Vec3& x = m.meshes[0].nodes[node];
    // Counts the planes through the origin that hold the node. At (0, 0, 5) it gives 1 + 1 + 0 =
    // 2, so one constraint is expected per supported face, even where faces share the node.
    const int on = (x[0] == 0.0) + (x[1] == 0.0) + (x[2] == 0.0);
    EXPECT_EQ(k, on) << node;
  }
  // Edges and vertices only: nothing, and a warning.
  Model e(1);
  e.study.supports.push_back({"Arete", {{0, 0, EntityKind::Edge}}, doc::support_type::Normal{}});
  auto q = e.prepare();
  ASSERT_TRUE(q);
  // Preparation succeeds although nothing is held; the warning is the only sign of it.
  EXPECT_TRUE(q->constraints.empty());
  EXPECT_EQ(q->warnings, (std::vector<PrepareWarning>{{PrepareWarningTag::SupportHoldsNothing, 0, 0, 0}}));
}

TEST(Prepare, HeldCheckThroughContacts) {
  Model m(2);
  auto p0 = m.prepare();
  ASSERT_FALSE(p0);
  // The error lists all the bodies that are not held, by index, rather than stopping at the first.
  EXPECT_EQ(p0.error(), (PrepareError{PrepareError::UnsupportedBodies{{0, 1}}}));
  m.study.supports.push_back(fixed({face(0, 4)}));
  auto p1 = m.prepare();
  ASSERT_FALSE(p1);
  EXPECT_EQ(p1.error(), (PrepareError{PrepareError::UnsupportedBodies{{1}}}));
  // Bonded through the shared plane z = 10: body 0's top (5) against body 1's bottom (4).
  m.study.contacts.push_back({"Collage", {face(0, 5)}, {face(1, 4)}, 0.0, ContactType::Bonded, 0});
  auto p2 = m.prepare();
  ASSERT_TRUE(p2);
  ASSERT_EQ(p2->contacts.size(), 1u);
  EXPECT_EQ(p2->contacts[0].pairing.paired, 9u);
  // The 3 x 3 nodes of the shared face are tied in three components, 9 * 3 = 27. The fixed support
  // adds nothing here, as its values go to prescribed.
  EXPECT_EQ(p2->constraints.size(), 27u);
  // Faces too far apart still join the bodies, with a warning.
  m.study.contacts[0].b = {face(1, 5)};
  // Face 5 of body 1 lies at z = 20, ten units from its partner. Body 1 still passes the held
  // check, since the contact links it to body 0.
  auto p3 = m.prepare();
  ASSERT_TRUE(p3);
  EXPECT_EQ(p3->warnings, (std::vector<PrepareWarning>{{PrepareWarningTag::ContactTiesNothing, 0, 0, 0}}));
  i18n::LanguageScope en(true);
  EXPECT_EQ(problem_warning_text(p3->warnings[0], m.study), "Collage: faces too far apart, nothing is tied");
  // The callback receives the body index counted from 0, so body 1 is shown as "Corps 2".
  EXPECT_EQ(prepare_error_text(p1.error(), [](std::uint64_t b) { return "Corps " + std::to_string(b + 1); }),
            "unsupported bodies: Corps 2 (add a support or a contact with a held body)");
}

TEST(Prepare, LoadsAndTheirWarnings) {
  Model m(1, true);
  m.study.supports.push_back(fixed({face(0, 0)}));
  // A Displacement support with no component set holds nothing, which gives the first expected
  // warning.
  m.study.supports.push_back({"Vide", {face(0, 1)}, doc::support_type::Displacement{}});
  m.study.case_names = {"A", "B"};
  m.study.loads.push_back({"F", {face(0, 1)}, FemLoadKind::Force, false, {0, 0, -50}, 7});
  m.study.loads.push_back({"Mix", {face(0, 1), {0, 3, EntityKind::Edge}}, FemLoadKind::Force, false, {10, 0, 0}, 0});
  m.study.loads.push_back({"Nul", {face(0, 2)}, FemLoadKind::Force, false, {0, 0, 0}, 0});
  m.study.loads.push_back({"P", {face(0, 5)}, FemLoadKind::Pressure, false, {0.1, 0, 0}, 0});
  m.study.loads.push_back({"Rien", {}, FemLoadKind::Force, false, {1, 0, 0}, 0});
  auto p = m.prepare();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->load_cases.size(), 2u);
  // Only resultants are compared: how a face load is shared among corner and mid-edge nodes
  // varies, but the sum must equal the applied force.
  Vec3 b{}, a{};
  for (const Vec3& f : p->load_cases[1])
    for (int c = 0; c < 3; ++c) b[c] += f[c];
  for (const Vec3& f : p->load_cases[0])
    for (int c = 0; c < 3; ++c) a[c] += f[c];
  EXPECT_NEAR(b[2], -50.0, 1e-9);  // the case index beyond the list goes to the last case
  EXPECT_NEAR(a[0], 10.0, 1e-9);   // only the faces of the mixed load
  // Pressure 0.1 on the top face of area 100 pushes into the body, so the total is -10 along z.
  EXPECT_NEAR(a[2], -0.1 * 100, 1e-9);
  // Support warnings come before load warnings, and the second field is the index in its own list:
  // support 1, then loads 1, 2 and 4.
  const std::vector<PrepareWarning> expected{
      {PrepareWarningTag::SupportHoldsNothing, 1, 0, 0},
      {PrepareWarningTag::MixedEntityKinds, 1, 0, 0},
      {PrepareWarningTag::LoadWithoutEffect, 2, 0, 0},
      {PrepareWarningTag::LoadWithoutEffect, 4, 0, 0},
  };
  EXPECT_EQ(p->warnings, expected);
}

TEST(Prepare, GravityNeedsAMaterialOnEveryBody) {
  Model m(1);
  m.study.supports.push_back(fixed({face(0, 0)}));
  m.study.loads.push_back({"Poids", {}, FemLoadKind::Gravity, false, {0, 0, -9810}, 0});
  auto p = m.prepare();
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error(), (PrepareError{PrepareError::NoMaterial{0}}));
  m.study.materials.push_back({"Acier", 210000, 0.3, 7.85e-9, 250});
  // material is an index into study.materials, so the entry has to be added to that list as well.
  m.study.bodies[0].material = 0;
  auto q = m.prepare();
  ASSERT_TRUE(q);
  double total = 0.0;
  for (const Vec3& f : q->load_cases[0]) total += f[2];
  // Density times volume times acceleration: 7.85e-9 * 1000 * -9810, about -0.077.
  EXPECT_NEAR(total, -9810 * 7.85e-9 * 1000, 1e-12);
}

}  // namespace
}  // namespace vx::quorlax
