/*
 * Checks the French and English messages of `build_error_text`, both as a returned string and
 * appended to a sink. A `LanguageScope` in its own block selects the language for each call: true
 * for English, false for French.
 */
#include <gtest/gtest.h>

#include "kernel/traits/build_error.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::traits {
namespace {

TEST(BuildErrorText, BothLanguages) {
  struct Case {
    BuildError error;
    const char* fr;
    const char* en;
  };
  // The detail is expected unchanged in both languages, so "profil vide" stays French in the
  // English message. An empty detail leaves the text ending in a colon and a space.
  const Case cases[] = {
      {BuildError::nothing_to_build(), "aucune operation a construire", "no operation to build"},
      {BuildError::empty_solid(), "le solide resultat est vide", "the resulting solid is empty"},
      {BuildError::failed("profil vide"), "la construction a echoue : profil vide",
       "the build failed: profil vide"},
      {BuildError::failed(""), "la construction a echoue : ", "the build failed: "},
      {BuildError::kernel("x"), "erreur du noyau : x", "kernel error: x"},
      {BuildError::cancelled(), "operation annulee", "operation cancelled"},
      {BuildError::nothing_removed(), "la decoupe n'enleve aucune matiere", "the cut removes no material"},
  };
  for (const Case& c : cases) {
    {
      i18n::LanguageScope english(true);
      EXPECT_EQ(build_error_text(c.error), c.en);
    }
    {
      i18n::LanguageScope french(false);
      EXPECT_EQ(build_error_text(c.error), c.fr);
    }
  }
}

// One error object serves both languages. The sink keeps its earlier content and gains no
// separator, hence "kkernel".
TEST(BuildErrorText, AppendsToSinkAndPicksLanguageAtDisplay) {
  const BuildError error = BuildError::kernel("k");
  std::string sink = "> ";
  {
    i18n::LanguageScope french(false);
    build_error_text(error, sink);
  }
  {
    i18n::LanguageScope english(true);
    build_error_text(error, sink);
  }
  EXPECT_EQ(sink, "> erreur du noyau : kkernel error: k");
}

}  // namespace
}  // namespace vx::kernel::traits
