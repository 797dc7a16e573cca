// vextrel-cli: drives Vextrel from the console, in the running window or in this process (--headless).
#include <string>
#include <vector>

#include "cli.hpp"
#include "pennox/posix/heap.hpp"

int main(int argc, char** argv) {
  vx::posix::keep_freed_heap();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vx::cli::cli_main(args);
}
