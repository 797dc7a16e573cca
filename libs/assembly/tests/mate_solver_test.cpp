#include "assembly/mate_solver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "pennox/i18n/text.hpp"

namespace vx::assembly {
namespace {

namespace efk = element_frame_kind;
namespace mk = doc::mate_kind;

// An assembly with hand-made element frames: each component's elements are datums numbered from 1,
// given in the component's own coordinates; an empty path reads the assembly origin.
struct Rig {
  doc::Assembly assembly;
  std::map<std::pair<std::uint32_t, std::uint32_t>, ElementFrame> frames;

  std::uint32_t add(bool grounded, Vec3 t = {}, Quat r = identity_rotation) {
    doc::Component c;
    c.id = doc::ComponentId{assembly.next_component++};
    c.name = "C" + std::to_string(c.id.value);
    c.source = doc::component_source::Part{0};
    c.transform = {t, r};
    c.grounded = grounded;
    assembly.components.push_back(c);
    return c.id.value;
  }
  doc::MateRef element(std::uint32_t component, std::uint32_t datum, ElementFrame frame) {
    frames[{component, datum}] = frame;
    return ref(component, datum);
  }
  static doc::MateRef ref(std::uint32_t component, std::uint32_t datum) {
    return {{doc::ComponentId{component}}, doc::mate_element::Datum{doc::FeatureId{datum}}};
  }
  static doc::MateRef origin(doc::OriginElement e) { return {{}, doc::mate_element::Origin{e}}; }
  std::uint32_t mate(doc::MateKind kind, doc::MateRef a, doc::MateRef b, bool suppressed = false) {
    doc::Mate m;
    m.id = assembly.next_mate++;
    m.kind = kind;
    m.a = std::move(a);
    m.b = std::move(b);
    m.suppressed = suppressed;
    assembly.mates.push_back(m);
    return m.id;
  }
  MateSolveReport solve(const solver::SolveOptions& options = assembly_solve_options()) const {
    return solve_assembly(assembly, resolver(), options);
  }
  ElementResolver resolver() const {
    return [this](const doc::MateRef& r) -> std::optional<ElementFrame> {
      if (r.path.empty()) {
        const auto* o = std::get_if<doc::mate_element::Origin>(&r.element);
        if (!o) return std::nullopt;
        switch (o->value) {
          case doc::OriginElement::Point: return efk::Point{};
          case doc::OriginElement::AxisX: return efk::Axis{{}, {1, 0, 0}, 0};
          case doc::OriginElement::AxisY: return efk::Axis{{}, {0, 1, 0}, 0};
          case doc::OriginElement::AxisZ: return efk::Axis{{}, {0, 0, 1}, 0};
          case doc::OriginElement::PlaneXY: return efk::Plane{{}, {0, 0, 1}};
          case doc::OriginElement::PlaneXZ: return efk::Plane{{}, {0, 1, 0}};
          case doc::OriginElement::PlaneYZ: return efk::Plane{{}, {1, 0, 0}};
          case doc::OriginElement::Frame: return efk::Frame{{}, {1, 0, 0}, {0, 1, 0}};
        }
        return std::nullopt;
      }
      const auto* d = std::get_if<doc::mate_element::Datum>(&r.element);
      if (!d) return std::nullopt;
      auto it = frames.find({r.path.front().value, d->value.value});
      if (it == frames.end()) return std::nullopt;
      return it->second;
    };
  }
  // A component's element in assembly coordinates at the report's placement.
  ElementFrame placed(const MateSolveReport& report, std::uint32_t component, std::uint32_t datum) const {
    for (const auto& [id, t] : report.placements)
      if (id.value == component) return place_element_frame(frames.at({component, datum}), t.rotation, t.translation);
    ADD_FAILURE() << "no placement for " << component;
    return efk::Point{};
  }
};

void expect_near(const Vec3& a, const Vec3& b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

TEST(MateResiduals, CountsFollowTheKindsAndTheOffset) {
  std::vector<double> out;
  const ElementFrame p = efk::Point{{0, 0, 0}}, q = efk::Point{{3, 4, 0}};
  mate_residuals(mk::Distance{0.0}, 0.0, p, q, out);
  EXPECT_EQ(out, (std::vector<double>{3, 4, 0}));
  out.clear();
  mate_residuals(mk::Distance{2.0}, 2.0, p, q, out);
  EXPECT_EQ(out, (std::vector<double>{3.0}));  // |d| - 2

  const ElementFrame za = efk::Axis{{0, 0, 0}, {0, 0, 1}, 0}, zb = efk::Axis{{1, 0, 0}, {0, 0, 1}, 0};
  out.clear();
  mate_residuals(mk::Coincident{}, 0.0, za, zb, out);
  EXPECT_EQ(out.size(), 6u);
  out.clear();
  mate_residuals(mk::Distance{1.0}, 1.0, za, zb, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_NEAR(out[3], 0.0, 1e-15);  // parallel lines one apart

  // Tangent: the axis at its radius on the side of the plane's normal, in either order.
  const ElementFrame floor = efk::Plane{{0, 0, 0}, {0, 0, 1}};
  const ElementFrame rod = efk::Axis{{0, 0, 4}, {1, 0, 0}, 4};
  out.clear();
  mate_residuals(mk::Tangent{}, 0.0, floor, rod, out);
  mate_residuals(mk::Tangent{}, 0.0, rod, floor, out);
  EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 0}));
}

TEST(MateSolver, LoneGroundedAndUnheldComponents) {
  Rig rig;
  const auto g = rig.add(true, {1, 2, 3});
  MateSolveReport r = rig.solve();
  ASSERT_EQ(r.placements.size(), 1u);
  EXPECT_EQ(r.placements[0].second.translation, (Vec3{1, 2, 3}));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.dof, 0u);
  EXPECT_EQ(r.status, MateSolveStatus::FullyConstrained);
  EXPECT_EQ(r.joints[0].second.type, JointType::Fixed);

