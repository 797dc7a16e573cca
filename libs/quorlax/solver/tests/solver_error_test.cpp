/*
 * Pins the exact user messages for solver errors in French and English, the short notation used
 * for residuals, and the conversion of a mesh-wide element number into a body and a local element.
 * Texts follow the language scope that is active when solver_error_text is called, so each
 * comparison opens its own scope first. A change of wording has to be made here as well.
 */
#include "quorlax/solver/solver_error.hpp"

#include <gtest/gtest.h>

#include "pennox/i18n/text.hpp"

namespace vx::quorlax {
namespace {

TEST(SolverErrorText, BothLanguages) {
  struct Case {
    SolverError error;
    const char* fr;
    const char* en;
  };
  // Bodies are stored from 0 but shown from 1, while element and node numbers are printed as
  // stored: DegenerateElement{1, 7} reads "element 7 on body 2". Memory sizes are held in bytes
  // and shown in MiB, so 15 << 30 becomes 15360. Without sizes, OutOfMemory falls back to the
  // factorization message.
  const Case cases[] = {
      {{SolverError::NoElement{}}, "aucun element a calculer", "no element to solve"},
      {{SolverError::InvalidMaterial{0}}, "materiau invalide sur le corps 1", "invalid material on body 1"},
      {{SolverError::DegenerateElement{1, 7}}, "element 7 degenere sur le corps 2", "degenerate element 7 on body 2"},
      {{SolverError::ContactLoop{41}}, "contacts en boucle au noeud 41 : un noeud ne peut etre esclave de lui-meme",
       "looping contacts at node 41: a node cannot be its own slave"},
      {{SolverError::NotConverged{5000, 0.00123}},
       "le solveur iteratif n'a pas converge (5000 iterations, residu 1.2e-3) : verifiez les appuis",
       "the iterative solver did not converge (5000 iterations, residual 1.2e-3): check the supports"},
      {{SolverError::OutOfMemory{}}, "memoire insuffisante pour la factorisation",
       "not enough memory for the factorization"},
      {{SolverError::OutOfMemory{std::uint64_t{15} << 30, std::uint64_t{8} << 30}},
       "memoire insuffisante pour le calcul : environ 15360 Mio demandes pour 8192 Mio disponibles",
       "not enough memory for the solve: about 15360 MiB asked for 8192 MiB available"},
      {{SolverError::GpuFailure{"lost"}}, "carte graphique en echec : lost", "graphics card failure: lost"},
      {{SolverError::UnilateralNotSettled{60}},
       "le contact unilateral ne se stabilise pas (60 iterations) : affinez le maillage des faces en contact ou "
       "verifiez le jeu",
       "the unilateral contact does not settle (60 iterations): refine the contact faces or check the gap"},
      {{SolverError::Cancelled{}}, "calcul interrompu", "solve cancelled"},
  };
  for (const Case& c : cases) {
    {
      // The inner braces end the French scope before the English one begins.
      i18n::LanguageScope fr(false);
      EXPECT_EQ(solver_error_text(c.error), c.fr);
    }
    i18n::LanguageScope en(true);
    EXPECT_EQ(solver_error_text(c.error), c.en);
  }
  i18n::LanguageScope en(true);
  EXPECT_EQ(solver_error_text({SolverError::Mechanism{}}),
            "the model is not held (mechanism): add supports or contacts. A sliding or unilateral contact holds "
            "nothing in its plane");
  EXPECT_EQ(solver_error_text({SolverError::PartsSeparate{}}),
            "the parts separate: a unilateral contact opens and leaves a part free. Check the load direction, or add "
            "a support");
}

TEST(SolverErrorText, ResidualNotation) {
  // One decimal, and an exponent with neither padding nor plus sign, unlike the "1.2e-03" of
  // printf.
  EXPECT_EQ(format_residual(0.00123), "1.2e-3");
  EXPECT_EQ(format_residual(400.0), "4.0e2");
  EXPECT_EQ(format_residual(1.0), "1.0e0");
  EXPECT_EQ(format_residual(2.5e-12), "2.5e-12");
  // Rounding the mantissa 9.96 to one decimal gives 10.0, which must carry into the exponent:
  // 1.0e-4, not 10.0e-5.
  EXPECT_EQ(format_residual(9.96e-5), "1.0e-4");
}

TEST(SolverErrorText, DegenerateElementNamesItsBody) {
  SolverMesh mesh;
  // The first body has two elements, the same tetrahedron twice, since only the counts matter
  // here.
  append_body(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 3, 0, 1, 2, 3}, false);
  std::vector<std::uint32_t> tets;
  for (int e = 0; e < 8; ++e) tets.insert(tets.end(), {0, 1, 2, 3});
  append_body(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, tets, false);
  // Global element 9 comes after the 2 elements of body 0, so it is element 9 - 2 = 7 of body 1.
  EXPECT_EQ(degenerate_element_error(mesh, 9), (SolverError{SolverError::DegenerateElement{1, 7}}));
}

}  // namespace
}  // namespace vx::quorlax
