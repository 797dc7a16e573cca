#include "doc-model/document/study_fields.hpp"

namespace vx::doc {

double* simulation_field(Simulation& study, std::string_view path) { return study_field(study, path); }

}  // namespace vx::doc
