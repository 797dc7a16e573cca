// Writing records and enums to trees, and reading back what was written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "record/tests/test_records.hpp"

using namespace vx::record;

namespace {
// Goes through the tree, so the keys come out sorted and not in declaration order.
template <class T>
std::string written(const T& v) {
  return to_compact(to_value(v));
}
// The ASSERT leaves only this helper, before the missing value would be dereferenced; the calling
// test goes on. Values must be finite, because NaN is written as null and does not equal itself.
template <class T>
void expect_round_trip(const T& v) {
  auto back = from_value<T>(to_value(v));
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, v) << written(v);
}
}  // namespace

TEST(Write, KeysSortedAndOmissionRules) {
  vxt::Part p;
  p.name = "P";
  p.kind = vxt::mate_kind::Parallel{};
  // Omitted: body_name (none), body_names (empty), suppressed (false), next (zero), properties (all empty).
  // Written: plane is a newtype variant, kind a unit variant, color null.
  EXPECT_EQ(written(p), R"({"color":null,"kind":"Parallel","name":"P","plane":{"Datum":0}})");
  // From here each field gets a value that switches its skip rule off, so that all nine keys
  // appear.
  p.body_name = "b";
  p.body_names = {"x"};
  p.suppressed = true;
  p.next_id = 7;
  // One text is enough to write the whole properties object, with designation as "".
  p.properties.reference = "R";
  // The float 0.1f is widened to double in the tree, which brings out 0.10000000149011612.
  p.color = std::array<float, 3>{0.1f, 1, 0};
  p.plane = vxt::plane_ref::Face{{"F1", {1, 2, 3}}};
  p.kind = vxt::mate_kind::Distance{2.5};
  EXPECT_EQ(written(p),
            R"({"body_name":"b","body_names":["x"],"color":[0.10000000149011612,1.0,0.0],)"
            R"("kind":{"Distance":2.5},"name":"P","next":7,"plane":{"Face":{"hint":[1.0,2.0,3.0],"name":"F1"}},)"
            R"("properties":{"designation":"","reference":"R"},"suppressed":true})");
  expect_round_trip(p);
}

TEST(Write, NumbersKindsAndNonFinite) {
  // JSON has no NaN or infinity, so all three become null, while negative zero keeps its sign.
  EXPECT_EQ(written(vxt::Transform{{NAN, 1.5, -0.0}, {INFINITY, -INFINITY, 1, 0}}),
            R"({"rotation":[null,null,1.0,0.0],"translation":[null,1.5,-0.0]})");
  Json j = to_value(std::int64_t{5});
  // A non-negative signed value is stored with the unsigned kind, the same kind the JSON parser
  // gives to "5", so written and parsed trees compare equal.
  EXPECT_TRUE(j.is_number_unsigned());
  EXPECT_TRUE(to_value(std::int64_t{-3}).is_number_integer());
  // The largest 64-bit value would lose digits on the way through a double or a signed integer.
  EXPECT_EQ(written(std::uint64_t{18446744073709551615ull}), "18446744073709551615");
  EXPECT_EQ(written(std::array<std::int8_t, 2>{-1, 0}), "[-1,0]");
  // The kind is chosen for each element: in one int8_t array, -1 is signed and 0 unsigned.
  EXPECT_TRUE(to_value(std::array<std::int8_t, 2>{-1, 0})[1].is_number_unsigned());
}

TEST(Write, EnumForms) {
  EXPECT_EQ(written(vxt::Symmetry(vxt::symmetry::None{})), R"("None")");
  EXPECT_EQ(written(vxt::Symmetry(vxt::symmetry::Mirror{{0, 0, 0}, {1, 0, 0}})),
            R"({"Mirror":{"normal":[1.0,0.0,0.0],"origin":[0.0,0.0,0.0]}})");
  EXPECT_EQ(written(vxt::PlaneRef(vxt::plane_ref::Datum{3})), R"({"Datum":3})");
  EXPECT_EQ(written(vxt::PlaneRef(vxt::plane_ref::Base{vxt::BasePlane::XZ})), R"({"Base":"XZ"})");
  EXPECT_EQ(written(vxt::Constraint(vxt::constraint::Distance{4, 9, 1})), R"({"Distance":[4,9,1.0]})");
  // Untagged, so the content stands alone with no "Sketch" key around it.
  EXPECT_EQ(written(vxt::PathRef(vxt::path_ref::Sketch{2, {"c"}})), R"({"curves":["c"],"sketch":2})");
  EXPECT_EQ(written(vxt::Encoding::Base64), R"("base64")");
  EXPECT_EQ(written(vxt::PointId{3}), "3");
  EXPECT_EQ(written(vxt::DVec2{1, 2}), "[1.0,2.0]");
}

TEST(Write, EverythingReadsBack) {
  expect_round_trip(vxt::Point{{1, -2}, true, vxt::PointLink{1, 2}});
  expect_round_trip(vxt::Symmetry(vxt::symmetry::Circular{{0, 1, 2}, {0, 0, 1}, 6}));
  expect_round_trip(vxt::Constraint(vxt::constraint::ArcEndpoint{4, 0, vxt::ArcEnd::End}));
  expect_round_trip(vxt::SurfaceOp(vxt::surface_op::Stitch{0.5, vxt::BooleanOp::NewBody, {{"a", {1, 2, 3}}}}));
  expect_round_trip(vxt::LoftSection(vxt::loft_section::Edges{{{{"a", "b"}, {0, 0, 0}}}}));
  expect_round_trip(vxt::LoftSection(vxt::loft_section::Curves{1, {"x"}}));
  expect_round_trip(vxt::Line{{0}, {1}, false, true});
  expect_round_trip(vxt::SimFace{{1, 2}, {"F", {0, 1, 0}}});
  // The hash is one more than the largest signed 64-bit value and would turn negative if read as
  // signed.
  expect_round_trip(vxt::BrepForm{1ull << 63, true, "blob"});
}

