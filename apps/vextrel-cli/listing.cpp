// The tool list, one tool's help and the completion scripts, all from the catalogue alone.
#include <fmt/format.h>

#include <set>

#include "cli.hpp"
#include "control/catalog.hpp"
#include "control/wire.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::cli {
namespace {

// The commands that cli_main tells apart, offered by completion next to the tool names. A command
// added there is not completed until it is added here.
constexpr std::string_view kCommandWords[] = {"tools",      "call",  "run",        "repl", "mcp",    "status",
                                              "mcp-config", "watch", "completion", "help", "version"};
// The long options of parse_command_line, except --help and --version, which are offered as the
// words `help` and `version` instead.
constexpr std::string_view kOptionWords[] = {"--headless",   "--open", "--pretty", "--quiet",
                                             "--keep-going", "--args", "--json"};

// One property of a tool's input schema, as the help and the completion scripts need it.
struct Parameter {
  std::string name;
  // Points into the input_schema of the ToolSpec it was read from, so the catalogue must outlive
  // it. The callers keep theirs in a local variable for that reason.
  const Json* schema;
  bool required;
};

// The parameters in ascending name order; missing or mistyped parts read as absent.
std::vector<Parameter> parameters(const control::ToolSpec& tool) {
  // Collected first because the schema lists required names apart from the properties. A required
  // name without a matching property never shows up in the result.
  std::set<std::string, std::less<>> required;
  if (auto r = tool.input_schema.find("required"); r != tool.input_schema.end() && r->is_array())
    for (const auto& name : *r)
      if (name.is_string()) required.insert(name.get<std::string>());
  std::vector<Parameter> out;
  auto props = tool.input_schema.find("properties");
  if (props == tool.input_schema.end() || !props->is_object()) return out;
  for (auto it = props->begin(); it != props->end(); ++it)  // map order: ascending
    out.push_back({it.key(), &it.value(), required.contains(it.key())});
  return out;
}

// The JSON form of a tool, shared by the full list, where it is an array element, and by the help
// of one tool, where it stands alone.
Json summary(const control::ToolSpec& tool) {
  return Json::object({{"description", std::string(tool.description)},
                       {"inputSchema", tool.input_schema},
                       {"name", std::string(tool.name)}});
}

// The type as shown in the help: "string" stays as it is, ["number", "null"] becomes "number |
// null", and a missing type or one of another form reads as the general word for a value.
std::string type_text(const Json& schema) {
  // Both branches give an iterator of the same schema, so the one test below covers a schema that
  // is no object and one without a type.
  auto type = schema.is_object() ? schema.find("type") : schema.end();
  if (type == schema.end()) return std::string(i18n::ui("valeur", "value"));
  if (type->is_string()) return type->get<std::string>();
  if (!type->is_array()) return std::string(i18n::ui("valeur", "value"));
  std::string out;
  for (const auto& t : *type) {
    if (!t.is_string()) continue;
    if (!out.empty()) out += " | ";
    out += t.get<std::string>();
  }
  return out;
}

// The allowed values, ready to stand right after the type: ["xy", "xz"] gives " (xy, xz)", with
// its leading space. Without a list the text is empty and the help line stays unchanged.
std::string enum_text(const Json& schema) {
  auto values = schema.is_object() ? schema.find("enum") : schema.end();
  if (values == schema.end() || !values->is_array()) return "";
  std::string out = " (";
  bool first = true;
  for (const auto& v : *values) {
    if (!first) out += ", ";
    first = false;
    // Text is shown without quotes, as it would be typed in a key=value word; other values are
    // written as JSON.
    out += v.is_string() ? v.get<std::string>() : control::wire_json(v);
  }
  return out + ")";
}

// Passes each item through `each` and puts the separator between them: "a=" and "b=" with ", " and
// quoted give 'a=', 'b='. No items give an empty text.
template <typename Each>
std::string joined(const std::vector<std::string>& items, std::string_view separator, Each each) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Tests the index and not the text so far, so an empty item keeps its separator.
    if (i) out += separator;
    out += each(items[i]);
  }
  return out;
}

// The words offered once the tool is known. Each ends in "=" so that the value can be typed right
// after it.
std::vector<std::string> completion_words(const control::ToolSpec& tool) {
  std::vector<std::string> words;
  for (const auto& p : parameters(tool)) words.push_back(p.name + "=");
  return words;
}