  const auto f = rig.add(false, {5, 0, 0}, {0, 0, 0, 2});  // a rotation of length 2
  rig.mate(mk::Coincident{}, rig.element(g, 1, efk::Point{}), rig.element(f, 1, efk::Point{}), true);
  r = rig.solve();
  EXPECT_EQ(r.dof, 6u);
  EXPECT_EQ(r.status, MateSolveStatus::UnderConstrained);
  EXPECT_EQ(r.joints[1].second, (JointKind{JointType::Free, 6}));
  EXPECT_EQ(r.placements[1].second.rotation, identity_rotation);  // normalised
  EXPECT_EQ(r.placements[1].second.translation, (Vec3{5, 0, 0}));
  EXPECT_TRUE(r.errors.empty());
}

TEST(MateSolver, SetUpRefusalsAreReportedPerMate) {
  i18n::LanguageScope english(true);
  Rig rig;
  const auto g = rig.add(true);
  const auto f = rig.add(false, {0, 0, 4});
  const ElementFrame frame = efk::Frame{{}, {1, 0, 0}, {0, 1, 0}};
  const auto missing = rig.mate(mk::Coincident{}, Rig::ref(99, 1), rig.element(f, 1, efk::Point{}));
  const auto unknown = rig.mate(mk::Coincident{}, rig.element(g, 1, efk::Point{}), Rig::ref(f, 42));
  const auto same = rig.mate(mk::Coincident{}, rig.element(f, 2, efk::Point{}), rig.element(f, 3, efk::Point{}));
  const auto frames = rig.mate(mk::Distance{3}, rig.element(g, 4, frame), rig.element(f, 4, frame));
  const auto align = rig.mate(mk::Align{}, rig.element(g, 5, efk::Plane{{}, {0, 0, 1}}), Rig::ref(f, 1));
  const auto coaxial = rig.mate(mk::Coaxial{}, rig.element(g, 6, efk::Axis{{}, {0, 0, 1}, 0}), Rig::ref(f, 1));
  const auto angle = rig.mate(mk::Angle{90}, Rig::ref(g, 5), Rig::ref(f, 1));
  const auto tangent = rig.mate(mk::Tangent{}, Rig::ref(g, 5), Rig::ref(g, 5));
  const MateSolveReport r = rig.solve();
  const std::vector<std::pair<std::uint32_t, std::string>> expected{
      {missing, "component not found"},
      {unknown, "element not found: F42"},
      {same, "both faces are on the same component"},
      {frames, "a frame joins another frame (Coincident)"},
      {align, "two planes expected (planar faces or construction planes)"},
      {coaxial, "two axes expected (cylindrical faces, circular or straight edges, axes)"},
      {angle, "a point has no direction: pick planes or axes"},
      {tangent, "both faces are on the same component"},
  };
  EXPECT_EQ(r.errors, expected);
  EXPECT_TRUE(r.conflicting.empty());
  EXPECT_EQ(r.dof, 6u);  // nothing holds the free component

  i18n::LanguageScope french(false);
  const MateSolveReport fr = rig.solve();
  EXPECT_EQ(fr.errors[0].second, "composant introuvable");
  EXPECT_EQ(fr.errors[1].second, "element introuvable : F42");
}

