#pragma once
// The ribbon's fitting arithmetic, pure: the ribbon is measured in one frame and laid out in the next
// from those measures. Groups share the available width in proportion to their natural widths; inside a
// group the last tools turn compact (rank 0 first, then rank 1) until the group fits, and two compact
// tools stack in one column when both fit in the row's height.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::gui::chrome {

struct Size {
  float w = 0.0f;
  float h = 0.0f;
  bool operator==(const Size&) const = default;
};

// A tool's key: its id's hash and how many tools of that id came before it this frame. The user's tool
// order is kept as texts, "id#n", read into keys once per pass.
struct RibbonToolKey {
  std::uint64_t id = 0;
  std::uint32_t count = 0;
  bool operator==(const RibbonToolKey&) const = default;
};

std::uint64_t ribbon_tool_id_hash(std::string_view id);
RibbonToolKey ribbon_tool_key(std::string_view id, std::size_t count);
// The key of an "id#n" text; none when the text has no count after its last "#".
std::optional<RibbonToolKey> ribbon_tool_key(std::string_view text);
// "id#n": the n-th tool of that id in this frame, counted from 0.
std::string ribbon_tool_key_text(std::string_view id, std::size_t count);

struct RibbonToolMeasure {
  RibbonToolKey key{};
  Size large{};
  Size compact{};
  std::uint8_t shrink_rank = 0;  // 0 turns compact first, then 1; any other rank never
  bool operator==(const RibbonToolMeasure&) const = default;
};

using RibbonSection = std::vector<RibbonToolMeasure>;

struct RibbonGroupMeasure {
  std::vector<RibbonSection> sections{};
  float extra_width = 0.0f;
  float min_width = 0.0f;
  bool operator==(const RibbonGroupMeasure&) const = default;
};

struct RibbonToolPlacement {
  RibbonToolKey key{};
  float x = 0.0f, y = 0.0f;  // from the section's top-left corner
  float w = 0.0f, h = 0.0f;
  bool compact = false;
  bool operator==(const RibbonToolPlacement&) const = default;
};

struct SectionLayout {
  std::vector<RibbonToolPlacement> placements{};
  float width = 0.0f;
  float height = 0.0f;
};

SectionLayout layout_ribbon_section(std::span<const RibbonToolMeasure> tools, std::span<const RibbonToolKey> compact,
                                    float gap, bool allow_stacking);

// The group's width with every tool large.
float ribbon_group_width(const RibbonGroupMeasure& group, float gap);

// The group's width with every tool that may turn compact compact.
float ribbon_group_least_width(const RibbonGroupMeasure& group, float gap, bool allow_stacking);

// One width per group; shrunk in proportion when the groups do not fit, never widened, and never below a
// group's least width (the others then share what is left in proportion).
std::vector<float> fit_ribbon_group_widths(std::span<const RibbonGroupMeasure> groups, float available, float gap,
                                           float spacing, bool allow_stacking = false);

// The layout of each section of the group. `order` is the user's tool order: the tools it names are
// rearranged among their own positions in its order. With `fit` clear no tool turns compact.
std::vector<SectionLayout> fit_ribbon_group(const RibbonGroupMeasure& group, std::span<const RibbonToolKey> order,
                                            bool fit, float allotted, float gap, bool allow_stacking);

// Equal within half a pixel in every width and size, with the same keys and ranks: the next frame can
// lay out from the earlier measures without building again.
bool ribbon_measures_equal(std::span<const RibbonGroupMeasure> a, std::span<const RibbonGroupMeasure> b);

}  // namespace vx::gui::chrome
