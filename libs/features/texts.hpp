#pragma once
// Failures of feature evaluation: one text in the model language of the moment, with the build error
// kind when a shape-building step raised it (callers test the kind, never the words). The shared texts
// and context templates of the feature constructions.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "kernel/traits/build_error.hpp"

namespace vx::features {

using kernel::traits::BuildError;
using kernel::traits::BuildErrorKind;

struct FeatureError {
  std::string text;
  std::optional<BuildErrorKind> kind;  // set when the failure is a build error
  bool operator==(const FeatureError&) const = default;
};

template <class T>
using Outcome = std::expected<T, FeatureError>;

// A failure with only a text.
FeatureError fail(std::string text);
inline std::unexpected<FeatureError> failure(std::string text) { return std::unexpected(fail(std::move(text))); }
// The display text of the build error, keeping its kind.
FeatureError from_build_error(const BuildError& error);
inline std::unexpected<FeatureError> failure(const BuildError& error) {
  return std::unexpected(from_build_error(error));
}

// The five kinds of profile-building failure, in tag order.
enum class ProfileError : std::uint8_t {
  NoClosedProfile,
  OpenProfile,
  BranchingProfile,
  DegenerateProfile,
  NoProfileAtPoint,
};

std::string profile_error_text(ProfileError error);
void write_profile_error(ProfileError error, std::string& sink);
std::string build_error_to_text(const BuildError& error);

std::string rib_text(ProfileError error);
std::string path_text(std::string_view text);
std::string path_text(ProfileError error);
std::string profile_text(ProfileError error);
std::string curve_text(std::size_t index, std::string_view text);
std::string tapping_text(std::string_view text);
std::string wall_text(std::string_view name, std::string_view text);
std::string axis_unavailable_text(doc::FeatureId id);
std::string face_not_found_text(std::string_view name);
std::string rib_fillet_text(std::string_view text);
std::string rib_misses_body_text();
std::string empty_rib_text();
std::string solid_loft_text();

// "F12" and "F12.0".
std::string feature_tag(doc::FeatureId id);
std::string body_id_text(const doc::BodyId& id);
std::string body_not_found_text(const doc::BodyId& id);
std::string no_body_to_modify_text();
std::string no_body_for_reference_text();
// The answer of a kind or step whose construction is not part of the system yet.
std::string unsupported_feature_text();

// At most three decimals with a decimal point, trailing zeros and then a trailing point removed.
std::string number_text_trimmed(double value);
inline std::string format_short_number(double value) { return number_text_trimmed(value); }
// The texts in order, separated by ", ".
std::string join_names(const std::vector<std::string>& names);

}  // namespace vx::features
