/*
 * Converts between a flat list of doubles and kernel edges, in both directions. The decoder reads
 * a kind number, then hands the reader to the branch for that kind, and each branch takes its
 * values strictly in stream order. The reader's position is the only shared state, so a branch
 * must consume its whole record or the next curve starts at the wrong value. Bad data ends in a
 * thrown kernel failure. The writer's chained calls append the same kind numbers and layouts, so
 * both halves must change together.
 */
#include "kernel/model/profile/curve_stream.hpp"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Dir.hxx>
#include <gp_Elips.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/model/profile/curve_stream_kernel.hpp"

namespace vx::kernel::model {

// Truncates toward zero, so 2.9 gives 2 and -0.5 gives 0. NaN, infinities and values outside 32
// bits give -1, because casting them directly would be undefined; a real -1 in the stream
// therefore looks the same as a bad value.
std::int32_t stream_count(double value) {
  if (!std::isfinite(value)) return -1;
  const double t = std::trunc(value);
  if (t < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
      t > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return -1;
  }
  return static_cast<std::int32_t>(t);
}

double next_stream_value(CurveStreamReader& reader) {
  // Checked before the read, so the position does not move when the data runs out.
  if (reader.position >= reader.values.size()) throw Standard_Failure("profile data truncated");
  return reader.values[reader.position++];
}

std::int32_t next_stream_count(CurveStreamReader& reader) { return stream_count(next_stream_value(reader)); }

namespace {

gp_Pnt read_point(CurveStreamReader& r) {
  const double x = next_stream_value(r);
  const double y = next_stream_value(r);
  const double z = next_stream_value(r);
  return {x, y, z};
}

gp_Dir read_direction(CurveStreamReader& r) {
  // Separate locals fix the reading order; calls placed directly in the constructor's parentheses
  // could run in any order. The kernel direction is scaled to unit length, so the stored length is
  // lost.
  const double x = next_stream_value(r);
  const double y = next_stream_value(r);
  const double z = next_stream_value(r);
  return gp_Dir(x, y, z);
}

// Points of a record whose count was read from the stream: room is bounded by what the stream can
// still hold, so a corrupt count cannot make us allocate.
std::vector<gp_Pnt> read_points(CurveStreamReader& r, std::int32_t n) {
  std::vector<gp_Pnt> points;
  if (n <= 0) return points;
  // A point takes three values: with 90 values left, a count of a million reserves 30 places, and
  // the loop then throws at the first missing value.
  points.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(n, r.remaining() / 3)));
  for (std::int32_t i = 0; i < n; ++i) points.push_back(read_point(r));
  return points;
}

TColgp_Array1OfPnt pole_array(const std::vector<gp_Pnt>& points) {
  // Kernel arrays count from 1, hence the shift by one below. The list must not be empty; callers
  // reject fewer than two poles first.
  TColgp_Array1OfPnt poles(1, static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) poles.SetValue(static_cast<int>(i) + 1, points[i]);
  return poles;
}

// Edge() throws when the builder failed, so a curve the kernel cannot turn into an edge surfaces
// here as an exception.
TopoDS_Edge make_edge(BRepBuilderAPI_MakeEdge&& builder) { return builder.Edge(); }

TopoDS_Edge decode_interpolated(CurveStreamReader& r) {
  const std::int32_t n = next_stream_count(r);
  if (n < 2) throw Standard_Failure("spline needs two points");
  std::vector<gp_Pnt> points = read_points(r, n);
  bool periodic = false;
  // A last point repeating the first marks a closed curve. Periodic interpolation closes by
  // itself, so the repeat is dropped: A, B, C, A becomes A, B, C. At least four points are
  // required so that three remain; shorter lists stay open.
  if (points.size() >= 4 && points.front().Distance(points.back()) < 1e-7) {
    points.pop_back();
    periodic = true;
  }
  Handle(TColgp_HArray1OfPnt) array = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) array->SetValue(static_cast<int>(i) + 1, points[i]);
  GeomAPI_Interpolate interpolate(array, periodic, 1e-7);
  interpolate.Perform();
  if (!interpolate.IsDone()) throw Standard_Failure("spline interpolation failed");
  return make_edge(BRepBuilderAPI_MakeEdge(interpolate.Curve()));
}

TopoDS_Edge decode_bezier(CurveStreamReader& r) {
  const std::int32_t n = next_stream_count(r);
  if (n < 2) throw Standard_Failure("bezier needs two poles");
  const std::vector<gp_Pnt> points = read_points(r, n);
  const std::int32_t w = next_stream_count(r);
  Handle(Geom_BezierCurve) curve;
  // Weights count only when there is one per pole. Any other number gives a plain curve, but the
  // values are still read so that the reader ends after the record.
  if (w == n) {
    TColStd_Array1OfReal weights(1, n);
    for (std::int32_t i = 1; i <= n; ++i) weights.SetValue(i, next_stream_value(r));
    curve = new Geom_BezierCurve(pole_array(points), weights);
  } else {
    for (std::int32_t i = 0; i < w; ++i) next_stream_value(r);
    curve = new Geom_BezierCurve(pole_array(points));
  }
  return make_edge(BRepBuilderAPI_MakeEdge(curve));
}

