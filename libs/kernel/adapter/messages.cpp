#include "kernel/adapter/messages.hpp"

#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {

std::string pick(Message message) { return std::string(i18n::model(message.fr, message.en)); }

kernel::traits::BuildError failed(Message message) { return kernel::traits::BuildError::failed(pick(message)); }

kernel::traits::BuildError kernel_error(Message message) {
  return kernel::traits::BuildError::kernel(pick(message));
}

}  // namespace vx::kernel::adapter
