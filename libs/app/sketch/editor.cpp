/*
 * Keeps the state of the sketch being edited: its selection, solve status and undo history. An
 * edit changes `e.sketch` and then calls `commit_sketch_step`, which solves it, compares the
 * result with the snapshot in `e.current` and, when they differ, pushes the older one on the undo
 * stack. Undo and redo move snapshots between two stacks and put them back through
 * `restore_sketch_snapshot`, without a commit. The format commands read the selection, change the
 * sketch, clear the selection and then commit.
 */
#include "app/sketch/editor.hpp"

#include <algorithm>
#include <bit>
#include <type_traits>

#include <fmt/format.h>

#include "app/sketch/sketch_helpers.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/records/sketch_descriptors.hpp"
#include "sketch/solve/residuals.hpp"
#include "sketch/tools/select.hpp"

namespace vx::app {

// ---- bit-for-bit equality of sketch records, walked through their descriptors

namespace {

// These traits let `bits_equal` choose its branch at compile time for the standard library's
// templates.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <class T>
struct IsVariant : std::false_type {};
template <class... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

// Floating-point values are compared by bit pattern, not by `==`: 0.0 and -0.0 differ, and a NaN
// equals a NaN with the same bits. With `==`, a single NaN in a sketch would make every commit
// look like a change and add an undo step.
template <class T>
bool bits_equal(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::bit_cast<std::uint64_t>(static_cast<double>(a)) == std::bit_cast<std::uint64_t>(static_cast<double>(b));
  } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string>) {
    return a == b;
  } else if constexpr (IsVector<T>::value) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!bits_equal(a[i], b[i])) return false;
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (a.has_value() != b.has_value()) return false;
    // Both sides are in the same state here, so an empty `a` means that both are empty.
    return !a || bits_equal(*a, *b);
  } else if constexpr (IsPair<T>::value) {
    return bits_equal(a.first, b.first) && bits_equal(a.second, b.second);
  } else if constexpr (IsVariant<T>::value) {
    // The index test has to come first: `std::get` below throws when `b` holds another
    // alternative.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
          using X = std::remove_cvref_t<decltype(x)>;
          return bits_equal(x, std::get<X>(b));
        },
        a);
  } else if constexpr (record::Record<T>) {
    // Only the fields listed in the record's descriptor are compared. A new field must be added
    // there, or a change to it alone makes no undo step.
    return record::pack_apply(
        [&](const auto&... field) { return (bits_equal(a.*(field.ptr), b.*(field.ptr)) && ...); },
        record::RecordOf<T>::desc.fields);
  } else {
    // Records without a descriptor hold one value (the id wrappers of path curves and rounds).
    return a == b;
  }
}

template <class T>
bool contains(const std::vector<T>& list, const T& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

template <class T>
void erase_value(std::vector<T>& list, const T& v) {
  list.erase(std::remove(list.begin(), list.end(), v), list.end());
}

// Returns a reference so that callers can edit the list of that kind in place.
std::vector<std::uint64_t>& kind_list(sketch::SketchSelection& s, SketchItemKind kind) {
  switch (kind) {
    case SketchItemKind::Point: return s.points;
    case SketchItemKind::Line: return s.lines;
    case SketchItemKind::Circle: return s.circles;
    case SketchItemKind::Arc: return s.arcs;
    case SketchItemKind::Spline: return s.splines;
    case SketchItemKind::Ellipse: return s.ellipses;
    case SketchItemKind::Conic: return s.conics;
    case SketchItemKind::Text: return s.texts;
  }
  // Reached only by a value outside the kinds listed above.
  return s.points;
}

void clear_tool_input(SketchEditor& e) {
  e.clicked.clear();
  e.tool_picks.clear();
}

}  // namespace

// The dimension texts count too, so changing a text without moving any geometry is still an undo
// step.
bool same_snapshot(const SketchSnapshot& a, const SketchSnapshot& b) {
  return bits_equal(a.sketch, b.sketch) && a.dimension_texts == b.dimension_texts;
}

// ---- selection

