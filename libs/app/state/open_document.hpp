#pragma once
// A document open in a tab but not active: everything needed to make it active again as it was left.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/rebuild/rebuild.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"

namespace vx::app {

struct OpenDocument {
  doc::DocumentItem item;
  PartState part_state;
  doc::Document document;
  doc::UndoJournal journal;
  std::vector<doc::DocumentItem> item_tabs;
  doc::Visibility visibility;
  std::optional<std::filesystem::path> path;
  PartStates part_states;
  std::optional<std::uint64_t> saved_revision;
  std::uint64_t key = 0;
  std::uint64_t part_state_index = 0;
  std::optional<render::Camera> camera;
};

}  // namespace vx::app
