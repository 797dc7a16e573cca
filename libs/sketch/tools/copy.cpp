/*
 * Appends transformed copies of selected sketch entities and ties each copy to its source with
 * constraints. copy_with_transform makes the new points first, records old-to-new indices in one
 * table per entity kind, then builds the curves and finally the texts through those tables.
 * add_copy_constraints reads the returned pairs and lists to link copies with sources. The mirror
 * and the two patterns work out a transform and hand the same relation to both functions, in that
 * order, so each pattern instance is tied to the source and not to its neighbour.
 */
#include "sketch/tools/copy.hpp"

#include <cmath>
#include <optional>
#include <set>

#include "sketch/model/deletion.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {
namespace {

constexpr double kPi = 3.141592653589793;

using IndexTable = std::vector<std::optional<std::uint64_t>>;

// A zero length makes inv infinite and an infinite length makes it 0; both, like NaN, give the
// zero vector instead of spreading bad numbers. {3, 4} gives inv = 0.2 and {0.6, 0.8}.
DVec2 unit_or_zero(DVec2 d) {
  const double inv = 1.0 / std::hypot(d.x, d.y);
  if (!std::isfinite(inv) || !(inv > 0)) return {0, 0};
  return {d.x * inv, d.y * inv};
}

// A point without an entry, or past the end of the table, stands for itself, so a copied curve
// keeps using any point that was not copied.
PointId through(const IndexTable& map, PointId p) {
  return p.index < map.size() && map[p.index] ? PointId(*map[p.index]) : p;
}

// The copied curve a text path follows, when the curve was copied in this call.
std::optional<PathCurve> copied_path(const PathCurve& curve, const EntityIndexMap& maps) {
  return std::visit(
      [&](const auto& c) -> std::optional<PathCurve> {
        using C = std::decay_t<decltype(c)>;
        // The numbers must match the table order filled in copy_with_transform: 0 points, 1 lines,
        // 2 circles, 3 arcs, 4 splines, 5 ellipses, 6 conics. A line needs no branch because 1 is
        // the default.
        std::size_t table = 1;
        if constexpr (std::is_same_v<C, path_curve::Circle>) table = 2;
        else if constexpr (std::is_same_v<C, path_curve::Arc>) table = 3;
        else if constexpr (std::is_same_v<C, path_curve::Spline>) table = 4;
        else if constexpr (std::is_same_v<C, path_curve::Ellipse>) table = 5;
        else if constexpr (std::is_same_v<C, path_curve::Conic>) table = 6;
        const IndexTable& t = maps.tables[table];
        if (c.value.index >= t.size() || !t[c.value.index]) return std::nullopt;
        C out = c;
        out.value.index = *t[c.value.index];
        return PathCurve(out);
      },
      curve);
}

}  // namespace

