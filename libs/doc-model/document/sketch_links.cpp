#include "doc-model/document/sketch_links.hpp"

#include <cstdint>
#include <limits>
#include <vector>

namespace vx::doc {

void compact_sketch_links(SketchFeature& feature) {
  constexpr std::uint64_t none = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> renumbered(feature.links.size(), none);
  for (const sketch::Point& p : feature.sketch.points)
    if (p.link && p.link->source < renumbered.size()) renumbered[p.link->source] = 0;
  std::vector<SketchLink> kept;
  for (std::size_t i = 0; i < feature.links.size(); ++i) {
    if (renumbered[i] == none) continue;
    renumbered[i] = kept.size();
    kept.push_back(std::move(feature.links[i]));
  }
  for (sketch::Point& p : feature.sketch.points) {
    if (!p.link) continue;
    if (p.link->source < renumbered.size()) p.link->source = renumbered[p.link->source];
    else p.link.reset();
  }
  feature.links = std::move(kept);
}

}  // namespace vx::doc
