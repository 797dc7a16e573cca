/*
 * Builds the kernel's label from the version macro in its headers.
 */
#include "kernel/model/base/kernel_version.hpp"

#include <Standard_Version.hxx>

namespace vx::kernel::model {

std::string kernel_label() { return std::string("OpenCASCADE ") + OCC_VERSION_COMPLETE; }

}  // namespace vx::kernel::model
