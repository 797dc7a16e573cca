/*
 * Points, curves, relations and links of a 3D sketch refer to one another by position in their
 * lists. Adding therefore appends and returns the new position, which leaves existing references
 * valid. Deleting compacts the lists and rewrites the references through maps from old to new
 * positions, curves first, then points, then the relations and links that need those maps. Reading
 * and rewriting a constraint's references share one visitor, so both agree on which field is a
 * point and which a curve.
 */
#include "doc-model/edits/sketch3d_edit.hpp"

#include <algorithm>

#include "record/overloaded.hpp"

namespace vx::doc {

namespace {

// Calls point(Index&) and curve(Index&) on every reference of the constraint, in field order.
template <class C, class P, class K>
void for_each_ref(C& constraint, P point, K curve) {
  using namespace constraint3d;
  std::visit(
      record::overloaded{
          [&](auto& k) {
            using T = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<T, Length> || std::is_same_v<T, AngleTo> || std::is_same_v<T, AlongAxis>) {
              curve(k.line);
            } else if constexpr (std::is_same_v<T, Radius> || std::is_same_v<T, Diameter>) {
              curve(k.curve);
            } else if constexpr (std::is_same_v<T, constraint3d::Distance> || std::is_same_v<T, Coincident>) {
              point(k.a), point(k.b);
            } else if constexpr (std::is_same_v<T, PointLine> || std::is_same_v<T, Midpoint>) {
              point(k.point), curve(k.line);
            } else if constexpr (std::is_same_v<T, PointOnCurve> || std::is_same_v<T, AtCenter>) {
              point(k.point), curve(k.curve);
            } else if constexpr (std::is_same_v<T, Fixed>) {
              point(k.point);
            } else if constexpr (std::is_same_v<T, Symmetric>) {
              point(k.a), point(k.b), curve(k.line);
            } else {
              // Every kind not named above is taken to join two curves `a` and `b`. A new kind
              // whose `a` and `b` are points would compile here and be read as curves, so it needs
              // its own branch.
              curve(k.a), curve(k.b);
            }
          },
      },
      constraint);
}

bool contains(const std::vector<Index>& list, Index i) { return std::find(list.begin(), list.end(), i) != list.end(); }

// A position beyond the map gives the same result as a deleted element.
std::optional<Index> through(const PositionMap& map, Index i) { return i < map.size() ? map[i] : std::nullopt; }

// Rewrites the curve references of a link operation; false when one of them was deleted.
bool remap_link_op(LinkOp3d& op, const PositionMap& curves) {
  // The walk goes on after a failure, so a false result can leave the operation partly rewritten;
  // the caller then drops the whole link.
  bool ok = true;
  std::visit(record::overloaded{
                 [](link_op3d::Intersect&) {},
                 [&](link_op3d::Project& p) {
                   for (auto& src : p.sources)
                     if (auto* own = std::get_if<projected3d::Own>(&src)) {
                       if (auto to = through(curves, own->value)) own->value = *to;
                       else ok = false;
                     }
                   if (auto* line = std::get_if<direction3d::Line>(&p.direction)) {
                     if (auto to = through(curves, line->value)) line->value = *to;
                     else ok = false;
                   }
                 },
             },
             op);
  return ok;
}

}  // namespace

Index add_point3d(Sketch3dFeature& sketch, const Vec3& position, std::optional<PointRef> anchor) {
  sketch.points.push_back({position, std::move(anchor)});
  return sketch.points.size() - 1;
}

Index add_curve3d(Sketch3dFeature& sketch, Curve3dKind kind, std::vector<Index> points) {
  sketch.curves.push_back({kind, std::move(points), false, std::nullopt});
  return sketch.curves.size() - 1;
}

Index add_helix3d(Sketch3dFeature& sketch, Index a, Index b, const Helix3d& helix) {
  sketch.curves.push_back({Curve3dKind::Helix, {a, b}, false, helix});
  return sketch.curves.size() - 1;
}

Index add_relation3d(Sketch3dFeature& sketch, const Constraint3d& constraint) {
  sketch.relations.push_back({constraint, false, {}});
  return sketch.relations.size() - 1;
}

ElementRefs sketch3d_element_refs(const Constraint3d& constraint) {
  ElementRefs out;
  // A position used by two fields is listed twice.
  for_each_ref(
      constraint, [&](const Index& p) { out.points.push_back(p); }, [&](const Index& c) { out.curves.push_back(c); });
  return out;
}

bool remap_relation_refs(Constraint3d& constraint, const PositionMap& points, const PositionMap& curves) {
  bool all = true;
  const auto rewrite = [&](const PositionMap& map) {
    return [&](Index& i) {
      // A lost reference keeps its old position while the others are already rewritten. After a
      // false result the constraint mixes both numberings and must be discarded, as
      // delete_sketch3d_elements does.
      if (auto to = through(map, i)) i = *to;
      else all = false;
    };
  };
  for_each_ref(constraint, rewrite(points), rewrite(curves));
  return all;
}

