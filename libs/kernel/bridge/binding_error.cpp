/*
 * Maps each failure code of the bridge to a fixed English text. The texts are string literals, so
 * the returned view stays valid for the whole run and the caller has nothing to free.
 */
#include "kernel/bridge/binding_error.hpp"

namespace vx::kernel::bridge {

std::string_view binding_error_text(BindingError error) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point at a
  // new one without a text.
  switch (error) {
    case BindingError::StlWriteFailed: return "failed to write STL file";
    case BindingError::StepReadFailed: return "failed to read STEP file";
    case BindingError::IgesReadFailed: return "failed to read IGES file";
    case BindingError::StepWriteNoShape: return "at least one shape is required to write a STEP file";
    case BindingError::StepTransferFailed: return "failed to transfer shape to STEP writer";
    case BindingError::StepWriteFailed: return "failed to write STEP file";
    case BindingError::IgesWriteFailed: return "failed to write IGES file";
    case BindingError::BrepReadFailed: return "failed to read BREP file";
    case BindingError::BrepWriteFailed: return "failed to write BREP file";
    case BindingError::TriangulationFailed: return "failed to triangulate Shape";
    case BindingError::UntriangulatedFace: return "encountered a face with no triangulation";
    case BindingError::WireNeedsTwoPoints: return "at least 2 points are required for creating a wire";
    case BindingError::OperationFailed:
      return "the operation failed: invalid input for the OpenCASCADE kernel";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "the operation failed: invalid input for the OpenCASCADE kernel";
}

}  // namespace vx::kernel::bridge
