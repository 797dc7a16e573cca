/*
 * Holds the point geometry behind lofts, free of any feature lookup. Edges are chained into
 * outlines, which are split at corners, resampled to equal counts and aligned so that equal
 * indices correspond. loft_grid then interpolates between sections, either directly or in frames
 * that follow a centerline, and apply_rails shifts the finished grid onto the guides. These steps
 * share one layout: a grid per group, stored row by row with 12 rows per span plus a closing row.
 * Two last functions find the free borders of a sheet and group them into chains.
 */
#include "features/made/loft_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <numbers>
#include <numeric>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

double squared(Point3 a) { return dot(a, a); }

}  // namespace

// Grows a chain from the first piece, attaching at either end whichever remaining piece touches it
// and starting the search again after each join. Pieces may come in any order and direction: A-B
// followed by C-B gives A, B, C. A joint is stored once and keeps the edge of the piece that was
// there first.
Outcome<std::vector<ChainedPoint>> chain_section_edges(std::vector<EdgePiece> pieces) {
  if (pieces.empty()) return failure(std::string(model("section vide", "empty section")));
  double scale = 1;
  for (const EdgePiece& p : pieces) {
    for (const Point3 q : p.points) scale = std::max(scale, length(q));
  }
  // The tolerance scales with the farthest point from the origin: 0.003 at a distance of 300, and
  // at least 1e-5.
  const double tol = 1e-5 * scale;
  const auto near = [&](Point3 a, Point3 b) { return distance(a, b) < tol; };
  std::vector<ChainedPoint> chain;
  for (const Point3 q : pieces.front().points) chain.push_back({q, pieces.front().edge});
  pieces.erase(pieces.begin());
  while (!pieces.empty()) {
    if (chain.empty()) break;
    const Point3 start = chain.front().point, end = chain.back().point;
    bool joined = false;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      EdgePiece piece = pieces[k];
      if (piece.points.empty()) continue;
      const Point3 first = piece.points.front(), last = piece.points.back();
      // The end is tried before the start, so the piece that closes a loop is appended and the
      // chain finishes on its own first point. outline_of recognises a closed section by that
      // repetition.
      if (near(first, end) || near(last, end)) {
        if (!near(first, end)) std::reverse(piece.points.begin(), piece.points.end());
        // Starts at 1 because the shared point is already in the chain.
        for (std::size_t i = 1; i < piece.points.size(); ++i) chain.push_back({piece.points[i], piece.edge});
      } else if (near(first, start) || near(last, start)) {
        if (!near(last, start)) std::reverse(piece.points.begin(), piece.points.end());
        std::vector<ChainedPoint> head;
        // Stops before the last point, which is the chain's present start.
        for (std::size_t i = 0; i + 1 < piece.points.size(); ++i) head.push_back({piece.points[i], piece.edge});
        chain.insert(chain.begin(), head.begin(), head.end());
      } else {
        continue;
      }
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k));
      joined = true;
      break;
    }
    if (!joined) {
      // No remaining piece touches either end, so there is a gap or a branch.
      return failure(std::string(
          model("les aretes d'une section doivent se suivre", "the edges of a section must follow one another")));
    }
  }
  return chain;
}

// Indices where the outline turns by more than 25 degrees, the cosine of which is the constant
// below. A regular 12-sided outline turns 30 degrees at each point and has 12 corners; a 24-sided
// one turns 15 and has none. The ends of an open outline are left out because split_outline adds
// them itself.
std::vector<std::size_t> outline_corners(const std::vector<Point3>& p, bool closed) {
  std::vector<std::size_t> out;
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!closed && (i == 0 || i + 1 == n)) continue;
    const Point3 a = p[i] - p[(i + n - 1) % n], b = p[(i + 1) % n] - p[i];
    const double la = length(a), lb = length(b);
    // A point with a zero-length side has no turning angle and is not counted; the negated form
    // also rejects NaN lengths.
    if (!(la > 1e-12) || !(lb > 1e-12)) continue;
    if (dot(b, a) / (la * lb) < 0.9063077870366499) out.push_back(i);
  }
  return out;
}

