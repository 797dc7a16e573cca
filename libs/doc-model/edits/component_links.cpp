/*
 * Walks the tree below a component source by recursion, with assemblies as nodes and parts as
 * leaves, either emptying and counting the links it meets or stopping at the first one found. Both
 * walks look items up by index in the caller's lists, and clearing changes those lists in place.
 * Separately, a JSON array is turned into component ids one element at a time, through a position
 * that the caller holds between steps.
 */
#include "doc-model/edits/component_links.hpp"

#include <limits>
#include <variant>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::doc {

namespace {

// Tells whether there was something to clear, so that the result can be counted. A second call on
// the same value returns false and adds nothing.
template <class T>
bool clear(std::optional<T>& v) {
  const bool was = v.has_value();
  v.reset();
  return was;
}

// The features themselves stay in the part; only their external source is emptied. Kinds other
// than constructions and sketches are passed over.
BrokenLinks break_part(Part& part) {
  BrokenLinks out;
  out.links = clear(part.link) ? 1 : 0;
  for (Feature& f : part.features) {
    if (auto* c = std::get_if<feature_kind::Construction>(&f.kind)) {
      if (auto* ext = std::get_if<construction::External>(&c->value)) out.references += clear(ext->value.source);
    } else if (auto* s = std::get_if<feature_kind::Sketch>(&f.kind)) {
      for (SketchLink& link : s->value.links) {
        if (auto* e = std::get_if<link_source::External>(&link.source)) {
          out.references += clear(e->value.source);
        } else if (auto* x = std::get_if<link_source::Crossing>(&link.source)) {
          // One level only: a crossing over a crossing is left alone.
          if (auto* inner = std::get_if<link_source::External>(&*x->source))
            out.references += clear(inner->value.source);
        }
      }
    }
  }
  return out;
}

bool part_is_linked(const Part& part) {
  if (part.link) return true;
  for (const Feature& f : part.features) {
    if (auto* c = std::get_if<feature_kind::Construction>(&f.kind))
      if (auto* ext = std::get_if<construction::External>(&c->value))
        if (ext->value.source) return true;
  }
  return false;
}

}  // namespace

BrokenLinks break_source_links(std::vector<Part>& parts, std::vector<Assembly>& assemblies,
                               const ComponentSource& source, std::size_t depth) {
  // Both lambdas spell out BrokenLinks as return type because a bare {} gives nothing to deduce it
  // from.
  return std::visit(record::overloaded{[&](const component_source::Part& p) -> BrokenLinks {
                                         if (p.value >= parts.size()) return {};
                                         return break_part(parts[p.value]);
                                       },
                                       [&](const component_source::Assembly& a) -> BrokenLinks {
                                         // Counting from a start depth of 0, assemblies at depths
                                         // 0 to 15 are handled and one at 16 adds nothing, while a
                                         // part directly inside the one at 15 is still cleared.
                                         // The limit also ends the recursion when assemblies
                                         // contain one another.
                                         if (depth > kMaxLinkDepth || a.value >= assemblies.size()) return {};
                                         BrokenLinks out;
                                         out.links = clear(assemblies[a.value].link) ? 1 : 0;
                                         // Sources as they are before anything below changes (the walk may reach this
                                         // assembly's own list again).
                                         std::vector<ComponentSource> children;
                                         for (const Component& c : assemblies[a.value].components)
                                           children.push_back(c.source);
                                         // An assembly reached a second time has no link left, so
                                         // it is not counted twice, though its children are walked
                                         // again.
                                         for (const ComponentSource& child : children) {
                                           BrokenLinks sub = break_source_links(parts, assemblies, child, depth + 1);
                                           out.links += sub.links;
                                           out.references += sub.references;
                                         }
                                         return out;
                                       }},
                    source);
}

bool source_is_linked(const std::vector<Part>& parts, const std::vector<Assembly>& assemblies,
                      const ComponentSource& source, std::size_t depth) {
  return std::visit(record::overloaded{[&](const component_source::Part& p) {
                                         return p.value < parts.size() && part_is_linked(parts[p.value]);
                                       },
                                       [&](const component_source::Assembly& a) {
                                         // Same bound as in break_source_links, so an assembly too
                                         // deep to be cleared is not reported as linked either.
                                         if (depth > kMaxLinkDepth || a.value >= assemblies.size()) return false;
                                         const Assembly& as = assemblies[a.value];
                                         if (as.link) return true;
                                         for (const Component& c : as.components)
                                           if (source_is_linked(parts, assemblies, c.source, depth + 1)) return true;
                                         return false;
                                       }},
                    source);
}

// The position moves only when an id is returned. Past the last element the default step, of kind
// End, comes back; an error leaves the position on the offending element, so calling again gives
// the same error.
ComponentPathStep next_component_id(const std::vector<record::Json>& elements, std::size_t& position,
                                    std::string_view key) {
  ComponentPathStep step;
  if (position >= elements.size()) return step;
  const record::Json& e = elements[position];
  // A non-negative integer may be held as signed, so both forms are accepted. The sign is tested
  // before the unsigned read below, which would turn -1 into a huge value.
  if (e.is_number_unsigned() || (e.is_number_integer() && e.get<std::int64_t>() >= 0)) {
    const std::uint64_t value = e.get<std::uint64_t>();
    // A wider value cut to 32 bits would name another component.
    if (value > std::numeric_limits<std::uint32_t>::max()) {
      step.kind = ComponentPathStep::Kind::Error;
      step.error = fmt::format(
          fmt::runtime(i18n::model("identifiant de composant invalide : {}", "invalid component id: {}")), value);
      return step;
    }
    step.kind = ComponentPathStep::Kind::Id;
    // Nothing is lost in this cast: 4294967295 still passes, while 4294967296, which would be cut
    // to 0, has already returned an error.
    step.id = static_cast<std::uint32_t>(value);
    ++position;
    return step;
  }
  step.kind = ComponentPathStep::Kind::Error;
  step.error = fmt::format("{} : identifiants de composants attendus", key);  // the one text, in both languages
  return step;
}

std::expected<std::vector<std::uint32_t>, std::string> component_id_list(const record::Json& array,
                                                                         std::string_view name) {
  std::vector<record::Json> elements;
  // A value that is not an array leaves the list empty, so the first step is End and the result is
  // an empty path, not an error.
  if (array.is_array()) elements.assign(array.begin(), array.end());
  std::vector<std::uint32_t> ids;
  std::size_t position = 0;
  for (;;) {
    ComponentPathStep step = next_component_id(elements, position, name);
    if (step.kind == ComponentPathStep::Kind::End) return ids;
    if (step.kind == ComponentPathStep::Kind::Error) return std::unexpected(std::move(step.error));
    ids.push_back(step.id);
  }
}

}  // namespace vx::doc