void select_add(SketchSelection& selection, SketchItem item) {
  // A selected item is held twice: as an index in the list of its kind and as an entry in `picks`,
  // which keeps the order of picking. Adding it again changes neither.
  auto& list = kind_list(selection.items, item.kind);
  if (!contains(list, item.index)) list.push_back(item.index);
  if (!contains(selection.picks, item)) selection.picks.push_back(item);
}

// Both records of the selection are flipped, each by its own membership, so they stay in step only
// as long as edits change the two together.
void select_toggle(SketchSelection& selection, SketchItem item) {
  auto& list = kind_list(selection.items, item.kind);
  if (contains(list, item.index)) erase_value(list, item.index);
  else list.push_back(item.index);
  if (contains(selection.picks, item)) erase_value(selection.picks, item);
  else selection.picks.push_back(item);
}

bool selection_is_empty(const SketchSelection& selection) {
  const auto& s = selection.items;
  return s.points.empty() && s.lines.empty() && s.circles.empty() && s.arcs.empty() && s.splines.empty() &&
         s.ellipses.empty() && s.conics.empty() && s.texts.empty();
}

void clear_selection(SketchSelection& selection) { selection = {}; }

bool is_selected(const SketchSelection& selection, SketchItem item) {
  // The cast only allows `kind_list` to be reused; nothing is written through it.
  return contains(kind_list(const_cast<sketch::SketchSelection&>(selection.items), item.kind), item.index);
}

// The item's earlier entry is removed before the new one is added, so an item appears once, at its
// latest click position, with the newest entry last. A click that deselects is remembered as well.
// Past `pick_memory_size` the oldest entry goes.
void record_selection_click(SketchEditor& e, SketchItem item, sketch::DVec2 at) {
  select_toggle(e.selection, item);
  std::erase_if(e.pick_memory, [&](const PickMemoryEntry& m) { return m.item == item; });
  e.pick_memory.push_back({item, at});
  if (e.pick_memory.size() > pick_memory_size) e.pick_memory.erase(e.pick_memory.begin());
}

// ---- loading, committing, undo

SketchEditor new_sketch_editor() {
  SketchEditor e;
  load_sketch(e, starter_sketch());
  return e;
}

// Selections, labels, drags and history refer to the sketch being replaced, many of them by index,
// so they are reset before the new sketch is committed.
void load_sketch(SketchEditor& e, sketch::Sketch sketch) {
  e.sketch = std::move(sketch);
  clear_selection(e.selection);
  e.pick_memory.clear();
  e.selected_constraint.reset();
  e.entry_request.reset();
  e.entry.reset();
  e.focused_dimension.reset();
  e.label_rects.clear();
  e.label_drag.reset();
  e.scroll_constraints = false;
  clear_tool_input(e);
  e.spline_points.clear();
  e.snap_records.clear();
  e.snap_projections.clear();
  e.drag_drawing = false;
  e.drag_points.clear();
  e.box_start.reset();
  e.drag_circle.reset();
  e.gesture_open = false;
  e.field_gesture = false;
  e.drawing_import.reset();
  e.undo.clear();
  e.redo.clear();
  // With no current snapshot, the commit below stores the loaded sketch as the starting state
  // instead of adding an undo step.
  e.current.reset();
  e.opened.reset();
  e.opened_links.clear();
  e.report.reset();
  e.camera_fitted = false;
  e.tool = SketchTool::Select;
  e.previous_tool = SketchTool::Select;
  e.finish_request = 2;
  commit_sketch_step(e);
}

// The order matters: snap constraints go in before the solve, and the snapshot is taken after it,
// so history holds the sketch as the solve left it.
void commit_sketch_step(SketchEditor& e) {
  apply_snap_constraints(e);
  ++e.revision;
  publish_solve_status(e, sketch::solve_sketch(e.sketch, e.solve_options));
  // While a gesture is open the sketch is solved but not recorded. `current` stays at the state
  // before the gesture, so the first commit after it closes records the whole gesture as one step.
  if (e.gesture_open && e.current) return;
  SketchSnapshot next{e.sketch, e.dimension_texts};
  if (!e.current) {
    e.current = std::move(next);
    return;
  }
  // A commit that changed nothing adds no undo step and leaves the redo stack usable.
  if (same_snapshot(*e.current, next)) {
    e.current = std::move(next);
    return;
  }
  // What goes on the stack is the state before the edit: with A on the stack and B current,
  // committing C gives the stack A, B and C current.
  e.undo.push_back(std::move(*e.current));
  if (e.undo.size() > sketch_undo_limit) e.undo.erase(e.undo.begin());
  // The redo states followed from the state just left, so a new edit makes them meaningless.
  e.redo.clear();
  e.current = std::move(next);
}

