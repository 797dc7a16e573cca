#pragma once
// The two halves of the editing context's title ("{name} - {label}"), for a frame that only checks it.
#include <string_view>

#include "app/state/app_state.hpp"

namespace vx::app {

// Views of the document's names and of static texts: valid until the document changes.
struct ContextTitleParts {
  std::string_view name, label;
  // Whether `title` is "{name} - {label}", told without making it.
  bool spells(std::string_view title) const;
};
ContextTitleParts context_title_parts(const AppState& app);

}  // namespace vx::app