TEST(JsonValue, KindAwareEquality) {
  // Equality looks at the kind as well as the value, so an integer 1 and a floating 1.0 differ.
  EXPECT_FALSE(json_equal(Json::parse("1"), Json::parse("1.0")));
  EXPECT_TRUE(json_equal(num_f(0.0), num_f(-0.0)));
  EXPECT_TRUE(json_equal(Json(5), num_u(5)));  // a non-negative signed value is the unsigned one
  EXPECT_FALSE(json_equal(num_i(-1), num_u(1)));
  EXPECT_FALSE(json_equal(Json::parse("[1,2]"), Json::parse("[2,1]")));
  EXPECT_FALSE(json_equal(Json::parse(R"({"a":1})"), Json::parse(R"({"a":1,"b":2})")));
  EXPECT_TRUE(json_equal(Json::object(), Json::object()));
  // num_f returns null for NaN, so such a number is lost when the tree is built, not when it is
  // written.
  EXPECT_TRUE(num_f(NAN).is_null());
  EXPECT_TRUE(num_i(0).is_number_unsigned());
}

TEST(Write, DirectTextEqualsTheTreesText) {
  vxt::Part p;
  p.name = "P";
  p.body_names = {"b"};
  p.next_id = 3;
  p.plane = vxt::plane_ref::Face{{"F", {1, 2, 3}}};
  // NaN is fine here because only texts are compared; both ways have to write null.
  p.kind = vxt::mate_kind::Distance{NAN};
  // The direct writer builds no tree but must match the tree's text exactly, sorted keys included,
  // in both the compact and the pretty layout.
  auto check = [](const auto& v) {
    EXPECT_EQ(to_compact_text(v), to_compact(to_value(v)));
    EXPECT_EQ(to_pretty_text(v), to_pretty(to_value(v)));
  };
  check(p);
  // The hard case for sorting: the flattened keys hint and name belong to the inner record but
  // must come before the outer key path.
  check(vxt::SimFace{{1, 2}, {"F", {0, 1, 0}}});
  check(std::vector<vxt::Constraint>{vxt::constraint::Distance{1, 2, 3}, vxt::constraint::Horizontal{4}});
  check(vxt::Symmetry(vxt::symmetry::Circular{{0, 1, 2}, {0, 0, 1}, 6}));
  check(vxt::LoftSection(vxt::loft_section::Curves{1, {"x"}}));
  check(vxt::Point{{1, 2}, true, std::nullopt});
}

namespace vxt {
// Holds a T on the heap but behaves as a value: copies are deep and equality compares contents.
// The declared copy operations suppress the implicit moves, so a move copies too and p is never
// left null.
template <class T>
struct Cell {
  // Builds a default T at once. For LinkSource this ends only because its first alternative, Edge,
  // holds no Cell; with Crossing first, construction would recurse without end.
  std::unique_ptr<T> p = std::make_unique<T>();
  Cell() = default;
  Cell(const Cell& o) : p(std::make_unique<T>(*o.p)) {}
  // Assigns into the existing object and keeps its allocation, so references obtained through
  // operator* stay valid.
  Cell& operator=(const Cell& o) {
    *p = *o.p;
    return *this;
  }
  T& operator*() { return *p; }
  const T& operator*() const { return *p; }
  bool operator==(const Cell& o) const { return *p == *o.p; }
};
namespace link_source {
struct Edge { std::uint32_t value = 0; bool operator==(const Edge&) const = default; };
// Declared ahead because the types refer to each other: LinkSource lists Crossing, and Crossing
// holds a LinkSource. The Cell breaks the circle, as a pointer member does not need the size of
// what it points to.
struct Crossing;
}  // namespace link_source
using LinkSource = std::variant<link_source::Edge, link_source::Crossing>;
namespace link_source {
struct Crossing {
  Cell<LinkSource> source;
  std::array<double, 2> near{};
  // Comparison runs through Cell into the inner LinkSource, so chains are compared to their full
  // depth.
  bool operator==(const Crossing&) const = default;
};
}  // namespace link_source
}  // namespace vxt
// The box leaves no trace in the output: source is written directly as {"Edge":7}. This has to
// stand before the registrations below, which use the codec of the source field.
template <class T>
struct vx::record::Codec<vxt::Cell<T>> : vx::record::BoxCodec<vxt::Cell<T>, T> {};
VX_RECORD(vxt::link_source::Crossing, VX_F(source), VX_F(near))
VX_ENUM(vxt::LinkSource, VX_NEWTYPE(vxt::link_source::Edge, value), VX_STRUCT(vxt::link_source::Crossing))

TEST(Write, BoxedSelfReference) {
  vxt::link_source::Crossing c;
  *c.source = vxt::link_source::Edge{7};
  c.near = {1, 2};
  // Copies the Cell's contents, so v and c share nothing.
  vxt::LinkSource v = c;
  EXPECT_EQ(to_compact(to_value(v)), R"({"Crossing":{"near":[1.0,2.0],"source":{"Edge":7}}})");
  expect_round_trip(v);
  // The text form keeps declaration order, source before near, while the tree above sorts near
  // first.
  EXPECT_EQ(text_form(v), "Crossing { source: Edge(7), near: [1.0, 2.0] }");
}