CopyResult copy_with_transform(Sketch& s, const SketchSelection& selection, const PointTransform& transform,
                               const CopyRelation& mode, bool copy_constraints) {
  CopyResult result;
  const std::vector<PointId> moved = selection_points(s, selection);

  EntityIndexMap maps;
  IndexTable& point_map = maps.tables[0];
  point_map.resize(s.points.size());
  // Points start out mapped to themselves while the curve tables start empty: an uncopied point is
  // shared, but an uncopied curve must read as having no copy.
  for (std::size_t i = 0; i < point_map.size(); ++i) point_map[i] = i;
  maps.tables[1].resize(s.lines.size());
  maps.tables[2].resize(s.circles.size());
  maps.tables[3].resize(s.arcs.size());
  maps.tables[4].resize(s.splines.size());
  maps.tables[5].resize(s.ellipses.size());
  maps.tables[6].resize(s.conics.size());

  const auto* mirror = std::get_if<copy_relation::Mirror>(&mode);
  const auto* rotation = std::get_if<copy_relation::Rotation>(&mode);
  DVec2 mirror_a, mirror_u;
  if (mirror) {
    const Line& l = s.lines[mirror->line.index];
    mirror_a = s.points[l.a.index].pos;
    const DVec2 b = s.points[l.b.index].pos;
    mirror_u = unit_or_zero({b.x - mirror_a.x, b.y - mirror_a.y});
  }

  for (PointId p : moved) {
    const DVec2 q = s.points[p.index].pos;
    // mirror_u has unit length, so the cross product is the distance of q from the mirror line; a
    // point closer than 1e-7 is its own image and keeps its identity entry.
    if (mirror &&
        std::abs((q.y - mirror_a.y) * mirror_u.x - (q.x - mirror_a.x) * mirror_u.y) < 1e-7)
      continue;
    // The centre does not move under the rotation, so the copies share it. It gets no pair either,
    // and so no Rotated constraint to itself.
    if (rotation && p == rotation->center) continue;
    const DVec2 t = transform(q);
    const PointId n = add_point(s, t.x, t.y);
    point_map[p.index] = n.index;
    // Shared points never reach this line, so point_pairs holds only points that have a separate
    // copy.
    result.point_pairs.emplace_back(p, n);
    result.created.points.push_back(n.index);
  }

  for (auto i : selection.lines) {
    // Working on a local value keeps the other fields of the source, and no reference into s.lines
    // is held while push_back may reallocate it.
    Line l = s.lines[i];
    l.a = through(point_map, l.a);
    l.b = through(point_map, l.b);
    s.lines.push_back(l);
    maps.tables[1][i] = s.lines.size() - 1;
    result.created.lines.push_back(s.lines.size() - 1);
  }
  for (auto i : selection.circles) {
    Circle c = s.circles[i];
    c.center = through(point_map, c.center);
    s.circles.push_back(c);
    maps.tables[2][i] = s.circles.size() - 1;
    result.created.circles.push_back(s.circles.size() - 1);
  }
  for (auto i : selection.arcs) {
    const Arc src = s.arcs[i];
    const DVec2 c = s.points[src.center.index].pos;
    // The ends are computed from centre, radius and angles, then transformed. The radius is
    // carried over unchanged, which holds only because the transform is rigid.
    const DVec2 c2 = transform(c);
    const DVec2 s2 = transform({c.x + src.radius * std::cos(src.start), c.y + src.radius * std::sin(src.start)});
    const DVec2 e2 = transform({c.x + src.radius * std::cos(src.end), c.y + src.radius * std::sin(src.end)});
    // A reflection reverses the direction of travel: the old end's image starts the copy.
    const DVec2 q = mirror ? e2 : s2;
    // Only the start angle is measured; the old sweep is added to it, so atan2's jump at pi cannot
    // change the arc's extent. An arc from 0 to 90 degrees about the origin, mirrored in the x
    // axis, has its old end (0, 1) sent to (0, -1): the copy starts at -90 and ends at 0 degrees.
    const double start = std::atan2(q.y - c2.y, q.x - c2.x);
    s.arcs.push_back(Arc{through(point_map, src.center), src.radius, start, start + (src.end - src.start),
                         src.construction});
    const ArcId arc(s.arcs.size() - 1);
    maps.tables[3][i] = arc.index;
    result.created.arcs.push_back(arc.index);
    // The end points are known only through the source's ArcEndpoint constraints, so the copy gets
    // its own. In a mirror the roles swap to match the reversed travel: the image of the source's
    // start point holds the copy's End. A source end without a point leaves the copy's end without
    // one too.
    const auto start_point = arc_end_point(s, ArcId(i), ArcEnd::Start);
    const auto end_point = arc_end_point(s, ArcId(i), ArcEnd::End);
    if (start_point)
      s.constraints.push_back(
          kind::ArcEndpoint{through(point_map, *start_point), arc, mirror ? ArcEnd::End : ArcEnd::Start});
    if (end_point)
      s.constraints.push_back(
          kind::ArcEndpoint{through(point_map, *end_point), arc, mirror ? ArcEnd::Start : ArcEnd::End});
  }
  for (auto i : selection.splines) {
    Spline sp = s.splines[i];
    for (PointId& p : sp.points) p = through(point_map, p);
    if (sp.handles.first) sp.handles.first = through(point_map, *sp.handles.first);
    if (sp.handles.second) sp.handles.second = through(point_map, *sp.handles.second);
    // Each inner entry pairs a spline point with its handle; both must go through the map, or the
    // copy would be steered by the source's handles.
    for (auto& [p, h] : sp.inner) {
      p = through(point_map, p);
      h = through(point_map, h);
    }
    s.splines.push_back(std::move(sp));
    maps.tables[4][i] = s.splines.size() - 1;
    result.created.splines.push_back(s.splines.size() - 1);
  }
  for (auto i : selection.ellipses) {
    Ellipse e = s.ellipses[i];
    e.center = through(point_map, e.center);
    e.major = through(point_map, e.major);
    // The ends are optional; an ellipse without them is copied without them.
    if (e.ends) e.ends = std::pair{through(point_map, e.ends->first), through(point_map, e.ends->second)};
    s.ellipses.push_back(e);
    maps.tables[5][i] = s.ellipses.size() - 1;
    result.created.ellipses.push_back(s.ellipses.size() - 1);
  }
  for (auto i : selection.conics) {
    Conic k = s.conics[i];
    k.start = through(point_map, k.start);
    k.end = through(point_map, k.end);
    k.apex = through(point_map, k.apex);
    s.conics.push_back(k);
    maps.tables[6][i] = s.conics.size() - 1;
    result.created.conics.push_back(s.conics.size() - 1);
  }
  // Texts come after all the curves because copied_path looks up the finished curve tables.
  for (auto i : selection.texts) {
    Text t = s.texts[i];
    t.anchor = through(point_map, t.anchor);
    // Only a rotation turns the text itself; for the other relations the angle stays as it is and
    // just the anchor moves.
    if (rotation) t.angle += rotation->angle;
    // The copy follows the copied curve if that curve was in the selection. Otherwise the path is
    // dropped, so that the copy does not lie along the source's curve.
    if (t.path) {
      if (auto curve = copied_path(t.path->curve, maps))
        t.path->curve = *curve;
      else
        t.path.reset();
    }
    s.texts.push_back(std::move(t));
    result.created.texts.push_back(s.texts.size() - 1);
  }

  if (copy_constraints) {
    // Only points of the selection take part; the others (origin, axes, neighbours) map to nothing.
    IndexTable restricted(point_map.size());
    // Selected points that were shared, such as those on the mirror line, still map to themselves
    // here, so constraints that use them can be copied.
    for (PointId p : moved) restricted[p.index] = point_map[p.index];
    maps.tables[0] = std::move(restricted);
    // The qualified name is needed: the bool parameter copy_constraints hides the function of the
    // same name.
    for (Constraint& c : sketch::copy_constraints(s.constraints, maps)) s.constraints.push_back(std::move(c));
  }
  return result;
}