// Tools stand beside the commands because a tool may be called directly by its name, without
// `call`.
std::vector<std::string> names_list(const std::vector<control::ToolSpec>& catalog) {
  std::vector<std::string> names(std::begin(kCommandWords), std::end(kCommandWords));
  for (const auto& tool : catalog) names.emplace_back(tool.name);
  return names;
}

std::vector<std::string> options_list() { return {std::begin(kOptionWords), std::end(kOptionWords)}; }

auto plain = [](const std::string& s) { return s; };
// Makes a literal PowerShell string. Nothing is escaped, so the items must not contain a single
// quote.
auto quoted = [](const std::string& s) { return "'" + s + "'"; };

}  // namespace

int list_tools(ResultOutput& out, bool json, bool pretty) {
  const auto catalog = control::build_tool_catalog();
  if (json) {
    Json all = Json::array();
    for (const auto& tool : catalog) all.push_back(summary(tool));
    (void)print_json(out, all, pretty);
    return 0;
  }
  std::string text;
  for (const auto& tool : catalog) {
    std::vector<std::string> shown;
    // Optional parameters go in brackets: a required `a` and an optional `b` show as "a [b]" after
    // the tool's name.
    for (const auto& p : parameters(tool)) shown.push_back(p.required ? p.name : "[" + p.name + "]");
    text += fmt::format("{} {}\n    {}\n\n", tool.name, joined(shown, " ", plain), tool.description);
  }
  (void)out.write(text);
  return 0;
}

int show_tool_help(ResultOutput& out, std::string_view name, bool json, bool pretty) {
  const auto catalog = control::build_tool_catalog();
  const control::ToolSpec* tool = control::find_tool(catalog, name);
  // An unknown name is a usage error, so it returns 2 and writes nothing to the output.
  if (!tool) {
    write_error(std::string(i18n::ui("outil inconnu", "unknown tool")) + " : " + std::string(name) +
                " (vextrel-cli tools)\n");
    return 2;
  }
  if (json) {
    (void)print_json(out, summary(*tool), pretty);
    return 0;
  }
  std::string text = fmt::format("{}\n    {}\n\n", tool->name, tool->description);
  // An optional `mode` of type string with the values xy and xz gives "  mode : string (xy, xz)
  // [optional]", followed by its description on a deeper line if it has one.
  for (const auto& p : parameters(*tool)) {
    text += fmt::format("  {} : {}{}{}\n", p.name, type_text(*p.schema), enum_text(*p.schema),
                        p.required ? "" : i18n::ui(" [facultatif]", " [optional]"));
    // type_text and enum_text make this test themselves; the direct search for the description
    // needs its own.
    if (p.schema->is_object())
      if (auto d = p.schema->find("description"); d != p.schema->end() && d->is_string())
        text += "      " + d->get<std::string>() + "\n";
  }
  (void)out.write(text);
  return 0;
}

// All names are written into the script when it is generated, so completing a word does not start
// the program. A script made from an older catalogue has to be generated again to know new tools.
std::string bash_completion_script() {
  const auto catalog = control::build_tool_catalog();
  std::vector<std::string> tool_lines;
  // One branch of the shell's `case` per tool, setting `words` to its parameters, such as "a= b=".
  for (const auto& tool : catalog)
    tool_lines.push_back(
        fmt::format("        {}) words=\"{}\" ;;", tool.name, joined(completion_words(tool), " ", plain)));
  // The script's loop reads the words between the program name and the cursor. It passes over
  // options, and over call, watch and tools, so the next word becomes the tool. If `value` is
  // still set after the loop, the cursor stands on an option's value: file names are offered for
  // --open and nothing for --args. The nospace setting keeps the cursor right behind "a=".
  const std::string lines[] = {
      "# source <(vextrel-cli completion bash)",
      "_vextrel_cli() {",
      "    local cur=${COMP_WORDS[COMP_CWORD]} tool=\"\" words=\"\" w value=\"\"",
      // The word after --open or --args is that option's file or JSON, never the tool.
      "    for w in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do",
      "        if [ -n \"$value\" ]; then value=\"\"; continue; fi",
      "        case $w in --open|--args) value=$w ;; -*) ;; call|watch|tools) ;; *) [ -z \"$tool\" ] && tool=$w ;; esac",
      "    done",
      "    case $value in --open) COMPREPLY=($(compgen -f -- \"$cur\")); return ;; --args) COMPREPLY=(); return ;; esac",
      "    if [[ $cur == -* ]]; then words=\"" + joined(options_list(), " ", plain) + "\"",
      "    elif [ -z \"$tool\" ]; then words=\"" + joined(names_list(catalog), " ", plain) + "\"",
      "    else case $tool in",
      joined(tool_lines, "\n", plain),
      "    esac; fi",
      "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))",
      "    compopt -o nospace 2>/dev/null",
      "}",
      "complete -F _vextrel_cli vextrel-cli vextrel-cli.exe",
  };
  // joined takes a vector, hence the copy. The script has no final line end; run_completion adds
  // it.
  return joined(std::vector<std::string>(std::begin(lines), std::end(lines)), "\n", plain);
}