// Cuts the indices 0 to n - 1 into runs between corners, with each corner ending one run and
// beginning the next. Open, n = 5 and a corner at 2: {0,1,2} and {2,3,4}. Closed, n = 4 and
// corners 1 and 3: {1,2,3} and {3,0,1}. The corners must be in ascending order.
std::vector<std::vector<std::size_t>> split_outline(std::size_t n, bool closed, const std::vector<std::size_t>& c) {
  std::vector<std::vector<std::size_t>> out;
  if (n == 0) return out;
  if (!closed) {
    std::vector<std::size_t> bounds{0};
    bounds.insert(bounds.end(), c.begin(), c.end());
    bounds.push_back(n - 1);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
      std::vector<std::size_t> g;
      for (std::size_t i = bounds[k]; i <= bounds[k + 1]; ++i) g.push_back(i);
      out.push_back(std::move(g));
    }
    return out;
  }
  if (c.empty()) {
    std::vector<std::size_t> g(n);
    std::iota(g.begin(), g.end(), 0);
    // Index 0 is repeated so that the single run closes on itself.
    g.push_back(0);
    out.push_back(std::move(g));
    return out;
  }
  const std::size_t k = c.size();
  for (std::size_t j = 0; j < k; ++j) {
    std::size_t steps = (c[(j + 1) % k] + n - c[j]) % n;
    // A lone corner is its own successor, which gives 0 steps; it must go all the way round
    // instead. With n = 4 and a corner at 2 the run is {2,3,0,1,2}.
    if (steps == 0) steps = n;
    std::vector<std::size_t> g;
    for (std::size_t s = 0; s <= steps; ++s) g.push_back((c[j] + s) % n);
    out.push_back(std::move(g));
  }
  return out;
}

// Places m points at equal distances along the polyline, both ends included. Segments of length 1
// and 3 with m = 5 give points at 0, 1, 2, 3 and 4. Inner vertices are generally not kept, which
// is why corners are made group ends beforehand.
std::vector<Point3> resample_polyline(const std::vector<Point3>& p, std::size_t m) {
  std::vector<double> seg;
  double total = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    seg.push_back(distance(p[i], p[i + 1]));
    total += seg.back();
  }
  std::vector<Point3> out;
  if (m > 1 && p.size() >= 2 && total > 1e-12) {
    for (std::size_t i = 0; i < m; ++i) {
      double d = static_cast<double>(i) * total / static_cast<double>(m - 1);
      std::size_t s = 0;
      // The search stops at the last segment even if rounding leaves d slightly beyond it; the
      // clamp then yields the end point.
      while (!(d <= seg[s]) && s + 1 < seg.size()) {
        d -= seg[s];
        ++s;
      }
      const double f = seg[s] > 0 ? std::clamp(d / seg[s], 0.0, 1.0) : 0.0;
      out.push_back(p[s] + (p[s + 1] - p[s]) * f);
    }
    return out;
  }
  // A polyline without length gives copies of its first point, so the group still has m points (at
  // least 2) and fits the grid.
  const Point3 first = p.empty() ? Point3{0, 0, 0} : p.front();
  return std::vector<Point3>(std::max<std::size_t>(m, 2), first);
}

namespace {

// Walks the section the other way: group order, points and directions are all reversed together,
// or the directions would belong to other points.
PreparedSection reversed(const PreparedSection& s) {
  PreparedSection r = s;
  std::reverse(r.groups.begin(), r.groups.end());
  for (auto& g : r.groups) std::reverse(g.begin(), g.end());
  if (r.directions) {
    std::reverse(r.directions->begin(), r.directions->end());
    for (auto& g : *r.directions) std::reverse(g.begin(), g.end());
  }
  return r;
}

// Moves the start of a closed run by s while keeping it closed: {A,B,C,A} shifted by 1 is
// {B,C,A,B}. The run must not be empty.
std::vector<Point3> shifted_loop(const std::vector<Point3>& g, std::size_t s) {
  std::vector<Point3> open(g.begin(), g.end() - 1);
  std::rotate(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(s), open.end());
  open.push_back(open.front());
  return open;
}

// Lists the starting positions a section may take. An open one has just its own; a closed single
// run may start at any point, so 48 points with the end repeated give 47 candidates; several
// groups rotate as whole groups, so that corners keep meeting corners.
void expand(const PreparedSection& s, std::vector<PreparedSection>& out) {
  if (!s.closed) {
    out.push_back(s);
    return;
  }
  if (s.groups.size() == 1) {
    const std::size_t n = s.groups[0].size();
    for (std::size_t shift = 0; n >= 2 && shift + 2 <= n; ++shift) {
      PreparedSection c = s;
      c.groups[0] = shifted_loop(s.groups[0], shift);
      if (c.directions && !c.directions->empty() && (*c.directions)[0].size() == n)
        (*c.directions)[0] = shifted_loop((*s.directions)[0], shift);
      out.push_back(std::move(c));
    }
    if (n < 2) out.push_back(s);
    return;
  }
  for (std::size_t shift = 0; shift < s.groups.size(); ++shift) {
    PreparedSection c = s;
    std::rotate(c.groups.begin(), c.groups.begin() + static_cast<std::ptrdiff_t>(shift), c.groups.end());
    if (c.directions && c.directions->size() == c.groups.size())
      std::rotate(c.directions->begin(), c.directions->begin() + static_cast<std::ptrdiff_t>(shift),
                  c.directions->end());
    out.push_back(std::move(c));
  }
}

// Sum of squared distances between points of equal index, over the groups and points both sections
// have.
double cost(const PreparedSection& previous, const PreparedSection& c) {
  double sum = -0.0;
  for (std::size_t g = 0; g < std::min(previous.groups.size(), c.groups.size()); ++g) {
    const auto& a = previous.groups[g];
    const auto& b = c.groups[g];
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) sum += squared(a[i] - b[i]);
  }
  return sum;
}

}  // namespace

