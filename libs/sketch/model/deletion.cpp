/*
 * Removes entities or constraints from a sketch and renumbers what is left, since entities refer
 * to each other by index. delete_points works in a fixed order: mark the selection, spread the
 * marks from points to the entities built on them, turn the masks into old-to-new index tables,
 * rebuild the lists, then remap or drop constraints. delete_items and delete_with_constraint_map
 * feed it, while delete_constraints touches the constraint list alone. Each deletion returns a map
 * from old to new constraint positions, and compose chains two such maps.
 */
#include "sketch/model/deletion.hpp"

#include <algorithm>

#include "sketch/records/fields.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {

namespace {

// These numbers must match the order in which delete_points fills map.tables; the last branch
// serves conics.
template <class Id>
constexpr std::size_t table_of() {
  if constexpr (std::is_same_v<Id, PointId>) return 0;
  else if constexpr (std::is_same_v<Id, LineId>) return 1;
  else if constexpr (std::is_same_v<Id, CircleId>) return 2;
  else if constexpr (std::is_same_v<Id, ArcId>) return 3;
  else if constexpr (std::is_same_v<Id, SplineId>) return 4;
  else if constexpr (std::is_same_v<Id, EllipseId>) return 5;
  else return 6;
}

// Fails for an index outside the table or an entity that is removed, and then leaves id as it was.
template <class Id>
bool remap_id(Id& id, const EntityIndexMap& map) {
  const auto& table = map.tables[table_of<Id>()];
  if (id.index >= table.size() || !table[id.index]) return false;
  id.index = *table[id.index];
  return true;
}

template <class V>
bool remap_variant(V& v, const EntityIndexMap& map) {
  return std::visit([&](auto& w) { return remap_id(w.value, map); }, v);
}

// Entries that stay are numbered in order: a mask of stay, go, stay gives 0, none, 1.
template <class T>
std::vector<std::optional<std::uint64_t>> mask_to_map(const std::vector<bool>& removed) {
  std::vector<std::optional<std::uint64_t>> m(removed.size());
  std::uint64_t next = 0;
  for (std::size_t i = 0; i < removed.size(); ++i)
    if (!removed[i]) m[i] = next++;
  return m;
}

// Indices past the end are ignored and repeats change nothing, so a selection may hold either.
void mark(std::vector<bool>& mask, const std::vector<std::uint64_t>& indices) {
  for (auto i : indices)
    if (i < mask.size()) mask[i] = true;
}

template <class T>
std::vector<T> keep(const std::vector<T>& list, const std::vector<bool>& removed) {
  std::vector<T> out;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!removed[i]) out.push_back(list[i]);
  return out;
}

}  // namespace

// One named entity without a new index is enough to drop the whole constraint. Values and flags
// are copied as they are, and c itself is not changed.
std::optional<Constraint> remap_constraint(const Constraint& c, const EntityIndexMap& map) {
  Constraint out = c;
  bool ok = std::visit(
      [&](auto& k) {
        bool all = true;
        detail::for_each_field(k, [&](auto& f) {
          using F = std::decay_t<decltype(f)>;
          if constexpr (std::is_same_v<F, Round> || std::is_same_v<F, PathCurve>)
            all = remap_variant(f, map) && all;
          else if constexpr (std::is_same_v<F, PointId> || std::is_same_v<F, LineId> ||
                             std::is_same_v<F, CircleId> || std::is_same_v<F, ArcId> ||
                             std::is_same_v<F, SplineId> || std::is_same_v<F, EllipseId> ||
                             std::is_same_v<F, ConicId>)
            all = remap_id(f, map) && all;
        });
        return all;
      },
      out);
  if (!ok) return std::nullopt;
  return out;
}

std::vector<Constraint> copy_constraints(const std::vector<Constraint>& source, const EntityIndexMap& map) {
  std::vector<Constraint> out;
  for (const Constraint& c : source) {
    // Arc endpoint constraints are left out even when the map holds all their entities.
    if (std::holds_alternative<kind::ArcEndpoint>(c)) continue;
    if (auto r = remap_constraint(c, map)) out.push_back(std::move(*r));
  }
  return out;
}

ConstraintMap identity_constraint_map(std::size_t count) {
  ConstraintMap m(count);
  for (std::size_t i = 0; i < count; ++i) m[i] = i;
  return m;
}

// Follows each old position through both maps; a position lost in either becomes none. First 0,
// none, 1 and second none, 0 give none, none, 0.
ConstraintMap compose(const ConstraintMap& first, const ConstraintMap& second) {
  ConstraintMap out(first.size());
  for (std::size_t i = 0; i < first.size(); ++i)
    if (first[i] && *first[i] < second.size()) out[i] = second[*first[i]];
  return out;
}

