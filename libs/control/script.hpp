#pragma once
// Control scripts: one tool call a statement, "name = tool key=value ...", values in JSON or plain words,
// "$name.path" and "${name.path}" referring to earlier results. Cutting, word splitting and argument
// building live here; running the statements belongs to the callers. Messages are French only.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/json.hpp"

namespace vx::control {

using Json = record::Json;

struct ScriptStatement {
  std::vector<std::string> words;     // the command, then its argument words
  std::optional<std::string> target;  // the variable that receives the result
  std::uint32_t line = 0;             // 1-based line where the statement starts
  bool operator==(const ScriptStatement&) const = default;
};

using ScriptVariables = std::map<std::string, Json, std::less<>>;

std::expected<std::vector<ScriptStatement>, std::string> parse_script(std::string_view text);
std::expected<std::vector<std::string>, std::string> tokenize_statement(std::string_view text);
// Opening minus closing brackets outside quotes, plus one when the text ends inside a quote, kept as a
// statement's lines are added, so that a statement of many lines is scanned once.
class BracketDepth {
 public:
  void add(std::string_view text);
  std::int64_t open() const { return depth_ + (quote_ != Quote::None ? 1 : 0); }

 private:
  enum class Quote : std::uint8_t { None, Double, Single };
  Quote quote_ = Quote::None;
  bool escaped_ = false;  // the last character was a backslash inside double quotes
  std::int64_t depth_ = 0;
};
std::expected<Json, std::string> parse_key_value_arguments(std::span<const std::string> words,
                                                           const ScriptVariables& variables);
std::expected<Json, std::string> resolve_script_value(std::string_view text,
                                                      const ScriptVariables& variables);
std::optional<Json> lookup_script_variable(std::string_view path, const ScriptVariables& variables);
// The text read as JSON, or else as a JSON string.
Json parse_json_or_text(std::string_view text);
void set_script_variable(ScriptVariables& variables, std::string_view name, Json value);

}  // namespace vx::control
