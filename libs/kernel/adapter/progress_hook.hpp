#pragma once
// The calling thread's progress hook: the rebuild worker installs one while it evaluates a part, and
// stored bodies read on that thread report their progress to it. A hook only listens; it never stops
// a read.
#include <functional>
#include <memory>

namespace vx::kernel::adapter {

using ProgressHook = std::function<void(double fraction)>;
using SharedProgressHook = std::shared_ptr<const ProgressHook>;

// Installs `hook` on the calling thread for the scope's lifetime, then puts the previous one back.
class ProgressHookScope {
 public:
  explicit ProgressHookScope(SharedProgressHook hook);
  ~ProgressHookScope();
  ProgressHookScope(const ProgressHookScope&) = delete;
  ProgressHookScope& operator=(const ProgressHookScope&) = delete;

 private:
  SharedProgressHook previous_;
};

// A new reference to the calling thread's hook, or null.
SharedProgressHook current_progress_hook();

}  // namespace vx::kernel::adapter