TopoDS_Edge decode_bspline(CurveStreamReader& r) {
  const std::int32_t n = next_stream_count(r);
  const std::vector<gp_Pnt> points = read_points(r, n);
  const std::int32_t d = next_stream_count(r);
  const bool periodic = stream_flag(next_stream_value(r));
  const std::int32_t k = next_stream_count(r);
  std::vector<double> flat;
  if (k > 0) {
    flat.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(k, r.remaining())));
    for (std::int32_t i = 0; i < k; ++i) flat.push_back(next_stream_value(r));
  }
  // Tested only after the whole record is read, but before the pole array and the knot spacing,
  // which both need at least two poles.
  if (n < 2) throw Standard_Failure("bspline needs two poles");
  // Keeps the fallback degree between 1 and one less than the pole count: 3 poles with degree 5
  // give 2.
  const std::int32_t f = std::max(1, std::min(n - 1, d));
  const TColgp_Array1OfPnt poles = pole_array(points);
  Handle(Geom_BSplineCurve) curve;
  // The stream's knots are used only if their number fits an open curve exactly: 4 poles of degree
  // 3 need 8. The sum is done in 64 bits so that a huge degree cannot overflow it.
  if (!periodic && std::int64_t{k} == std::int64_t{n} + d + 1 && d >= 1) {
    std::vector<double> knots;
    std::vector<int> mults;
    for (const double v : flat) {
      // Folds repeated knots into distinct values with multiplicities: 0, 0, 0, 0, 1, 1, 1, 1
      // becomes 0 and 1, each 4 times. Values are compared with the first of their run.
      if (!knots.empty() && std::abs(v - knots.back()) < 1e-12) {
        ++mults.back();
      } else {
        knots.push_back(v);
        mults.push_back(1);
      }
    }
    TColStd_Array1OfReal knot_array(1, static_cast<int>(knots.size()));
    TColStd_Array1OfInteger mult_array(1, static_cast<int>(mults.size()));
    for (std::size_t i = 0; i < knots.size(); ++i) {
      knot_array.SetValue(static_cast<int>(i) + 1, knots[i]);
      mult_array.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    curve = new Geom_BSplineCurve(poles, knot_array, mult_array, d);
  } else if (periodic && n >= 3) {
    // Periodic curves ignore the stream's knots and get uniform ones from 0 to n. The
    // multiplicities without the last must add up to the pole count, hence n + 1 single knots.
    TColStd_Array1OfReal knot_array(1, n + 1);
    TColStd_Array1OfInteger mult_array(1, n + 1);
    for (std::int32_t j = 1; j <= n + 1; ++j) {
      knot_array.SetValue(j, j - 1);
      mult_array.SetValue(j, 1);
    }
    curve = new Geom_BSplineCurve(poles, knot_array, mult_array, f, true);
  } else {
    // Fallback for unusable knots, and for a periodic curve of two poles: uniform knots from 0 to
    // 1, with the ends repeated so that the curve meets its end poles. Five poles of degree 3 give
    // knots 0, 0.5, 1 with multiplicities 4, 1, 4, adding up to 9 = 5 + 3 + 1.
    const std::int32_t count = n - f + 1;
    TColStd_Array1OfReal knot_array(1, count);
    TColStd_Array1OfInteger mult_array(1, count);
    for (std::int32_t j = 1; j <= count; ++j) {
      knot_array.SetValue(j, static_cast<double>(j - 1) / (n - f));
      mult_array.SetValue(j, (j == 1 || j == count) ? f + 1 : 1);
    }
    curve = new Geom_BSplineCurve(poles, knot_array, mult_array, f);
  }
  return make_edge(BRepBuilderAPI_MakeEdge(curve));
}

TopoDS_Edge decode_ellipse(CurveStreamReader& r) {
  const gp_Pnt centre = read_point(r);
  const gp_Dir normal = read_direction(r);
  gp_Dir major = read_direction(r);
  double r1 = next_stream_value(r);
  double r2 = next_stream_value(r);
  // The kernel wants the larger radius first. Radii 2 and 5 are swapped, and the axis turns a
  // quarter about the normal so that 5 still lies along its own direction; the edge's start point
  // moves with it.
  if (r2 > r1) {
    major = normal.Crossed(major);
    std::swap(r1, r2);
  }
  const gp_Elips ellipse(gp_Ax2(centre, normal, major), r1, r2);
  return make_edge(BRepBuilderAPI_MakeEdge(ellipse));
}

}  // namespace