void finish_tool_step(SketchEditor& e) {
  clear_tool_input(e);
  clear_selection(e.selection);
  commit_sketch_step(e);
}

// The caller has already moved the stacks, so this must not go through `commit_sketch_step`, which
// would record the undo itself as a new step.
void restore_sketch_snapshot(SketchEditor& e, SketchSnapshot snapshot) {
  e.sketch = std::move(snapshot.sketch);
  e.dimension_texts = std::move(snapshot.dimension_texts);
  ++e.revision;
  clear_selection(e.selection);
  clear_tool_input(e);
  e.selected_constraint.reset();
  publish_solve_status(e, sketch::solve_sketch(e.sketch, e.solve_options));
  // Taken again after the solve, so that the next commit compares against what the sketch really
  // holds.
  e.current = SketchSnapshot{e.sketch, e.dimension_texts};
}

// With A, B on the undo stack and C current, one undo leaves A on the stack, makes B current and
// puts C on the redo stack. Returns false when there is nothing to undo.
bool sketch_undo(SketchEditor& e) {
  if (e.undo.empty()) return false;
  SketchSnapshot back = std::move(e.undo.back());
  e.undo.pop_back();
  if (e.current) e.redo.push_back(std::move(*e.current));
  restore_sketch_snapshot(e, std::move(back));
  return true;
}

bool sketch_redo(SketchEditor& e) {
  if (e.redo.empty()) return false;
  SketchSnapshot next = std::move(e.redo.back());
  e.redo.pop_back();
  // No limit is checked here, as a redo only gives back a place that an undo freed.
  if (e.current) e.undo.push_back(std::move(*e.current));
  restore_sketch_snapshot(e, std::move(next));
  return true;
}

// ---- status

void set_editor_status(SketchEditor& e, std::string_view text, StatusKind kind) {
  e.status_text = std::string(text);
  e.status_kind = kind;
}

void set_tool_warning(SketchEditor& e, std::string_view text) { set_editor_status(e, text, StatusKind::Warn); }

// The gravest finding wins: conflicts, then redundant constraints, then the remaining degrees of
// freedom. A sketch with both conflicts and redundancies reports only the conflicts.
void publish_solve_status(SketchEditor& e, sketch::SolveReport report) {
  const bool conflicting = !report.conflicting.empty();
  const bool redundant = !report.redundant.empty();
  if (conflicting) {
    e.status_text = fmt::format("{} {}", report.conflicting.size(),
                                i18n::ui("contrainte(s) en conflit", "conflicting constraint(s)"));
    e.status_kind = StatusKind::Critical;
  } else if (redundant) {
    e.status_text = fmt::format("{} {} \u00b7 {} {}", report.redundant.size(),
                                i18n::ui("contrainte(s) redondante(s)", "redundant constraint(s)"),
                                i18n::ui("DDL", "DOF"), report.dof);
    e.status_kind = StatusKind::Warn;
  } else if (report.dof == 0) {
    e.status_text = std::string(i18n::ui("Esquisse entierement contrainte (DDL 0)", "Fully constrained (DOF 0)"));
    e.status_kind = StatusKind::Ok;
  } else {
    e.status_text = fmt::format("{} {}", report.dof, i18n::ui("degre(s) de liberte", "degree(s) of freedom"));
    e.status_kind = StatusKind::Warn;
  }
  // Moved last, because the texts above read their counts from it.
  e.report = std::move(report);
}

