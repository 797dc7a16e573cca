#include "tools/dispatch_text.hpp"

#include "pennox/i18n/text.hpp"

namespace vx::tools {

std::string cut_at_character(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  // Step back over continuation bytes so that no character is split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  text += "...";
  return text;
}

std::string dispatch_log_line(std::string_view tool, const Json& args) {
  std::string line(i18n::ui("Pilotage", "Remote control"));
  line += " : ";
  line += tool;
  line += ' ';
  line += cut_at_character(compact(args), kLogArgumentBytes);
  return line;
}

Read<Json> checked_arguments(const Json& args) {
  if (args.is_null()) return Json::object();
  if (!args.is_object())
    return std::unexpected(
        std::string(i18n::ui("les arguments doivent former un objet JSON", "arguments must be a JSON object")));
  return args;
}

std::string busy_error() {
  return std::string(
      i18n::ui("une tache est en cours (ouverture, import, export)", "a task is running (open, import, export)"));
}

std::string unknown_tool_error(std::string_view name) {
  return std::string(i18n::ui("outil inconnu", "unknown tool")) + " : " + std::string(name);
}

std::string unavailable_tool_error(std::string_view name) {
  return std::string(i18n::ui("outil non disponible dans cette version : ", "tool not available in this build: ")) +
         std::string(name);
}

}  // namespace vx::tools
