#pragma once
// Small record operations of parts, assemblies and sketches: a new empty part, new mates with default names, removing a
// component with its mates, mate element labels, assembly nesting, unused sketch links and the
// effective size of a thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-model/document/document.hpp"

namespace vx::doc {

// A part that holds only its name: no features or lists, nothing optional, the default study, empty
// properties and feature ids from 1. A linked part is saved in this form with its link.
Part new_part(std::string_view name);

// An id none of `used` holds: the counter, or one above every id in use when it lags behind them (a
// hand-made or merged assembly); from 1. When the ids reach the top of the range, the smallest free id.
std::uint32_t fresh_id(std::vector<std::uint32_t> used, std::uint32_t counter);

// Kind by its index in `MateKind` (Distance and Angle carry `value`); nothing for an index beyond
// the kinds. The name is French whatever the language.
std::optional<std::uint32_t> append_mate(Assembly& assembly, std::size_t kind, double value, MateRef a, MateRef b);
// Also removes every mate that holds on to the component or to one under it.
void remove_component(Assembly& assembly, ComponentId id);
std::string mate_element_label(const MateRef& ref);

// True when `source` is the target assembly or an assembly that contains it. Ends on any graph,
// cycles included (an assembly is entered once); indices beyond the list give false.
bool assembly_contains(const Document& document, Index target, const ComponentSource& source);
// True when another assembly holds assembly i, directly or through its sub-assemblies.
bool assembly_used_by_another(const Document& document, Index i);

// Drops the links no point uses and renumbers the points' links.
void prune_sketch_links(SketchFeature& sketch);

struct ThreadSize {
  double diameter = 0.0;
  double pitch = 0.0;
  bool operator==(const ThreadSize&) const = default;
};
// Values of 0 or less in the feature take the standard ones of the measured diameter.
ThreadSize thread_size(const ThreadFeature& thread, double measured_diameter);

}  // namespace vx::doc