// Tries every start in both directions and keeps the candidate nearest the previous section, which
// avoids a twisted loft. Sections from loft_sections have at least one group, so there is always a
// first candidate.
PreparedSection align_section(const PreparedSection& previous, const PreparedSection& section) {
  std::vector<PreparedSection> candidates;
  expand(section, candidates);
  expand(reversed(section), candidates);
  std::size_t best = 0;
  double best_cost = cost(previous, candidates[0]);
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    const double c = cost(previous, candidates[i]);
    // The comparison is strict, so a tie keeps the earlier candidate, with the unreversed,
    // unshifted section first of all. strong_order also ranks NaN, which keeps the choice
    // deterministic.
    if (std::strong_order(c, best_cost) < 0) {
      best = i;
      best_cost = c;
    }
  }
  return candidates[best];
}

namespace {

// Tangent of the curve through column l at section r, scaled to one span. span_start says whether
// r begins or ends the span being computed, which matters for ruled lofts, whose two sides differ.
Point3 section_tangent(const std::vector<PreparedSection>& s, std::size_t g, std::size_t r, std::size_t l,
                       bool span_start, const doc::LoftEnd& start, const doc::LoftEnd& end, bool ruled, bool closed) {
  const std::size_t n = s.size();
  const auto P = [&](std::size_t x) { return s[x % n].groups[g][l]; };
  const auto interior = [&] {
    const std::size_t p = (r + n - 1) % n, q = (r + 1) % n;
    // Smooth lofts take half the step between both neighbours, ruled ones the chord of the span
    // itself. With heights 0, 10 and 40, the middle tangent is 20 when smooth; ruled, it is 10
    // arriving and 30 leaving, which makes each span straight.
    if (!ruled) return (P(q) - P(p)) * 0.5;
    return span_start ? P(q) - P(r) : P(r) - P(p);
  };
  if (closed) return interior();
  if (r == 0) {
    const std::size_t q = n > 1 ? 1 : 0;
    // Tangency replaces the chord by the section's direction, with the chord length times the
    // weight as its size. Without directions the request has no effect.
    if (s[0].directions && start.tangent) {
      return (*s[0].directions)[g][l] * (start.weight * distance(P(q), P(0)));
    }
    return P(q) - P(0);
  }
  if (r == n - 1) {
    const std::size_t p = n - 2;
    if (s[r].directions && end.tangent) {
      // The last section's direction points back at its neighbour, so the sign is turned to follow
      // the loft forwards.
      return (*s[r].directions)[g][l] * (-end.weight * distance(P(r), P(p)));
    }
    return P(r) - P(p);
  }
  return interior();
}

}  // namespace

// Joins consecutive sections by cubic Hermite curves, one per column. The first section sets the
// group and column counts, so all others must match it. A closed loft has one span more, from the
// last section back to the first.
std::vector<LoftGrid> loft_grid(const std::vector<PreparedSection>& sections, const doc::LoftEnd& start,
                                const doc::LoftEnd& end, bool ruled, bool closed) {
  std::vector<LoftGrid> grids;
  if (sections.empty()) return grids;
  const std::size_t n = sections.size();
  const std::size_t spans = closed ? n : n - 1;
  for (std::size_t g = 0; g < sections[0].groups.size(); ++g) {
    LoftGrid grid;
    const std::size_t columns = sections[0].groups[g].size();
    grid.columns = static_cast<std::uint32_t>(columns);
    for (std::size_t k = 0; k < spans; ++k) {
      const std::size_t a = k % n, b = (k + 1) % n;
      // The final row of a span is the first of the next, so it is written just for the last span.
      // Three sections make 25 rows when open and 37 when closed.
      const std::size_t samples = k + 1 == spans ? 13 : 12;
      for (std::size_t c = 0; c < samples; ++c) {
        const double t = static_cast<double>(c) / 12, t2 = t * t, t3 = t2 * t;
        // At t = 0 and t = 1 a single weight is 1 and the rest are 0, so the curve passes through
        // the section points. Halfway, the points weigh 0.5 each and the tangents 0.125 and
        // -0.125.
        const double h00 = 2 * t3 - 3 * t2 + 1, h01 = 3 * t2 - 2 * t3, h10 = t3 - 2 * t2 + t, h11 = t3 - t2;
        for (std::size_t l = 0; l < columns; ++l) {
          const Point3 p0 = sections[a].groups[g][l], p1 = sections[b].groups[g][l];
          const Point3 m0 = section_tangent(sections, g, a, l, true, start, end, ruled, closed);
          const Point3 m1 = section_tangent(sections, g, b, l, false, start, end, ruled, closed);
          // Row by row: column l of row r ends up at l + r * columns, the index used by
          // centerline_grid and apply_rails.
          grid.points.push_back(p1 * h01 + p0 * h00 + m0 * h10 + m1 * h11);
        }
      }
    }
    grid.rows = columns ? static_cast<std::uint32_t>(grid.points.size() / columns) : 0;
    grids.push_back(std::move(grid));
  }
  return grids;
}