std::optional<Index> link_of_curve3d(const Sketch3dFeature& sketch, Index curve) {
  // If several links list the curve, the first one is returned.
  for (Index i = 0; i < sketch.links.size(); ++i)
    if (contains(sketch.links[i].curves, curve)) return i;
  return std::nullopt;
}

std::vector<Index> fixed_element_ids(std::span<const Index> points, std::span<const Relation3d> relations) {
  std::vector<Index> out;
  for (const Index p : points)
    if (std::ranges::any_of(relations, [&](const Relation3d& r) {
          const auto* f = std::get_if<constraint3d::Fixed>(&r.constraint);
          return f && f->point == p;
        }))
      out.push_back(p);
  return out;
}

std::vector<Index> items_referencing_ids(std::span<const Curve3d> curves, Index start, std::span<const Index> points) {
  std::vector<Index> out;
  // Walking upwards gives an ascending list without duplicates, which the binary search in
  // delete_sketch3d_elements depends on.
  for (Index c = start; c < curves.size(); ++c)
    if (std::ranges::any_of(curves[c].points, [&](Index p) { return std::ranges::find(points, p) != points.end(); }))
      out.push_back(c);
  return out;
}

void delete_sketch3d_elements(Sketch3dFeature& sketch, const std::vector<Index>& curves,
                              const std::vector<Index>& points, const std::vector<Index>& relations) {
  // Marks points that lose a curve, as candidates for removal. A point that no deleted curve used
  // is never marked, so free-standing points survive unless selected.
  std::vector<bool> orphan(sketch.points.size(), false);
  PositionMap curve_map(sketch.curves.size());
  std::vector<Curve3d> kept_curves;
  const std::vector<Index> dependent = items_referencing_ids(sketch.curves, 0, points);
  for (Index c = 0; c < sketch.curves.size(); ++c) {
    auto& curve = sketch.curves[c];
    // A curve goes when it is selected or when it passes through a selected point.
    const bool deleted = contains(curves, c) || std::ranges::binary_search(dependent, c);
    if (deleted) {
      for (Index p : curve.points)
        if (p < orphan.size()) orphan[p] = true;
      continue;
    }
    curve_map[c] = kept_curves.size();
    kept_curves.push_back(std::move(curve));
  }
  // This waits for the complete curve map, because `along` may name a curve later in the list. If
  // that curve was deleted, the helix stays and `along` becomes empty.
  for (auto& curve : kept_curves)
    if (curve.helix && curve.helix->along) curve.helix->along = through(curve_map, *curve.helix->along);

  // A point shared with a surviving curve must stay. With curves 0-1, 1-2 and 2-3, deleting the
  // first marks points 0 and 1, but 1 is still used, so only 0 goes. The remaining curves are
  // renumbered to 0-1 and 1-2.
  std::vector<bool> used(sketch.points.size(), false);
  for (const auto& curve : kept_curves)
    for (Index p : curve.points)
      if (p < used.size()) used[p] = true;
  PositionMap point_map(sketch.points.size());
  std::vector<Point3d> kept_points;
  for (Index p = 0; p < sketch.points.size(); ++p) {
    if (contains(points, p) || (orphan[p] && !used[p])) continue;
    point_map[p] = kept_points.size();
    kept_points.push_back(std::move(sketch.points[p]));
  }
  // A kept curve never goes through a deleted point, and every point it uses exists; a position
  // beyond the list (a damaged document) is left as it was.
  for (auto& curve : kept_curves)
    for (Index& p : curve.points)
      if (auto to = through(point_map, p)) p = *to;

  std::vector<Relation3d> kept_relations;
  for (Index r = 0; r < sketch.relations.size(); ++r) {
    if (contains(relations, r)) continue;
    Relation3d rel = std::move(sketch.relations[r]);
    // One lost reference is enough to drop the relation, including a reference to a point removed
    // just above as an orphan.
    if (remap_relation_refs(rel.constraint, point_map, curve_map)) kept_relations.push_back(std::move(rel));
  }

  std::vector<Link3d> kept_links;
  for (auto& link : sketch.links) {
    std::vector<Index> produced;
    // A link shrinks to its surviving curves and goes when none is left.
    for (Index c : link.curves)
      if (auto to = through(curve_map, c)) produced.push_back(*to);
    if (produced.empty()) continue;
    // Losing a source curve or the direction line removes the link but not the curves it produced,
    // which stay in the sketch without one.
    if (!remap_link_op(link.op, curve_map)) continue;
    link.curves = std::move(produced);
    kept_links.push_back(std::move(link));
  }

  // The old lists are replaced last: their sizes and contents are read up to here, and their kept
  // elements have been moved out.
  sketch.curves = std::move(kept_curves);
  sketch.points = std::move(kept_points);
  sketch.relations = std::move(kept_relations);
  sketch.links = std::move(kept_links);
}

}  // namespace vx::doc
