/*
 * Builds plain starting data: the fixed material list, and a study holding only its bodies and one
 * load case.
 */
#include "quorlax/core/study.hpp"

namespace vx::quorlax {

std::vector<SimMaterial> builtin_sim_materials() {
  return {
      {"Acier S235", 210000, 0.3, 7.85e-9, 235},
      {"Acier S355", 210000, 0.3, 7.85e-9, 355},
      {"25CrMo4 (normalisé)", 210000, 0.3, 7.85e-9, 435},
      {"42CrMo4 (trempé revenu)", 210000, 0.3, 7.85e-9, 750},
      {"Inox 304", 193000, 0.29, 8e-9, 210},
      {"Inox 316L", 193000, 0.3, 8e-9, 190},
      {"Alu 6060-T6", 69500, 0.33, 2.7e-9, 150},
      {"Alu 6082-T6", 70000, 0.33, 2.7e-9, 250},
      {"Alu 7075-T6", 71700, 0.33, 2.81e-9, 480},
      {"Titane Ti-6Al-4V", 113800, 0.342, 4.43e-9, 880},
  };
}

// The parentheses on bodies make body_count default entries; the braces on case_names make a list
// of one string.
StudyDefinition::StudyDefinition(std::size_t body_count) : bodies(body_count), case_names{"Cas 1"} {}

}  // namespace vx::quorlax