// Distance along the polyline at each point, starting with 0: segments of 3 and 4 give 0, 3, 7.
// The two lookups below need this list for the same polyline.
std::vector<double> polyline_lengths(const std::vector<Point3>& p) {
  std::vector<double> out;
  out.reserve(p.size());
  double sum = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (i > 0) sum += distance(p[i - 1], p[i]);
    out.push_back(sum);
  }
  return out;
}

NearestOnPolyline nearest_on_polyline(const std::vector<Point3>& p, const std::vector<double>& lengths, Point3 q) {
  // Fewer than two points leave an infinite distance, so callers' closeness tests fail instead of
  // accepting parameter 0.
  NearestOnPolyline best{0, std::numeric_limits<double>::infinity()};
  if (p.size() < 2) return best;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const Point3 a = p[i], ab = p[i + 1] - p[i];
    // The tiny lower bound avoids dividing by zero on a repeated point, where t becomes 0.
    const double t = std::clamp(dot(q - a, ab) / std::max(squared(ab), 1e-300), 0.0, 1.0);
    const double d = distance(a + ab * t, q);
    if (d < best.distance) best = {lengths[i] + t * (lengths[i + 1] - lengths[i]), d};
  }
  return best;
}

// Inverse of polyline_lengths: the point at distance u, clamped to the ends. An empty polyline
// gives the origin.
Point3 point_at_length(const std::vector<Point3>& p, const std::vector<double>& lengths, double u) {
  if (p.size() == 1) return p[0];
  if (p.empty()) return {0, 0, 0};
  u = std::clamp(u, 0.0, std::max(lengths.back(), 0.0));
  std::size_t i = 0;
  while (i + 2 < p.size() && lengths[i + 1] < u) ++i;
  const double span = lengths[i + 1] - lengths[i];
  const double f = span > 0 ? std::clamp((u - lengths[i]) / span, 0.0, 1.0) : 0.0;
  return p[i] + (p[i + 1] - p[i]) * f;
}

// Mean of all points and the largest distance from it. The radius is at least 1e-9, and an empty
// section has its centre at the origin.
SectionCentre section_centre(const std::vector<std::vector<Point3>>& groups) {
  Point3 sum{0, 0, 0};
  std::size_t count = 0;
  for (const auto& g : groups) {
    for (const Point3 q : g) {
      sum = sum + q;
      ++count;
    }
  }
  const Point3 centre = sum * (1.0 / static_cast<double>(std::max<std::size_t>(count, 1)));
  double radius = 1e-9;
  for (const auto& g : groups) {
    for (const Point3 q : g) radius = std::max(radius, distance(q, centre));
  }
  return {centre, radius};
}

// Tells a line through the inside of the sections from a guide on their outline. For a radius of
// 20 the rail must pass within 5 of the centre and stay more than 2 away from every outline point,
// and this must hold for every section.
bool rail_is_centerline(const std::vector<PreparedSection>& sections, const std::vector<Point3>& rail) {
  if (sections.empty() || rail.size() < 2) return false;
  const std::vector<double> lengths = polyline_lengths(rail);
  for (const PreparedSection& s : sections) {
    const SectionCentre c = section_centre(s.groups);
    if (!(nearest_on_polyline(rail, lengths, c.centre).distance <= 0.25 * c.radius)) return false;
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& g : s.groups) {
      for (const Point3 q : g) nearest = std::min(nearest, nearest_on_polyline(rail, lengths, q).distance);
    }
    if (!(nearest > 0.1 * c.radius)) return false;
  }
  return true;
}

