#pragma once
// The one error value of every edit and undo step, with its text in the language of the moment.
#include <expected>
#include <string>
#include <variant>

namespace vx::doc {

namespace edit_error {
// No feature with the id, or no assembly or drawing at the index.
struct NotFound {
  bool operator==(const NotFound&) const = default;
};
// The feature is used by the named features (", " between names).
struct UsedBy {
  std::string names;
  bool operator==(const UsedBy&) const = default;
};
// `feature` refers to the feature named `other`, which does not stand before it.
struct MustComeAfter {
  std::string feature;
  std::string other;
  bool operator==(const MustComeAfter&) const = default;
};
// `feature` refers to a feature id (`missing`, its id text) that no feature of the part has.
struct RefersToMissing {
  std::string feature;
  std::string missing;
  bool operator==(const RefersToMissing&) const = default;
};
// `feature` names itself as one of its inputs.
struct RefersToItself {
  std::string feature;
  bool operator==(const RefersToItself&) const = default;
};
// A part index (of a step, of the active part, or of a caller) that names no part of the document.
struct PartNotFound {
  bool operator==(const PartNotFound&) const = default;
};
}  // namespace edit_error

using FeatureOrderError = std::variant<edit_error::NotFound, edit_error::UsedBy, edit_error::MustComeAfter,
                                       edit_error::PartNotFound, edit_error::RefersToMissing, edit_error::RefersToItself>;

using EditResult = std::expected<void, FeatureOrderError>;

std::string feature_order_error_text(const FeatureOrderError& error);

}  // namespace vx::doc
