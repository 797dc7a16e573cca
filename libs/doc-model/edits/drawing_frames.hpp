#pragma once
// The 3D frame in which a drawing view projects the model, its effective scale, the sheet position
// that keeps a derived view in line with its parent, and whether it is pictorial. Pure queries.
#include <array>
#include <optional>

#include "doc-model/records/drawing_records.hpp"

namespace vx::doc {

struct Frame {
  Vec3 n{};  // toward the viewer
  Vec3 x{};  // right
  Vec3 y{};  // up
  bool operator==(const Frame&) const = default;
};

enum class FrameState { Resolved = 0, Cut = 1, Unresolved = 2 };

struct SectionFrame {
  Vec3 origin{};     // on the cut plane
  Vec3 normal{};     // the section view looks along it
  Vec3 direction{};  // of the cut line
  Frame frame;
  bool operator==(const SectionFrame&) const = default;
};

struct ViewFrame {
  Frame frame;
  FrameState state = FrameState::Unresolved;
  Vec3 cut_origin{};
  Vec3 cut_normal{};
  Vec3 cut_direction{};
  bool operator==(const ViewFrame&) const = default;
};

Frame frame_from_direction(const Vec3& direction, const Vec3& up);
Frame projected_view_frame(const Frame& parent, std::array<std::int8_t, 2> side, bool first_angle);
std::optional<SectionFrame> section_view_frame(const Frame& parent, const std::array<Vec2, 2>& line, std::int8_t look);

const DrawingView* find_view(const Sheet& sheet, std::uint32_t id);
ViewFrame view_orientation(const Sheet& sheet, std::uint32_t id, bool third_angle, unsigned depth = 0);
double effective_view_scale(const Sheet& sheet, std::uint32_t id);
std::optional<Vec2> aligned_view_position(const Sheet& sheet, std::uint32_t id, unsigned depth = 0);
// Where a section view placed at `at` stands, its parent at `parent` and its cutting line `line` (parent view
// coordinates): within 22.5 degrees of the line through the parent along the cut's normal, on that line,
// lined up with its parent; beside the parent, within 5 degrees of the line through it along the cut, on
// that line; elsewhere, where it was placed (its letters name it there).
Vec2 aligned_section_position(Vec2 parent, const std::array<Vec2, 2>& line, Vec2 at);
bool view_is_pictorial(const Sheet& sheet, std::uint32_t id);

}  // namespace vx::doc
