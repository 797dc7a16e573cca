#include <gtest/gtest.h>

#include "doc-model/tables/reference_names.hpp"

namespace vx::doc {
namespace {

TEST(ReferenceNames, FeatureIdOfName) {
  const struct {
    const char* in;
    std::optional<std::uint32_t> out;
  } cases[] = {
      {"F12", 12},
      {"F12_face3", 12},
      {"F007", 7},
      {"F0", 0},
      {"F4294967295", 4294967295u},
      {"F", {}},
      {"Fx", {}},
      {"f12", {}},
      {"G12", {}},
      {"", {}},
      {"F4294967296", {}},
      {"F99999999999999999999x", {}},
      {" F1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(feature_id_of_name(c.in), c.out) << c.in;
}

FaceRef face(const char* n) { return {n, {}}; }
EdgeRef edge(const char* a, const char* b) { return {{a, b}, {}}; }

struct Names {
  std::vector<std::string> faces;
  std::vector<std::uint32_t> ids;
  bool operator==(const Names&) const = default;
};

template <class Ref>
Names names_of(const Ref& r) {
  Names n{{"kept"}, {99}};  // appends, never clears
  collect_reference_names(r, n.faces, n.ids);
  return n;
}

TEST(ReferenceNames, WhatEachReferenceNames) {
  using S = std::vector<std::string>;
  using I = std::vector<std::uint32_t>;
  const Names nothing{S{"kept"}, I{99}};
  const Names f1{S{"kept", "F1_f"}, I{99}};
  const Names e12{S{"kept", "a", "b"}, I{99}};
  const Names id5{S{"kept"}, I{99, 5}};

  EXPECT_EQ(names_of(PlaneRef{plane_ref::Base{BasePlane::XZ}}), nothing);
  EXPECT_EQ(names_of(PlaneRef{plane_ref::Face{face("F1_f")}}), f1);
  EXPECT_EQ(names_of(PlaneRef{plane_ref::Datum{5}}), id5);

  EXPECT_EQ(names_of(AxisRef{axis_ref::Base{BaseAxis::Y}}), nothing);
  EXPECT_EQ(names_of(AxisRef{axis_ref::Edge{edge("a", "b")}}), e12);
  EXPECT_EQ(names_of(AxisRef{axis_ref::Face{face("F1_f")}}), f1);
  EXPECT_EQ(names_of(AxisRef{axis_ref::Datum{5}}), id5);
  EXPECT_EQ(names_of(AxisRef{axis_ref::SketchLine{5, "L3"}}), id5);

  EXPECT_EQ(names_of(PointRef{point_ref::Origin{}}), nothing);
  EXPECT_EQ(names_of(PointRef{point_ref::Start{edge("a", "b")}}), e12);
  EXPECT_EQ(names_of(PointRef{point_ref::End{edge("a", "b")}}), e12);
  EXPECT_EQ(names_of(PointRef{point_ref::Center{edge("a", "b")}}), e12);
  EXPECT_EQ(names_of(PointRef{point_ref::OnEdge{edge("a", "b"), 0.5}}), e12);
  EXPECT_EQ(names_of(PointRef{point_ref::FaceCenter{face("F1_f")}}), f1);
  EXPECT_EQ(names_of(PointRef{point_ref::Datum{5}}), id5);
  EXPECT_EQ(names_of(PointRef{point_ref::SketchPoint{5, 2}}), id5);
}

}  // namespace
}  // namespace vx::doc
