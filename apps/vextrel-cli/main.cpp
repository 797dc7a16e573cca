// vextrel-cli: drives Vextrel from the console, in the running window or in this process (--headless).
// The engine lives in vextrel-cli-engine.so beside this program. Loading it binds the kernel's libraries
// before anything else runs, about a tenth of a second, so `version` is answered here without it.
#include <dlfcn.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/fd.hpp"
#include "pennox/posix/heap.hpp"
#include "pennox/posix/thread_policy.hpp"

namespace {

using EngineMain = int (*)(int, char**);

// The engine beside the running program (links followed), or beside argv[0] where /proc is missing.
std::string engine_path(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = argv0 != nullptr ? std::filesystem::path(argv0) : std::filesystem::path();
  return (self.parent_path() / "vextrel-cli-engine.so").string();
}

}  // namespace

int main(int argc, char** argv) {
  // Before the engine, and the kernel module with the solver's libraries that it loads, read it.
  vx::posix::set_thread_policy();
  vx::posix::keep_freed_heap();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto line = vx::cli::parse_command_line(args);
  if (line && !line->words.empty() && line->words.front() == "version") {
    // A reader that went away must give a failed write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    (void)vx::posix::write_all(1, std::string(vx::cli::kCliVersion) + "\n");
    return 0;
  }
  const std::string path = engine_path(argc > 0 ? argv[0] : nullptr);
  void* engine = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  auto* run = engine != nullptr ? reinterpret_cast<EngineMain>(::dlsym(engine, "vextrel_cli_engine_main")) : nullptr;
  if (run == nullptr) {
    const char* why = ::dlerror();
    (void)vx::posix::write_all(2, std::string(vx::i18n::ui("moteur de vextrel-cli introuvable : ",
                                                           "vextrel-cli engine not found: ")) +
                                      (why != nullptr ? why : path) + "\n");
    return 1;
  }
  return run(argc, argv);
}
