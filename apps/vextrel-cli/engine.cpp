// The engine of vextrel-cli (the application, its control tools and the kernel), loaded by the program
// for every command but `version`.
#include <string>
#include <vector>

#include "cli.hpp"

extern "C" __attribute__((visibility("default"))) int vextrel_cli_engine_main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vx::cli::cli_main(args);
}
