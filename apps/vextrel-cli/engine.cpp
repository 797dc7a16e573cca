// The engine of vextrel-cli (the application, its control tools and the kernel), loaded by the program
// for every command but `version`. Where the kernel is a module of its own, loading it installs the
// kernel's fault handlers (kernel_start.cpp); here they are installed at once otherwise.
#include <string>
#include <vector>

#include "cli.hpp"

#if !defined(VX_CLI_KERNEL_ON_FIRST_USE)
extern "C" void vextrel_cli_kernel_start();
#endif

extern "C" __attribute__((visibility("default"))) int vextrel_cli_engine_main(int argc, char** argv) {
#if !defined(VX_CLI_KERNEL_ON_FIRST_USE)
  vextrel_cli_kernel_start();
#endif
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vx::cli::cli_main(args);
}
