/*
 * Edits and queries the records of a document in place: mates, components, sketch links and the
 * nesting of assemblies. A new mate's id comes from both the ids in use and the stored counter, so
 * neither a stale counter nor a used top value yields an id that another mate holds. Links and
 * assemblies are referred to by index, so dropping links also means renumbering the points that
 * use them.
 */
#include "doc-model/edits/model_helpers.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "doc-model/tables/iso_threads.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::doc {

namespace {

// The position here is the kind number that append_mate takes, so the order must match the cases
// of mate_kind_of. The assertion below checks how many names there are, not their order.
constexpr std::string_view MATE_NAMES[] = {"Coincidence", "Alignement", "Coaxialite",      "Distance",
                                           "Angle",       "Parallele",  "Perpendiculaire", "Tangence"};
static_assert(std::size(MATE_NAMES) == std::variant_size_v<MateKind>);

// The value matters for distance and angle only. The default case stands for 7, since append_mate
// refuses 8 and above first.
MateKind mate_kind_of(std::size_t kind, double value) {
  switch (kind) {
    case 0: return mate_kind::Coincident{};
    case 1: return mate_kind::Align{};
    case 2: return mate_kind::Coaxial{};
    case 3: return mate_kind::Distance{value};
    case 4: return mate_kind::Angle{value};
    case 5: return mate_kind::Parallel{};
    case 6: return mate_kind::Perpendicular{};
    default: return mate_kind::Tangent{};
  }
}

bool starts_with_component(const MateRef& ref, ComponentId id) { return !ref.path.empty() && ref.path.front() == id; }

template <class S>
void prune_points(S& sketch, std::vector<SketchLink>& links) {
  // The test depends on S, which is why this is a template: for a sketch type without linked
  // points, this branch is dropped instead of failing to compile.
  if constexpr (requires { sketch.points.front().link->source; }) {
    std::vector<bool> used(links.size(), false);
    for (const auto& p : sketch.points)
      if (p.link && p.link->source < links.size()) used[p.link->source] = true;
    // Kept links close up in their old order: with three links and points using 0 and 2, link 2
    // becomes 1 and its points must follow.
    std::vector<std::uint64_t> renumbered(links.size(), 0);
    std::vector<SketchLink> kept;
    for (std::size_t i = 0; i < links.size(); ++i)
      if (used[i]) {
        renumbered[i] = kept.size();
        kept.push_back(std::move(links[i]));
      }
    for (auto& p : sketch.points) {
      if (!p.link) continue;
      // The first pass marked every index within the list, so only a point naming a link beyond it
      // loses its link.
      if (p.link->source < used.size() && used[p.link->source]) p.link->source = renumbered[p.link->source];
      else p.link.reset();
    }
    links = std::move(kept);
  } else {
    // A sketch without points uses no link.
    (void)sketch;
    links.clear();
  }
}

std::uint32_t fresh_mate_id(const Assembly& assembly) {
  std::vector<std::uint32_t> used;
  used.reserve(assembly.mates.size());
  for (const Mate& m : assembly.mates) used.push_back(m.id);
  return fresh_id(std::move(used), assembly.next_mate);
}

}  // namespace

std::uint32_t fresh_id(std::vector<std::uint32_t> used, std::uint32_t counter) {
  std::uint32_t id = std::max<std::uint32_t>(counter, 1);
  bool at_top = false;
  // No sorting is needed here, as id only rises. From counter 3 with 5, 2 and 7 in use it goes to
  // 6, then 8; the gap at 4 is not filled.
  for (std::uint32_t u : used) {
    if (u < id) continue;
    if (u == std::numeric_limits<std::uint32_t>::max()) at_top = true;
    else id = u + 1;
  }
  if (!at_top) return id;
  // With the top value in use, the lowest gap is given instead: 1, 2, 4 and 4294967295 give 3. The
  // early break relies on the sorted order; zeros and duplicates are passed over.
  std::sort(used.begin(), used.end());
  std::uint32_t free = 1;
  for (std::uint32_t u : used) {
    if (u > free) break;
    if (u == free) ++free;
  }
  return free;
}

