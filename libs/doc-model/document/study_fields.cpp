#include "doc-model/document/study_fields.hpp"

namespace vx::doc {

double* study_parameter(Simulation& study, std::string_view path) { return study_field(study, path); }

std::optional<double> study_parameter_value(const Simulation& study, std::string_view path) {
  // The lookup only reads through the pointer it finds.
  const double* place = study_field(const_cast<Simulation&>(study), path);
  if (place == nullptr) return std::nullopt;
  return *place;
}

}  // namespace vx::doc
