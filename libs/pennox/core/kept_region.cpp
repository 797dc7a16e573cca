/*
 * Records what a region adds to a frame by noting positions at begin and copying everything past
 * them at end. While the region draws, taps on the memory and the texture cache collect its
 * responses and holds. A replay first checks that the pass stands as it did at begin, and only
 * then writes the copies into the draw list, the widget registry, the memory and the shape log,
 * and moves the Ui to its recorded end state. Calls must pair as begin and end around the drawing;
 * replay works only while a completed record is held.
 */
#include "pennox/core/kept_region.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "pennox/core/texture_cache.hpp"
#include "pennox/core/ui.hpp"

namespace vx::pennox {
namespace {

// The rectangle is compared byte by byte, so even 0.0 and -0.0 differ. That strictness can cost a
// replay but never lets a differing command through.
bool same_command(const ImDrawCmd& a, const ImDrawCmd& b) {
  return std::memcmp(&a.ClipRect, &b.ClipRect, sizeof a.ClipRect) == 0 && a.TextureId == b.TextureId &&
         a.VtxOffset == b.VtxOffset && a.IdxOffset == b.IdxOffset && a.ElemCount == b.ElemCount &&
         a.UserCallback == b.UserCallback && a.UserCallbackData == b.UserCallbackData;
}

bool same_header(const ImDrawCmdHeader& a, const ImDrawCmdHeader& b) {
  return std::memcmp(&a.ClipRect, &b.ClipRect, sizeof a.ClipRect) == 0 && a.TextureId == b.TextureId &&
         a.VtxOffset == b.VtxOffset;
}

// How a draw list stands before a region paints into it: a copy added there gives what the painting
// gave only where it stands the same way.
struct ListState {
  const ImDrawListSharedData* shared = nullptr;
  ImDrawListFlags flags = 0;
  float fringe = 0.0f;
  int vertices = 0, indices = 0, commands = 0;
  unsigned int current = 0;
  int clips = 0, textures = 0, channels = 0;
  ImDrawCmdHeader header{};
  // The commands from `base` on: the region may add to the last one, or drop it and add to the one
  // before when it was empty.
  int base = 0;
  std::vector<ImDrawCmd> tail;

  static ListState of(const ImDrawList& list) {
    ListState s;
    s.shared = list._Data;
    s.flags = list.Flags;
    s.fringe = list._FringeScale;
    s.vertices = list.VtxBuffer.Size;
    s.indices = list.IdxBuffer.Size;
    s.commands = list.CmdBuffer.Size;
    s.current = list._VtxCurrentIdx;
    s.clips = list._ClipRectStack.Size;
    s.textures = list._TextureIdStack.Size;
    s.channels = list._Splitter._Count;
    s.header = list._CmdHeader;
    // With five commands, base is 3 and the tail keeps commands 3 and 4; with one or none, base is
    // 0.
    s.base = std::max(0, list.CmdBuffer.Size - 2);
    s.tail.assign(list.CmdBuffer.Data + s.base, list.CmdBuffer.Data + list.CmdBuffer.Size);
    return s;
  }
  // Recorded indices and command offsets count from positions in the list, so the buffer sizes
  // must be equal, not just large enough, or the copies would refer to other vertices. An
  // unfinished path also refuses the match.
  bool matches(const ImDrawList& list) const {
    if (list._Data != shared || list.Flags != flags || list._FringeScale != fringe || list.VtxBuffer.Size != vertices ||
        list.IdxBuffer.Size != indices || list.CmdBuffer.Size != commands || list._VtxCurrentIdx != current ||
        list._ClipRectStack.Size != clips || list._TextureIdStack.Size != textures || list._Splitter._Count != channels ||
        list._Path.Size != 0 || !same_header(list._CmdHeader, header))
      return false;
    // The command counts were found equal above, so `base` plus the tail's length stays inside
    // this list.
    for (std::size_t i = 0; i < tail.size(); ++i)
      if (!same_command(list.CmdBuffer.Data[static_cast<std::size_t>(base) + i], tail[i])) return false;
    return true;
  }
};

}  // namespace

// The first group describes the pass before the region and serves as the condition for a replay;
// the second is what the replay gives back. `complete` separates a usable record from one that is
// still being taken or was refused.
struct KeptRegion::Record {
  // Taken at begin.
  std::optional<Ui> before;
  ImGuiWindow* window = nullptr;
  ImDrawList* list = nullptr;
  bool painted = false;  // the pass painted: the draw list's additions were taken
  bool shapes_recorded = false;
  ListState start;
  ImVec2 max_before{};
  int windows_before = 0;
  std::size_t paint_from = 0, measure_from = 0, widgets_from = 0, shapes_from = 0;
  std::uint64_t style_changes = 0, atlas_builds = 0;
  float pixels_per_point = 0.0f;
  TextureCache* textures = nullptr;
  // What the setters returned at begin. end hands these back, so a region recorded inside another
  // one restores the outer region's taps.
  std::vector<Response>* memory_tap_before = nullptr;
  std::vector<TextureCache::Hold>* hold_tap_before = nullptr;