std::optional<std::uint32_t> append_mate(Assembly& assembly, std::size_t kind, double value, MateRef a, MateRef b) {
  // Refused before anything changes, so a bad kind leaves the mates and the counter as they were.
  if (kind >= std::size(MATE_NAMES)) return std::nullopt;
  const std::uint32_t id = fresh_mate_id(assembly);
  // After id 4294967295 this wraps to 0, which fresh_id raises to 1.
  assembly.next_mate = id + 1;
  std::string name;
  // Unlike ids, names fill gaps: with Distance1 and Distance3 present, the next is Distance2.
  for (std::uint64_t n = 1;; ++n) {
    name = fmt::format("{}{}", MATE_NAMES[kind], n);
    if (std::none_of(assembly.mates.begin(), assembly.mates.end(), [&](const Mate& m) { return m.name == name; }))
      break;
  }
  assembly.mates.push_back(
      Mate{id, std::move(name), mate_kind_of(kind, value), std::move(a), std::move(b), false, std::nullopt});
  return id;
}

void remove_component(Assembly& assembly, ComponentId id) {
  std::erase_if(assembly.components, [&](const Component& c) { return c.id == id; });
  // Only the first id of each path is compared, because an equal id further down belongs to a
  // component inside a sub-assembly.
  std::erase_if(assembly.mates,
                [&](const Mate& m) { return starts_with_component(m.a, id) || starts_with_component(m.b, id); });
}

std::string mate_element_label(const MateRef& ref) {
  using i18n::model;
  return std::visit(
      record::overloaded{
          [](const mate_element::Face& e) { return e.value.name; },
          [](const mate_element::Edge& e) { return fmt::format("{} | {}", e.value.faces[0], e.value.faces[1]); },
          [](const mate_element::Vertex& e) {
            // The two faces name the edge, and the number tells apart the vertices on it.
            return fmt::format("{} | {} ({})", e.edge.faces[0], e.edge.faces[1], static_cast<unsigned>(e.end));
          },
          [](const mate_element::Datum& e) { return feature_id_text(e.value); },
          [](const mate_element::Origin& e) {
            switch (static_cast<int>(e.value)) {
              case 0: return std::string(model("origine", "origin"));
              case 1: return std::string(model("axe X", "X axis"));
              case 2: return std::string(model("axe Y", "Y axis"));
              case 3: return std::string(model("axe Z", "Z axis"));
              case 4: return std::string(model("plan XY", "XY plane"));
              case 5: return std::string(model("plan XZ", "XZ plane"));
              case 6: return std::string(model("plan YZ", "YZ plane"));
              default: return std::string(model("repere", "frame"));
            }
          },
      },
      ref.element);
}

// Also true when the source is the target itself. A part source contains no assembly and gives
// false.
bool assembly_contains(const Document& document, Index target, const ComponentSource& source) {
  const auto* start = std::get_if<component_source::Assembly>(&source);
  if (!start || start->value >= document.assemblies.size()) return false;
  // Depth first in component order, with an explicit stack so that deep nestings cannot overflow.
  std::vector<bool> entered(document.assemblies.size(), false);
  std::vector<Index> stack{start->value};
  while (!stack.empty()) {
    const Index i = stack.back();
    stack.pop_back();
    if (i >= document.assemblies.size()) continue;
    if (i == target) return true;
    // Entering each assembly once keeps shared ones from being searched again and ends the loop
    // when assemblies contain one another.
    if (entered[i]) continue;
    entered[i] = true;
    const auto& components = document.assemblies[i].components;
    // Pushed in reverse so that the first component is popped first.
    for (auto c = components.rbegin(); c != components.rend(); ++c)
      if (const auto* sub = std::get_if<component_source::Assembly>(&c->source)) stack.push_back(sub->value);
  }
  return false;
}

bool assembly_used_by_another(const Document& document, Index i) {
  for (Index j = 0; j < document.assemblies.size(); ++j) {
    // An assembly reached through its own components does not count as used by another.
    if (j == i) continue;
    for (const Component& c : document.assemblies[j].components)
      if (assembly_contains(document, i, c.source)) return true;
  }
  return false;
}

Part new_part(std::string_view name) {
  Part part;
  part.name = std::string(name);
  return part;
}

void prune_sketch_links(SketchFeature& sketch) { prune_points(sketch.sketch, sketch.links); }

ThreadSize thread_size(const ThreadFeature& thread, double measured_diameter) {
  // The measured diameter matters only when the thread has no positive diameter of its own.
  const double diameter = thread.diameter > 0 ? thread.diameter : snap_metric_diameter(measured_diameter);
  // Looked up from the diameter settled above, not from the raw measurement, so that pitch and
  // diameter belong together.
  const double pitch = thread.pitch > 0 ? thread.pitch : metric_thread_row(diameter);
  return {diameter, pitch};
}

}  // namespace vx::doc