// Same data as the bash script, but held in a table from tool name to parameter words that is
// looked up at completion time.
std::string powershell_completion_script() {
  const auto catalog = control::build_tool_catalog();
  std::vector<std::string> tool_lines;
  for (const auto& tool : catalog)
    tool_lines.push_back(fmt::format("    '{}' = @({})", tool.name, joined(completion_words(tool), ", ", quoted)));
  // The word being typed is among the command's elements too, so the loop leaves it out of $words.
  // After `call` alone the tool names are offered; after `call` and a tool, $words[1] selects the
  // parameters; a tool typed directly is $words[0].
  const std::string lines[] = {
      "# vextrel-cli completion powershell | Out-String | Invoke-Expression",
      "$vextrelTools = @{",
      joined(tool_lines, "\n", plain),
      "}",
      "$vextrelNames = @(" + joined(names_list(catalog), ", ", quoted) + ")",
      "$vextrelOptions = @(" + joined(options_list(), ", ", quoted) + ")",
      "Register-ArgumentCompleter -Native -CommandName vextrel-cli, vextrel-cli.exe -ScriptBlock {",
      "    param($wordToComplete, $commandAst, $cursorPosition)",
      // The word after --open or --args is that option's file or JSON, never the tool.
      "    $words = @(); $value = $false",
      "    foreach ($e in @($commandAst.CommandElements | Select-Object -Skip 1 | ForEach-Object { $_.ToString() })) {",
      "        if ($value) { $value = $false; continue }",
      "        if ($e -in @('--open', '--args')) { $value = $true; continue }",
      "        if (-not $e.StartsWith('-') -and $e -ne $wordToComplete) { $words += $e }",
      "    }",
      "    if ($wordToComplete.StartsWith('-')) { $candidates = $vextrelOptions }",
      "    elseif ($words.Count -eq 0) { $candidates = $vextrelNames }",
      "    else {",
      "        $tool = $words[0]",
      "        if ($tool -in @('call', 'watch', 'tools') -and $words.Count -ge 2) { $tool = $words[1] }",
      "        elseif ($tool -in @('call', 'watch', 'tools')) { $candidates = $vextrelTools.Keys }",
      "        if (-not $candidates) { $candidates = $vextrelTools[$tool] }",
      "    }",
      "    $candidates | Where-Object { $_ -like \"$wordToComplete*\" } | Sort-Object | ForEach-Object {",
      "        [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterValue', $_)",
      "    }",
      "}",
  };
  return joined(std::vector<std::string>(std::begin(lines), std::end(lines)), "\n", plain);
}

int run_completion(ResultOutput& out, std::span<const std::string> words) {
  // PowerShell is the default when no shell is named; words after the first are ignored.
  const std::string shell = words.empty() ? "powershell" : words.front();
  std::string script;
  // The script is built in full before anything is written, so an unknown shell returns 2 with the
  // output left empty.
  if (shell == "powershell" || shell == "pwsh") script = powershell_completion_script();
  else if (shell == "bash") script = bash_completion_script();
  else {
    write_error(std::string(i18n::ui("completion : shell inconnu ", "completion : unknown shell ")) + shell +
                " (powershell, bash)\n");
    return 2;
  }
  (void)out.write(script + "\n");
  return 0;
}

}  // namespace vx::cli