ConstraintMap delete_points(Sketch& s, const SketchSelection& sel) {
  // True when the point is to be removed or its index is out of range; an entity built on such a
  // point goes too.
  auto valid = [](PointId p, const std::vector<bool>& mask) { return p.index >= mask.size() || mask[p.index]; };
  std::vector<bool> pts(s.points.size(), false);
  mark(pts, sel.points);
  // The origin and the axes never go.
  if (s.origin.index < pts.size()) pts[s.origin.index] = false;
  // These marks are cleared before they spread, so selecting an axis end does not take the
  // entities built on it along.
  for (std::size_t i = 0; i < pts.size(); ++i)
    if (is_axis_end(s, i)) pts[i] = false;

  std::vector<bool> lines(s.lines.size(), false);
  mark(lines, sel.lines);
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    if (valid(s.lines[i].a, pts) || valid(s.lines[i].b, pts)) lines[i] = true;
  // Done last, because both the selection and a lost end point may have marked an axis.
  for (LineId axis : {s.axes.first, s.axes.second})
    if (axis.index < lines.size()) lines[axis.index] = false;

  std::vector<bool> circles(s.circles.size(), false);
  mark(circles, sel.circles);
  for (std::size_t i = 0; i < s.circles.size(); ++i)
    if (valid(s.circles[i].center, pts)) circles[i] = true;
  std::vector<bool> arcs(s.arcs.size(), false);
  mark(arcs, sel.arcs);
  for (std::size_t i = 0; i < s.arcs.size(); ++i)
    if (valid(s.arcs[i].center, pts)) arcs[i] = true;
  std::vector<bool> splines(s.splines.size(), false);
  mark(splines, sel.splines);
  // One lost defining point removes the whole spline. Handles are not tested here; a lost handle
  // is merely dropped in the rebuild below.
  for (std::size_t i = 0; i < s.splines.size(); ++i)
    for (PointId p : s.splines[i].points)
      if (valid(p, pts)) splines[i] = true;
  std::vector<bool> ellipses(s.ellipses.size(), false);
  mark(ellipses, sel.ellipses);
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) {
    const Ellipse& e = s.ellipses[i];
    if (valid(e.center, pts) || valid(e.major, pts) ||
        (e.ends && (valid(e.ends->first, pts) || valid(e.ends->second, pts))))
      ellipses[i] = true;
  }
  std::vector<bool> conics(s.conics.size(), false);
  mark(conics, sel.conics);
  for (std::size_t i = 0; i < s.conics.size(); ++i) {
    const Conic& k = s.conics[i];
    if (valid(k.start, pts) || valid(k.end, pts) || valid(k.apex, pts)) conics[i] = true;
  }
  std::vector<bool> texts(s.texts.size(), false);
  mark(texts, sel.texts);
  for (std::size_t i = 0; i < s.texts.size(); ++i)
    if (valid(s.texts[i].anchor, pts)) texts[i] = true;

  // Built only now because the masks must be final: a later mark would leave the numbering out of
  // step with the rebuilt lists.
  EntityIndexMap map;
  map.tables = {mask_to_map<Point>(pts),      mask_to_map<Line>(lines),    mask_to_map<Circle>(circles),
                mask_to_map<Arc>(arcs),       mask_to_map<Spline>(splines), mask_to_map<Ellipse>(ellipses),
                mask_to_map<Conic>(conics)};
  // Returns the new id. A failed remap would hand back the old index unnoticed, so this is meant
  // for points known to stay.
  auto P = [&](PointId p) {
    remap_id(p, map);
    return p;
  };
  // Takes old ids and reads pts, because s.points is shortened right below and no longer matches
  // them.
  auto point_kept = [&](PointId p) { return p.index < pts.size() && !pts[p.index]; };

  s.points = keep(s.points, pts);
  std::vector<Line> new_lines;
  // Lines are built field by field, while the other records are copied and then patched, so a new
  // field of Line has to be added here to survive a deletion.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!lines[i]) new_lines.push_back(Line{P(s.lines[i].a), P(s.lines[i].b), s.lines[i].construction, s.lines[i].centerline});
  std::vector<Circle> new_circles;
  for (std::size_t i = 0; i < circles.size(); ++i)
    if (!circles[i]) {
      Circle c = s.circles[i];
      c.center = P(c.center);
      new_circles.push_back(c);
    }
  std::vector<Arc> new_arcs;
  for (std::size_t i = 0; i < arcs.size(); ++i)
    if (!arcs[i]) {
      Arc a = s.arcs[i];
      a.center = P(a.center);
      new_arcs.push_back(a);
    }
  std::vector<Spline> new_splines;
  for (std::size_t i = 0; i < splines.size(); ++i)
    if (!splines[i]) {
      Spline sp = s.splines[i];
      for (PointId& p : sp.points) p = P(p);
      auto handle = [&](std::optional<PointId>& h) {
        if (h) h = point_kept(*h) ? std::optional<PointId>(P(*h)) : std::nullopt;
      };
      handle(sp.handles.first);
      handle(sp.handles.second);
      std::vector<std::pair<PointId, PointId>> inner;
      // An inner handle needs both its point and its handle point; losing either drops the pair.
      for (auto [p, h] : sp.inner)
        if (point_kept(p) && point_kept(h)) inner.emplace_back(P(p), P(h));
      sp.inner = std::move(inner);
      new_splines.push_back(std::move(sp));
    }
  std::vector<Ellipse> new_ellipses;
  for (std::size_t i = 0; i < ellipses.size(); ++i)
    if (!ellipses[i]) {
      Ellipse e = s.ellipses[i];
      e.center = P(e.center);
      e.major = P(e.major);
      if (e.ends) e.ends = std::pair{P(e.ends->first), P(e.ends->second)};
      new_ellipses.push_back(e);
    }
  std::vector<Conic> new_conics;
  for (std::size_t i = 0; i < conics.size(); ++i)
    if (!conics[i]) {
      Conic k = s.conics[i];
      k.start = P(k.start);
      k.end = P(k.end);
      k.apex = P(k.apex);
      new_conics.push_back(k);
    }
  std::vector<Text> new_texts;
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (!texts[i]) {
      Text t = s.texts[i];
      t.anchor = P(t.anchor);
      // A text outlives the curve it follows: it stays and only its path is cleared.
      if (t.path && !remap_variant(t.path->curve, map)) t.path.reset();
      new_texts.push_back(std::move(t));
    }
  s.lines = std::move(new_lines);
  s.circles = std::move(new_circles);
  s.arcs = std::move(new_arcs);
  s.splines = std::move(new_splines);
  s.ellipses = std::move(new_ellipses);
  s.conics = std::move(new_conics);
  s.texts = std::move(new_texts);

  // cmap covers s.constraints only; driven constraints are filtered the same way, but their new
  // positions are not reported.
  ConstraintMap cmap(s.constraints.size());
  std::vector<Constraint> kept;
  for (std::size_t i = 0; i < s.constraints.size(); ++i)
    if (auto c = remap_constraint(s.constraints[i], map)) {
      cmap[i] = kept.size();
      kept.push_back(std::move(*c));
    }
  s.constraints = std::move(kept);
  std::vector<Constraint> driven;
  for (const Constraint& c : s.driven)
    if (auto r = remap_constraint(c, map)) driven.push_back(std::move(*r));
  s.driven = std::move(driven);
  // The origin and the axes were kept above, but their indices still move down when earlier
  // entries go.
  remap_id(s.origin, map);
  remap_id(s.axes.first, map);
  remap_id(s.axes.second, map);
  return cmap;
}

