/*
 * Labels a feature by its name, or by its id as text when the pointer is null.
 */
#include "app/interaction/dialog_helpers.hpp"

#include "doc-model/document/document.hpp"
#include "doc-model/records/part_records.hpp"

namespace vx::app {

std::string feature_label(const doc::Feature* feature, doc::FeatureId id) {
  return feature ? feature->name : doc::feature_id_text(id);
}

}  // namespace vx::app