  // Taken at end.
  std::optional<Ui> after;
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  std::vector<ImDrawCmd> commands;  // from start.base on
  unsigned int current_after = 0;
  ImDrawCmdHeader header_after{};
  ImVec2 max_after{};
  short nav_layers = 0;
  std::size_t paint_to = 0, measure_to = 0;
  std::vector<WidgetInfo> widgets;
  std::vector<Response> responses;
  std::vector<Shape> shapes;
  std::vector<TextureCache::Hold> holds;
  std::uint64_t texture_epoch = 0;
  bool complete = false;
};

KeptRegion::KeptRegion() = default;
KeptRegion::~KeptRegion() = default;
KeptRegion::KeptRegion(KeptRegion&&) noexcept = default;
KeptRegion& KeptRegion::operator=(KeptRegion&&) noexcept = default;

bool KeptRegion::held() const { return record_ != nullptr && record_->complete; }

// Clears only the flag; the record and its buffers stay allocated for the next begin.
void KeptRegion::drop() {
  if (record_ != nullptr) record_->complete = false;
}

std::span<const WidgetInfo> KeptRegion::widgets() const {
  return held() ? std::span<const WidgetInfo>(record_->widgets) : std::span<const WidgetInfo>();
}

std::span<const Response> KeptRegion::responses() const {
  return held() ? std::span<const Response>(record_->responses) : std::span<const Response>();
}

void KeptRegion::begin(Ui& ui) {
  if (record_ == nullptr) record_ = std::make_unique<Record>();
  Record& r = *record_;
  Context& ctx = ui.ctx();
  // An earlier record stops being usable here, so a recording that is never finished or is refused
  // cannot be replayed.
  r.complete = false;
  recording_ = true;
  r.before.emplace(ui);
  r.window = ui.window();
  r.list = r.window != nullptr ? r.window->DrawList : nullptr;
  // A pass whose painting is discarded can still be recorded for its widgets and responses, but
  // such a record is refused later by a pass that paints.
  r.painted = r.list != nullptr && !ctx.painting_discarded();
  r.shapes_recorded = ctx.record_shapes();
  if (r.painted) r.start = ListState::of(*r.list);
  r.max_before = r.window != nullptr ? r.window->DC.CursorMaxPos : ImVec2{};
  r.windows_before = ctx.imgui()->WindowsActiveCount;
  r.paint_from = ctx.paints().position();
  r.measure_from = ctx.fonts().measure_position();
  // Only counts are noted here; end copies the entries past them, so these lists must only grow in
  // between.
  r.widgets_from = ctx.widgets().size();
  r.shapes_from = ctx.shapes().size();
  r.style_changes = ctx.style_changes();
  r.atlas_builds = ctx.atlas_builds();
  r.pixels_per_point = ctx.pixels_per_point();
  r.responses.clear();
  r.holds.clear();
  r.memory_tap_before = ctx.memory().set_record_tap(&r.responses);
  // Without a cache no hold tap is set and `holds` stays empty, so the loop in replay that renews
  // holds never uses the null pointer.
  r.textures = installed_texture_cache();
  r.hold_tap_before = r.textures != nullptr ? r.textures->set_hold_tap(&r.holds) : nullptr;
}

bool KeptRegion::end(Ui& ui, bool keep) {
  // An end without a begin, or a second end, stops here and leaves the taps alone.
  if (!recording_ || record_ == nullptr) return false;
  recording_ = false;
  Record& r = *record_;
  // The taps go back before anything is judged. A refused region would otherwise leave later
  // responses being written into this record.
  Context& ctx = ui.ctx();
  (void)ctx.memory().set_record_tap(r.memory_tap_before);
  if (r.textures != nullptr) (void)r.textures->set_hold_tap(r.hold_tap_before);
  // Nothing drawn elsewhere (a menu's or a tooltip's window), nothing cut off by a pass asked for, the
  // same window still current, and the draw list's stacks as they were.
  keep = keep && r.textures == installed_texture_cache() && ctx.imgui()->WindowsActiveCount == r.windows_before &&
         ImGui::GetCurrentWindow() == r.window && r.painted == (r.list != nullptr && !ctx.painting_discarded()) &&
         ctx.record_shapes() == r.shapes_recorded;
  if (keep && r.painted) {
    const ImDrawList& list = *r.list;
    // The stacks must be balanced and the buffers no shorter than at begin, since the copies below
    // start at the sizes noted there.
    keep = list._ClipRectStack.Size == r.start.clips && list._TextureIdStack.Size == r.start.textures &&
           list._Splitter._Count == r.start.channels && list._Path.Size == 0 && list.CmdBuffer.Size > r.start.base &&
           list.VtxBuffer.Size >= r.start.vertices && list.IdxBuffer.Size >= r.start.indices;
    // A callback may do anything when the list is rendered, so one among the copied commands rules
    // the region out.
    for (int i = r.start.base; keep && i < list.CmdBuffer.Size; ++i) keep = list.CmdBuffer[i].UserCallback == nullptr;
    if (keep) {
      // If the list had 120 vertices at begin and has 144 now, the last 24 are copied.
      r.vertices.assign(list.VtxBuffer.Data + r.start.vertices, list.VtxBuffer.Data + list.VtxBuffer.Size);
      r.indices.assign(list.IdxBuffer.Data + r.start.indices, list.IdxBuffer.Data + list.IdxBuffer.Size);
      // Commands are taken from `base`, not from the old count, because drawing may have enlarged
      // the command that was last at begin.
      r.commands.assign(list.CmdBuffer.Data + r.start.base, list.CmdBuffer.Data + list.CmdBuffer.Size);
      r.current_after = list._VtxCurrentIdx;
      r.header_after = list._CmdHeader;
    }
  }
  if (!keep) return false;
  r.after.emplace(ui);
  r.max_after = r.window != nullptr ? r.window->DC.CursorMaxPos : ImVec2{};
  r.nav_layers = r.window != nullptr ? r.window->DC.NavLayersActiveMaskNext : short{0};
  r.paint_to = ctx.paints().position();
  r.measure_to = ctx.fonts().measure_position();
  const std::span<const WidgetInfo> all = ctx.widgets();
  // The min keeps the start inside the list should it now be shorter than at begin; the copy is
  // then empty.
  r.widgets.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(r.widgets_from, all.size())), all.end());
  const std::vector<Shape>& shapes = ctx.shapes();
  r.shapes.assign(shapes.begin() + static_cast<std::ptrdiff_t>(std::min(r.shapes_from, shapes.size())), shapes.end());
  r.texture_epoch = r.textures != nullptr ? r.textures->epoch() : 0;
  // A hold taken before an entry went in the same region is stale: its texture would not be renewed.
  if (std::ranges::any_of(r.holds, [&](const TextureCache::Hold& h) { return h.epoch != r.texture_epoch; })) return false;
  // Set last, after every refusal, so that held() never reports a partly filled record.
  r.complete = true;
  return true;
}

