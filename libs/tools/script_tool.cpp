// run_script: the statements of a control script, each through the dispatcher, with variables, printed
// output and the all-or-nothing mode.
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "control/script.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/dispatch.hpp"
#include "tools/handler_support.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

}  // namespace

// The whole script is parsed before its first statement runs, so a text that does not parse
// changes nothing. The statements then run in order, and the first failure ends the script with an
// error that carries the output printed so far.
ToolResult run_script_tool(app::AppState& app, const Json& args, GraphicsHandles* graphics) {
  auto script = arg_str(args, "script");
  if (!script) return Fail(missing_argument_error("script"));
  const bool atomic = arg_bool(args, "atomic") == true;
  auto statements = control::parse_script(*script);
  if (!statements) return Fail(statements.error());
  // The undo depth before the first statement is the mark an atomic script goes back to: with 12
  // entries here and 15 at the failure, the journal is rewound to 12.
  const std::size_t history = app.journal->done.size();
  control::ScriptVariables variables;
  Json steps = Json::array();
  std::vector<std::string> output;
  std::optional<Json> image;

  for (const auto& statement : *statements) {
    const std::string& tool = statement.words.front();
    std::span<const std::string> rest(statement.words.begin() + 1, statement.words.end());
    Read<Json> result = Json();
    if (tool == "print") {
      std::vector<Json> values;
      for (const auto& word : rest) {
        auto v = control::resolve_script_value(word, variables);
        if (!v) {
          result = Fail(v.error());
          break;
        }
        values.push_back(std::move(*v));
      }
      // `result` still holds its initial null unless a word failed, so a line is printed whole or
      // not at all, and a print leaves null in its target and in `_`.
      if (result) {
        std::string line;
        const auto texts = json_values_to_strings(values);
        for (std::size_t i = 0; i < texts.size(); ++i) line += (i ? " " : "") + texts[i];
        output.push_back(std::move(line));
      }
    } else if (tool == "run_script") {
      result = Fail(std::string(i18n::ui("run_script ne s'emboite pas", "run_script does not nest")));
    } else if (auto call_args = control::parse_key_value_arguments(rest, variables); !call_args) {
      result = Fail(call_args.error());
    } else {
      const JobWaitScope in_place;
      result = control_dispatch(app, tool, *call_args, graphics);
    }
    if (!result) {
      bool undone = false;
      // Statements that recorded no undo step leave nothing to rewind, and `undone` then stays
      // false.
      if (atomic && app.journal->done.size() > history) {
        undone = doc::rewind_history(*app.journal, *app.document, history);
        if (undone) {
          // The geometry still shows the undone steps, so it is rebuilt from the rewound document
          // before the error is returned.
          app::request_rebuild(app);
          app::wait_for_rebuild(app);
        }
      }
      // Prints are not in `steps`, so a failure after one print and two commands reports 2
      // commands run before.
      std::string text = std::string(i18n::ui("ligne ", "line ")) + std::to_string(statement.line) + " : " + tool +
                         " : " + result.error() + " (" + std::to_string(steps.size()) +
                         std::string(i18n::ui(" commande(s) executee(s) avant", " command(s) run before")) +
                         (undone ? std::string(i18n::ui(", toutes annulees)", ", all undone)"))
                                 : std::string(i18n::ui(", gardees)", ", kept)")));
      if (!output.empty()) {
        text += std::string(i18n::ui("\nsortie :\n", "\noutput :\n"));
        for (std::size_t i = 0; i < output.size(); ++i) text += (i ? "\n" : "") + output[i];
      }
      return Fail(std::move(text));
    }
    Json value = std::move(*result);
    // The picture leaves the value before it is copied into variables and steps, which keeps its
    // long text out of both. The answer holds one picture, that of the last statement that gave
    // one.
    if (value.is_object())
      if (auto it = value.find("png_base64"); it != value.end()) {
        image = std::move(*it);
        value.erase("png_base64");
      }
    // The target and the step take copies, so both must come before `_` takes the value by move at
    // the end of the loop.
    if (statement.target) control::set_script_variable(variables, *statement.target, value);
    if (tool != "print") {
      Json step = Json::object();
      step["line"] = record::num_u(statement.line);
      step["tool"] = tool;
      step["result"] = value;
      steps.push_back(std::move(step));
    }
    control::set_script_variable(variables, "_", std::move(value));
  }
  Json r = Json::object();
  r["steps"] = std::move(steps);
  Json lines = Json::array();
  for (auto& l : output) lines.push_back(std::move(l));
  r["output"] = std::move(lines);
  if (image) r["png_base64"] = std::move(*image);
  return r;
}

}  // namespace vx::tools
