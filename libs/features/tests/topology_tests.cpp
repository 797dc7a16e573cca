/*
 * Checks how faces and edges are identified: by names and nearest hints, by the sorted pair of
 * face names for an edge, by connected sets and by geometric signatures. It then checks the names
 * given to the faces of a new result from their recorded origins, and the short texts and number
 * formats used in messages. The topologies are made by hand from a few builders, with the faces in
 * list order and edges pointing to them by index. Several contain ties, indexes out of range or
 * NaN centres on purpose, to fix what the lookups do with them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "features/naming.hpp"
#include "features/texts.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {
namespace {

// The centroid and the mid point start out equal. Lookups by hint are tested through the centroid,
// while the signature test moves the mid point alone.
TopologyFace face_at(Point3 centre, std::uint8_t kind = 0) {
  TopologyFace f;
  f.kind = kind;
  f.centroid = centre;
  f.mid_point = centre;
  f.normal = {0, 0, 1};
  return f;
}

// The face indexes are not checked, so tests can pass one that is out of range. The polyline gets
// two equal points at mid.
TopologyEdge edge_between(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b, Point3 mid) {
  TopologyEdge e;
  e.face_a = a;
  e.face_b = b;
  e.mid_point = mid;
  e.points = {mid, mid};
  return e;
}

// Both lists must have the same length, since the name at an index belongs to the face at that
// index.
BodyTopology named(std::vector<std::string> names, std::vector<Point3> centres) {
  BodyTopology t;
  t.names = std::move(names);
  for (const Point3 c : centres) t.faces.push_back(face_at(c));
  return t;
}

TEST(FindFace, NameFirstThenNearestHint) {
  // From the origin, faces 2 and 3 are both at distance 1 and face 1 at 2, so the lower of the
  // tied pair wins. From (5, 0, 0), face 1 is nearest, at 3 against 4.
  const BodyTopology t = named({"a", "b", "b", "b"}, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(find_face(t, {"b", {0, 0, 0}}), std::optional<std::size_t>(2));  // nearest, lower index on ties
  EXPECT_EQ(find_face(t, {"b", {5, 0, 0}}), std::optional<std::size_t>(1));
  EXPECT_EQ(find_face(t, {"c", {0, 0, 0}}), std::nullopt);  // a face at the hint does not count
  // The unnamed face sits exactly at the hint and still loses to the face with the right name.
  const BodyTopology empty_names = named({"", "x"}, {{0, 0, 0}, {1, 0, 0}});
  EXPECT_EQ(find_face(empty_names, {"x", {0, 0, 0}}), std::optional<std::size_t>(1));
}

TEST(FindFace, NanCentresNeverWin) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A less-than test with NaN is false both ways, so a plain search for the minimum would keep
  // whichever face came first. That is why the NaN centre is tried in both positions.
  const BodyTopology nan_first = named({"b", "b"}, {{nan, 0, 0}, {9, 0, 0}});
  EXPECT_EQ(find_face(nan_first, {"b", {0, 0, 0}}), std::optional<std::size_t>(1));
  const BodyTopology nan_second = named({"b", "b"}, {{9, 0, 0}, {nan, 0, 0}});
  EXPECT_EQ(find_face(nan_second, {"b", {0, 0, 0}}), std::optional<std::size_t>(0));
  // The order is a strong one, so NaN needs a definite place in it: after any real distance.
  EXPECT_EQ(nearest_face_order(nan_second, {0, 0, 0}, 1, 0), std::strong_ordering::greater);
}

TEST(FindEdge, KeyedByItsFacesInEitherOrder) {
  BodyTopology t = named({"top", "side", "sheet"}, {{0, 0, 1}, {1, 0, 0}, {5, 5, 5}});
  t.edges.push_back(edge_between(0, 1, {1, 0, 1}));
  t.edges.push_back(edge_between(1, 0, {0, 1, 1}));
  t.edges.push_back(edge_between(2, std::nullopt, {5, 5, 6}));  // a free edge of a sheet
  // Sits exactly on the hint (0, 0, 1) used below. If degenerate edges were considered, this one
  // would win at distance 0 over edges 0 and 1, which are both at distance 1.
  TopologyEdge degenerate = edge_between(0, 1, {0, 0, 1});
  degenerate.degenerate = true;
  t.edges.push_back(degenerate);
  t.edges.push_back(edge_between(0, 7, {0, 0, 0}));  // second face out of range
  EXPECT_EQ(find_edge(t, {{"top", "side"}, {1, 0, 1}}), std::optional<std::size_t>(0));
  EXPECT_EQ(find_edge(t, {{"side", "top"}, {0, 1, 1}}), std::optional<std::size_t>(1));
  EXPECT_EQ(find_edge(t, {{"top", "side"}, {0, 0, 1}}), std::optional<std::size_t>(0));  // tie: lower index
  // A free edge has one face, whose name fills both places of the key.
  EXPECT_EQ(find_edge(t, {{"sheet", "sheet"}, {}}), std::optional<std::size_t>(2));
  // No reference comes from a degenerate edge (3), an edge with a face out of range (4) or an
  // index past the list (9).
  EXPECT_EQ(edge_ref_of(t, 3), std::nullopt);
  EXPECT_EQ(edge_ref_of(t, 4), std::nullopt);
  EXPECT_EQ(edge_ref_of(t, 9), std::nullopt);
  // Round trip: the reference made from an edge must lead back to that same edge, even for edges 0
  // and 1, which share a key and differ in their mid points.
  for (const std::size_t e : {0u, 1u, 2u}) {
    const auto ref = edge_ref_of(t, e);
    ASSERT_TRUE(ref);
    EXPECT_EQ(find_edge(t, *ref), std::optional<std::size_t>(e));
  }
  EXPECT_EQ(edge_ref_of(t, 2)->faces, (std::array<std::string, 2>{"sheet", "sheet"}));
  EXPECT_EQ(face_ref_of(t, 1), (std::optional<doc::FaceRef>(doc::FaceRef{"side", {1, 0, 0}})));
  EXPECT_EQ(face_ref_of(t, 3), std::nullopt);
}

TEST(EdgeKey, ByteOrder) {
  EXPECT_EQ(edge_key("b", "a"), (std::pair<std::string, std::string>{"a", "b"}));
  // When one name is the beginning of the other, the shorter one comes first.
  EXPECT_EQ(edge_key("ab", "a"), (std::pair<std::string, std::string>{"a", "ab"}));
  EXPECT_EQ(edge_key("x", "x"), (std::pair<std::string, std::string>{"x", "x"}));
}

TEST(ConnectedFaces, UnionOfFacesSharingEdges) {
  BodyTopology t = named({"a", "b", "c", "d", "e"}, {{}, {}, {}, {}, {}});
  t.edges.push_back(edge_between(3, 4, {}));
  t.edges.push_back(edge_between(0, 2, {}));
  // Face 9 doesn't exist, so this edge joins nothing and face 1 stays a set of its own.
  t.edges.push_back(edge_between(1, 9, {}));  // ignored
  EXPECT_EQ(connected_face_sets(t), (std::vector<std::vector<std::size_t>>{{0, 2}, {1}, {3, 4}}));
  EXPECT_TRUE(connected_face_sets(BodyTopology{}).empty());
  // The result is sorted by face index and not by the order asked for: e brings {3, 4} and c
  // brings {0, 2}.
  EXPECT_EQ(*connected_faces_of(t, {{"e", {}}, {"c", {}}}), (std::vector<std::size_t>{0, 2, 3, 4}));
  EXPECT_TRUE(connected_faces_of(t, {})->empty());
  i18n::LanguageScope english(true);
  // One unknown name fails the whole call, although the first face was found.
  EXPECT_EQ(connected_faces_of(t, {{"a", {}}, {"zz", {}}}).error().text, "face not found: zz");
}

TEST(FaceSignature, PlanesAndCylinders) {
  TopologyFace plane = face_at({0, 0, 5});
  const auto p = face_signature(plane);
  ASSERT_TRUE(p);
  TopologyFace opposite = plane;
  opposite.normal = {0, 0, -1};
  EXPECT_FALSE(same_face_signature(*p, *face_signature(opposite), 1e-6));
  TopologyFace shifted = plane;
  // Sliding by (3, 4) within z = 5 stays in the same plane, so the signature must not change.
  shifted.mid_point = {3, 4, 5};
  EXPECT_TRUE(same_face_signature(*p, *face_signature(shifted), 1e-6));

  TopologyFace convex = face_at({2, 0, 1}, 1);
  convex.normal = {1, 0, 0};
  // The direction has length 2, so the signature is tested with an axis that isn't a unit vector.
  convex.axis = kernel::adapter::AxisData{{0, 0, 0}, {0, 0, 2}, 2};
  TopologyFace concave = convex;
  concave.normal = {-1, 0, 0};
  const auto a = face_signature(convex), b = face_signature(concave);
  ASSERT_TRUE(a && b);
  // The orientation compares the normal with the direction from the axis to the mid point (2, 0,
  // 1): +X points outwards and gives 1, -X points back to the axis and gives -1.
  EXPECT_EQ(a->orientation, 1);
  EXPECT_EQ(b->orientation, -1);
  EXPECT_FALSE(same_face_signature(*a, *b, 1e-6));
  EXPECT_TRUE(same_face_signature(*a, *a, 1e-6));
  TopologyFace cone = face_at({}, 2);
  EXPECT_FALSE(face_signature(cone));
}

TEST(NameFaces, RulesByOriginCode) {
  using T = FaceOriginTag;
  const std::vector<std::string> first = {"a0", "a1"};
  const std::vector<std::string> second = {"b0"};
  const std::vector<std::string> curves = {"L3", "A1"};
  // An origin is a tag with an index into that source's list. The last entry asks for body face 5
  // where the lists hold at most two names, which tests the fallback.
  const std::vector<FaceOrigin> origins = {{T::FromBody, 1}, {T::FromTool, 0}, {T::FromProfile, 1},
                                           {T::StartCap, 0}, {T::EndCap, 0},   {T::FromOffset, 0},
                                           {T::NoSource, 0}, {T::FromBody, 5}};
  const doc::FeatureId f{12};
  struct Case {
    const char* rule;
    NamingRule naming;
    std::vector<std::string> names;
  };
  // A name is kept when the index has one: body face 1 becomes a1. Swept looks up curve 1 and
  // gives F12/A1, while Indexed uses the number itself and gives F12/l1. In most rows, an origin
  // the rule has no name for falls back to F12/new.
  const std::vector<Case> cases = {
      {"kept", naming::Kept{first}, {"a1", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new"}},
      {"two inputs", naming::TwoInputs{first, second},
       {"a1", "b0", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new"}},
      {"swept", naming::Swept{curves},
       {"F12/new", "F12/new", "F12/A1", "F12/start", "F12/end", "F12/new", "F12/new", "F12/new", "F12/new"}},
      {"kept or fixed", naming::KeptOrFixed{first, "F12/end"},
       {"a1", "F12/new", "F12/end", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new"}},
      {"prefixed", naming::Prefixed{"e"},
       {"F12/e", "F12/e", "F12/e1", "F12/estart", "F12/eend", "F12/e0", "F12/e", "F12/e", "F12/new"}},
      {"indexed", naming::Indexed{'l', T::FromProfile},
       {"F12/new", "F12/new", "F12/l1", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new", "F12/new"}},
      {"inner", naming::Inner{first},
       {"a1", "F12/new", "F12/new", "F12/new", "F12/new", "F12/inner(a0)", "F12/new", "F12/new", "F12/new"}},
      {"split any", naming::SplitAny{first},
       {"a1", "F12/split", "F12/split", "F12/split", "F12/split", "F12/split", "F12/split", "F12/new", "F12/new"}},
      {"thicken piece", naming::ThickenPiece{4},
       {"F12/t4", "F12/t4", "F12/t4.1", "F12/t4", "F12/t4", "F12/t4", "F12/t4", "F12/t4", "F12/new"}},
  };
  // Nine faces for eight origins: the ninth has no origin and is called F12/new under each rule.
  for (const Case& c : cases) EXPECT_EQ(name_faces(f, 9, origins, c.naming), c.names) << c.rule;
}

TEST(NameFaces, BlendFacesAfterTheEdgeKey) {
  BodyTopology t = named({"zeta", "alpha"}, {{}, {}});
  t.edges.push_back(edge_between(0, 1, {}));
  t.edges.push_back(edge_between(1, std::nullopt, {}));
  // FromEdge origins index this list, so index 2 is past its end and gives F3/new.
  const std::vector<std::int32_t> edges = {0, 1};
  const std::vector<FaceOrigin> origins = {{FaceOriginTag::FromEdge, 0}, {FaceOriginTag::FromEdge, 1},
                                           {FaceOriginTag::FromBody, 0}, {FaceOriginTag::FromEdge, 2}};
  EXPECT_EQ(name_faces(doc::FeatureId{3}, 4, origins, naming::Blend{&t, edges}),
            (std::vector<std::string>{"F3/blend(alpha|zeta)", "F3/blend(alpha|alpha)", "zeta", "F3/new"}));
}

TEST(FeatureTexts, TemplatesAndNumbers) {
  {
    // The block ends the English scope before the French one below begins.
    i18n::LanguageScope english(true);
    EXPECT_EQ(curve_text(0, "x"), "curve 1: x");
    EXPECT_EQ(axis_unavailable_text(doc::FeatureId{7}), "axis F7 unavailable");
    EXPECT_EQ(wall_text("F2/end", "shell failed"), "wall of F2/end: shell failed");
    EXPECT_EQ(tapping_text("t"), "tapping: t");
    EXPECT_EQ(rib_fillet_text("f"), "rib fillet: f");
    EXPECT_EQ(rib_misses_body_text(), "the rib does not meet the body (try Flip)");
    EXPECT_EQ(empty_rib_text(), "empty rib");
    EXPECT_EQ(solid_loft_text(), "a solid loft needs closed sections");
    EXPECT_EQ(unsupported_feature_text(), "unsupported feature");
  }
  i18n::LanguageScope french(false);
  // Curves are numbered from 1 in the text, so index 2 reads as 3. The French texts put a space
  // before the colon.
  EXPECT_EQ(curve_text(2, "x"), "courbe 3 : x");
  EXPECT_EQ(axis_unavailable_text(doc::FeatureId{7}), "axe F7 indisponible");
  EXPECT_EQ(wall_text("F2/end", "c"), "paroi de F2/end : c");
  EXPECT_EQ(tapping_text("t"), "taraudage : t");
  EXPECT_EQ(rib_fillet_text("f"), "conge de la nervure : f");
  EXPECT_EQ(rib_misses_body_text(), "la nervure ne rencontre pas le corps (essayer Inverser)");
  EXPECT_EQ(empty_rib_text(), "nervure vide");
  EXPECT_EQ(solid_loft_text(), "le lissage solide demande des sections fermees");
  EXPECT_EQ(unsupported_feature_text(), "fonction non prise en charge");
  EXPECT_EQ(face_not_found_text("F1/x"), "face introuvable : F1/x");
  // Numbers are rounded to three decimals and then lose trailing zeros and a bare point: 1.23456
  // gives 1.235 and 3.0 gives 3. Zeros before the point stay, as in 10, and a tiny negative value
  // keeps its sign, as -0.
  const std::vector<std::pair<double, const char*>> numbers = {
      {2.5, "2.5"}, {3.0, "3"}, {0.0004, "0"}, {-0.0004, "-0"}, {1.23456, "1.235"}, {10.0, "10"}};
  for (const auto& [value, text] : numbers) EXPECT_EQ(number_text_trimmed(value), text) << value;
  EXPECT_EQ(join_names({"a", "b", "c"}), "a, b, c");
}

}  // namespace
}  // namespace vx::features
