#include "tools/dispatch_text.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/catalog.hpp"
#include "persist/config.hpp"
#include "record/printer.hpp"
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

namespace {

// The compact text of `v` as record::to_compact writes it, given up once it passes `limit` bytes: the
// log keeps only its start, and arguments may be tens of megabytes.
void append_compact_prefix(std::string& out, const Json& v, std::size_t limit) {
  if (out.size() > limit) return;
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    // A long text is cut a little past the limit (its escapes may take more room than its bytes).
    record::append_json_string(out, text.size() > limit ? cut_at_character(text, limit + 1) : text);
  } else if (v.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < v.size() && out.size() <= limit; ++i) {
      if (i) out += ',';
      append_compact_prefix(out, v[i], limit);
    }
    out += ']';
  } else if (v.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end() && out.size() <= limit; ++it) {
      if (!first) out += ',';
      first = false;
      record::append_json_string(out, it.key());
      out += ':';
      append_compact_prefix(out, *it, limit);
    }
    out += '}';
  } else {
    out += compact(v);
  }
}

}  // namespace

std::string dispatch_log_line(std::string_view tool, const Json& args) {
  std::string line(i18n::ui("Pilotage", "Remote control"));
  line += " : ";
  line += tool;
  line += ' ';
  std::string text;
  append_compact_prefix(text, args, kLogArgumentBytes);
  line += cut_at_character(std::move(text), kLogArgumentBytes);
  return line;
}

Read<const Json*> checked_arguments(const Json& args) {
  static const Json kNone = Json::object();
  if (args.is_null()) return &kNone;
  if (!args.is_object())
    return std::unexpected(
        std::string(i18n::ui("les arguments doivent former un objet JSON", "arguments must be a JSON object")));
  return &args;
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

// The argument schemas a tool declares; none for an unknown tool or one without named arguments.
const Json* declared_properties(std::string_view tool) {
  const control::ToolSpec* entry = control::find_tool(tool_catalog(), tool);
  if (!entry) return nullptr;
  const auto properties = entry->input_schema.find("properties");
  if (properties == entry->input_schema.end() || !properties->is_object()) return nullptr;
  return &*properties;
}

}  // namespace