namespace {

// a2 runs along the line, a0 is the carried reference direction and a1 their cross product; placed
// keeps them perpendicular.
struct Frame {
  Point3 origin, a0, a1, a2;
};

Point3 blend(Point3 a, Point3 b, double t) { return a + (b - a) * t; }

}  // namespace

// Straightens the problem: each section is expressed in the frame of the line where it sits,
// loft_grid interpolates those local coordinates, and every row is then placed back in the frame
// at its own position. The interpolated surface thus bends with the line.
Outcome<std::vector<LoftGrid>> centerline_grid(const std::vector<PreparedSection>& sections,
                                               const std::vector<Point3>& x, const doc::LoftEnd& start,
                                               const doc::LoftEnd& end, bool ruled) {
  if (x.size() < 2) return failure(std::string(model("ligne mediane vide", "empty centerline")));
  const std::vector<double> lengths = polyline_lengths(x);
  const std::size_t n = sections.size(), m = x.size();
  std::vector<double> v;
  for (std::size_t j = 0; j < n; ++j) {
    const SectionCentre c = section_centre(sections[j].groups);
    const NearestOnPolyline near = nearest_on_polyline(x, lengths, c.centre);
    // Half the radius is allowed here against a quarter in rail_is_centerline, so a rail chosen
    // there passes this test.
    if (near.distance > 0.5 * c.radius) {
      return failure(fmt::format(fmt::runtime(model("la ligne mediane ne passe pas dans la section {}",
                                                    "the centerline does not pass through section {}")),
                                 j + 1));
    }
    v.push_back(near.parameter);
  }
  // Positions must strictly rise or strictly fall along the line; two sections at the same place
  // would leave a span without length.
  bool increasing = true, decreasing = true;
  for (std::size_t j = 1; j < n; ++j) {
    increasing = increasing && v[j] > v[j - 1];
    decreasing = decreasing && v[j] < v[j - 1];
  }
  if (!increasing && !decreasing) {
    return failure(std::string(model("les sections doivent se suivre le long de la ligne mediane",
                                     "the sections must follow one another along the centerline")));
  }
  std::vector<Point3> T(m), R(m);
  T[0] = normalize_or_zero(x[1] - x[0]);
  {
    // The reference direction starts towards the first outline point of the first section, less
    // its part along the line.
    const Point3 d = sections.empty() || sections[0].groups.empty() || sections[0].groups[0].empty()
                         ? x[0]
                         : sections[0].groups[0][0];
    const Point3 w = d - point_at_length(x, lengths, v.empty() ? 0 : v[0]);
    R[0] = normalize_or_zero(w - T[0] * dot(w, T[0]));
    if (R[0] == Point3{0, 0, 0}) {
      const Point3 t = T[0];
      // If that point lies along the tangent, a perpendicular is built from the tangent alone:
      // (0,0,1) gives (0,1,0). Taking the sign of t.z keeps the divisor away from zero.
      const double s = std::copysign(1.0, t.z), a = -1.0 / (s + t.z);
      R[0] = {t.x * t.y * a, s + t.y * t.y * a, -t.y};
    }
  }
  for (std::size_t i = 1; i < m; ++i) {
    const Point3 s1 = x[i] - x[i - 1];
    const double c1 = squared(s1);
    // A repeated point has no step to reflect by, so it inherits the previous frame; the division
    // by c1 would fail otherwise.
    if (c1 < 1e-24) {
      T[i] = T[i - 1];
      R[i] = R[i - 1];
      continue;
    }
    T[i] = normalize_or_zero(x[std::min(i + 1, m - 1)] - x[i - 1]);
    // The frame is carried by two reflections: one across the step between the points, the other
    // taking the reflected tangent onto the new one. The reference direction therefore follows
    // bends without adding twist about the line.
    Point3 rl = R[i - 1] - s1 * ((2 / c1) * dot(s1, R[i - 1]));
    const Point3 tl = T[i - 1] - s1 * ((2 / c1) * dot(s1, T[i - 1]));
    const Point3 s2 = T[i] - tl;
    const double c2 = squared(s2);
    // When the tangents already agree there is nothing to reflect, and c2 is too small to divide
    // by.
    if (!(c2 < 1e-24)) rl = rl - s2 * ((2 / c2) * dot(s2, rl));
    R[i] = normalize_or_zero(rl);
  }
  const double total = lengths.back();
  const auto placed = [&](double u) {
    u = std::clamp(u, 0.0, total);
    std::size_t e = 1;
    while (e < m - 1 && !(u <= lengths[e])) ++e;
    const std::size_t f = e - 1;
    const double span = lengths[e] - lengths[f];
    const double t = span > 0 ? std::clamp((u - lengths[f]) / span, 0.0, 1.0) : 0.0;
    const Point3 tt = normalize_or_zero(blend(T[f], T[e], t));
    const Point3 r = blend(R[f], R[e], t);
    // Blending two frames spoils the right angle, so the part along the tangent is removed before
    // normalizing.
    const Point3 rp = normalize_or_zero(r - tt * dot(r, tt));
    return Frame{blend(x[f], x[e], t), rp, cross(tt, rp), tt};
  };
  std::vector<PreparedSection> local = sections;
  for (std::size_t j = 0; j < n; ++j) {
    const Frame f = placed(v[j]);
    for (auto& g : local[j].groups) {
      for (Point3& p : g) {
        const Point3 d = p - f.origin;
        p = {dot(d, f.a0), dot(d, f.a1), dot(d, f.a2)};
      }
    }
    if (local[j].directions) {
      for (auto& g : *local[j].directions) {
        // Directions are turned into the frame without subtracting its origin, since they are not
        // positions.
        for (Point3& d : g) d = {dot(d, f.a0), dot(d, f.a1), dot(d, f.a2)};
      }
    }
  }
  std::vector<LoftGrid> grids = loft_grid(local, start, end, ruled, false);
  // One section makes no span, and n - 2 below would wrap round.
  if (n < 2) return grids;
  for (LoftGrid& grid : grids) {
    for (std::size_t r = 0; r < grid.rows; ++r) {
      const std::size_t span = std::min(n - 2, r / 12);
      // Row 12 * j belongs to section j and must land at v[j]. With v = 0, 40, 100, row 18 lies
      // halfway in the second span, at 70.
      const double u = v[span] + (static_cast<double>(r - 12 * span) / 12) * (v[span + 1] - v[span]);
      const Frame f = placed(u);
      for (std::size_t c = 0; c < grid.columns; ++c) {
        Point3& p = grid.points[c + r * grid.columns];
        // Undoes the local coordinates; on a section's own row this brings its points back to
        // where they were.
        p = f.origin + f.a0 * p.x + f.a1 * p.y + f.a2 * p.z;
      }
    }
  }
  return grids;
}

