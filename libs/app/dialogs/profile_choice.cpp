/*
 * Finds which sketch selections a feature holds and applies picks in the view to them. A slot
 * pairs a sketch id with a pointer to the feature's own list, either seed points for closed
 * regions or curve keys, so one piece of picking code can serve many feature kinds. A caller gets
 * the slots, then hands a slot's list to the matching pick function, which edits the feature in
 * place.
 */
#include "app/dialogs/profile_choice.hpp"

#include <algorithm>

#include "app/base/name_lists.hpp"
#include "features/regions.hpp"

namespace vx::app {

namespace {

namespace fk = doc::feature_kind;
using Kind = ProfileSlotKind;

ProfileSlot closed(doc::FeatureId sketch, std::vector<doc::Vec2>& points) {
  return {Kind::ClosedProfiles, sketch, &points, nullptr};
}
ProfileSlot curves(doc::FeatureId sketch, std::vector<std::string>& keys) {
  return {Kind::CurveKeys, sketch, nullptr, &keys};
}

// A path given by a sketch (not by edges) whose sketch is set.
doc::path_ref::Sketch* sketch_path(doc::PathRef& path) {
  auto* s = std::get_if<doc::path_ref::Sketch>(&path);
  // Id 0 marks a sketch not chosen yet, and such a path offers no slot.
  return s && s->sketch.value != 0 ? s : nullptr;
}

}  // namespace

// The slots point into `kind`: they are valid while it lives and keeps the same alternative. A
// kind not listed here gives an empty result. Where there are both, the profile comes before the
// path.
std::vector<ProfileSlot> profile_slots(doc::FeatureKind& kind) {
  std::vector<ProfileSlot> out;
  if (auto* e = std::get_if<fk::Extrude>(&kind)) {
    out.push_back(closed(e->value.sketch, e->value.profiles));
  } else if (auto* r = std::get_if<fk::Revolve>(&kind)) {
    out.push_back(closed(r->value.sketch, r->value.profiles));
  } else if (auto* m = std::get_if<fk::Emboss>(&kind)) {
    out.push_back(closed(m->value.sketch, m->value.profiles));
  } else if (auto* s = std::get_if<fk::Sweep>(&kind)) {
    out.push_back(closed(s->value.profile, s->value.profiles));
    out.push_back(curves(s->value.path, s->value.path_curves));
  } else if (auto* b = std::get_if<fk::Rib>(&kind)) {
    out.push_back(curves(b->value.sketch, b->value.curves));
  } else if (auto* p = std::get_if<fk::Pipe>(&kind)) {
    out.push_back(curves(p->value.path, p->value.path_curves));
  } else if (auto* t = std::get_if<fk::Split>(&kind)) {
    // In its other form a split may still store a sketch, which must not be offered for picking.
    if (t->value.by_sketch) out.push_back(curves(t->value.sketch, t->value.curves));
  } else if (auto* n = std::get_if<fk::Pattern>(&kind)) {
    if (n->value.path)
      if (auto* path = sketch_path(*n->value.path)) out.push_back(curves(path->sketch, path->curves));
  } else if (auto* c = std::get_if<fk::Construction>(&kind)) {
    // Both path-based constructions share the code below; the variant holds one alternative, so at
    // most one of the two tests sets the pointer.
    doc::PathRef* along = nullptr;
    if (auto* plane = std::get_if<doc::construction::PathPlane>(&c->value)) along = &plane->path;
    if (auto* point = std::get_if<doc::construction::PathPoint>(&c->value)) along = &point->path;
    if (along)
      if (auto* path = sketch_path(*along)) out.push_back(curves(path->sketch, path->curves));
  } else if (auto* f = std::get_if<fk::Surface>(&kind)) {
    if (auto* x = std::get_if<doc::surface_op::Extrude>(&f->value)) out.push_back(curves(x->sketch, x->curves));
    if (auto* v = std::get_if<doc::surface_op::Revolve>(&f->value)) out.push_back(curves(v->sketch, v->curves));
    if (auto* w = std::get_if<doc::surface_op::Sweep>(&f->value)) {
      out.push_back(curves(w->profile, w->profile_curves));
      out.push_back(curves(w->path, w->path_curves));
    }
  }
  return out;
}

std::vector<doc::FeatureId> profile_slot_sketches(const doc::FeatureKind& kind) {
  // Collecting slots needs a mutable feature, so a copy is used. Its pointers die with it, and
  // only the ids leave. A sketch that serves as both profile and path is listed twice.
  doc::FeatureKind copy = kind;
  std::vector<doc::FeatureId> out;
  for (const ProfileSlot& slot : profile_slots(copy)) out.push_back(slot.sketch);
  return out;
}

void apply_curve_pick(std::vector<std::string>& choice, std::vector<std::string> picked, bool add, bool replace) {
  // Replace is tested first and so wins when both flags are set.
  if (replace) {
    choice = std::move(picked);
    return;
  }
  if (add) {
    // Adding works as a toggle on the whole group. With a, b, c chosen, picking a and b leaves c,
    // whereas picking c and d gives a, b, c, d. An empty pick changes nothing.
    const bool all_chosen = !picked.empty() && !choice.empty() &&
                            std::ranges::all_of(picked, [&](const std::string& k) { return name_in_list(k, choice); });
    if (all_chosen) {
      std::erase_if(choice, [&](const std::string& k) { return name_in_list(k, picked); });
    } else {
      for (std::string& k : picked)
        if (!name_in_list(k, choice)) choice.push_back(std::move(k));
    }
    return;
  }
  // A plain pick of exactly the current choice clears it. The order counts: b, a picked over a, b
  // replaces it instead.
  if (choice == picked) choice.clear();
  else choice = std::move(picked);
}

bool region_holds(const features::ProfileRegion& region, doc::Vec2 point) {
  const features::Point2 p{point[0], point[1]};
  // The test runs on the polygon made from the outer loop; a point inside one of the holes is then
  // ruled out.
  if (!features::polygon_contains(features::loop_polygon(region.outer), p)) return false;
  return std::ranges::none_of(region.holes, [&](const std::vector<features::NamedCurve>& hole) {
    return features::polygon_contains(features::loop_polygon(hole), p);
  });
}

void toggle_closed_profile(std::vector<doc::Vec2>& choice, const features::ProfileRegion& region, doc::Vec2 point) {
  // A region is recognised by the seeds lying in it, not by their coordinates, so a click anywhere
  // inside finds a seed placed elsewhere in the region.
  std::vector<doc::Vec2> inside;
  for (const doc::Vec2& seed : choice)
    if (region_holds(region, seed)) inside.push_back(seed);
  if (inside.empty()) {
    choice.push_back(point);
    return;
  }
  // All seeds in the region go at once; if one of two stayed, the region would still count as
  // chosen after the click.
  std::erase_if(choice, [&](const doc::Vec2& seed) { return std::ranges::find(inside, seed) != inside.end(); });
}

}  // namespace vx::app
