#include "tools/dispatch_text.hpp"

#include <algorithm>
#include <vector>

#include "control/catalog.hpp"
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

namespace {

// Single-byte edits from one name to the other.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Built once: the schemas are constants.
const std::vector<control::ToolSpec>& tool_catalog() {
  static const std::vector<control::ToolSpec> catalog = control::build_tool_catalog();
  return catalog;
}

}  // namespace

std::optional<std::string> unknown_argument_error(std::string_view tool, const Json& args) {
  if (!args.is_object() || args.empty()) return std::nullopt;
  const control::ToolSpec* spec = control::find_tool(tool_catalog(), tool);
  if (!spec) return std::nullopt;
  const auto properties = spec->input_schema.find("properties");
  if (properties == spec->input_schema.end() || !properties->is_object()) return std::nullopt;
  for (const auto& [key, value] : args.items()) {
    if (properties->contains(key)) continue;
    std::vector<std::string> names;
    for (const auto& [name, schema] : properties->items()) names.push_back(name);
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
      return edit_distance(key, a) < edit_distance(key, b);
    });
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    if (names.empty()) list = std::string(i18n::ui("aucun", "none"));
    const std::string t(tool);
    return i18n::ui_english() ? "unknown argument: " + key + " (" + t + " takes: " + list + ")"
                              : "argument inconnu : " + key + " (arguments de " + t + " : " + list + ")";
  }
  return std::nullopt;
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
