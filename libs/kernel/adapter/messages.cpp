#include "kernel/adapter/messages.hpp"

#include "pennox/i18n/text.hpp"

namespace vx::kernel_occt {

std::string pick(Message message) { return std::string(i18n::model(message.fr, message.en)); }

kernel_traits::BuildError failed(Message message) { return kernel_traits::BuildError::failed(pick(message)); }

kernel_traits::BuildError kernel_error(Message message) {
  return kernel_traits::BuildError::kernel(pick(message));
}

}  // namespace vx::kernel_occt
