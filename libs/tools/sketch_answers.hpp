#pragma once
// What sketch_info answers and what constrain and dimension read: the JSON record of each sketch item,
// constraint and driven dimension, constraint and dimension words turned into constraints, the check
// that refuses a conflicting or redundant addition, and the solve status object.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sketch/records/sketch_records.hpp"
#include "tools/args.hpp"

namespace vx::sketch {
struct SolveReport;
}

namespace vx::tools {

// The expression that drives a dimension field ("c3"), when a binding does.
using BindingLookup = std::function<std::optional<std::string>(std::string_view field)>;

Json sketch_line_record(const sketch::Sketch& s, const sketch::Line& line, std::size_t index);
Json sketch_circle_record(const sketch::Sketch& s, const sketch::Circle& circle, std::size_t index);
Json sketch_arc_record(const sketch::Sketch& s, const sketch::Arc& arc, std::size_t index);
Json sketch_spline_record(const sketch::Sketch& s, const sketch::Spline& spline, std::size_t index);
Json sketch_constraint_record(const sketch::Sketch& s, const sketch::Constraint& c, std::size_t index,
                              const BindingLookup& bindings);
Json driven_dimension_record(const sketch::Sketch& s, const sketch::Constraint& c, std::size_t index);

// Points of the fix and unfix words: a line gives both ends, a circle or arc its centre, a spline its points.
struct FixRequest {
  std::vector<std::uint64_t> points;
  bool fix = true;
  bool operator==(const FixRequest&) const = default;
};
using ConstraintRequest = std::variant<sketch::Constraint, FixRequest>;

Read<ConstraintRequest> constraint_from_word(const sketch::Sketch& s, std::string_view word,
                                             std::span<const SketchItemRef> refs);
// `value` in millimetres, or degrees for an angle; without it the present size is kept.
Read<sketch::Constraint> dimension_from_word(const sketch::Sketch& s, std::optional<std::string_view> word,
                                             std::span<const SketchItemRef> refs, std::optional<double> value);
// The refusal of a segment's length too small to keep its two ends apart (a null segment), with the
// range taken; none for any other constraint or value.
std::optional<std::string> null_length_refusal(const sketch::Constraint& c);
// Solves a copy: the refusal text when the constraint at `index` conflicts with or repeats the others. A raised
// `stop` ends that solve, the answer then meaning nothing.
std::optional<std::string> check_new_constraint(const sketch::Sketch& s, std::size_t index,
                                                const std::atomic<bool>* stop = nullptr);

Json solve_status_json(const sketch::SolveReport& report);
// The whole sketch_info object, with the status of a solve of a copy; a raised `stop` ends that solve, the
// object then meaning nothing.
Json sketch_summary(const sketch::Sketch& s, const BindingLookup& bindings, const std::atomic<bool>* stop = nullptr);

}  // namespace vx::tools