void add_copy_constraints(Sketch& s, const CopyResult& copy, const SketchSelection& source,
                          const CopyRelation& relation) {
  // End points of source arcs get no point constraint below, since ArcMirrored or ArcRotated
  // already places the arc's ends; tying the points as well would state the same thing twice. This
  // also applies where a line shares such a point.
  std::set<std::uint64_t> arc_ends;
  for (auto i : source.arcs)
    for (ArcEnd end : {ArcEnd::Start, ArcEnd::End})
      if (auto p = arc_end_point(s, ArcId(i), end)) arc_ends.insert(p->index);

  // A Free relation matches none of the branches, so its points stay untied, while the size
  // constraints on rounds and ellipses below are still added.
  for (const auto& [from, to] : copy.point_pairs) {
    if (arc_ends.count(from.index)) continue;
    std::visit(
        [&](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, copy_relation::Mirror>)
            s.constraints.push_back(kind::Symmetric{from, to, r.line});
          else if constexpr (std::is_same_v<R, copy_relation::Rotation>)
            s.constraints.push_back(kind::Rotated{from, to, r.center, r.angle});
          else if constexpr (std::is_same_v<R, copy_relation::Translation>)
            s.constraints.push_back(kind::Translated{from, to, r.dx, r.dy});
        },
        relation);
  }
  // Source and copy are paired by position in their lists, so `source` must be the selection the
  // copy was made from. The smaller size bounds the loop if the lists differ.
  const std::size_t circles = std::min(source.circles.size(), copy.created.circles.size());
  for (std::size_t i = 0; i < circles; ++i)
    s.constraints.push_back(kind::EqualRounds{round_ref::Circle(CircleId(source.circles[i])),
                                              round_ref::Circle(CircleId(copy.created.circles[i]))});
  const std::size_t arcs = std::min(source.arcs.size(), copy.created.arcs.size());
  for (std::size_t i = 0; i < arcs; ++i) {
    const ArcId a(source.arcs[i]), b(copy.created.arcs[i]);
    s.constraints.push_back(kind::EqualRounds{round_ref::Arc(a), round_ref::Arc(b)});
    if (const auto* m = std::get_if<copy_relation::Mirror>(&relation))
      s.constraints.push_back(kind::ArcMirrored{a, b, m->line});
    else if (const auto* r = std::get_if<copy_relation::Rotation>(&relation))
      s.constraints.push_back(kind::ArcRotated{a, b, r->angle});
    else if (std::holds_alternative<copy_relation::Translation>(relation))
      s.constraints.push_back(kind::ArcRotated{a, b, 0.0});
  }
  const std::size_t ellipses = std::min(source.ellipses.size(), copy.created.ellipses.size());
  for (std::size_t i = 0; i < ellipses; ++i)
    s.constraints.push_back(kind::MinorEqual{EllipseId(source.ellipses[i]), EllipseId(copy.created.ellipses[i])});
}

