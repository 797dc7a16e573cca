/*
 * Builds the texts that feature evaluation shows, in French or English, and formats the ids,
 * numbers and name lists that go into them. Each message hands both wordings to model and uses the
 * one it returns, so the language is settled when the text is made and a stored text does not
 * change with it later. The context functions wrap an inner text in a template, so a nested
 * failure reads from the outside in, as in "rib: open profile in the sketch".
 */
#include "features/texts.hpp"

#include <fmt/format.h>

#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

// Leaves the kind empty, which tells callers that no shape-building step raised this failure.
FeatureError fail(std::string text) { return FeatureError{std::move(text), std::nullopt}; }

FeatureError from_build_error(const BuildError& error) {
  return FeatureError{kernel::traits::build_error_text(error), error.kind};
}

// Appends to the sink without clearing it, so a caller can put its own words in front.
void write_profile_error(ProfileError error, std::string& sink) {
  switch (error) {
    case ProfileError::OpenProfile:
      sink += model("contour ouvert dans l'esquisse", "open profile in the sketch");
      return;
    case ProfileError::BranchingProfile:
      sink += model("contour ramifie (plus de deux courbes a un sommet)",
                    "branching profile (more than two curves at a vertex)");
      return;
    case ProfileError::DegenerateProfile:
      sink += model("contour degenere (aire nulle)", "degenerate profile (zero area)");
      return;
    case ProfileError::NoProfileAtPoint:
      sink += model("aucun profil ferme a l'endroit choisi", "no closed profile where chosen");
      return;
    case ProfileError::NoClosedProfile:
      // Leaves the switch for the shared last line, which also serves a value outside the
      // enumerators, so the sink gets a text in either case.
      break;
  }
  sink += model("l'esquisse ne contient aucun contour ferme", "the sketch contains no closed profile");
}

std::string profile_error_text(ProfileError error) {
  std::string text;
  write_profile_error(error, text);
  return text;
}

std::string build_error_to_text(const BuildError& error) { return kernel::traits::build_error_text(error); }

namespace {
std::string templated(std::string_view fr, std::string_view en, std::string_view inner) {
  // The template is chosen at run time, so fmt cannot check it while compiling and a wording that
  // asks for a second argument would throw. Braces inside the inner text are copied as they stand,
  // since it is an argument and not part of the template.
  return fmt::format(fmt::runtime(model(fr, en)), inner);
}
}  // namespace

std::string rib_text(ProfileError error) { return templated("nervure : {}", "rib: {}", profile_error_text(error)); }
std::string path_text(std::string_view text) { return templated("trajectoire : {}", "path: {}", text); }
std::string path_text(ProfileError error) { return path_text(profile_error_text(error)); }
std::string profile_text(ProfileError error) {
  return templated("profil : {}", "profile: {}", profile_error_text(error));
}
std::string curve_text(std::size_t index, std::string_view text) {
  // The index counts from zero and the text from one: index 0 reads "curve 1: ...".
  return fmt::format(fmt::runtime(model("courbe {} : {}", "curve {}: {}")), index + 1, text);
}
std::string tapping_text(std::string_view text) { return templated("taraudage : {}", "tapping: {}", text); }
std::string wall_text(std::string_view name, std::string_view text) {
  return fmt::format(fmt::runtime(model("paroi de {} : {}", "wall of {}: {}")), name, text);
}
std::string axis_unavailable_text(doc::FeatureId id) {
  return templated("axe {} indisponible", "axis {} unavailable", feature_tag(id));
}
std::string face_not_found_text(std::string_view name) {
  return templated("face introuvable : {}", "face not found: {}", name);
}
std::string rib_fillet_text(std::string_view text) {
  return templated("conge de la nervure : {}", "rib fillet: {}", text);
}
std::string rib_misses_body_text() {
  return std::string(model("la nervure ne rencontre pas le corps (essayer Inverser)",
                           "the rib does not meet the body (try Flip)"));
}
std::string empty_rib_text() { return std::string(model("nervure vide", "empty rib")); }
std::string solid_loft_text() {
  return std::string(
      model("le lissage solide demande des sections fermees", "a solid loft needs closed sections"));
}

std::string feature_tag(doc::FeatureId id) { return doc::feature_id_text(id); }
std::string body_id_text(const doc::BodyId& id) { return fmt::format("F{}.{}", id.feature.value, id.index); }
std::string body_not_found_text(const doc::BodyId& id) {
  return fmt::format(fmt::runtime(model("corps introuvable : {}", "body not found: {}")), body_id_text(id));
}
std::string no_body_to_modify_text() { return std::string(model("aucun solide a modifier", "no body to modify")); }
std::string no_body_for_reference_text() {
  return std::string(model("aucun solide pour la reference", "no body for the reference"));
}
std::string unsupported_feature_text() {
  return std::string(model("fonction non prise en charge", "unsupported feature"));
}

std::string number_text_trimmed(double value) {
  // The point stops the removal of zeros, so 100 goes from "100.000" to "100." and then "100",
  // while 2.5 gives "2.5".
  std::string text = fmt::format("{:.3f}", value);
  while (!text.empty() && text.back() == '0') text.pop_back();
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string join_names(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Putting the separator before all names but the first gives an empty text for an empty list
    // and no comma for a single name.
    if (i > 0) text += ", ";
    text += names[i];
  }
  return text;
}

}  // namespace vx::features