// Ellipses, conics and texts cannot be named here; they go only when a point they are built on
// goes.
ConstraintMap delete_items(Sketch& s, std::vector<std::uint64_t> points, std::vector<std::uint64_t> lines,
                           std::vector<std::uint64_t> circles, std::vector<std::uint64_t> arcs,
                           std::vector<std::uint64_t> splines) {
  SketchSelection sel;
  sel.points = std::move(points);
  sel.lines = std::move(lines);
  sel.circles = std::move(circles);
  sel.arcs = std::move(arcs);
  sel.splines = std::move(splines);
  return delete_points(s, sel);
}

// Leaves s.driven and the entities alone, so nothing has to be remapped inside the constraints
// that stay.
ConstraintMap delete_constraints(Sketch& s, const std::vector<std::uint64_t>& indices) {
  std::vector<bool> removed(s.constraints.size(), false);
  mark(removed, indices);
  ConstraintMap m(s.constraints.size());
  std::vector<Constraint> kept;
  for (std::size_t i = 0; i < s.constraints.size(); ++i)
    if (!removed[i]) {
      m[i] = kept.size();
      kept.push_back(std::move(s.constraints[i]));
    }
  s.constraints = std::move(kept);
  return m;
}

// Skips points that are out of range or that point_is_used reports as used. All points are tested
// before anything is deleted, because the given indices refer to the list as it stands on entry.
ConstraintMap delete_with_constraint_map(Sketch& s, const std::vector<std::uint64_t>& points) {
  std::vector<std::uint64_t> doomed;
  for (auto p : points)
    if (p < s.points.size() && !point_is_used(s, PointId(p))) doomed.push_back(p);
  // With nothing to delete the positions hold, so the caller gets an identity map; an empty one
  // would read as all constraints lost.
  if (doomed.empty()) return identity_constraint_map(s.constraints.size());
  return delete_items(s, std::move(doomed), {}, {}, {}, {});
}

}  // namespace vx::sketch
