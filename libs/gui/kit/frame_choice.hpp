#pragma once
// The chooser of the frame that coordinates are shown in, shared by the measure tool, the inspect pane's
// measure and the assembly probe: "Repere" / "Frame" and a drop-down of the candidate frames.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pennox/core/ui.hpp"

namespace vx::kit {

// The row alone: the caption and a drop-down 170 wide over `labels`, closed on labels[index], or on
// "Origine" / "Origin" when `index` is past them. True when an entry was clicked; `index` then holds it.
bool frame_choice_row(pennox::Ui& ui, std::string_view id, std::size_t& index, std::span<const std::string> labels);

// Over candidates with a `label` and a `key`: the current key's candidate shows selected; choosing another
// one replaces `current` by a copy of its key. True in the frame the choice changed; choosing the current
// one again changes nothing. `id` keeps each chooser's drop-down apart.
template <class Key, class Candidate>
bool pick_field_label(pennox::Ui& ui, std::string_view id, Key& current, std::span<const Candidate> candidates) {
  std::vector<std::string> labels;
  labels.reserve(candidates.size());
  std::size_t index = candidates.size();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    labels.push_back(candidates[i].label);
    if (index == candidates.size() && candidates[i].key == current) index = i;
  }
  if (!frame_choice_row(ui, id, index, labels) || index >= candidates.size() || candidates[index].key == current)
    return false;
  current = candidates[index].key;
  return true;
}

}  // namespace vx::kit
