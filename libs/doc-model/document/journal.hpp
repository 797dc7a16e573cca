#pragma once
// The undo journal of one document, the edit operations that change the document and record their
// steps (merging repeated edits of the same thing when asked), undo, redo, rewind, and the stored form
// of the history.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-model/document/steps.hpp"
#include "doc-model/records/out_of_line_members.hpp"

namespace vx::doc {

// Where the document stood at its last save: the length of the done list and the revision then.
struct SavedPosition {
  Index length = 0;
  std::uint64_t revision = 0;
  bool operator==(const SavedPosition&) const = default;
};

// A list of steps, each held through a shared pointer: a copy of the list, or a recovery copy of the
// history on its way to the disk (share), holds the same steps rather than copies of them, and a step
// is copied only when it is changed while another holder has it. Reading goes through const access;
// every non-const access to a step may change it, so it first takes a copy of its own when shared.
// Steps are shared across threads only as const; the list itself belongs to one thread.
class StepList {
  using Held = std::vector<std::shared_ptr<Step>>;

 public:
  using value_type = Step;
  using size_type = std::size_t;
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Step;
    using difference_type = std::ptrdiff_t;
    using pointer = const Step*;
    using reference = const Step&;
    const_iterator() = default;
    explicit const_iterator(Held::const_iterator at) : at_(at) {}
    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    const_iterator& operator++() { return ++at_, *this; }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() { return --at_, *this; }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
    bool operator==(const const_iterator&) const = default;
    auto operator<=>(const const_iterator&) const = default;

   private:
    Held::const_iterator at_;
  };
  using iterator = const_iterator;

  StepList() = default;
  StepList(std::initializer_list<Step> steps);

  size_type size() const { return held_.size(); }
  bool empty() const { return held_.empty(); }
  const_iterator begin() const { return const_iterator(held_.begin()); }
  const_iterator end() const { return const_iterator(held_.end()); }
  const Step& operator[](size_type i) const { return *held_[i]; }
  const Step& front() const { return *held_.front(); }
  const Step& back() const { return *held_.back(); }
  // Access that may change the step: its own copy first, while another holder has it.
  Step& operator[](size_type i) { return own(held_[i]); }
  Step& front() { return own(held_.front()); }
  Step& back() { return own(held_.back()); }

  void push_back(Step step);
  template <class... A>
  Step& emplace_back(A&&... a) {
    push_back(Step(std::forward<A>(a)...));
    return *held_.back();
  }
  void pop_back() { held_.pop_back(); }
  void clear() { held_.clear(); }
  // The step, to be read by another holder (another thread) while this list goes on changing.
  std::shared_ptr<const Step> share(size_type i) const { return held_[i]; }

  bool operator==(const StepList& other) const;

 private:
  static Step& own(std::shared_ptr<Step>& held);
  Held held_;
};

struct UndoJournal {
  StepList done;    // in effect, oldest first
  StepList undone;  // the redo list; the last is redone first
  std::uint64_t revision = 0;
  Index merge_floor = 0;  // no edit merges into a step of `done` below this position
  // Kept while the saved state can still be reached by undo and redo alone: a new step over the redo
  // list that held it, an edit merged into it or below, a cut below it, all lose it. A fresh journal
  // stands at its own start.
  std::optional<SavedPosition> saved = SavedPosition{};

  // Compiled once, in journal_members.cpp.
  VX_DOC_OUT_OF_LINE_MEMBERS(UndoJournal)
};

// The stored form of a journal: each step with its label at the moment of saving.
struct Entry {
  std::string label;
  Step step;

  Entry(std::string label, Step step);

  // Compiled once, in journal_members.cpp.
  VX_DOC_OUT_OF_LINE_MEMBERS(Entry)
};

struct Journal {
  std::vector<Entry> done;
  std::vector<Entry> undone;

  // Compiled once, in journal_members.cpp.
  VX_DOC_OUT_OF_LINE_MEMBERS(Journal)
};

// ---- edits: on failure the document and the journal are exactly as before ----------------------

EditResult edit_part(UndoJournal& journal, Document& document, const Part& part, std::string_view label, bool merge);
// `label` names the step in the history (empty: "Edit <feature name>"); a step merges only into one of
// the same label.
EditResult edit_feature(UndoJournal& journal, Document& document, const Feature& feature, bool merge,
                        std::string_view label = {});
EditResult edit_parameters(UndoJournal& journal, Document& document, Scope scope,
                           const std::vector<Parameter>& parameters, bool merge);
EditResult edit_bindings(UndoJournal& journal, Document& document, const std::vector<Binding>& bindings, bool merge);
EditResult edit_part_appearance(UndoJournal& journal, Document& document, Index part,
                                const std::optional<Appearance>& appearance, bool merge);
EditResult edit_part_appearances(UndoJournal& journal, Document& document, Index part,
                                 const std::vector<AppearanceOverride>& overrides, std::string_view label, bool merge);
EditResult edit_part_properties(UndoJournal& journal, Document& document, Index part, const PartProperties& properties,
                                bool merge);
EditResult edit_assembly(UndoJournal& journal, Document& document, Index index, const Assembly& assembly,
                         std::string_view label, bool merge);
// An index equal to the number of drawings adds one.
EditResult edit_drawing(UndoJournal& journal, Document& document, Index index, const Drawing& drawing,
                        std::string_view label, bool merge);
// Always tries to merge; cannot fail.
void edit_render_settings(UndoJournal& journal, Document& document, const RenderSettings& settings,
                          std::string_view label);

// Applies a step built by an application action and records it on success.
EditResult apply_and_record(UndoJournal& journal, Document& document, Step step);

// ---- history -------------------------------------------------------------------------------------

// The document is saved as it stands now.
void mark_saved(UndoJournal& journal);
// Whether the document differs from the state saved at `saved_revision`: the journal moved since, and
// undo or redo did not bring it back to the position of that save.
bool unsaved_since(const UndoJournal& journal, std::uint64_t saved_revision);

std::optional<std::string> undo_history_step(UndoJournal& journal, Document& document);
// Nothing when there is nothing to redo or the step no longer applies (the redo list is then dropped).
std::optional<std::string> redo_history_step(UndoJournal& journal, Document& document);
// Ids are handed out outside the history, so a part that a redo made again has the counter it had when
// first made: after redoing `step`, a feature it added lifts its part's counter above the feature's id,
// or the next new feature would take that id again. Every redo of the application and the replay that
// checks a file's history call it with the step just redone.
void lift_feature_counter(const Step& step, Document& document);
// Cuts `done` back to `length` steps, reverting them; true when anything was cut.
bool rewind_history(UndoJournal& journal, Document& document, Index length);
void clear_history(UndoJournal& journal);

// The last `n` done steps and every redo step, with their labels in the language of the moment.
Journal history_snapshot(const UndoJournal& journal, Index n);

// The same entries with their steps shared with the journal rather than copied (a recovery copy).
struct SharedEntry {
  std::string label;
  std::shared_ptr<const Step> step;
};
struct SharedHistory {
  std::vector<SharedEntry> done;
  std::vector<SharedEntry> undone;
};
SharedHistory shared_history_snapshot(const UndoJournal& journal, Index n);
std::string history_step_label(const Step& step);
UndoJournal journal_from_history(const Journal& history);

}  // namespace vx::doc