TEST(MateSolver, PlanePairsUnderCoincidentAlignAndDistance) {
  const Quat tilted = quat_normalized({0.1, -0.2, 0.05, 1.0});
  struct Case {
    doc::MateKind kind;
    double normal_dot;
    double gap;
  };
  for (const Case& c :
       {Case{mk::Coincident{}, -1.0, 0.0}, Case{mk::Align{}, 1.0, 0.0}, Case{mk::Distance{5}, -1.0, 5.0}}) {
    Rig rig;
    const auto a = rig.add(false, {1, 2, 3});
    const auto b = rig.add(false, {4, -1, 7}, tilted);
    rig.mate(c.kind, rig.element(a, 1, efk::Plane{{0, 0, 1}, {0, 0, 1}}),
             rig.element(b, 1, efk::Plane{{2, 0, 0}, {0, 1, 0}}));
    const MateSolveReport r = rig.solve();
    EXPECT_NE(r.status, MateSolveStatus::Unsolved) << c.kind.index();
    const auto pa = std::get<efk::Plane>(rig.placed(r, a, 1));
    const auto pb = std::get<efk::Plane>(rig.placed(r, b, 1));
    EXPECT_NEAR(dot(pa.normal, pb.normal), c.normal_dot, 1e-9);
    EXPECT_NEAR(dot(pa.normal, sub(pb.point, pa.point)), c.gap, 1e-8);
  }
}

// The top faces of two parts side by side, coplanar: a Distance keeps them facing the same way and only
// lifts the free part along the normal, by the value; neither part turns.
TEST(MateSolver, ADistanceBetweenPlanesFacingTheSameWaySlidesAlongTheNormalOnly) {
  for (const double value : {0.0, 10.0, -4.0}) {
    Rig rig;
    const auto fixed = rig.add(true);
    const auto moved = rig.add(false, {60, 5, 0});
    const efk::Plane top{{20, 15, 40}, {0, 0, 1}};
    rig.mate(mk::Distance{value}, rig.element(fixed, 1, top), rig.element(moved, 1, top));
    const MateSolveReport r = rig.solve();
    ASSERT_NE(r.status, MateSolveStatus::Unsolved) << value;
    const doc::Transform t = r.placements[1].second;
    const Quat q = quat_normalized(t.rotation);
    EXPECT_NEAR(std::abs(q[3]), 1.0, 1e-9) << value << ": no turn";
    expect_near(t.translation, {60, 5, value}, 1e-6);
  }
}