namespace {

// A guide matched to the sections. points borrows from the caller's rails, parameters holds one
// position along the guide per section, and column is the outline column it pulls.
struct RailFit {
  const std::vector<Point3>* points = nullptr;
  std::vector<double> lengths;
  std::vector<double> parameters;
  std::size_t column = 0;
};

// First column of each group when the groups are numbered end to end with shared corners counted
// once: four groups of 12 points start at 0, 11, 22 and 33.
std::vector<std::size_t> group_offsets(const PreparedSection& s) {
  std::vector<std::size_t> out;
  std::size_t o = 0;
  for (const auto& g : s.groups) {
    out.push_back(o);
    o += g.empty() ? 0 : g.size() - 1;
  }
  return out;
}

// The outline points of a section by column: the groups end to end, shared corners once.
std::vector<Point3> outline_columns(const PreparedSection& s, std::size_t count) {
  const std::vector<std::size_t> offsets = group_offsets(s);
  std::vector<Point3> out;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t g = 0;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
      if (offsets[k] <= i) g = k;
    }
    out.push_back(s.groups[g][std::min(s.groups[g].size() - 1, i - offsets[g])]);
  }
  return out;
}

}  // namespace

// First finds where each guide touches every section and which column it drives, then shifts each
// grid row so that these columns lie on their guides, spreading the shift over the other columns.
// The grids must come from the same sections, as columns are matched by number. Without rails the
// grids stay as they are.
Outcome<std::monostate> apply_rails(std::vector<LoftGrid>& grids, const std::vector<PreparedSection>& sections,
                                    const std::vector<std::vector<Point3>>& rails, bool closed) {
  if (grids.empty() || rails.empty() || sections.empty()) return std::monostate{};
  const std::size_t n = sections.size();
  std::size_t sum = 0;
  for (const auto& g : sections[0].groups) sum += g.size() - 1;
  const bool outline_closed = sections[0].closed;
  // A closed outline ends on its first column, which is not counted again: four groups of 12 give
  // 44 columns, or 45 when open.
  const std::size_t N = outline_closed ? sum : sum + 1;
  if (N == 0) return std::monostate{};
  std::vector<RailFit> fits;
  for (std::size_t k = 0; k < rails.size(); ++k) {
    const std::vector<Point3>& rail = rails[k];
    if (rail.size() < 2) {
      return failure(fmt::format(fmt::runtime(model("guide {} vide", "guide {} is empty")), k + 1));
    }
    RailFit fit{&rail, polyline_lengths(rail), {}, 0};
    std::vector<double> sums(N, 0.0);
    for (std::size_t l = 0; l < n; ++l) {
      const std::vector<Point3> outline = outline_columns(sections[l], N);
      const SectionCentre c = section_centre({outline});
      double longest = 0;
      for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        longest = std::max(longest, distance(outline[i], outline[i + 1]));
      // A guide may touch between two sampled points, so a gap up to the longest sample spacing is
      // accepted, or 2% of the radius if that is more.
      const double tol = std::max(longest, 0.02 * std::max(c.radius, 1e-9));
      NearestOnPolyline best{0, std::numeric_limits<double>::infinity()};
      for (const Point3 p : outline) {
        const NearestOnPolyline near = nearest_on_polyline(rail, fit.lengths, p);
        if (std::strong_order(near.distance, best.distance) < 0) best = near;
      }
      if (best.distance > tol) {
        return failure(fmt::format(
            fmt::runtime(model("le guide {} ne touche pas la section {}", "guide {} does not touch section {}")), k + 1,
            l + 1));
      }
      fit.parameters.push_back(best.parameter);
      const Point3 r = point_at_length(rail, fit.lengths, best.parameter);
      // Distances add up over all sections, so a guide drives the single column that suits it best
      // along the whole loft.
      for (std::size_t col = 0; col < N; ++col) sums[col] += distance(outline[col], r);
    }
    for (std::size_t col = 1; col < N; ++col) {
      if (sums[col] < sums[fit.column]) fit.column = col;
    }
    fits.push_back(std::move(fit));
  }
  // The blending below works between neighbouring guides and needs them in column order.
  std::stable_sort(fits.begin(), fits.end(), [](const RailFit& a, const RailFit& b) { return a.column < b.column; });

  const std::vector<std::size_t> offsets = group_offsets(sections[0]);
  const auto grid_point_of_column = [&](std::size_t r, std::size_t col) -> Point3& {
    std::size_t g = 0;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
      if (offsets[k] <= col) g = k;
    }
    const std::size_t c = std::min<std::size_t>(grids[g].columns - 1, col - offsets[g]);
    return grids[g].points[c + r * grids[g].columns];
  };
  const std::size_t last_span = closed ? n - 1 : (n >= 2 ? n - 2 : 0);
  const std::size_t rows = grids[0].rows;
  for (std::size_t r = 0; r < rows; ++r) {
    // The last row stays in the last span with t = 1 instead of opening another one.
    const std::size_t s = std::min(last_span, r / 12);
    const double t = static_cast<double>(r - 12 * s) / 12;
    std::vector<Point3> moves;
    for (const RailFit& fit : fits) {
      const double total = fit.lengths.back();
      const double p0 = fit.parameters[s % n];
      double p1 = fit.parameters[(s + 1) % n];
      // In the closing span the guide may pass its own end. With a length of 100, going from 80 to
      // 10 is read as 80 to 110; at t = 0.75 that is 102.5, brought back to 2.5.
      if (closed && s == n - 1 && p0 > p1) p1 += total;
      double u = p0 + t * (p1 - p0);
      if (u > total) u -= total;
      // All shifts of a row are measured before any of its points move.
      moves.push_back(point_at_length(*fit.points, fit.lengths, u) - grid_point_of_column(r, fit.column));
    }
    std::vector<Point3> column_moves(N, Point3{0, 0, 0});
    for (std::size_t i = 0; i < N; ++i) {
      if (fits.size() == 1) {
        const std::size_t f = fits[0].column;
        // A single guide fades out along a cosine: full shift at its column, half at half the
        // reach, none at the end of it. The reach is half the outline when closed (22 of 44
        // columns), or the distance to the farther end when open.
        const double g = outline_closed ? static_cast<double>(N) / 2 : static_cast<double>(std::max(f, N - 1 - f));
        double md = std::abs(static_cast<double>(i) - static_cast<double>(f));
        if (outline_closed) md = std::min(md, static_cast<double>(N) - md);
        const double o = std::max(g, 1.0);
        if (md < o) column_moves[i] = moves[0] * ((std::cos(std::numbers::pi * md / o) + 1) / 2);
        continue;
      }
      const std::size_t k_count = fits.size();
      if (outline_closed) {
        for (std::size_t k = 0; k < k_count; ++k) {
          const std::size_t a = fits[k].column;
          std::size_t b = fits[(k + 1) % k_count].column;
          // Columns past the seam are counted on from N. With guides at columns 5 and 30 of 44,
          // column 2 becomes 46 and lies 16/19 of the way from 30 to 49.
          if (b <= a) b += N;
          std::size_t ii = i;
          if (ii < a) ii += N;
          if (ii >= a && ii <= b) {
            const double w = b > a ? static_cast<double>(ii - a) / static_cast<double>(b - a) : 0.0;
            column_moves[i] = moves[k] + (moves[(k + 1) % k_count] - moves[k]) * w;
            break;
          }
        }
      } else {
        bool found = false;
        for (std::size_t k = 1; k < k_count; ++k) {
          const std::size_t a = fits[k - 1].column, b = fits[k].column;
          if (a <= i && i <= b) {
            const double w = b > a ? static_cast<double>(i - a) / static_cast<double>(b - a) : 0.0;
            column_moves[i] = moves[k - 1] + (moves[k] - moves[k - 1]) * w;
            found = true;
            break;
          }
        }
        // Columns outside the outermost guides take the nearest guide's shift in full.
        if (!found) column_moves[i] = i < fits.front().column ? moves.front() : moves.back();
      }
    }
    for (std::size_t g = 0; g < grids.size() && g < offsets.size(); ++g) {
      for (std::size_t c = 0; c < grids[g].columns; ++c) {
        std::size_t col = offsets[g] + c;
        // The last column of a closed outline is column 0 again and gets the same shift, so the
        // seam stays shut. Shared corners likewise have one column number in both grids.
        if (col >= N) col -= N;
        Point3& p = grids[g].points[c + r * grids[g].columns];
        p = p + column_moves[col];
      }
    }
  }
  return std::monostate{};
}

