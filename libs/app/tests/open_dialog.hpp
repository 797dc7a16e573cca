#pragma once
// A feature inserted as its tool does, with its dialog open, for the tests of the feature dialogs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>

#include "app/dialogs/dialog_session.hpp"
#include "app/edit/edits.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"

namespace vx::app::test {

// The new feature's id.
inline doc::FeatureId open_new(AppState& app, doc::FeatureKind kind) {
  const std::size_t before = app.journal->done.size();
  std::string name = doc::unique_feature_name(part0(app), doc::default_feature_name(kind));
  EXPECT_TRUE(insert_feature(app, doc::Feature{{}, std::move(name), false, std::move(kind), std::nullopt}));
  const doc::FeatureId id = part0(app).features.back().id;
  note_feature_added(app, id, before);
  app.selected_feature = id;
  follow_selected_feature(app);
  EXPECT_EQ(dialog_feature(app), id);
  return id;
}

// The record of kind K of the feature.
template <class K>
const auto& record_of(AppState& app, doc::FeatureId id) {
  return std::get<K>(doc::find_feature(part0(app), id)->kind).value;
}

}  // namespace vx::app::test