// All checks come before the first write, so a false return leaves the pass and `ui` untouched and
// the caller can draw the region as usual.
bool KeptRegion::replay(Ui& ui) {
  if (!held()) return false;
  Record& r = *record_;
  Context& ctx = ui.ctx();
  if (!(ui == *r.before) || ui.window() != r.window || ctx.record_shapes() != r.shapes_recorded ||
      ctx.style_changes() != r.style_changes || ctx.atlas_builds() != r.atlas_builds ||
      ctx.pixels_per_point() != r.pixels_per_point || installed_texture_cache() != r.textures ||
      (r.textures != nullptr && r.textures->epoch() != r.texture_epoch))
    return false;
  // The cursor extent must be exactly equal, because the recorded final extent is later assigned
  // outright, not merged with the current one.
  if (r.window != nullptr &&
      (r.window->DrawList != r.list || r.window->DC.CursorMaxPos.x != r.max_before.x ||
       r.window->DC.CursorMaxPos.y != r.max_before.y))
    return false;
  // A pass that paints needs what the recorded one painted, into a list standing as it stood; one that
  // does not paint adds nothing, as the region's own code would not.
  const bool paint = r.list != nullptr && !ctx.painting_discarded();
  if (paint && (!r.painted || !r.start.matches(*r.list))) return false;

  if (paint) {
    ImDrawList& list = *r.list;
    // Removes the tail that matches() found equal to the one at begin and puts the recorded
    // version in its place, which also restores a last command that grew.
    list.CmdBuffer.resize(r.start.base);
    for (const ImDrawCmd& cmd : r.commands) list.CmdBuffer.push_back(cmd);
    const int nv = static_cast<int>(r.vertices.size()), ni = static_cast<int>(r.indices.size());
    // Resizing may move the storage, so the write pointers are recomputed from the new buffers
    // further down.
    list.VtxBuffer.resize(r.start.vertices + nv);
    list.IdxBuffer.resize(r.start.indices + ni);
    if (nv != 0) std::memcpy(list.VtxBuffer.Data + r.start.vertices, r.vertices.data(), r.vertices.size() * sizeof(ImDrawVert));
    if (ni != 0) std::memcpy(list.IdxBuffer.Data + r.start.indices, r.indices.data(), r.indices.size() * sizeof(ImDrawIdx));
    list._VtxCurrentIdx = r.current_after;
    list._CmdHeader = r.header_after;
    list._VtxWritePtr = list.VtxBuffer.Data + list.VtxBuffer.Size;
    list._IdxWritePtr = list.IdxBuffer.Data + list.IdxBuffer.Size;
    // Moves the position on as the region's painting did, but only from the same starting point;
    // from elsewhere the recorded end would not apply.
    if (ctx.paints().position() == r.paint_from) ctx.paints().skip_to(r.paint_to);
  }
  // The textures drawn stay held for this frame, as painting them would hold them.
  for (const TextureCache::Hold& hold : r.holds) (void)r.textures->renew(hold);
  if (ctx.fonts().measure_position() == r.measure_from) ctx.fonts().skip_measures_to(r.measure_to);
  for (const WidgetInfo& w : r.widgets)
    ctx.register_widget(w.id, w.role, w.label, w.rect, w.hovered, w.held, w.clicked, w.enabled, w.selected);
  for (const Response& response : r.responses) ctx.memory().record(response);
  if (r.shapes_recorded) ctx.shape_log().insert(ctx.shape_log().end(), r.shapes.begin(), r.shapes.end());
  if (r.window != nullptr) {
    r.window->DC.CursorMaxPos = r.max_after;
    // The bits are merged, so layers that other items of this window already marked stay marked.
    r.window->DC.NavLayersActiveMaskNext = static_cast<short>(r.window->DC.NavLayersActiveMaskNext | r.nav_layers);
  }
  // Comes last: the caller goes on laying out from where the region ended, as though its code had
  // run.
  ui = *r.after;
  return true;
}

}  // namespace vx::pennox
