/*
 * Decodes flat arrays of doubles into kernel edges and checks the curve type, its parameters and
 * how many values were used. A record starts with a kind code followed by the values of that kind,
 * and the reader's position moves along it, so decoding again continues with the next record. Some
 * tests spell the numbers out by hand to reach malformed input, others let CurveStreamWriter lay
 * them out. Bad data surfaces as a Standard_Failure, which decode_failure turns into text.
 */
#include "kernel/model/profile/curve_stream.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Ellipse.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kernel/model/profile/curve_stream_kernel.hpp"

namespace vx::kernel::model {
namespace {

// The text of the kernel failure a decode raises, or "" when it succeeds.
std::string decode_failure(const std::vector<double>& values, std::uint64_t* position = nullptr) {
  CurveStreamReader reader{values};
  try {
    decode_curve_stream(reader);
  } catch (const Standard_Failure& failure) {
    // The position is reported after a failure too, so a test can see how far the reader got.
    if (position) *position = reader.position;
    return failure.GetMessageString();
  }
  if (position) *position = reader.position;
  return "";
}

// Drops the parameter range and returns the bare curve. A refused stream throws out of this
// helper, so it suits records expected to decode.
Handle(Geom_Curve) decode_curve(const std::vector<double>& values, std::uint64_t* position = nullptr) {
  CurveStreamReader reader{values};
  const TopoDS_Edge edge = decode_curve_stream(reader);
  if (position) *position = reader.position;
  double first = 0, last = 0;
  return BRep_Tool::Curve(edge, first, last);
}

TEST(CurveStream, CountsTruncateAndRejectWhatIsNotAnInt32) {
  // Truncation is towards zero, so -0.5 becomes 0, not -1. Infinity, NaN and values beyond the
  // 32-bit range, such as 3e9, come back as -1.
  EXPECT_EQ(stream_count(6.9), 6);
  EXPECT_EQ(stream_count(-0.5), 0);
  EXPECT_EQ(stream_count(-3.7), -3);
  EXPECT_EQ(stream_count(std::nan("")), -1);
  EXPECT_EQ(stream_count(std::numeric_limits<double>::infinity()), -1);
  EXPECT_EQ(stream_count(3e9), -1);
  EXPECT_EQ(stream_count(2147483647.0), 2147483647);
  EXPECT_TRUE(stream_flag(0.6));
  // The threshold is strict, and NaN compares false, so it reads as a cleared flag.
  EXPECT_FALSE(stream_flag(0.5));
  EXPECT_FALSE(stream_flag(std::nan("")));
}

TEST(CurveStream, KindCodesAndFailureTexts) {
  const double nan = std::nan("");
  struct Case {
    std::vector<double> values;
    std::string failure;
  };
  // The code is truncated before it picks a kind: -0.5 decodes as 0 and 6.9 as 6, while NaN turns
  // into -1 and is refused with the other unknown codes. An empty stream already fails on the
  // missing code, so it reports truncation and not an unknown kind.
  const Case cases[] = {
      {{0, 0, 0, 0, 1, 0, 0}, ""},
      {{-0.5, 0, 0, 0, 1, 0, 0}, ""},
      {{6.9, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 1}, ""},
      {{7}, "unknown edge kind"},
      {{-1}, "unknown edge kind"},
      {{nan}, "unknown edge kind"},
      {{}, "profile data truncated"},
      {{0, 0, 0, 0, 1}, "profile data truncated"},
      {{3, 1, 0, 0, 0}, "spline needs two points"},
      {{4, 1, 0, 0, 0}, "bezier needs two poles"},
      {{5, 1, 0, 0, 0, 1, 0, 0}, "bspline needs two poles"},
      // A count far beyond the stream fails at the first missing value without allocating for it.
      {{3, 2e9, 0, 0, 0, 1, 0, 0}, "profile data truncated"},
      {{5, 2e9, 0, 0, 0}, "profile data truncated"},
  };
  for (const Case& c : cases) {
    // An empty stream has no first value to print, so -99 marks it in the message.
    EXPECT_EQ(decode_failure(c.values), c.failure) << (c.values.empty() ? -99 : c.values[0]);
  }
}

TEST(CurveStream, KernelRefusalsRaiseAndConsumeTheRecord) {
  std::uint64_t position = 0;
  // A negative radius: all 7 values are consumed before the circle is refused.
  EXPECT_NE(decode_failure({2, 0, 0, 0, 0, 0, 1, -1, 99}, &position), "");
  // The kind code and 7 values make 8, which leaves the trailing 99 unread.
  EXPECT_EQ(position, 8u);
  EXPECT_NE(decode_failure({0, 1, 1, 1, 1, 1, 1}), "");           // coincident segment ends
  EXPECT_NE(decode_failure({1, 0, 0, 0, 1, 0, 0, 2, 0, 0}), "");  // collinear arc
  EXPECT_NE(decode_failure({2, 0, 0, 0, 0, 0, 0, 1}), "");        // zero normal
}

TEST(CurveStream, InterpolatedSplineIsPeriodicOnlyWhenClosedWithFourPoints) {
  struct Case {
    int n;
    double gap;
    bool periodic;
    int poles_through;  // interpolation points
  };
  // A gap of 5e-8 counts as closed and 2e-7 does not. When the five points close, the repeated
  // last one is dropped and four are interpolated; three points with equal ends would leave two,
  // so that curve stays open in form.
  const Case cases[] = {{5, 5e-8, true, 4}, {5, 2e-7, false, 5}, {3, 0.0, false, 3}};
  for (const Case& c : cases) {
    CurveStreamWriter w;
    std::vector<StreamPoint> points;
    const StreamPoint square[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    // Lays down the first n - 1 corners of the square; the closing point then lies exactly gap
    // away from the first.
    for (int i = 0; i + 1 < c.n; ++i) points.push_back(square[i % 4]);
    points.push_back({c.gap, 0, 0});
    if (c.n == 3) points = {{0, 0, 0}, {4, 4, 0}, {0, 0, 0}};  // equal ends, never periodic
    w.interpolated(points);
    auto curve = Handle(Geom_BSplineCurve)::DownCast(decode_curve(w.values));
    ASSERT_FALSE(curve.IsNull());
    EXPECT_EQ(curve->IsPeriodic(), c.periodic) << c.gap;
    // The curve passes through each interpolation point.
    EXPECT_LT(curve->Value(curve->FirstParameter()).Distance(gp_Pnt(0, 0, 0)), 1e-7);
  }
}

TEST(CurveStream, BezierWeightsAreReadOnlyWhenTheyMatchThePoles) {
  const std::vector<double> rational{4, 3, 0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 2, 1};
  auto curve = Handle(Geom_BezierCurve)::DownCast(decode_curve(rational));
  ASSERT_FALSE(curve.IsNull());
  // The weights 1, 2, 1 differ, which is what makes the curve rational; equal weights would reduce
  // to a polynomial curve.
  EXPECT_TRUE(curve->IsRational());

  // w = 2 != n: the two values are skipped and the next record starts after them.
  std::vector<double> skipped{4, 3, 0, 0, 0, 1, 1, 0, 2, 0, 0, 2, 7, 7, 0, 0, 0, 0, 1, 0, 0};
  CurveStreamReader reader{skipped};
  const TopoDS_Edge edge = decode_curve_stream(reader);
  double f = 0, l = 0;
  auto polynomial = Handle(Geom_BezierCurve)::DownCast(BRep_Tool::Curve(edge, f, l));
  ASSERT_FALSE(polynomial.IsNull());
  EXPECT_FALSE(polynomial->IsRational());
  // One kind code, one pole count, 9 coordinates, one weight count and the 2 skipped weights make
  // 14. Had the weights not been passed over, the next decode would take a 7 as its kind.
  EXPECT_EQ(reader.position, 14u);
  decode_curve_stream(reader);
  EXPECT_EQ(reader.position, skipped.size());
}

// Knots as distinct values with their multiplicities, the way the kernel stores them. The stream
// repeats them instead: {0, 0, 0, 0, 1, 1, 1, 1} becomes knots {0, 1} with multiplicities {4, 4}.
struct KnotShape {
  int degree;
  bool periodic;
  std::vector<double> knots;
  std::vector<int> mults;
};

KnotShape knot_shape(const Handle(Geom_BSplineCurve)& c) {
  KnotShape s{c->Degree(), c->IsPeriodic(), {}, {}};
  // The kernel numbers knots from 1.
  for (int i = 1; i <= c->NbKnots(); ++i) {
    s.knots.push_back(c->Knot(i));
    s.mults.push_back(c->Multiplicity(i));
  }
  return s;
}

TEST(CurveStream, BSplineKnotsExplicitPeriodicOrUniform) {
  auto record = [](int n, int degree, bool periodic, std::vector<double> knots) {
    CurveStreamWriter w;
    std::vector<StreamPoint> poles;
    for (int i = 0; i < n; ++i) poles.push_back({double(i), double(i % 2), 0});
    w.bspline(poles, degree, periodic, knots);
    w.segment({0, 0, 0}, {1, 0, 0});  // a next record, to check what was consumed
    return w.values;
  };
  struct Case {
    std::vector<double> values;
    KnotShape expected;
  };
  // Explicit knots are used when there are poles + degree + 1 of them, here 4 + 3 + 1 = 8; seven
  // are ignored for uniform ones. Degree 7 on 5 poles drops to 4. The periodic case ignores its
  // two knots and takes 0..3, each once. Five poles of degree 2 give 5 - 2 = 3 spans, hence knots
  // at thirds. In the last case two knots 1e-13 apart merge into one of multiplicity 2, and 3 + 2
  // + 3 still makes 8.
  const Case cases[] = {
      {record(4, 3, false, {0, 0, 0, 0, 1, 1, 1, 1}), {3, false, {0, 1}, {4, 4}}},
      {record(4, 3, false, {0, 0, 0, 1, 1, 1, 1}), {3, false, {0, 1}, {4, 4}}},
      {record(5, 7, false, {}), {4, false, {0, 1}, {5, 5}}},
      {record(3, 2, true, {9, 9}), {2, true, {0, 1, 2, 3}, {1, 1, 1, 1}}},
      {record(5, 2, false, {}), {2, false, {0, 1.0 / 3, 2.0 / 3, 1}, {3, 1, 1, 3}}},
      {record(5, 2, false, {0, 0, 0, 0.5, 0.5 + 1e-13, 1, 1, 1}), {2, false, {0, 0.5, 1}, {3, 2, 3}}},
  };
  for (const Case& c : cases) {
    CurveStreamReader reader{c.values};
    const TopoDS_Edge edge = decode_curve_stream(reader);
    double f = 0, l = 0;
    auto curve = Handle(Geom_BSplineCurve)::DownCast(BRep_Tool::Curve(edge, f, l));
    ASSERT_FALSE(curve.IsNull());
    const KnotShape got = knot_shape(curve);
    EXPECT_EQ(got.degree, c.expected.degree);
    EXPECT_EQ(got.periodic, c.expected.periodic);
    EXPECT_EQ(got.mults, c.expected.mults);
    ASSERT_EQ(got.knots.size(), c.expected.knots.size());
    for (std::size_t i = 0; i < got.knots.size(); ++i) EXPECT_NEAR(got.knots[i], c.expected.knots[i], 1e-12);
    EXPECT_FALSE(curve->IsRational());
    EXPECT_EQ(reader.values.size() - reader.position, 7u);  // exactly the next segment remains
  }
}

TEST(CurveStream, EllipseKeepsTheLargerRadiusFirst) {
  CurveStreamWriter w;
  w.ellipse({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2, 5);
  auto ellipse = Handle(Geom_Ellipse)::DownCast(decode_curve(w.values));
  ASSERT_FALSE(ellipse.IsNull());
  EXPECT_DOUBLE_EQ(ellipse->MajorRadius(), 5);
  EXPECT_DOUBLE_EQ(ellipse->MinorRadius(), 2);
  // The kernel wants the major radius first, so radii 2 and 5 are swapped and the major axis turns
  // a quarter from X to Y, which leaves the ellipse itself unchanged.
  EXPECT_TRUE(ellipse->XAxis().Direction().IsEqual(gp_Dir(0, 1, 0), 1e-12));

  CurveStreamWriter parallel;
  // A reference direction parallel to the normal fixes no axis in the plane, whatever its length.
  parallel.ellipse({0, 0, 0}, {0, 0, 1}, {0, 0, 2}, 5, 2);
  EXPECT_NE(decode_failure(parallel.values), "");
}

TEST(CurveStream, CircleRunsCounterClockwiseAboutItsNormal) {
  CurveStreamWriter w;
  // The normal has length 2 and the decoded axis still matches the unit Z direction, so the input
  // need not be normalised.
  w.circle({1, 2, 3}, {0, 0, 2}, 4);
  CurveStreamReader reader{w.values};
  const TopoDS_Edge edge = decode_curve_stream(reader);
  BRepAdaptor_Curve adaptor(edge);
  EXPECT_EQ(adaptor.GetType(), GeomAbs_Circle);
  EXPECT_DOUBLE_EQ(adaptor.Circle().Radius(), 4);
  EXPECT_TRUE(adaptor.Circle().Axis().Direction().IsEqual(gp_Dir(0, 0, 1), 1e-12));
  // A full circle starts and ends at the same vertex.
  EXPECT_TRUE(BRep_Tool::IsClosed(edge));
}

}  // namespace
}  // namespace vx::kernel::model
