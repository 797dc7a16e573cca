/*
 * Turns a build error into a French or English sentence; all overloads end in the one that takes
 * the language explicitly, and the sinks are appended to, never cleared.
 */
#include "kernel/traits/build_error.hpp"

#include "pennox/i18n/text.hpp"

namespace vx::kernel::traits {

// The model language is read at each call, so the same error can display differently later.
void build_error_text(const BuildError& error, std::string& sink) { build_error_text(error, sink, i18n::model_english()); }

void build_error_text(const BuildError& error, std::string& sink, bool english) {
  // Only the fixed wording is chosen here; error.text is appended as stored, so a Kernel error
  // with text "x" reads "kernel error: x" in English.
  const auto model = [english](std::string_view fr, std::string_view en) { return english ? en : fr; };
  switch (error.kind) {
    case BuildErrorKind::NothingToBuild:
      sink += model("aucune operation a construire", "no operation to build");
      return;
    case BuildErrorKind::EmptySolid:
      sink += model("le solide resultat est vide", "the resulting solid is empty");
      return;
    case BuildErrorKind::Failed:
      sink += model("la construction a echoue : ", "the build failed: ");
      sink += error.text;
      return;
    case BuildErrorKind::Kernel:
      sink += model("erreur du noyau : ", "kernel error: ");
      sink += error.text;
      return;
    case BuildErrorKind::Cancelled:
      sink += model("operation annulee", "operation cancelled");
      return;
    case BuildErrorKind::NothingRemoved:
      sink += model("la decoupe n'enleve aucune matiere", "the cut removes no material");
      return;
  }
}

std::string build_error_text(const BuildError& error) {
  std::string text;
  build_error_text(error, text);
  return text;
}

}  // namespace vx::kernel::traits
