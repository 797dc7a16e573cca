/*
 * Builds the material list from plain name and density pairs, densities in kilograms per cubic
 * metre; a row inserted before the end shifts the later positions that callers may index.
 */
#include "doc-model/tables/builtin_materials.hpp"

namespace vx::doc {

std::vector<Material> builtin_materials() {
  return {
      {"Acier S235", 7850.0},
      {"Acier inoxydable 304", 8000.0},
      {"Fonte grise", 7200.0},
      {"Aluminium 6061", 2700.0},
      {"Aluminium 7075", 2810.0},
      {"Laiton", 8500.0},
      {"Cuivre", 8960.0},
      {"Bronze", 8800.0},
      {"Titane Ti-6Al-4V", 4430.0},
      {"ABS", 1050.0},
      {"PLA", 1240.0},
      {"Polyamide PA6", 1140.0},
      {"POM (Delrin)", 1410.0},
      {"PEHD", 950.0},
      {"Bois (chene)", 750.0},
  };
}

}  // namespace vx::doc