// Adds the constraints, then turns those the solver finds redundant or conflicting into driven
// ones. It doesn't commit; that is left to the caller.
void add_auto_constraints(SketchEditor& e, std::vector<sketch::Constraint> constraints) {
  // Done before `n` is read, so that whatever this adds lies below `n` and is not touched by the
  // loop.
  apply_snap_constraints(e);
  const std::size_t n = e.sketch.constraints.size();
  for (sketch::Constraint& c : constraints) e.sketch.constraints.push_back(std::move(c));
  // The trial solve runs on a copy, which leaves the geometry of `e.sketch` where it is.
  sketch::Sketch copy = e.sketch;
  const sketch::SolveReport report = sketch::solve_sketch(copy, e.solve_options);
  // Visits only the added constraints, last to first: with 10 before and 2 added, `i` is 11, then
  // 10.
  for (std::size_t i = e.sketch.constraints.size(); i-- > n;)
    if (contains(report.redundant, i) || contains(report.conflicting, i)) (void)sketch::make_driven(e.sketch, i);
}

// ---- format commands

namespace {

bool is_axis_line(const sketch::Sketch& s, std::uint64_t line) {
  return line == s.axes.first.index || line == s.axes.second.index;
}

template <class List>
bool all_construction(const List& list, const std::vector<std::uint64_t>& selected) {
  // An index out of range counts as construction, and an empty list gives true, so kinds with
  // nothing selected don't sway the result.
  return std::all_of(selected.begin(), selected.end(),
                     [&](std::uint64_t i) { return i >= list.size() || list[i].construction; });
}

}  // namespace

void toggle_construction(SketchEditor& e) {
  if (selection_is_empty(e.selection)) return;
  const auto& sel = e.selection.items;
  const auto& s = e.sketch;
  // A mixed selection becomes construction as a whole: with one construction line and one normal
  // line, `all` is false and both are switched on. Only when all of them are construction already
  // are they switched off.
  const bool all = all_construction(s.lines, sel.lines) && all_construction(s.circles, sel.circles) &&
                   all_construction(s.arcs, sel.arcs) && all_construction(s.splines, sel.splines) &&
                   all_construction(s.ellipses, sel.ellipses) && all_construction(s.conics, sel.conics);
  sketch::set_construction(e.sketch, sel, !all);
  clear_selection(e.selection);
  commit_sketch_step(e);
}

void toggle_centerline(SketchEditor& e) {
  const auto& lines = e.selection.items.lines;
  if (lines.empty()) return;
  const bool all = std::all_of(lines.begin(), lines.end(), [&](std::uint64_t i) {
    return i >= e.sketch.lines.size() || e.sketch.lines[i].centerline;
  });
  for (std::uint64_t i : lines) {
    // The sketch's two axis lines keep their style even when selected.
    if (i >= e.sketch.lines.size() || is_axis_line(e.sketch, i)) continue;
    sketch::Line& l = e.sketch.lines[i];
    l.centerline = !all;
    // Becoming a centerline ends construction, but switching the centerline off doesn't bring
    // construction back.
    if (!all) l.construction = false;
  }
  clear_selection(e.selection);
  commit_sketch_step(e);
}

void set_fixed(SketchEditor& e, bool on) {
  if (selection_is_empty(e.selection)) return;
  sketch::set_fixed(e.sketch, e.selection.items, on);
  clear_selection(e.selection);
  commit_sketch_step(e);
}

void detach_selected_points(SketchEditor& e) {
  // Runs on any selection: a selection with no linked point still says so, with a count of 0.
  const std::size_t count = sketch::unlink_points(e.sketch, e.selection.items);
  clear_selection(e.selection);
  commit_sketch_step(e);
  // Set after the commit, whose solve status would otherwise replace this message.
  set_editor_status(e,
                    fmt::format("{} {}", count,
                                i18n::ui("point(s) detache(s) de leur source", "point(s) detached from their source")),
                    StatusKind::Neutral);
}

bool selection_has_linked_point(const SketchEditor& e) {
  if (selection_is_empty(e.selection)) return false;
  // A point index outside the sketch counts as not linked.
  const auto points = sketch::selection_points(e.sketch, e.selection.items);
  return std::any_of(points.begin(), points.end(), [&](sketch::PointId p) {
    return p.index < e.sketch.points.size() && e.sketch.points[p.index].link.has_value();
  });
}

bool sketch_is_empty(const sketch::Sketch& s) { return sketch::is_empty_sketch(s); }

}  // namespace vx::app
