// The engine's side of the kernel module: the first call into a kernel function (through its stub, see
// kernel_split.py) loads vextrel-cli-kernel.so beside the engine, and every call looks its function up once.
// A command that never reaches the kernel (a headless ping, any call to the window) binds none of OCCT.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <string>

#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"

extern "C" {
extern void* vx_cli_kernel_slots[];
extern const char* const vx_cli_kernel_names[];
extern const std::size_t vx_cli_kernel_count;
__attribute__((visibility("hidden"))) void* vx_cli_kernel_bind(std::size_t index);
}

namespace {

std::atomic<void*> loaded{nullptr};
std::mutex loading;

[[noreturn]] void give_up(std::string_view what, const char* why) {
  std::string text = std::string(what) + (why != nullptr ? why : "") + "\n";
  (void)!::write(2, text.data(), text.size());
  std::_Exit(1);
}

std::string kernel_path() {
  Dl_info self{};
  std::string path = ::dladdr(reinterpret_cast<void*>(&vx_cli_kernel_bind), &self) != 0 && self.dli_fname != nullptr
                         ? std::string(self.dli_fname)
                         : std::string();
  const auto slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "vextrel-cli-kernel.so";
}

void* kernel_module() {
  if (void* module = loaded.load(std::memory_order_acquire)) return module;
  std::lock_guard lock(loading);
  if (void* module = loaded.load(std::memory_order_relaxed)) return module;
  const std::string path = kernel_path();
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (module == nullptr)
    give_up(vx::i18n::ui("vextrel-cli : noyau introuvable : ", "vextrel-cli: kernel not found: "), ::dlerror());
  // The kernel's fault handlers are in place before any of its work runs.
  auto start = reinterpret_cast<void (*)()>(::dlsym(module, "vextrel_cli_kernel_start"));
  if (start == nullptr)
    give_up(vx::i18n::ui("vextrel-cli : noyau incomplet : ", "vextrel-cli: kernel incomplete: "), ::dlerror());
  start();
  loaded.store(module, std::memory_order_release);
  return module;
}

}  // namespace

namespace vx::kernel::bridge {

// Every job thread asks for the kernel's per-thread set-up as it starts, most of them before any kernel
// work or without any (a new document's first rebuild). On this system that set-up turns the thread's
// floating-point traps off, and before the kernel is loaded nothing can have turned them on: the request
// is then already met, and the kernel stays unloaded.
void init_kernel_thread() {
  void* module = loaded.load(std::memory_order_acquire);
  if (module == nullptr) return;
  static const auto set_up = reinterpret_cast<void (*)()>(::dlsym(module, "vextrel_cli_kernel_thread"));
  if (set_up == nullptr)
    give_up(vx::i18n::ui("vextrel-cli : noyau incomplet : ", "vextrel-cli: kernel incomplete: "), ::dlerror());
  set_up();
}

}  // namespace vx::kernel::bridge

void* vx_cli_kernel_bind(std::size_t index) {
  void* module = kernel_module();
  void* function = index < vx_cli_kernel_count ? ::dlsym(module, vx_cli_kernel_names[index]) : nullptr;
  if (function == nullptr)
    give_up(vx::i18n::ui("vextrel-cli : fonction du noyau introuvable : ",
                         "vextrel-cli: kernel function not found: "),
            index < vx_cli_kernel_count ? vx_cli_kernel_names[index] : "?");
  __atomic_store_n(&vx_cli_kernel_slots[index], function, __ATOMIC_RELEASE);
  return function;
}