// Two free parts whose mate a slide meets: the tops of two brackets side by side kept 10 apart, two
// parallel holes made one axis. Each part keeps its turn (the free solve tilted both about their
// spacing, or spun one about the hole), and the mate holds.
TEST(MateSolver, MatesThatASlideMeetsBetweenFreePartsTurnNeither) {
  const double h = std::sqrt(0.5);
  struct Case {
    const char* name;
    doc::MateKind kind;
    ElementFrame element;
    Quat b_turn;  // B's start turn, about the element's direction
  };
  for (const Case& c :
       {Case{"tops", mk::Distance{10}, efk::Plane{{20, 15, 5}, {0, 0, 1}}, identity_rotation},
        Case{"holes", mk::Coaxial{}, efk::Axis{{-15, -15, 5}, {0, 0, 1}, 4}, identity_rotation},
        Case{"holes, B turned a quarter", mk::Coaxial{}, efk::Axis{{-15, -15, 5}, {0, 0, 1}, 4}, {0, 0, h, h}}}) {
    Rig rig;
    rig.add(true, {-200, 0, 0});
    const auto a = rig.add(false, {0, 0, 0});
    const auto b = rig.add(false, {75, 3, 0}, c.b_turn);
    rig.mate(c.kind, rig.element(a, 1, c.element), rig.element(b, 1, c.element));
    const MateSolveReport r = rig.solve();
    ASSERT_NE(r.status, MateSolveStatus::Unsolved) << c.name;
    const Quat qa = quat_normalized(r.placements[1].second.rotation);
    const Quat qb = quat_normalized(r.placements[2].second.rotation);
    EXPECT_NEAR(std::abs(qa[3]), 1.0, 1e-9) << c.name << ": A does not turn";
    EXPECT_NEAR(std::abs(dot({qb[0], qb[1], qb[2]}, {c.b_turn[0], c.b_turn[1], c.b_turn[2]}) + qb[3] * c.b_turn[3]),
                1.0, 1e-9)
        << c.name << ": B does not turn";
    const ElementFrame ea = rig.placed(r, a, 1), eb = rig.placed(r, b, 1);
    if (std::holds_alternative<mk::Distance>(c.kind)) {
      // Both slide along the normal alone, half the gap each.
      expect_near(r.placements[1].second.translation, {0, 0, -5}, 1e-6);
      expect_near(r.placements[2].second.translation, {75, 3, 5}, 1e-6);
      EXPECT_NEAR(frame_point(eb)[2] - frame_point(ea)[2], 10.0, 1e-8) << c.name;
    } else {
      const Vec3 d = sub(frame_point(eb), frame_point(ea));
      EXPECT_NEAR(d[0], 0.0, 1e-8) << c.name;
      EXPECT_NEAR(d[1], 0.0, 1e-8) << c.name;
      EXPECT_EQ(r.dof, 8u) << c.name << ": the freedom of the whole problem, as before the slide";
    }
  }
}

// Two copies of a part side by side, their front faces (normal −Y) made coincident: the free copy turns
// half a revolution about Z and nothing more, so that it stands upright facing the fixed one, and it only
// slides otherwise. The same with faces already opposed: no turn at all.
TEST(MateSolver, ACoincidentFaceTurnsTheComponentByTheSmallestTurn) {
  struct Case {
    Quat start;
    Quat expected;
  };
  const double h = std::sqrt(0.5);
  for (const Case& c : {Case{identity_rotation, {0, 0, 1, 0}},
                        Case{{0, 0, h, h}, {0, 0, 1, 0}},  // turned 90° about Z already: 90° more
                        Case{{0, 0, 1, 0}, {0, 0, 1, 0}}}) {
    Rig rig;
    const auto fixed = rig.add(true);
    const auto moved = rig.add(false, {80, 0, 0}, c.start);
    const efk::Plane front{{20, 0, 5}, {0, -1, 0}};
    rig.mate(mk::Coincident{}, rig.element(fixed, 1, front), rig.element(moved, 1, front));
    const MateSolveReport r = rig.solve();
    ASSERT_NE(r.status, MateSolveStatus::Unsolved);
    const doc::Transform t = r.placements[1].second;
    const Quat q = quat_normalized(t.rotation);
    const double same = std::abs(dot({q[0], q[1], q[2]}, {c.expected[0], c.expected[1], c.expected[2]}) +
                                 q[3] * c.expected[3]);
    EXPECT_NEAR(same, 1.0, 1e-9) << "turned about Z only, by the smallest turn";
    EXPECT_NEAR(t.translation[2], 0.0, 1e-6) << "standing on the same level";
    const auto pa = std::get<efk::Plane>(rig.placed(r, fixed, 1));
    const auto pb = std::get<efk::Plane>(rig.placed(r, moved, 1));
    EXPECT_NEAR(dot(pa.normal, pb.normal), -1.0, 1e-9);
  }
}

