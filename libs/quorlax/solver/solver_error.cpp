/*
 * Puts the solver's failures into words. Each failure is one alternative of a variant, and
 * fmt_solver_error visits it to append a French or English sentence. degenerate_element_error
 * works at the other end, where a failure is made: it turns the mesh-wide element number into a
 * body and a number within that body, which the text then shows.
 */
#include "quorlax/solver/solver_error.hpp"

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::quorlax {

std::string format_residual(double value) {
  std::string s = fmt::format("{:.1e}", value);
  const auto e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  bool negative = false;
  std::size_t i = 0;
  // Only a minus is remembered; a plus is skipped and lost. The zero-stripping loop below stops at
  // the last digit, so 1.0, formatted as "1.0e+00", still ends as "1.0e0" and not with an empty
  // exponent.
  if (i < exp.size() && (exp[i] == '+' || exp[i] == '-')) negative = exp[i++] == '-';
  while (i + 1 < exp.size() && exp[i] == '0') ++i;
  return mantissa + "e" + (negative ? "-" : "") + exp.substr(i);
}

// Appends to sink without clearing it, so a caller may put its own words in front. The language is
// read when the text is made, not when the error occurred. There is no catch-all handler: a new
// alternative in the variant will not compile until it has its own text here.
void fmt_solver_error(const SolverError& error, std::string& sink) {
  const bool en = i18n::model_english();
  std::visit(
      record::overloaded{
          [&](const SolverError::NoElement&) { sink += en ? "no element to solve" : "aucun element a calculer"; },
          [&](const SolverError::InvalidMaterial& e) {
            // Bodies are counted from 0 inside and from 1 in the text, so body 0 reads as "body
            // 1". The format string is chosen at run time, which is why it goes through
            // fmt::runtime; both languages must therefore take the same arguments in the same
            // order.
            sink += fmt::format(fmt::runtime(en ? "invalid material on body {}" : "materiau invalide sur le corps {}"), e.body + 1);
          },
          [&](const SolverError::DegenerateElement& e) {
            // Only the body is shifted by one; the element keeps its number from 0 within the
            // body.
            sink += fmt::format(fmt::runtime(en ? "degenerate element {} on body {}" : "element {} degenere sur le corps {}"),
                                e.element, e.body + 1);
          },
          [&](const SolverError::Mechanism&) {
            sink += en ? "the model is not held (mechanism): add supports or contacts. A sliding or unilateral "
                         "contact holds nothing in its plane"
                       : "le modele n'est pas maintenu (mecanisme) : ajoutez des appuis ou des contacts. Un contact "
                         "glissant ou unilateral ne retient rien dans son plan";
          },
          [&](const SolverError::ContactLoop& e) {
            sink += fmt::format(fmt::runtime(en ? "looping contacts at node {}: a node cannot be its own slave"
                                   : "contacts en boucle au noeud {} : un noeud ne peut etre esclave de lui-meme"),
                                e.node);
          },
          [&](const SolverError::NotConverged& e) {
            sink += fmt::format(fmt::runtime(en ? "the iterative solver did not converge ({} iterations, residual {}): check the "
                                     "supports"
                                   : "le solveur iteratif n'a pas converge ({} iterations, residu {}) : verifiez les "
                                     "appuis"),
                                e.iterations, format_residual(e.residual));
          },
          [&](const SolverError::OutOfMemory& e) {
            // Both figures are needed for the detailed sentence. A factorization that ran out of
            // memory while working has neither and gets the short text.
            if (!e.need_bytes || !e.budget_bytes) {
              sink += en ? "not enough memory for the factorization" : "memoire insuffisante pour la factorisation";
              return;
            }
            // A refusal made before the work names what it asked and what there was.
            const double need = static_cast<double>(*e.need_bytes) / (1024.0 * 1024.0),
                         have = static_cast<double>(*e.budget_bytes) / (1024.0 * 1024.0);
            // Whole mebibytes: a need of 3221225472 bytes prints as 3072.
            sink += fmt::format(fmt::runtime(en ? "not enough memory for the solve: about {:.0f} MiB asked for {:.0f} MiB "
                                                  "available"
                                                : "memoire insuffisante pour le calcul : environ {:.0f} Mio demandes pour "
                                                  "{:.0f} Mio disponibles"),
                                need, have);
          },
          [&](const SolverError::GpuFailure& e) {
            sink += en ? "graphics card failure: " : "carte graphique en echec : ";
            sink += e.message;
          },
          [&](const SolverError::UnilateralNotSettled& e) {
            sink += fmt::format(fmt::runtime(en ? "the unilateral contact does not settle ({} iterations): refine the contact "
                                     "faces or check the gap"
                                   : "le contact unilateral ne se stabilise pas ({} iterations) : affinez le maillage "
                                     "des faces en contact ou verifiez le jeu"),
                                e.iterations);
          },
          [&](const SolverError::PartsSeparate&) {
            sink += en ? "the parts separate: a unilateral contact opens and leaves a part free. Check the load "
                         "direction, or add a support"
                       : "les pieces se separent : un contact unilateral s'ouvre et laisse une piece libre. Verifiez "
                         "le sens des charges, ou ajoutez un appui";
          },
          [&](const SolverError::Cancelled&) { sink += en ? "solve cancelled" : "calcul interrompu"; },
      },
      error.value);
}

std::string solver_error_text(const SolverError& error) {
  std::string s;
  fmt_solver_error(error, s);
  return s;
}

// With body_element_offsets {0, 100, 250}, mesh element 130 belongs to body 1 and becomes its
// element 30. The element must exist in the mesh, since both lookups are unchecked.
SolverError degenerate_element_error(const SolverMesh& mesh, std::uint64_t element) {
  const std::uint32_t body = mesh.element_body[element];
  return SolverError{SolverError::DegenerateElement{body, element - mesh.body_element_offsets[body]}};
}

std::unexpected<SolverError> fail_degenerate(const SolverMesh& mesh, std::uint64_t element) {
  return std::unexpected(degenerate_element_error(mesh, element));
}

}  // namespace vx::quorlax