std::optional<std::string> unknown_argument_error(std::string_view tool, const Json& args) {
  if (!args.is_object() || args.empty()) return std::nullopt;
  const Json* properties = declared_properties(tool);
  if (!properties) return std::nullopt;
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

namespace {

// A bound as the texts write it: whole bounds grouped by thousands from 10,000 ("10 000", "10,000").
std::string bound_text(double value) {
  if (value != std::trunc(value) || std::abs(value) >= 1e15) return compact(Json(value));
  std::string digits = std::to_string(static_cast<long long>(std::abs(value)));
  if (digits.size() > 4)
    for (std::size_t at = digits.size(); at > 3;) {
      at -= 3;
      digits.insert(at, i18n::ui_english() ? "," : " ");
    }
  return (value < 0 ? "-" : "") + digits;
}

std::optional<double> number_member(const Json& schema, const char* key) {
  const auto it = schema.find(key);
  if (it == schema.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

bool allows_type(const Json& schema, std::string_view type) {
  const auto it = schema.find("type");
  if (it == schema.end()) return true;
  if (it->is_string()) return it->get_ref<const std::string&>() == type;
  return it->is_array() && std::find(it->begin(), it->end(), Json(std::string(type))) != it->end();
}

// What one argument's schema declares, as the refusal says it: "entier de 2 a 10 000" / "a whole number
// from 2 to 10,000", "nombre positif" / "a positive number", "nombre entre -90 et 90 (exclus)".
std::string range_text(bool whole, std::optional<double> min, std::optional<double> exclusive_min,
                       std::optional<double> max, std::optional<double> exclusive_max) {
  const bool en = i18n::ui_english();
  std::string text = whole ? (en ? "a whole number" : "entier") : (en ? "a number" : "nombre");
  if (exclusive_min == 0.0 && !max && !exclusive_max) return en ? text.replace(0, 1, "a positive") : text + " positif";
  if (min && max) return text + (en ? " from " : " de ") + bound_text(*min) + (en ? " to " : " a ") + bound_text(*max);
  if (exclusive_min && exclusive_max)
    return text + (en ? " between " : " entre ") + bound_text(*exclusive_min) + (en ? " and " : " et ") +
           bound_text(*exclusive_max) + (en ? " (excluded)" : " (exclus)");
  std::vector<std::string> parts;
  if (min) parts.push_back((en ? "of at least " : "d'au moins ") + bound_text(*min));
  if (exclusive_min) parts.push_back((en ? "greater than " : "superieur a ") + bound_text(*exclusive_min));
  if (max) parts.push_back((en ? "of at most " : "d'au plus ") + bound_text(*max));
  if (exclusive_max) parts.push_back((en ? "less than " : "inferieur a ") + bound_text(*exclusive_max));
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? " " : en ? " and " : " et ") + parts[i];
  return text;
}

std::string expected_text(const std::string& name, const std::string& what, const Json& value) {
  const bool en = i18n::ui_english();
  return name + (en ? ": " : " : ") + what + (en ? " expected, " : " attendu, ") + compact(value);
}

std::optional<std::string> range_error_in(const Json& properties, const Json& args, const std::string& prefix);

bool has_kind(const Json& value, std::string_view type) {
  if (type == "string") return value.is_string();
  if (type == "integer") {
    if (value.is_number_integer()) return true;
    // A whole number written with a fraction part (40.0) is read as that number by the handlers.
    return value.is_number_float() && std::isfinite(value.get<double>()) &&
           value.get<double>() == std::trunc(value.get<double>());
  }
  if (type == "number") return value.is_number();
  if (type == "boolean") return value.is_boolean();
  if (type == "array") return value.is_array();
  if (type == "object") return value.is_object();
  if (type == "null") return value.is_null();
  return true;
}

std::string_view kind_text(std::string_view type) {
  if (type == "string") return i18n::ui("texte", "text");
  if (type == "integer") return i18n::ui("entier", "a whole number");
  if (type == "number") return i18n::ui("nombre", "a number");
  if (type == "boolean") return i18n::ui("true ou false", "true or false");
  if (type == "array") return i18n::ui("liste", "a list");
  if (type == "object") return i18n::ui("objet", "an object");
  return type;
}

// The value against the kinds its schema allows, where the handlers read nothing else: a value of
// another kind is refused, never read as absent, as a default or as another kind. A text, a number or a
// flag must be of its kind, but a whole number's place also takes a list (a component path); an object's
// place refuses a number or a flag. Lists and objects may stand for their short forms (a face name for a
// list of faces, a text for an annotation), which the handlers read themselves.
std::optional<std::string> kind_error(const Json& schema, const Json& value, const std::string& name) {
  const auto it = schema.find("type");
  if (it == schema.end()) return std::nullopt;
  std::vector<std::string_view> types;
  if (it->is_string()) types.push_back(it->get_ref<const std::string&>());
  if (it->is_array())
    for (const Json& t : *it)
      if (t.is_string()) types.push_back(t.get_ref<const std::string&>());
  if (types.empty() || std::any_of(types.begin(), types.end(), [&](std::string_view t) { return has_kind(value, t); }))
    return std::nullopt;
  const auto allows = [&](std::string_view t) { return std::find(types.begin(), types.end(), t) != types.end(); };
  if (allows("array")) return std::nullopt;
  if (allows("object")) {
    if (!value.is_number() && !value.is_boolean()) return std::nullopt;
  } else if (allows("integer") && value.is_array()) {
    return std::nullopt;
  }
  std::string what;
  // Null stands for an absent argument: the kinds named are those of a value given.
  for (std::string_view t : types) {
    if (t == "null") continue;
    if (!what.empty()) what += i18n::ui(" ou ", " or ");
    what += kind_text(t);
  }
  return expected_text(name, what, value);
}

// One value against the kind and range its schema declares; objects by their members, lists by their
// item schema.
std::optional<std::string> value_range_error(const Json& schema, const Json& value, const std::string& name,
                                             bool in_list = false) {
  const auto min = number_member(schema, "minimum"), max = number_member(schema, "maximum");
  const auto exclusive_min = number_member(schema, "exclusiveMinimum");
  const auto exclusive_max = number_member(schema, "exclusiveMaximum");
  const bool ranged = min || max || exclusive_min || exclusive_max;
  // A ranged argument of another kind is refused below with its range, which says more. List elements
  // take mixed forms (ids beside names) that their handlers sort out.
  if (!ranged && !in_list)
    if (auto error = kind_error(schema, value, name)) return error;
  if (const auto inner = schema.find("properties"); inner != schema.end() && inner->is_object()) {
    if (value.is_object()) return range_error_in(*inner, value, name + ".");
    return std::nullopt;
  }
  if (const auto items = schema.find("items"); value.is_array() && items != schema.end() && items->is_object()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      if (auto error = value_range_error(*items, value[i], name + "[" + std::to_string(i) + "]", true)) return error;
    return std::nullopt;
  }
  if (!ranged) return std::nullopt;
  // A whole number is asked for where the schema allows integers and no other numbers.
  const bool whole = allows_type(schema, "integer") && !allows_type(schema, "number");
  bool fits = true;
  if (value.is_number()) {
    const double v = value.get<double>();
    // A whole number written with a fraction part (40.0) is read as that number by the handlers.
    fits = (!whole || value.is_number_integer() || v == std::trunc(v)) && std::isfinite(v) && !(min && v < *min) &&
           !(max && v > *max) &&
           !(exclusive_min && v <= *exclusive_min) && !(exclusive_max && v >= *exclusive_max);
  } else {
    // Where the schema allows other kinds (a name, "F<n>", a list), those are the handler's to read.
    fits = (allows_type(schema, "string") && value.is_string()) || (allows_type(schema, "array") && value.is_array());
  }
  if (!fits) return expected_text(name, range_text(whole, min, exclusive_min, max, exclusive_max), value);
  return std::nullopt;
}

std::optional<std::string> range_error_in(const Json& properties, const Json& args, const std::string& prefix) {
  for (const auto& [key, value] : args.items()) {
    const auto schema = properties.find(key);
    if (schema == properties.end() || !schema->is_object() || value.is_null()) continue;
    if (auto error = value_range_error(*schema, value, prefix + key)) return error;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> schema_range_error(const Json& schema, const Json& value, const std::string& name) {
  return value_range_error(schema, value, name);
}

std::optional<std::string> out_of_range_error(std::string_view tool, const Json& args) {
  if (!args.is_object() || args.empty()) return std::nullopt;
  const Json* properties = declared_properties(tool);
  if (!properties) return std::nullopt;
  // Null stands for an absent optional argument; a required one given as null is given wrong.
  if (const control::ToolSpec* entry = control::find_tool(tool_catalog(), tool))
    if (const auto required = entry->input_schema.find("required");
        required != entry->input_schema.end() && required->is_array())
      for (const Json& key : *required) {
        if (!key.is_string()) continue;
        const auto value = args.find(key.get_ref<const std::string&>());
        const auto schema = properties->find(key.get_ref<const std::string&>());
        if (value != args.end() && value->is_null() && schema != properties->end() && schema->is_object())
          if (auto error = kind_error(*schema, *value, key.get<std::string>())) return error;
      }
  return range_error_in(*properties, args, "");
}

namespace {

// A Unicode non-character (U+FDD0..U+FDEF, or the last two code points of a plane, U+FFFE and U+FFFF
// among them): XML has no form for U+FFFE and U+FFFF, and none of them is meant for interchange.
bool has_non_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto at = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    // EF B7 90..EF B7 AF, and EF BF BE / EF BF BF.
    if (c == 0xEF && at(1) == 0xB7 && at(2) >= 0x90 && at(2) <= 0xAF) return true;
    if (c == 0xEF && at(1) == 0xBF && (at(2) == 0xBE || at(2) == 0xBF)) return true;
    // U+1FFFE .. U+10FFFF: F0..F4, then xF in the low nibble of the planes' last two code points.
    if (c >= 0xF0 && c <= 0xF4 && (at(1) & 0x0F) == 0x0F && at(2) == 0xBF && (at(3) == 0xBE || at(3) == 0xBF))
      return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> control_character_error(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  for (const char* key : {"name", "title", "label", "designation", "reference", "supplier", "supplier_reference"}) {
    const auto it = args.find(key);
    if (it == args.end() || !it->is_string()) continue;
    const std::string& text = it->get_ref<const std::string&>();
    if (persist::first_control_character(text))
      return std::string(key) + std::string(i18n::ui(" : caractere de controle non admis dans un nom, ",
                                                     ": control character not allowed in a name, ")) +
             compact(*it);
    if (has_non_character(text))
      return std::string(key) + std::string(i18n::ui(" : non-caractere Unicode non admis dans un nom, ",
                                                     ": Unicode non-character not allowed in a name, ")) +
             compact(*it);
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