TopoDS_Edge decode_curve_stream(CurveStreamReader& reader) {
  switch (next_stream_count(reader)) {
    case 0: {
      const gp_Pnt a = read_point(reader);
      const gp_Pnt b = read_point(reader);
      return make_edge(BRepBuilderAPI_MakeEdge(a, b));
    }
    case 1: {
      const gp_Pnt a = read_point(reader);
      // The middle point decides which of the two arcs between the ends is taken.
      const gp_Pnt m = read_point(reader);
      const gp_Pnt b = read_point(reader);
      GC_MakeArcOfCircle arc(a, m, b);
      const Handle(Geom_TrimmedCurve)& curve = arc.Value();
      return make_edge(BRepBuilderAPI_MakeEdge(curve));
    }
    case 2: {
      const gp_Pnt centre = read_point(reader);
      const gp_Dir normal = read_direction(reader);
      const double radius = next_stream_value(reader);
      // A full circle; with only a normal given, the kernel picks the axis on which the edge
      // starts and ends.
      return make_edge(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(centre, normal), radius)));
    }
    case 3:
      return decode_interpolated(reader);
    case 4:
      return decode_bezier(reader);
    case 5:
      return decode_bspline(reader);
    case 6:
      return decode_ellipse(reader);
    // Also reached by a non-finite or out-of-range kind, which reads as -1.
    default:
      throw Standard_Failure("unknown edge kind");
  }
}

// Writer.

CurveStreamWriter& CurveStreamWriter::count(std::int64_t n) {
  // Doubles hold whole numbers exactly up to 2^53, but the reader takes counts only within 32
  // bits.
  values.push_back(static_cast<double>(n));
  return *this;
}

CurveStreamWriter& CurveStreamWriter::number(double v) {
  values.push_back(v);
  return *this;
}

CurveStreamWriter& CurveStreamWriter::point(StreamPoint p) {
  values.insert(values.end(), {p.x, p.y, p.z});
  return *this;
}

CurveStreamWriter& CurveStreamWriter::region(StreamPoint origin, StreamPoint normal,
                                             StreamPoint x_direction, std::int32_t loops) {
  // Ten values without a leading kind number, so decode_curve_stream cannot be started on them.
  return point(origin).point(normal).point(x_direction).count(loops);
}

CurveStreamWriter& CurveStreamWriter::segment(StreamPoint start, StreamPoint end) {
  return count(0).point(start).point(end);
}

CurveStreamWriter& CurveStreamWriter::arc(StreamPoint start, StreamPoint middle, StreamPoint end) {
  return count(1).point(start).point(middle).point(end);
}

CurveStreamWriter& CurveStreamWriter::circle(StreamPoint centre, StreamPoint normal, double radius) {
  return count(2).point(centre).point(normal).number(radius);
}

CurveStreamWriter& CurveStreamWriter::interpolated(std::span<const StreamPoint> points) {
  // To get a closed smooth curve, pass the first point again at the end.
  count(3).count(static_cast<std::int64_t>(points.size()));
  for (const StreamPoint& p : points) point(p);
  return *this;
}

CurveStreamWriter& CurveStreamWriter::bezier(std::span<const StreamPoint> poles,
                                             std::span<const double> weights) {
  count(4).count(static_cast<std::int64_t>(poles.size()));
  for (const StreamPoint& p : poles) point(p);
  // Written even when it is zero, because the decoder reads a weight count in each Bezier record.
  count(static_cast<std::int64_t>(weights.size()));
  for (const double w : weights) number(w);
  return *this;
}

CurveStreamWriter& CurveStreamWriter::bspline(std::span<const StreamPoint> poles, std::int32_t degree,
                                              bool periodic, std::span<const double> knots) {
  count(5).count(static_cast<std::int64_t>(poles.size()));
  for (const StreamPoint& p : poles) point(p);
  // Knots go out flat, with repeats written out. An empty list makes the decoder choose uniform
  // knots.
  count(degree).number(periodic ? 1.0 : 0.0).count(static_cast<std::int64_t>(knots.size()));
  for (const double k : knots) number(k);
  return *this;
}

CurveStreamWriter& CurveStreamWriter::ellipse(StreamPoint centre, StreamPoint normal,
                                              StreamPoint major_direction, double major_radius,
                                              double minor_radius) {
  // The radii may come in either order, as the decoder swaps them when the second is larger.
  return count(6).point(centre).point(normal).point(major_direction).number(major_radius).number(
      minor_radius);
}

}  // namespace vx::kernel::model
