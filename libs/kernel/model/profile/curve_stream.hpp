#pragma once
// The curve stream: planar profiles, paths and loose curves handed to the modelling unit as one flat list
// of 64-bit floats. Counts, kind codes and flags travel as floats like the coordinates.
//
// Framings (the receiving operation picks one):
//   region list: R, then R x { origin(3) normal(3) x-direction(3) L, then L x { C, then C curves } }
//                (the first loop is the outer boundary, further loops are holes run clockwise seen
//                from the tip of the normal);
//   path:        C >= 1, then C curves (any order; the reader links them);
//   curve list:  C >= 1, then C curves.
// Curve records, kind code first:
//   0 segment        start(3) end(3)
//   1 arc            start(3) a point strictly inside(3) end(3)
//   2 circle         centre(3) normal(3) radius          (counter-clockwise about the normal)
//   3 interpolated   n, n points(3)                     (n >= 4 with first == last: periodic)
//   4 Bezier         n, n poles(3), w, w values          (w == n: weights, else ignored)
//   5 B-spline       n, n poles(3), degree, periodic flag, k, k knot values (flat, repeated)
//   6 ellipse        centre(3) normal(3) major direction(3) major radius, minor radius
// Curve records are numbered from 0 in stream order across the whole stream (the curve index).
#include <cstdint>
#include <span>
#include <vector>

namespace vx::kernel::model {

enum class CurveKind : std::int32_t {
  Segment = 0,
  Arc = 1,
  Circle = 2,
  Interpolated = 3,
  Bezier = 4,
  BSpline = 5,
  Ellipse = 6,
};

// The state of one read: the lent values and the index of the next one. Records are read strictly in
// sequence; values left after the last record needed are ignored.
struct CurveStreamReader {
  std::span<const double> values;
  std::uint64_t position = 0;

  std::uint64_t remaining() const { return position < values.size() ? values.size() - position : 0; }
};

// A count or kind code: truncated toward zero; a value that is not finite or lies outside the 32-bit
// signed range reads as -1.
std::int32_t stream_count(double value);

// A flag: true when greater than 0.5 (a value that is not a number is false).
inline bool stream_flag(double value) { return value > 0.5; }

// Writing a stream. Points are global coordinates; every count is written as an integral value.
struct StreamPoint {
  double x = 0;
  double y = 0;
  double z = 0;
  bool operator==(const StreamPoint&) const = default;
};

class CurveStreamWriter {
 public:
  std::vector<double> values;

  CurveStreamWriter& count(std::int64_t n);
  CurveStreamWriter& number(double v);
  CurveStreamWriter& point(StreamPoint p);

  // A region header: origin, normal, x direction and loop count; the loops follow (loop(), curves).
  CurveStreamWriter& region(StreamPoint origin, StreamPoint normal, StreamPoint x_direction,
                            std::int32_t loops);
  CurveStreamWriter& loop(std::int32_t curves) { return count(curves); }

  CurveStreamWriter& segment(StreamPoint start, StreamPoint end);
  CurveStreamWriter& arc(StreamPoint start, StreamPoint middle, StreamPoint end);
  CurveStreamWriter& circle(StreamPoint centre, StreamPoint normal, double radius);
  CurveStreamWriter& interpolated(std::span<const StreamPoint> points);
  CurveStreamWriter& bezier(std::span<const StreamPoint> poles, std::span<const double> weights);
  CurveStreamWriter& bspline(std::span<const StreamPoint> poles, std::int32_t degree, bool periodic,
                             std::span<const double> knots);
  CurveStreamWriter& ellipse(StreamPoint centre, StreamPoint normal, StreamPoint major_direction,
                             double major_radius, double minor_radius);
};

}  // namespace vx::kernel::model
