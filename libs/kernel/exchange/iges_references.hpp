#pragma once
// The references between the entities of an IGES file, and the walk that refuses what the kernel's reader
// would follow without end: a loop, a nesting too deep, instances unfolding into too many occurrences.
// The same walk checks the file's text before the kernel reads it and the kernel's own parse of it
// before its transfer, which is where the reader recurses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vx::kernel::exchange {

// The deepest an entity's references may nest (subfigures instancing subfigures, a transformation
// matrix over another, a group in a group, a surface's curves...). The kernel's reader recurses along
// them and composes each placement again at every level; real files nest a few levels.
inline constexpr std::size_t kIgesNestingLimit = 100;
// The most occurrences the instances of one entity may unfold into (subfigure, solid and group
// instances, each counted as often as its definitions are instanced): the kernel makes every one.
inline constexpr std::uint64_t kIgesOccurrenceLimit = 1'000'000;

// The entity types whose references are followed, and only the parameters that point to other entities
// (by their directory entry's number); every other parameter is a value. Every entity's transformation
// matrix is followed too.
bool iges_followed_type(std::uint32_t type);
// Whether an entity's references place what they point to once more (an instance and its definition, a
// definition and its members, a group and its members, a boolean tree and its operands).
bool iges_instancing_type(std::uint32_t type, std::uint32_t form);

// Entity k's references are edges[first_edge[k]] to edges[first_edge[k + 1] - 1]: the entity referred to
// (an index below the count) and whether the reference places it once more (an instance and its
// definition, a definition and its members, a group and its members).
struct IgesReferences {
  std::vector<std::size_t> first_edge{0};
  std::vector<std::pair<std::size_t, bool>> edges;

  std::size_t size() const { return first_edge.size() - 1; }
  void refer(std::size_t to, bool instancing) { edges.emplace_back(to, instancing); }
  void end_entity() { first_edge.push_back(edges.size()); }
};

struct IgesReferenceFault {
  enum class Kind : std::uint8_t { Loop, TooDeep, TooMany };
  Kind kind = Kind::Loop;
  std::size_t entity = 0;  // its index: directory entry 2 * entity + 1
};

// The first fault met, depth first from the first entity, without recursion; none for a sound file.
std::optional<IgesReferenceFault> iges_reference_fault(const IgesReferences& references);

}  // namespace vx::kernel::exchange