SketchSelection mirror_items(Sketch& s, const SketchSelection& selection, LineId line) {
  // The reference is used only up to the next line: the copy appends to s.lines and may move its
  // elements. The lambda below therefore captures a and u by value.
  const Line& l = s.lines[line.index];
  const DVec2 a = s.points[l.a.index].pos, b = s.points[l.b.index].pos;
  const DVec2 u = unit_or_zero({b.x - a.x, b.y - a.y});
  // With a zero direction this is the point reflection through a.
  const PointTransform reflect = [a, u](DVec2 p) {
    const DVec2 d{p.x - a.x, p.y - a.y};
    // k * u is twice the part of d along the line; taking d away flips the part across it. With a
    // = (0, 0), u = (1, 0) and p = (3, 2), k is 6 and the image is (3, -2).
    const double k = 2.0 * (d.x * u.x + d.y * u.y);
    return DVec2{a.x + k * u.x - d.x, a.y + k * u.y - d.y};
  };
  const CopyRelation relation = copy_relation::Mirror{line};
  CopyResult copy = copy_with_transform(s, selection, reflect, relation, false);
  add_copy_constraints(s, copy, selection, relation);
  return copy.created;
}

std::vector<SketchSelection> circular_pattern(Sketch& s, const SketchSelection& selection, PointId center,
                                              std::uint64_t count, double angle, bool symmetric) {
  const std::uint64_t n = count >= 3 ? count : 2;
  std::vector<double> angles;
  // Over a full turn, in either direction, the step divides by n and not n - 1, or the last copy
  // would land on the source. Four instances give 90, 180 and 270 degrees; `symmetric` makes no
  // difference here.
  if (std::abs(std::abs(angle) - 2.0 * kPi) < 1e-9) {
    const double step = angle / double(n);
    for (std::uint64_t k = 1; k < n; ++k) angles.push_back(step * double(k));
  } else {
    const double step = angle / double(n - 1);
    if (!symmetric) {
      for (std::uint64_t k = 1; k < n; ++k) angles.push_back(step * double(k));
    } else {
      for (std::uint64_t k = 0; k < n; ++k) {
        // Instances are centred on angle 0, and one that falls on the source is skipped. Over 90
        // degrees, n = 3 gives -45 and 45; n = 4 gives -45, -15, 15 and 45, that is four copies
        // beside the source.
        const double a = (double(k) - double(n - 1) / 2.0) * step;
        if (std::abs(a) > 1e-12) angles.push_back(a);
      }
    }
  }
  const DVec2 c = s.points[center.index].pos;
  std::vector<SketchSelection> out;
  for (double theta : angles) {
    const double cs = std::cos(theta), sn = std::sin(theta);
    const PointTransform rotate = [c, cs, sn](DVec2 p) {
      const double dx = p.x - c.x, dy = p.y - c.y;
      return DVec2{c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
    };
    const CopyRelation relation = copy_relation::Rotation{center, theta};
    CopyResult copy = copy_with_transform(s, selection, rotate, relation, false);
    add_copy_constraints(s, copy, selection, relation);
    out.push_back(std::move(copy.created));
  }
  return out;
}

std::vector<SketchSelection> rectangular_pattern(Sketch& s, const SketchSelection& selection,
                                                 const PatternGrid& grid, bool symmetric) {
  auto indices = [symmetric](std::uint64_t count) {
    const std::int64_t n = count == 0 ? 1 : std::int64_t(count);
    std::vector<std::int64_t> out;
    if (!symmetric)
      for (std::int64_t i = 0; i < n; ++i) out.push_back(i);
    else
      for (std::int64_t i = (1 - n) / 2; i <= n / 2; ++i) out.push_back(i);
    return out;
  };
  // The extent spans the whole row, so count1 = 4 over 30 steps by 10. A count below 2 has no gap
  // to divide and takes step 0.
  const double step1 = grid.count1 >= 2 ? grid.extent1 / double(grid.count1 - 1) : 0.0;
  const double step2 = grid.count2 >= 2 ? grid.extent2 / double(grid.count2 - 1) : 0.0;
  const DVec2 u1 = unit_or_zero(grid.direction1), u2 = unit_or_zero(grid.direction2);
  std::vector<SketchSelection> out;
  for (std::int64_t i : indices(grid.count1))
    for (std::int64_t j : indices(grid.count2)) {
      // Cell (0, 0) is the source itself; the result therefore holds one selection fewer than the
      // grid has cells, with the second direction running fastest.
      if (i == 0 && j == 0) continue;
      const double a = double(i) * step1, b = double(j) * step2;
      const DVec2 t{a * u1.x + b * u2.x, a * u1.y + b * u2.y};
      const PointTransform shift = [t](DVec2 p) { return DVec2{p.x + t.x, p.y + t.y}; };
      const CopyRelation relation = copy_relation::Translation{t.x, t.y};
      CopyResult copy = copy_with_transform(s, selection, shift, relation, false);
      add_copy_constraints(s, copy, selection, relation);
      out.push_back(std::move(copy.created));
    }
  return out;
}

}  // namespace vx::sketch
