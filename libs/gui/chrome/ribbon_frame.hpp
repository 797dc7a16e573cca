#pragma once
// The ribbon's record of one pass, in the toolkit's memory: the ribbon is measured in one pass and laid
// out in the next from those measures. Tools drawn back to back form a run; each group's runs are laid
// out (compact tools, stacking, the user's order) when the group begins, from the measures of the last
// finished pass of the same ribbon. Also kept there: the ribbon scale and the help request that a tool
// posts for the help sheet.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/chrome/ribbon_fit.hpp"
#include "pennox/core/context.hpp"
#include "pennox/core/touch.hpp"

namespace vx::gui::chrome {

// A tool's measures: large and compact sizes; rank 0 (a disabled tool) turns compact before rank 1.
using ToolMeasure = RibbonToolMeasure;
// A group's measures: its runs; `extra_width` is the width of what is not a tool, `min_width` the width
// of the title row (the group is never narrower).
using GroupMeasure = RibbonGroupMeasure;
using RunLayout = SectionLayout;

struct HelpRequest {
  std::string label{};
  std::string icon{};
  std::optional<std::string> extra{};  // none when a ribbon tool posts it
  pennox::Rect rect{};
  bool operator==(const HelpRequest&) const = default;
};

struct RibbonPassInput {
  std::string key{};
  std::vector<RibbonToolKey> order{};  // the user's tool order of this ribbon
  bool fit = true;                   // clear: no group is compacted
  float available = 0.0f;            // points
  float tool_gap = 2.0f;             // 2 × scale
  float group_gap = 7.0f;            // the item spacing between groups + 3
  bool stacking = true;
  std::vector<GroupMeasure> previous{};
  // The stored measures' revision `previous` was taken at (take_ribbon_measures); 0 when not known.
  std::uint64_t previous_revision = 0;
};

struct RibbonFrame {
  enum class GroupState : std::uint8_t { None, Begun, RunOpen };
  GroupState state = GroupState::None;
  std::size_t run = 0;
  const std::vector<RunLayout>* layouts = nullptr;  // the current group's, kept in the memory; none without
  // Every group's layouts, looked up once per pass: the pass input is compared whole to find them.
  const std::vector<std::vector<RunLayout>>* fitted = nullptr;
  std::vector<RibbonSection> runs{};
  std::vector<float> run_widths{};
  pennox::Vec2 run_origin{};  // where the run's rectangle starts once it took its space
  std::optional<pennox::Vec2> after_last{};
  bool run_space_taken = false;
  RibbonPassInput input{};
  float scale = 1.0f;  // the published ribbon scale when the pass started
  std::optional<pennox::FontId> label_font{};  // the tools' labels', found by the pass's first tool
  std::vector<pennox::Id>* dragging = nullptr;  // the tools' drag flags, found by the pass's first tool
  std::optional<pennox::LongPress> long_press{};  // the frame's, read when the pass started
  std::vector<GroupMeasure> measures{};
  std::optional<std::vector<RibbonToolKey>> pending_order{};
  // How many tools of each name came so far, found by the name's hash; the names are the content's,
  // which outlives the pass.
  struct NameCount {
    std::uint64_t hash = 0;
    std::uint32_t count = 0;
    std::string_view name{};
  };
  std::vector<NameCount> name_counts{};
  // Emptied lists with their room, from an earlier pass, taken for the runs and groups of this one.
  std::vector<RibbonSection> spare_runs{};
  std::vector<std::vector<RibbonSection>> spare_groups{};
};

void start_ribbon_pass(pennox::Context& ctx, RibbonPassInput input);
// The stored measures moved out for a pass that stores its own at its end (an empty list left meanwhile).
std::vector<GroupMeasure> take_ribbon_measures(pennox::Context& ctx, std::string_view key);
// The same with the revision they were stored at. Every store is a new revision, unless the caller says
// the measures are exactly those of `same_as` (never 0): the layouts fitted to a revision are then kept
// without comparing the measures again. Revisions are never reused, for any key.
std::vector<GroupMeasure> take_ribbon_measures(pennox::Context& ctx, std::string_view key, std::uint64_t& revision);
void store_ribbon_measures(pennox::Context& ctx, std::string_view key, std::vector<GroupMeasure> measures,
                           std::uint64_t same_as = 0);
// Moves the record out; none when no pass started since the last take.
std::optional<RibbonFrame> take_ribbon_frame(pennox::Context& ctx);
// A taken record handed back once done with, so that the next pass builds its lists in their room.
void recycle_ribbon_frame(pennox::Context& ctx, RibbonFrame frame);
// The record of the pass under way, none outside one: a tool looks it up once and hands it on.
RibbonFrame* active_ribbon_frame(pennox::Context& ctx);

// The published ribbon scale; callers use 1.0 without one.
std::optional<float> ribbon_scale(pennox::Context& ctx);
pennox::Id ribbon_scale_id();
void publish_ribbon_scale(pennox::Context& ctx, pennox::Id id, float scale);
// Takes the published scale back once the ribbon is built: a reader outside it finds none.
void withdraw_ribbon_scale(pennox::Context& ctx);

// False outside a ribbon pass (and nothing changes then).
bool begin_ribbon_group(pennox::Context& ctx);
void end_ribbon_group(pennox::Context& ctx, float contents_width, float title_width);

struct ToolRegistration {
  RibbonToolKey key{};
  std::size_t run = 0;
  pennox::Vec2 run_origin{};
  bool run_space_taken = false;
  Size run_size{};  // the run's layout size, or the tool's large size when the group has no layout
  bool placed = false;  // the run's layout holds the tool
  RibbonToolPlacement placement{};
};

// None outside a pass or a group. `late` is the tool's enabled flag: late tools turn compact last. The
// pass keeps `name` (not a copy) until it ends.
std::optional<ToolRegistration> register_ribbon_tool(pennox::Context& ctx, std::string_view name, pennox::Vec2 cursor,
                                                     Size large, Size compact, bool late);
std::optional<ToolRegistration> register_ribbon_tool(RibbonFrame& frame, std::string_view name, pennox::Vec2 cursor,
                                                     Size large, Size compact, bool late);
// The same into `out`, false (and `out` left as it was) outside a group; `placement` is written only when
// `placed`.
bool register_ribbon_tool(RibbonFrame& frame, std::string_view name, pennox::Vec2 cursor, Size large, Size compact,
                          bool late, ToolRegistration& out);
// After the tool took its place: the cursor there, and the width it took when it took any.
void note_tool_allocation(pennox::Context& ctx, pennox::Vec2 after, bool took_space, float width_taken,
                          std::size_t run, float item_spacing);
void note_tool_allocation(RibbonFrame& frame, pennox::Vec2 after, bool took_space, float width_taken,
                          std::size_t run, float item_spacing);
// The run's rectangle starts here (the first of its tools to be drawn took the run's space).
void note_run_origin(pennox::Context& ctx, pennox::Vec2 origin);
void note_run_origin(RibbonFrame& frame, pennox::Vec2 origin);

struct DropOrder {
  std::vector<RibbonToolKey> order{};  // the run's keys with the dragged one moved
  float marker_x = 0.0f;
  bool operator==(const DropOrder&) const = default;
};
// None without a pass, or when the dragged key is not placed in the current run.
std::optional<DropOrder> ribbon_drop_order(pennox::Context& ctx, RibbonToolKey key, float pointer_x);
void set_pending_ribbon_order(pennox::Context& ctx, std::vector<RibbonToolKey> order);
// The keys' "id#n" texts, from the names the pass's tools gave; a key no tool of the pass gave is left out.
std::vector<std::string> ribbon_key_texts(const RibbonFrame& frame, std::span<const RibbonToolKey> keys);

void help_request(pennox::Context& ctx, HelpRequest request);
pennox::Id help_request_id();
std::optional<HelpRequest> take_help_request(pennox::Context& ctx, pennox::Id id);

}  // namespace vx::gui::chrome
