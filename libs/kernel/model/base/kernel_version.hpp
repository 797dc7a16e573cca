#pragma once
// The geometry kernel the program was built with, as the status bar names it.
#include <string>

namespace vx::kernel::model {

// "OpenCASCADE 7.6.3": the version of the linked kernel.
std::string kernel_label();

}  // namespace vx::kernel::model
