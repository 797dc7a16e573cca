/*
 * Keeps the undo history of a document as two lists of steps, done and undone. An edit applies a
 * new step, appends it to the done list and drops the redo list, or, when merging is allowed and
 * the last step has the same kind and target, changes that step and the document in place. Undo
 * and redo move steps between the lists. Successful edits, undos and redos raise the revision,
 * which together with the saved position tells whether there are unsaved changes. Snapshots copy
 * the recent history out, and a journal can be rebuilt from one.
 */
#include "doc-model/document/journal.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

#include "doc-model/document/dependencies.hpp"

namespace vx::doc {

namespace {

std::unexpected<FeatureOrderError> fail(FeatureOrderError e) { return std::unexpected(std::move(e)); }

// The saved position is lost once the done list is no longer the saved one up to its length: the
// steps from `from` on changed or went, together with the redo list.
void lose_saved_from(UndoJournal& j, Index from) {
  // With the saved position at 5 and the history undone to 3, a new edit calls this with 4:
  // position 5 was in the redo list and is lost. A saved position of 3 would stay.
  if (j.saved && j.saved->length >= from) j.saved.reset();
}

void record(UndoJournal& j, Step step) {
  // Uses the length before the new step is added; after push_back it would be one too high.
  lose_saved_from(j, j.done.size() + 1);
  j.done.push_back(std::move(step));
  j.undone.clear();
  ++j.revision;
}

// The last done step changed in place.
void merged(UndoJournal& j) {
  // The last step itself changed, so a position saved right after it no longer matches. This is
  // one lower than in record.
  lose_saved_from(j, j.done.size());
  j.undone.clear();
  ++j.revision;
}

// The last done step when it is of kind S and an edit may still merge into it.
template <class S>
S* mergeable(UndoJournal& j, bool merge) {
  // Steps below merge_floor are closed to merging: with a floor of 3, the third step stays as it
  // is and the fourth may still change. An empty list also returns here, so back() always has a
  // step.
  if (!merge || j.merge_floor >= j.done.size()) return nullptr;
  return std::get_if<S>(&j.done.back());
}

// A step that fails to apply is not recorded, and both lists and the revision stay as they were.
EditResult apply_new(UndoJournal& j, Document& d, Step step) {
  if (auto ok = apply_step(step, d); !ok) return ok;
  record(j, std::move(step));
  return {};
}

// Also false for a document without parts.
bool active_ok(const Document& d) { return d.active < d.parts.size(); }

}  // namespace

EditResult apply_and_record(UndoJournal& journal, Document& document, Step step) {
  return apply_new(journal, document, std::move(step));
}

EditResult edit_part(UndoJournal& j, Document& d, const Part& part, std::string_view label, bool merge) {
  if (!active_ok(d)) return fail(edit_error::PartNotFound{});
  if (auto* last = mergeable<step::ReplacePart>(j, merge); last && last->part == d.active && last->label == label) {
    // The merge path does not go through apply_step, so it checks the order itself, before the
    // document or the step is touched.
    if (auto ok = check_feature_order(part); !ok) return ok;
    d.parts[d.active] = part;
    // Only `after` is rewritten; the rest of the step stays from the first edit of the run, so a
    // single undo takes back the whole run.
    last->after = part;
    merged(j);
    return {};
  }
  return apply_new(j, d, step::ReplacePart{part, std::string(label), std::nullopt, d.active});
}

EditResult edit_feature(UndoJournal& j, Document& d, const Feature& feature, bool merge, std::string_view label) {
  if (!active_ok(d)) return fail(edit_error::PartNotFound{});
  if (auto* last = mergeable<step::ReplaceFeature>(j, merge);
      last && last->after.id == feature.id && last->part == d.active && last->label == label) {
    Part& p = d.parts[d.active];
    // feature_position answers with the number of features when the id is not found.
    const Index at = feature_position(p, feature.id);
    if (at == p.features.size()) return fail(edit_error::NotFound{});
    // The order check looks at the part with the new feature in place, so the feature is swapped
    // in first and the old one put back on failure.
    Feature old = std::exchange(p.features[at], feature);
    if (auto ok = check_replaced_feature_order(p, at); !ok) {
      p.features[at] = std::move(old);
      return ok;
    }
    last->after = feature;
    merged(j);
    return {};
  }
  return apply_new(j, d, step::ReplaceFeature{feature, std::nullopt, std::nullopt, std::string(label)});
}

EditResult edit_parameters(UndoJournal& j, Document& d, Scope scope, const std::vector<Parameter>& parameters,
                           bool merge) {
  // Global parameters belong to the document and can be edited without a valid active part.
  if (scope == Scope::Part && !active_ok(d)) return fail(edit_error::PartNotFound{});
  if (auto* last = mergeable<step::SetParameters>(j, merge);
      last && last->scope == scope && (scope == Scope::Global || last->part == d.active)) {
    // In part scope the step's part equals d.active, which was checked above, so the index is in
    // range.
    merge_parameter_edit(*last, scope == Scope::Global ? d.parameters : d.parts[*last->part].parameters, parameters);
    merged(j);
    return {};
  }
  return apply_new(j, d, step::SetParameters{scope, parameters, std::nullopt, std::nullopt});
}

EditResult edit_bindings(UndoJournal& j, Document& d, const std::vector<Binding>& bindings, bool merge) {
  if (!active_ok(d)) return fail(edit_error::PartNotFound{});
  if (auto* last = mergeable<step::SetBindings>(j, merge); last && last->part == d.active) {
    d.parts[d.active].bindings = bindings;
    last->after = bindings;
    merged(j);
    return {};
  }
  return apply_new(j, d, step::SetBindings{bindings, std::nullopt, std::nullopt});
}

EditResult edit_part_appearance(UndoJournal& j, Document& d, Index part, const std::optional<Appearance>& appearance,
                                bool merge) {
  if (auto* last = mergeable<step::SetAppearance>(j, merge); last && last->part == part) {
    // Merging skips apply_step, so the index is tested here: the part may be gone although the
    // last step names it.
    if (part >= d.parts.size()) return fail(edit_error::NotFound{});
    d.parts[part].appearance = appearance;
    last->after = appearance;
    merged(j);
    return {};
  }
  return apply_new(j, d, step::SetAppearance{part, appearance, std::nullopt});
}

EditResult edit_part_appearances(UndoJournal& j, Document& d, Index part,
                                 const std::vector<AppearanceOverride>& overrides, std::string_view label, bool merge) {
  if (auto* last = mergeable<step::SetAppearances>(j, merge); last && last->part == part && last->label == label) {
    if (part >= d.parts.size()) return fail(edit_error::NotFound{});
    d.parts[part].appearances = overrides;
    last->after = overrides;
    merged(j);
    return {};
  }
  return apply_new(j, d, step::SetAppearances{part, overrides, std::string(label), std::nullopt});
}

EditResult edit_part_properties(UndoJournal& j, Document& d, Index part, const PartProperties& properties, bool merge) {
  if (auto* last = mergeable<step::SetPartProperties>(j, merge); last && last->part == part) {
    if (part >= d.parts.size()) return fail(edit_error::NotFound{});
    d.parts[part].properties = properties;
    last->after = properties;
    merged(j);
    return {};
  }
  return apply_new(j, d, step::SetPartProperties{part, properties, std::nullopt});
}

EditResult edit_assembly(UndoJournal& j, Document& d, Index index, const Assembly& assembly, std::string_view label,
                         bool merge) {
  if (auto* last = mergeable<step::ReplaceAssembly>(j, merge); last && last->index == index) {
    if (index >= d.assemblies.size()) return fail(edit_error::NotFound{});
    d.assemblies[index] = assembly;
    last->after = assembly;
    merged(j);
    return {};
  }
  return apply_new(j, d, step::ReplaceAssembly{index, assembly, std::string(label), std::nullopt});
}

EditResult edit_drawing(UndoJournal& j, Document& d, Index index, const Drawing& drawing, std::string_view label,
                        bool merge) {
  // A step whose `after` is empty is left alone, and the edit becomes a step of its own.
  if (auto* last = mergeable<step::ReplaceDrawing>(j, merge);
      last && last->index == index && last->label == label && last->after) {
    if (index >= d.drawings.size()) return fail(edit_error::NotFound{});
    d.drawings[index] = drawing;
    last->after = drawing;
    merged(j);
    return {};
  }
  return apply_new(j, d, step::ReplaceDrawing{index, drawing, std::string(label), std::nullopt});
}

void edit_render_settings(UndoJournal& j, Document& d, const RenderSettings& settings, std::string_view label) {
  // There is no merge flag: successive changes under one label always join, unless merge_floor
  // forbids it.
  if (auto* last = mergeable<step::SetRender>(j, true); last && last->label == label) {
    d.render = settings;
    last->after = settings;
    merged(j);
    return;
  }
  (void)apply_new(j, d, step::SetRender{settings, std::string(label), std::nullopt});
}

std::optional<std::string> undo_history_step(UndoJournal& j, Document& d) {
  if (j.done.empty()) return std::nullopt;
  Step step = std::move(j.done.back());
  j.done.pop_back();
  // Keeps the floor within the list. With a floor of 5 and five steps, an undo lowers it to 4, so
  // the step that is now last stays closed to merging.
  j.merge_floor = std::min(j.merge_floor, j.done.size());
  revert_step(step, d);
  std::string label = step_label(step);
  // The saved position is left alone, even when it now lies in the redo list, since redo can reach
  // it again.
  j.undone.push_back(std::move(step));
  ++j.revision;
  return label;
}

std::optional<std::string> redo_history_step(UndoJournal& j, Document& d) {
  if (j.undone.empty()) return std::nullopt;
  Step step = std::move(j.undone.back());
  j.undone.pop_back();
  // The later redo steps build on this one, so when it fails they are dropped with it, along with
  // a saved position among them. The caller gets the same empty answer as for an empty redo list.
  if (!apply_step(step, d)) {
    lose_saved_from(j, j.done.size() + 1);
    j.undone.clear();
    return std::nullopt;
  }
  std::string label = step_label(step);
  j.done.push_back(std::move(step));
  ++j.revision;
  return label;
}

void lift_feature_counter(const Step& step, Document& d) {
  const auto* added = std::get_if<step::AddFeature>(&step);
  if (!added || !added->part || *added->part >= d.parts.size()) return;
  Part& part = d.parts[*added->part];
  // Raises the counter and never lowers it: with next_id 4 and an added feature numbered 7 it
  // becomes 8, while a next_id of 9 stays.
  if (part.next_id <= id_number(added->feature.id)) part.next_id = id_number(added->feature.id) + 1;
}

// Takes steps back for good: they do not go to the redo list, which is emptied too. False means
// the history was already that short and no step was reverted.
bool rewind_history(UndoJournal& j, Document& d, Index length) {
  if (length >= j.done.size()) {
    j.merge_floor = std::min(j.merge_floor, j.done.size());
    return false;
  }
  lose_saved_from(j, length + 1);
  // Newest first, because each step was applied to the state its predecessor left.
  while (j.done.size() > length) {
    revert_step(j.done.back(), d);
    j.done.pop_back();
  }
  j.merge_floor = std::min(j.merge_floor, length);
  j.undone.clear();
  ++j.revision;
  return true;
}

void clear_history(UndoJournal& j) {
  // The document stays as it is: saved when it stood at its saved position.
  if (j.saved && j.saved->length == j.done.size()) j.saved->length = 0;
  else j.saved.reset();
  // Emptied only after the saved test above, which needs the old length.
  j.done.clear();
  j.undone.clear();
  j.merge_floor = 0;
  ++j.revision;
}

std::string history_step_label(const Step& step) { return step_label(step); }

void mark_saved(UndoJournal& j) { j.saved = SavedPosition{j.done.size(), j.revision}; }

// Comparing revisions is not enough, as undo and redo both raise them. Saved at 5 steps and
// revision 9, an undo gives 4 steps at revision 10, unsaved; the redo gives 5 steps at 11, and the
// position matches again.
bool unsaved_since(const UndoJournal& j, std::uint64_t saved_revision) {
  if (j.revision == saved_revision) return false;
  return !(j.saved && j.saved->revision == saved_revision && j.saved->length == j.done.size());
}

StepList::StepList(std::initializer_list<Step> steps) {
  for (const Step& s : steps) push_back(s);
}

void StepList::push_back(Step step) { held_.push_back(std::make_shared<Step>(std::move(step))); }

bool StepList::operator==(const StepList& other) const {
  // Equal pointers settle a pair without comparing contents; lists of different lengths are
  // unequal.
  return std::equal(held_.begin(), held_.end(), other.held_.begin(), other.held_.end(),
                    [](const std::shared_ptr<Step>& a, const std::shared_ptr<Step>& b) { return a == b || *a == *b; });
}

// Copy on write: `held` may be pointed at a new step, so the list goes on with the copy while
// snapshots keep the old one.
Step& StepList::own(std::shared_ptr<Step>& held) {
  // Another holder reads the step through a const pointer: the change goes to a copy of our own. Seen
  // alone, the step was let go by the others, whose reads are then all done before ours.
  if (held.use_count() > 1) held = std::make_shared<Step>(std::as_const(*held));
  else std::atomic_thread_fence(std::memory_order_acquire);
  return *held;
}

namespace {

// The last `n` done steps and every redo step, each as `entry` makes it from its position.
template <class Out, class Make>
void take_snapshot(const UndoJournal& j, Index n, Out& out, Make entry) {
  const Index keep = std::min(n, j.done.size());
  out.done.reserve(keep);
  // The newest steps, oldest first: with 10 done and n = 3 these are positions 7, 8 and 9.
  for (Index i = j.done.size() - keep; i < j.done.size(); ++i) out.done.push_back(entry(j.done, i));
  out.undone.reserve(j.undone.size());
  for (Index i = 0; i < j.undone.size(); ++i) out.undone.push_back(entry(j.undone, i));
}

}  // namespace

Journal history_snapshot(const UndoJournal& j, Index n) {
  Journal out;
  take_snapshot(j, n, out, [](const StepList& list, Index i) { return Entry(history_step_label(list[i]), list[i]); });
  return out;
}

// Entries share the steps with the journal, so a later in-place change through own copies a step
// first while a snapshot still holds it.
SharedHistory shared_history_snapshot(const UndoJournal& j, Index n) {
  SharedHistory out;
  take_snapshot(j, n, out, [](const StepList& list, Index i) {
    return SharedEntry{history_step_label(list[i]), list.share(i)};
  });
  return out;
}

UndoJournal journal_from_history(const Journal& history) {
  UndoJournal j;
  for (const auto& e : history.done) j.done.push_back(e.step);
  for (const auto& e : history.undone) j.undone.push_back(e.step);
  // Marked after the steps are in, so the saved position is the full done list.
  mark_saved(j);
  return j;
}

}  // namespace vx::doc