// Indices in [first, end) of edges bounding exactly one face, which form the border of a sheet.
// Degenerate edges and those without a face are skipped.
std::vector<std::size_t> free_edges(const std::vector<TopologyEdge>& edges, std::size_t first, std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t i = first; i < end && i < edges.size(); ++i) {
    const TopologyEdge& e = edges[i];
    if (e.degenerate) continue;
    if (e.face_a.has_value() != e.face_b.has_value()) out.push_back(i);
  }
  return out;
}

// Groups the listed edges by touching end points. Chains come in the order of their first listed
// edge, and edges within a chain keep list order, not the order of walking along it.
std::vector<std::vector<std::size_t>> edge_chains(const std::vector<TopologyEdge>& edges,
                                                  const std::vector<std::size_t>& listed) {
  double scale = 1;
  for (std::size_t i : listed) {
    const auto& p = edges[i].points;
    if (p.empty()) continue;
    scale = std::max({scale, length(p.front()), length(p.back())});
  }
  const double tol = 1e-6 * scale;
  // Counts edge ends at q, including those of the edge being tested, so a plain loop gives 2 at
  // each corner.
  const auto meets = [&](Point3 q) {
    std::size_t count = 0;
    for (std::size_t j : listed) {
      const auto& p = edges[j].points;
      if (p.empty()) continue;
      count += distance(p.front(), q) <= tol ? 1 : 0;
      count += distance(p.back(), q) <= tol ? 1 : 0;
    }
    return count;
  };
  // An edge with both ends at junctions of three or more is dropped, because it may bridge two
  // loops. Two squares joined by one edge thus remain two chains. Edges closed on themselves are
  // kept regardless.
  std::vector<std::size_t> kept;
  for (std::size_t i : listed) {
    const auto& p = edges[i].points;
    if (p.empty() || distance(p.front(), p.back()) <= tol || meets(p.front()) < 3 || meets(p.back()) < 3)
      kept.push_back(i);
  }
  std::vector<std::size_t> parent(kept.size());
  std::iota(parent.begin(), parent.end(), 0);
  const auto find = [&](std::size_t a) {
    while (parent[a] != a) {
      // Shortens the path while climbing, so later searches take fewer steps.
      parent[a] = parent[parent[a]];
      a = parent[a];
    }
    return a;
  };
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto& pi = edges[kept[i]].points;
    if (pi.empty()) continue;
    for (std::size_t j = i + 1; j < kept.size(); ++j) {
      const auto& pj = edges[kept[j]].points;
      if (pj.empty()) continue;
      const bool touch = distance(pi.front(), pj.front()) <= tol || distance(pi.front(), pj.back()) <= tol ||
                         distance(pi.back(), pj.front()) <= tol || distance(pi.back(), pj.back()) <= tol;
      if (touch) {
        const std::size_t ri = find(i), rj = find(j);
        if (ri != rj) parent[ri] = rj;
      }
    }
  }
  std::vector<std::vector<std::size_t>> chains;
  // SIZE_MAX marks a root whose chain has not been opened yet.
  std::vector<std::size_t> root_chain(kept.size(), SIZE_MAX);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::size_t root = find(i);
    if (root_chain[root] == SIZE_MAX) {
      root_chain[root] = chains.size();
      chains.emplace_back();
    }
    chains[root_chain[root]].push_back(kept[i]);
  }
  return chains;
}

}  // namespace vx::features