TEST(MateSolver, FramesAnglesAndTangency) {
  Rig rig;
  const auto g = rig.add(true);
  const auto f = rig.add(false, {3, 3, 3});
  const auto w = rig.add(false, {0, 5, 2});
  const auto t = rig.add(false, {0, -5, 9});
  // A frame against a plane counts as its origin: the origin ends on the plane.
  rig.mate(mk::Coincident{}, rig.element(g, 1, efk::Plane{{0, 0, 0}, {0, 0, 1}}),
           rig.element(f, 1, efk::Frame{{1, 1, 1}, {1, 0, 0}, {0, 1, 0}}));
  // Two planes at 90 degrees.
  rig.mate(mk::Angle{90}, Rig::ref(g, 1), rig.element(w, 1, efk::Plane{{0, 0, 0}, {0.6, 0, 0.8}}));
  // A rod of radius 4 lying on the floor.
  rig.mate(mk::Tangent{}, Rig::ref(g, 1), rig.element(t, 1, efk::Axis{{0, 0, 0}, {1, 0, 0}, 4}));
  const MateSolveReport r = rig.solve();
  EXPECT_TRUE(r.errors.empty());
  EXPECT_NE(r.status, MateSolveStatus::Unsolved);
  EXPECT_NEAR(frame_point(rig.placed(r, f, 1))[2], 0.0, 1e-8);
  EXPECT_NEAR(frame_direction(rig.placed(r, w, 1))[2], 0.0, 1e-8);
  const auto rod = std::get<efk::Axis>(rig.placed(r, t, 1));
  EXPECT_NEAR(rod.direction[2], 0.0, 1e-8);
  EXPECT_NEAR(rod.point[2], 4.0, 1e-8);
}

TEST(MateSolver, RestartsLeaveAStuckStartAndNeverKeepAWorseResult) {
  // Two planes facing exactly away from each other under Align: the first solve cannot turn them
  // (the gradient vanishes), a restart from a turned orientation reaches the flush position.
  Rig rig;
  const auto g = rig.add(true);
  const auto f = rig.add(false, {0, 0, 3});
  rig.mate(mk::Align{}, rig.element(g, 1, efk::Plane{{0, 0, 0}, {0, 0, 1}}),
           rig.element(f, 1, efk::Plane{{0, 0, 0}, {0, 0, -1}}));
  MateSolveReport r = rig.solve();
  EXPECT_NE(r.status, MateSolveStatus::Unsolved);
  EXPECT_LE(r.max_residual, 1e-8);
  const auto p = std::get<efk::Plane>(rig.placed(r, f, 1));
  expect_near(p.normal, {0, 0, 1}, 1e-9);
  EXPECT_NEAR(p.point[2], 0.0, 1e-9);

  // Conflicting distances: no restart can help; the mates are named and nothing is called solved.
  Rig bad;
  const auto bg = bad.add(true);
  const auto bf = bad.add(false, {0, 0, 3}, quat_normalized({0, 1, 0, 0.01}));
  const auto d5 = bad.mate(mk::Distance{5}, bad.element(bg, 1, efk::Plane{{0, 0, 0}, {0, 0, 1}}),
                           bad.element(bf, 1, efk::Plane{{0, 0, 0}, {0, 0, -1}}));
  const auto d10 = bad.mate(mk::Distance{10}, Rig::ref(bg, 1), Rig::ref(bf, 1));
  r = bad.solve();
  EXPECT_EQ(r.status, MateSolveStatus::Unsolved);
  EXPECT_EQ(r.conflicting, (std::vector<std::uint32_t>{d5, d10}));
  EXPECT_GT(r.max_residual, 1.0);
}

TEST(MateSolver, MatesBetweenFixedBodiesAreCheckedAsTheyStand) {
  Rig rig;
  const auto g = rig.add(true, {0, 0, 2});
  const auto ok = rig.mate(mk::Coincident{}, Rig::origin(doc::OriginElement::PlaneXY),
                           rig.element(g, 1, efk::Plane{{0, 0, -2}, {0, 0, -1}}));
  MateSolveReport r = rig.solve();
  EXPECT_EQ(r.status, MateSolveStatus::FullyConstrained);
  rig.mate(mk::Distance{1}, Rig::origin(doc::OriginElement::PlaneXY), Rig::ref(g, 1));
  r = rig.solve();
  EXPECT_EQ(r.status, MateSolveStatus::Unsolved);
  EXPECT_EQ(r.conflicting, (std::vector<std::uint32_t>{ok + 1}));
}

}  // namespace
}  // namespace vx::assembly
