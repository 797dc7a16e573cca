/*
 * Keeps one ribbon pass's record in the context's memory and turns the measures of an earlier pass
 * into tool placements for the current one. A pass runs in a fixed order: start_ribbon_pass puts
 * the record in its slot, each group begins, registers its tools and ends, and take_ribbon_frame
 * moves the record out, which ends the pass. Registration appends to the new measures while it
 * reads placements fitted from input.previous, so both are matched by position: group by group,
 * run by run. Measures, their revision and the fitted layouts stay in memory under ids derived
 * from the ribbon's key, and a recycled record lends its emptied lists to the next pass.
 */
#include "gui/chrome/ribbon_frame.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

namespace vx::gui::chrome {

namespace {

using Frame = std::optional<RibbonFrame>;
using Measures = std::vector<GroupMeasure>;

// Asked by every tool of every frame: hashed once.
pennox::Id frame_id() {
  static const pennox::Id id = pennox::hash_id(0, std::string_view("vextrel-ribbon-frame"));
  return id;
}

// The ribbon's key is hashed on top of a fixed seed, so each ribbon has its own slot and a key
// equal to some other id's text does not land on that one.
pennox::Id measures_id(std::string_view key) {
  return pennox::hash_id(pennox::hash_id(0, std::string_view("vextrel-ribbon-measures")), key);
}

// The pointer goes into the slot itself: it must not be held across take_ribbon_frame, which
// empties the slot, or a new start_ribbon_pass, which overwrites it.
RibbonFrame* active(pennox::Context& ctx) {
  Frame* f = ctx.memory().find<Frame>(frame_id());
  return f != nullptr && f->has_value() ? &**f : nullptr;
}

// A slot apart from frame_id(), so that a record handed back does not read as a pass under way.
pennox::Id spare_id() {
  static const pennox::Id id = pennox::hash_id(0, std::string_view("vextrel-ribbon-spare-frame"));
  return id;
}

// The lists of a record done with, emptied, their room kept.
void take_room(RibbonFrame& to, RibbonFrame& from) {
  // These two moves come first: keep_group below appends to the same lists, and a later move
  // assignment would throw away what it had gathered.
  to.spare_runs = std::move(from.spare_runs);
  to.spare_groups = std::move(from.spare_groups);
  // clear() drops the tools but keeps each run's capacity, and that capacity is what gets handed
  // on.
  const auto keep_group = [&](std::vector<RibbonSection>& sections) {
    for (RibbonSection& run : sections) {
      run.clear();
      to.spare_runs.push_back(std::move(run));
    }
    sections.clear();
    to.spare_groups.push_back(std::move(sections));
  };
  for (std::vector<GroupMeasure>* list : {&from.input.previous, &from.measures}) {
    for (GroupMeasure& g : *list) keep_group(g.sections);
    list->clear();
  }
  keep_group(from.runs);
  // By now this list is empty, and it has to be: begin_ribbon_group takes the size of `measures`
  // as the index of the next group.
  to.measures = std::move(from.input.previous);
  to.run_widths = std::move(from.run_widths);
  to.run_widths.clear();
  to.name_counts = std::move(from.name_counts);
  // Counts restart with each pass. Carried over, the first tool of a name would get a count above
  // 0 and its key would no longer match the one in the earlier measures.
  to.name_counts.clear();
}

// Falls back to a fresh run when no spare is left, so spares only save allocations and change no
// result.
RibbonSection spare_run(RibbonFrame& f) {
  if (f.spare_runs.empty()) return {};
  RibbonSection out = std::move(f.spare_runs.back());
  f.spare_runs.pop_back();
  return out;
}

std::vector<RibbonSection> spare_group(RibbonFrame& f) {
  if (f.spare_groups.empty()) return {};
  std::vector<RibbonSection> out = std::move(f.spare_groups.back());
  f.spare_groups.pop_back();
  return out;
}

}  // namespace

// The record is built aside and then assigned over the slot, so a pass that was started but not
// taken is replaced, its measures with it.
void start_ribbon_pass(pennox::Context& ctx, RibbonPassInput input) {
  RibbonFrame frame;
  if (std::optional<RibbonFrame>* spare = ctx.memory().find<std::optional<RibbonFrame>>(spare_id()); spare && *spare) {
    take_room(frame, **spare);
    spare->reset();
  }
  frame.input = std::move(input);
  // Read once here: a scale published after the start does not reach this record, so publishing
  // comes before starting.
  frame.scale = ribbon_scale(ctx).value_or(1.0f);
  frame.long_press = pennox::frame_long_press();
  ctx.memory().get<Frame>(frame_id()) = std::move(frame);
}

namespace {

// Counts up before returning, so the first revision is 1 and 0 stays free to mean "not known". The
// counter is shared by all contexts, hence atomic.
std::uint64_t fresh_revision() {
  static std::atomic<std::uint64_t> count{0};
  return ++count;
}

pennox::Id revision_id(pennox::Id measures) { return pennox::hash_id(measures, std::string_view("revision")); }

}  // namespace

std::vector<GroupMeasure> take_ribbon_measures(pennox::Context& ctx, std::string_view key) {
  std::uint64_t revision = 0;
  return take_ribbon_measures(ctx, key, revision);
}

// Example: measures stored at revision 5 are returned with 5, and the slot is stamped 6. A second
// take before the next store gets an empty list with 6, which cannot be mistaken for the content
// that layouts were fitted to at 5.
std::vector<GroupMeasure> take_ribbon_measures(pennox::Context& ctx, std::string_view key, std::uint64_t& revision) {
  const pennox::Id id = measures_id(key);
  revision = 0;
  Measures* m = ctx.memory().find<Measures>(id);
  if (m == nullptr) return {};
  std::uint64_t& stored = ctx.memory().get<std::uint64_t>(revision_id(id));
  revision = stored;
  stored = fresh_revision();  // the empty list left is a content of its own
  Measures out = std::move(*m);
  m->clear();
  return out;
}

void store_ribbon_measures(pennox::Context& ctx, std::string_view key, Measures measures, std::uint64_t same_as) {
  const pennox::Id id = measures_id(key);
  ctx.memory().get<Measures>(id) = std::move(measures);
  // Passing `same_as` for measures that differ would make fitted_layouts hand out the old layouts,
  // since an equal revision skips the comparison.
  ctx.memory().get<std::uint64_t>(revision_id(id)) = same_as != 0 ? same_as : fresh_revision();
}

std::optional<RibbonFrame> take_ribbon_frame(pennox::Context& ctx) {
  Frame* f = ctx.memory().find<Frame>(frame_id());
  if (f == nullptr || !f->has_value()) return std::nullopt;
  Frame out = std::move(*f);
  // Moving from an optional leaves it engaged, so this reset is what ends the pass: without it
  // active() would go on returning the emptied record.
  f->reset();
  return out;
}

// One spare is kept; a record recycled before the last was used replaces it.
void recycle_ribbon_frame(pennox::Context& ctx, RibbonFrame frame) {
  ctx.memory().get<std::optional<RibbonFrame>>(spare_id()) = std::move(frame);
}


RibbonFrame* active_ribbon_frame(pennox::Context& ctx) { return active(ctx); }

pennox::Id ribbon_scale_id() {
  static const pennox::Id id = pennox::hash_id(0, std::string_view("vextrel-ribbon-scale"));
  return id;
}

std::optional<float> ribbon_scale(pennox::Context& ctx) {
  if (const float* s = ctx.memory().find<float>(ribbon_scale_id())) return *s;
  return std::nullopt;
}

// ribbon_scale reads the slot of ribbon_scale_id() alone, so a scale published under another id is
// not found by it.
void publish_ribbon_scale(pennox::Context& ctx, pennox::Id id, float scale) { ctx.memory().get<float>(id) = scale; }

void withdraw_ribbon_scale(pennox::Context& ctx) { ctx.memory().remove<float>(ribbon_scale_id()); }

namespace {

// The layouts of every group for one pass input: the same from frame to frame while nothing changes,
// so they are fitted once and kept with the input they came from.
struct FittedLayouts {
  std::vector<RibbonToolKey> order;
  bool fit = true, stacking = true;
  float available = 0.0f, tool_gap = 0.0f, group_gap = 0.0f;
  std::vector<GroupMeasure> previous;
  std::uint64_t previous_revision = 0;  // of the measures fitted, 0 when not known
  // By group, then by run, in the order of `previous`.
  std::vector<std::vector<RunLayout>> groups;
};

// The same tools at the same sizes, whatever their late flags.
bool same_but_late(const std::vector<GroupMeasure>& a, const std::vector<GroupMeasure>& b) {
  // Sizes are compared exactly here, without the half pixel that ribbon_measures_equal allows; the
  // shrink rank is the one field left out.
  if (a.size() != b.size()) return false;
  for (std::size_t g = 0; g < a.size(); ++g) {
    if (a[g].extra_width != b[g].extra_width || a[g].min_width != b[g].min_width ||
        a[g].sections.size() != b[g].sections.size())
      return false;
    for (std::size_t s = 0; s < a[g].sections.size(); ++s) {
      const RibbonSection &x = a[g].sections[s], &y = b[g].sections[s];
      if (x.size() != y.size()) return false;
      for (std::size_t t = 0; t < x.size(); ++t)
        if (x[t].key != y[t].key || x[t].large != y[t].large || x[t].compact != y[t].compact) return false;
    }
  }
  return true;
}

// The result lives in the memory under the ribbon's key, so the record can point to it for the
// whole pass and two ribbons do not evict each other's layouts.
const std::vector<std::vector<RunLayout>>& fitted_layouts(pennox::Context& ctx, const RibbonPassInput& in) {
  static const pennox::Id fitted_seed = pennox::hash_id(0, std::string_view("vextrel-ribbon-fitted"));
  FittedLayouts& kept =
      ctx.memory().get<FittedLayouts>(pennox::hash_id(fitted_seed, std::string_view(in.key)));
  // The measures of a known revision are those fitted without comparing them again.
  const bool same_revision = in.previous_revision != 0 && kept.previous_revision == in.previous_revision;
  const bool same = kept.fit == in.fit && kept.stacking == in.stacking && kept.available == in.available &&
                    kept.tool_gap == in.tool_gap && kept.group_gap == in.group_gap && kept.order == in.order &&
                    kept.groups.size() == in.previous.size() && (same_revision || kept.previous == in.previous);
  if (same) {
    // Measures found equal by value take on the new revision, so the next pass at that revision
    // skips the comparison.
    kept.previous_revision = in.previous_revision;
    return kept.groups;
  }
  // A tool greyed or enabled (the first sketch enables Extrude, a solve greys Solve and enables Stop)
  // keeps every tool where it was: a layout fitted anew would turn other tools compact under the
  // pointer. The late flags choose the compact tools again once the room or the tools change.
  if (kept.fit == in.fit && kept.stacking == in.stacking && kept.available == in.available &&
      kept.tool_gap == in.tool_gap && kept.group_gap == in.group_gap && kept.order == in.order &&
      kept.groups.size() == in.previous.size() && same_but_late(kept.previous, in.previous)) {
    // The new flags are kept but the groups are not refitted, so the layouts may still reflect the
    // earlier ranks. The next pass with these flags then matches at the first test.
    kept.previous = in.previous;
    kept.previous_revision = in.previous_revision;
    return kept.groups;
  }
  kept = FittedLayouts{in.order, in.fit, in.stacking, in.available, in.tool_gap, in.group_gap, in.previous,
                       in.previous_revision, {}};
  std::vector<float> widths;
  // Stays empty when `fit` is clear, which is why widths[g] below is read only under `in.fit`.
  if (in.fit) widths = fit_ribbon_group_widths(in.previous, in.available, in.tool_gap, in.group_gap, in.stacking);
  for (std::size_t g = 0; g < in.previous.size(); ++g)
    kept.groups.push_back(
        fit_ribbon_group(in.previous[g], in.order, in.fit, in.fit ? widths[g] : 0.0f, in.tool_gap, in.stacking));
  return kept.groups;
}

}  // namespace

// Groups are matched to the earlier pass by position: with two groups ended, this one uses the
// layouts of previous[2]. A group beyond the earlier count gets no layouts, and its tools are
// registered unplaced at their large size.
bool begin_ribbon_group(pennox::Context& ctx) {
  RibbonFrame* f = active(ctx);
  if (f == nullptr) return false;
  const std::size_t index = f->measures.size();
  if (index < f->input.previous.size() && f->fitted == nullptr) f->fitted = &fitted_layouts(ctx, f->input);
  f->layouts = index < f->input.previous.size() ? &(*f->fitted)[index] : nullptr;
  f->state = RibbonFrame::GroupState::Begun;
  f->run = 0;
  f->runs.clear();
  f->run_widths.clear();
  f->run_origin = {};
  f->after_last.reset();
  f->run_space_taken = false;
  return true;
}

void end_ribbon_group(pennox::Context& ctx, float contents_width, float title_width) {
  RibbonFrame* f = active(ctx);
  if (f == nullptr || f->state == RibbonFrame::GroupState::None) return;
  float sum = 0.0f;
  for (float w : f->run_widths) sum += w;
  // What the runs did not take counts as extra width. With contents 120 wide and two runs noted at
  // 44 each, 32 is left. Each noted width includes an item spacing, so the sum can exceed the
  // contents; the clamp keeps the result from going negative.
  f->measures.push_back({std::move(f->runs), std::max(contents_width - sum, 0.0f), title_width});
  f->state = RibbonFrame::GroupState::None;
  f->layouts = nullptr;
  // The runs were just moved into the measures; a spare list takes their place for the next group.
  f->runs = spare_group(*f);
  f->run_widths.clear();
  f->after_last.reset();
}

std::optional<ToolRegistration> register_ribbon_tool(pennox::Context& ctx, std::string_view name, pennox::Vec2 cursor,
                                                     Size large, Size compact, bool late) {
  RibbonFrame* f = active(ctx);
  if (f == nullptr) return std::nullopt;
  return register_ribbon_tool(*f, name, cursor, large, compact, late);
}

std::optional<ToolRegistration> register_ribbon_tool(RibbonFrame& frame, std::string_view name, pennox::Vec2 cursor,
                                                     Size large, Size compact, bool late) {
  std::optional<ToolRegistration> out(std::in_place);
  if (!register_ribbon_tool(frame, name, cursor, large, compact, late, *out)) out.reset();
  return out;
}

bool register_ribbon_tool(RibbonFrame& frame, std::string_view name, pennox::Vec2 cursor, Size large, Size compact,
                          bool late, ToolRegistration& out) {
  RibbonFrame* f = &frame;
  // Checked before counting, so a call outside a group uses up no number of its name.
  if (f->state == RibbonFrame::GroupState::None) return false;
  // Names are told apart by their hashes, as the keys are.
  const std::uint64_t hash = ribbon_tool_id_hash(name);
  auto count = std::ranges::find(f->name_counts, hash, &RibbonFrame::NameCount::hash);
  if (count == f->name_counts.end()) count = f->name_counts.insert(f->name_counts.end(), {hash, 0, name});
  // Counted over the whole pass, not per group: a name used in two groups gets counts 0 and 1.
  // Adding an earlier tool of the same name therefore shifts the keys of the later ones.
  const RibbonToolKey key{hash, count->count++};
  // The tool joins the run only if the cursor stands exactly where the last tool left it; anything
  // that moved it in between starts a new run. The group's first tool has no `after_last` and so
  // opens run 0.
  const bool continues = f->state == RibbonFrame::GroupState::RunOpen && f->after_last &&
                         f->after_last->x == cursor.x && f->after_last->y == cursor.y;
  if (!continues) {
    f->run = f->state == RibbonFrame::GroupState::RunOpen ? f->run + 1 : 0;
    f->state = RibbonFrame::GroupState::RunOpen;
    f->run_origin = cursor;
    f->run_space_taken = false;
    f->runs.push_back(spare_run(*f));
    f->run_widths.push_back(0.0f);
    // As many tools as the run had in the last pass, so that it grows once.
    const std::size_t group = f->measures.size();
    if (group < f->input.previous.size() && f->run < f->input.previous[group].sections.size())
      f->runs.back().reserve(f->input.previous[group].sections[f->run].size());
  }
  f->runs.back().push_back({key, large, compact, static_cast<std::uint8_t>(late ? 1 : 0)});
  // Every field written in place: a registration made whole and copied out stalls on its own stores.
  out.key = key;
  out.run = f->run;
  out.run_origin = f->run_origin;
  out.run_space_taken = f->run_space_taken;
  // Holds when the tool has no place in the layout; the run's fitted size replaces it below.
  out.run_size = large;
  out.placed = false;
  if (f->layouts != nullptr && f->run < f->layouts->size()) {
    const RunLayout& layout = (*f->layouts)[f->run];
    // Mostly where the tool comes in the run (the user's order may have moved it).
    const std::size_t at = f->runs.back().size() - 1;
    const auto it = at < layout.placements.size() && layout.placements[at].key == key
                        ? layout.placements.begin() + static_cast<std::ptrdiff_t>(at)
                        : std::ranges::find(layout.placements, key, &RibbonToolPlacement::key);
    // A tool that was not in the earlier measures is not found here: it stays unplaced for this
    // pass and is laid out once its measures come back as `previous`.
    if (it != layout.placements.end()) {
      out.placed = true;
      out.placement = *it;
      out.run_size = {layout.width, layout.height};
    }
  }
  return true;
}

void note_tool_allocation(pennox::Context& ctx, pennox::Vec2 after, bool took_space, float width_taken,
                          std::size_t run, float item_spacing) {
  if (RibbonFrame* f = active(ctx)) note_tool_allocation(*f, after, took_space, width_taken, run, item_spacing);
}

void note_tool_allocation(RibbonFrame& frame, pennox::Vec2 after, bool took_space, float width_taken,
                          std::size_t run, float item_spacing) {
  RibbonFrame* f = &frame;
  if (f->state != RibbonFrame::GroupState::RunOpen) return;
  // Set even when no space was taken, so that the next tool still continues the run.
  f->after_last = after;
  f->run_space_taken = true;
  // A run whose space is taken in one piece must be reported with `took_space` once, or its width
  // would be summed again for each tool and extra_width would come out too small.
  if (took_space && run < f->run_widths.size()) f->run_widths[run] += width_taken + item_spacing;
}

void note_run_origin(pennox::Context& ctx, pennox::Vec2 origin) {
  if (RibbonFrame* f = active(ctx)) note_run_origin(*f, origin);
}

void note_run_origin(RibbonFrame& frame, pennox::Vec2 origin) {
  // Replaces the cursor kept when the run opened. Later tools of the run are given this origin,
  // and ribbon_drop_order measures from it.
  if (frame.state == RibbonFrame::GroupState::RunOpen) frame.run_origin = origin;
}

std::optional<DropOrder> ribbon_drop_order(pennox::Context& ctx, RibbonToolKey key, float pointer_x) {
  RibbonFrame* f = active(ctx);
  if (f == nullptr || f->state != RibbonFrame::GroupState::RunOpen || f->layouts == nullptr ||
      f->run >= f->layouts->size())
    return std::nullopt;
  const std::vector<RibbonToolPlacement>& placements = (*f->layouts)[f->run].placements;
  if (std::ranges::find(placements, key, &RibbonToolPlacement::key) == placements.end()) return std::nullopt;
  const float x0 = f->run_origin.x;
  std::vector<const RibbonToolPlacement*> others;
  for (const RibbonToolPlacement& p : placements)
    if (p.key != key) others.push_back(&p);
  // The drop position is the number of other tools whose centre lies left of the pointer. Example:
  // origin 100, tools A, B, C at x 0, 22, 44, each 20 wide. Dragging A to 140 passes B's centre at
  // 132 but not C's at 154, so the index is 1 and the order becomes B, A, C.
  std::size_t index = 0;
  for (const RibbonToolPlacement* p : others)
    if (x0 + p->x + p->w * 0.5f < pointer_x) ++index;
  DropOrder out;
  // Runs one step past the last tool, so that the dragged key can also go to the end.
  for (std::size_t i = 0; i <= others.size(); ++i) {
    if (i == index) out.order.push_back(key);
    if (i < others.size()) out.order.push_back(others[i]->key);
  }
  // The marker stands one unit before the tool that would follow, or one after the last tool. In
  // the example above that is 100 + 44 - 1 = 143. A tool alone in its run has no neighbour, so the
  // marker follows the pointer.
  if (index < others.size()) out.marker_x = x0 + others[index]->x - 1.0f;
  else if (!others.empty()) out.marker_x = x0 + others.back()->x + others.back()->w + 1.0f;
  else out.marker_x = pointer_x;
  return out;
}

// Only recorded: the layouts of this pass stay as they are, and the order leaves with the record
// when it is taken.
void set_pending_ribbon_order(pennox::Context& ctx, std::vector<RibbonToolKey> order) {
  if (RibbonFrame* f = active(ctx)) f->pending_order = std::move(order);
}

std::vector<std::string> ribbon_key_texts(const RibbonFrame& frame, std::span<const RibbonToolKey> keys) {
  std::vector<std::string> out;
  for (const RibbonToolKey& key : keys) {
    const auto name = std::ranges::find(frame.name_counts, key.id, &RibbonFrame::NameCount::hash);
    // Counts start at 0, so a name that came twice has texts for #0 and #1 but not #2. The name is
    // a view, so the content it points to must still be alive when this is called.
    if (name != frame.name_counts.end() && key.count < name->count) out.push_back(ribbon_tool_key_text(name->name, key.count));
  }
  return out;
}

pennox::Id help_request_id() { return pennox::hash_id(0, std::string_view("vextrel-help-request")); }

void help_request(pennox::Context& ctx, HelpRequest request) {
  // A request not yet taken is overwritten: the last one posted wins.
  ctx.memory().get<std::optional<HelpRequest>>(help_request_id()) = std::move(request);
}

std::optional<HelpRequest> take_help_request(pennox::Context& ctx, pennox::Id id) {
  auto* r = ctx.memory().find<std::optional<HelpRequest>>(id);
  if (r == nullptr || !r->has_value()) return std::nullopt;
  std::optional<HelpRequest> out = std::move(*r);
  // Emptied so that one request is handed out once.
  r->reset();
  return out;
}

}  // namespace vx::gui::chrome
