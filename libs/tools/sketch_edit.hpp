#pragma once
// The editing operations of sketch_edit on a working copy of a sketch: which arguments each reads, in
// which order, with which defaults, and which sketch routine it calls. Texts are French only but for
// the missing-argument and number texts. A failure leaves the copy part-changed: the caller drops it.
#include <string>
#include <string_view>
#include <vector>

#include "sketch/records/sketch_records.hpp"
#include "tools/args.hpp"

namespace vx::tools {

// One of fillet, chamfer, trim, extend, offset, mirror, circular_pattern, rectangular_pattern, scale,
// construction or centerline; the answer is the operation's own result object.
Read<Json> apply_sketch_edit(sketch::Sketch& s, std::string_view op, const Json& args);

// `axis`: an item name that must name a line ("x_axis" and "y_axis" are the sketch's axes).
Read<SketchItemRef> read_mirror_axis(const sketch::Sketch& s, const Json& args);
// The missing "radius" of a fillet, the missing "distance" of a chamfer.
std::string corner_size_missing_error(std::string_view op);

struct PatternStep {
  sketch::DVec2 direction;  // unit length
  std::uint64_t count = 2;
  double spacing = 10.0;  // from the first to the last instance
  bool operator==(const PatternStep&) const = default;
};
// `key` ("first" or "second"): an object {vector: [x, y], count, spacing}.
Read<PatternStep> read_pattern_direction(const Json& args, std::string_view key);

// The references sorted by kind, in the order given; points reached through a suffix go to the points.
sketch::SketchSelection group_sketch_refs(const std::vector<SketchItemRef>& refs);

// For each constraint of the sketch before an edit, the first unused one after it with the same full text;
// else, for a dimension the edit changed (scaled, trimmed), the first unused dimension of its kind on its
// own entities carried through the edit's point map; else none, and its binding goes rather than moving
// to another dimension.
sketch::ConstraintMap constraint_index_map(const sketch::Sketch& before, const sketch::Sketch& after);

}  // namespace vx::tools
