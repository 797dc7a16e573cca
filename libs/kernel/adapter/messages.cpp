/*
 * Turns bilingual message pairs and errno values into owned text in the current model language,
 * wrapped as build errors where needed.
 */
#include "kernel/adapter/messages.hpp"

#include <cerrno>
#include <system_error>

#include "pennox/i18n/text.hpp"
#include "pennox/posix/write_target.hpp"

namespace vx::kernel::adapter {

std::string pick(Message message) { return std::string(i18n::model(message.fr, message.en)); }

kernel::traits::BuildError failed(Message message) { return kernel::traits::BuildError::failed(pick(message)); }

kernel::traits::BuildError kernel_error(Message message) {
  return kernel::traits::BuildError::kernel(pick(message));
}

// Only these two codes are worded here; any other errno becomes a generic-category error code and
// takes the model-language half of the write-target wording.
std::string file_failure_words(int error) {
  if (error == ENOENT) return pick({"fichier introuvable", "file not found"});
  if (error == EISDIR) return pick({"c'est un dossier, pas un fichier", "it is a folder, not a file"});
  return std::string(posix::write_failure_words(std::error_code(error, std::generic_category())).model());
}

}  // namespace vx::kernel::adapter
