/*
 * Words an edit error as a message, choosing the French or English template when called and
 * filling in the names the error carries.
 */
#include "doc-model/document/edit_error.hpp"

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"

namespace vx::doc {

std::string feature_order_error_text(const FeatureOrderError& error) {
  using i18n::model;
  // The case numbers are positions in the FeatureOrderError variant, so reordering its
  // alternatives makes std::get throw or picks the wrong message.
  switch (error.index()) {
    case 0: return std::string(model("fonction introuvable", "feature not found"));
    case 1:
      return fmt::format(fmt::runtime(model("utilisee par {}", "used by {}")),
                         std::get<edit_error::UsedBy>(error).names);
    case 2: {
      const auto& e = std::get<edit_error::MustComeAfter>(error);
      return fmt::format(fmt::runtime(model("{} doit suivre {}", "{} must come after {}")), e.feature, e.other);
    }
    case 4: {
      const auto& e = std::get<edit_error::RefersToMissing>(error);
      return fmt::format(fmt::runtime(model("{} : {} n'existe pas", "{}: {} does not exist")), e.feature, e.missing);
    }
    case 5:
      return fmt::format(fmt::runtime(model("{} : se reference elle-meme", "{}: refers to itself")),
                         std::get<edit_error::RefersToItself>(error).feature);
    // Index 3, PartNotFound, lands here, as would an alternative added without its own case.
    default: return std::string(model("piece introuvable", "part not found"));
  }
}

}  // namespace vx::doc
