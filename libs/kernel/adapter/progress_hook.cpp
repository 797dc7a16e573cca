#include "kernel/adapter/progress_hook.hpp"

#include <utility>

#include "kernel/bridge/fatal.hpp"

namespace vx::kernel::adapter {

namespace {

struct HookSlot {
  SharedProgressHook hook;
  bool busy = false;
};

thread_local HookSlot slot;

// Marks the slot in use; a second use while the first is under way is a broken invariant.
class SlotUse {
 public:
  SlotUse() {
    if (slot.busy) kernel::bridge::fatal_error("the progress hook slot is already in use on this thread");
    slot.busy = true;
  }
  ~SlotUse() { slot.busy = false; }
  SlotUse(const SlotUse&) = delete;
  SlotUse& operator=(const SlotUse&) = delete;
};

}  // namespace

ProgressHookScope::ProgressHookScope(SharedProgressHook hook) {
  const SlotUse use;
  previous_ = std::exchange(slot.hook, std::move(hook));
}

ProgressHookScope::~ProgressHookScope() {
  SharedProgressHook released;
  {
    const SlotUse use;
    released = std::exchange(slot.hook, std::move(previous_));
  }
  // Released outside the slot: the hook's own destruction may touch it.
}

SharedProgressHook current_progress_hook() {
  const SlotUse use;
  return slot.hook;
}

}  // namespace vx::kernel::adapter
