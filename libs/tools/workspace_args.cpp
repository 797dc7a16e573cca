/*
 * Reads the arguments of the drawing and appearance tools and builds the JSON they answer with.
 * The readers return a value or an error text, and the argument readers that take a key treat an
 * absent argument as an empty result, not an error. On the way out, `drawing_sheet_json` calls
 * `drawing_view_json` for each view, which in turn names its kind through `view_kind_name`.
 * Nothing is kept between calls. Feature type entries are built at the end from a descriptor's
 * example.
 */
#include "tools/workspace_args.hpp"

#include <algorithm>
#include <cmath>

#include "control/feature_kinds.hpp"
#include "doc-model/edits/component_links.hpp"
#include "doc-model/records/record_entries.hpp"
#include "doc-model/tables/appearance_presets.hpp"
#include "pennox/i18n/natural_order.hpp"
#include "pennox/i18n/text.hpp"
#include "record/json.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;
using record::Kind;
using record::kind_of;

// Changes ASCII letters only; the bytes of accented UTF-8 characters pass through unchanged,
// whatever the locale.
std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// JSON has no NaN or infinity, so such a number is written as null to keep the answer valid.
Json finite_or_null(double v) { return std::isfinite(v) ? record::num_f(v) : Json(); }

// The finish is converted by a plain cast with no range check, so the presets' finish values must
// agree with `doc::Finish`.
doc::Appearance from_preset(const doc::AppearancePreset& p) {
  doc::Appearance a;
  a.name = p.name;
  a.finish = static_cast<doc::Finish>(p.finish);
  a.color = p.color;
  a.roughness = p.roughness;
  a.emission = p.emission;
  return a;
}

}  // namespace

Read<doc::SheetFormat> parse_sheet_format(std::string_view word) {
  const std::string upper = ascii_upper(word);
  static constexpr std::pair<std::string_view, doc::SheetFormat> table[] = {{"A4", doc::SheetFormat::A4},
                                                                            {"A3", doc::SheetFormat::A3},
                                                                            {"A2", doc::SheetFormat::A2},
                                                                            {"A1", doc::SheetFormat::A1},
                                                                            {"A0", doc::SheetFormat::A0}};
  for (const auto& [name, format] : table)
    if (name == upper) return format;
  return Fail(std::string(i18n::ui("format de feuille inconnu : ", "unknown sheet size : ")) + upper);
}

// The `format` word is lower-cased, so "PDF" is accepted, and it wins without being compared with
// the path: "svg" with "sheet.pdf" gives Svg.
Read<DrawingFileFormat> drawing_file_format(const Json& args, std::string_view path) {
  std::string word;
  if (const Json* f = arg_value(args, "format"); f && f->is_string()) {
    word = ascii_lower(f->get_ref<const std::string&>());
  } else {
    const std::string lower = ascii_lower(path);
    std::string_view name = lower;
    if (auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) name = name.substr(slash + 1);
    const auto dot = name.rfind('.');
    // Pdf stands in only when there is no extension at all: "plan", "out/", ".dxf" and "v1.2/plan"
    // all give pdf. "plan." has an empty extension, which is refused as unknown, as is "plan.png".
    word = name.empty() || name == ".." || dot == std::string_view::npos || dot == 0
               ? std::string("pdf")
               : std::string(name.substr(dot + 1));
  }
  if (word == "pdf") return DrawingFileFormat::Pdf;
  if (word == "dxf") return DrawingFileFormat::Dxf;
  if (word == "svg") return DrawingFileFormat::Svg;
  return Fail(std::string(i18n::ui("format de mise en plan inconnu : ", "unknown drawing format : ")) + word);
}

Read<doc::Appearance> find_appearance(std::string_view name) {
  std::vector<const doc::AppearancePreset*> presets;
  // Kept in a local for the whole search, since `presets` holds pointers to what is reached
  // through it.
  const auto library = doc::appearance_library();
  for (const auto& category : library)
    for (const auto& preset : category.presets) presets.push_back(&preset);
  const std::string query = i18n::to_lower_utf8(name);
  std::vector<const doc::AppearancePreset*> starting;
  for (const auto* p : presets) {
    const std::string lower = i18n::to_lower_utf8(p->name);
    // An exact name returns at once, even if earlier presets already matched as beginnings.
    // Without this, a preset whose name begins another's could not be chosen. With "Oak" and "Oak
    // dark" in the library, "oak" gives the first and "oak d" the second.
    if (lower == query) return from_preset(*p);
    if (lower.starts_with(query)) starting.push_back(p);
  }
  // No match and several matches end in the same error, which lists the whole library. An empty
  // query begins every name, so it fails too unless the library holds a single preset.
  if (starting.size() == 1) return from_preset(*starting.front());
  std::string names;
  for (const auto* p : presets) {
    if (!names.empty()) names += ", ";
    names += p->name;
  }
  return Fail(std::string(i18n::ui("apparence inconnue ou ambigue : ", "unknown or ambiguous appearance : ")) +
              std::string(name) + " (" + names + ")");
}

// Takes the name from the record form of the kind: either the string itself or the first key of an
// object. Any other form gives an empty string, so a change in how kinds are recorded shows up
// here.
std::string view_kind_name(const doc::ViewKind& kind) {
  const Json v = record::to_value(kind);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_object() && !v.empty()) return v.begin().key();
  return {};
}

// A single string is accepted as a list of one, and absence gives an empty list. The elements of
// an array are checked by `read_face_names`, not here.
Read<std::vector<std::string>> arg_face_names(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v) return std::vector<std::string>();
  if (v->is_string()) return std::vector<std::string>{v->get<std::string>()};
  if (v->is_array()) return read_face_names(*v, key);
  return Fail(std::string(key) + std::string(i18n::ui(" : noms de faces attendus, ", " : face names expected, ")) +
              compact(*v));
}

Read<std::vector<doc::ComponentId>> arg_component_path(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v) return std::vector<doc::ComponentId>();
  // Ids are 32-bit: a larger, negative or fractional one would name another component, so it is refused.
  auto id_of = [](const Json& e) -> std::optional<doc::ComponentId> {
    // Tested on the stored kind before the value is read, because converting -1 or 2.5 to an
    // unsigned integer would silently give a different id. 4294967295 is the largest id accepted.
    if (kind_of(e) != Kind::Unsigned) return std::nullopt;
    const std::uint64_t n = e.get<std::uint64_t>();
    if (n > 0xffffffffull) return std::nullopt;
    return doc::ComponentId{static_cast<std::uint32_t>(n)};
  };
  if (v->is_array()) {
    // Lists are read by the document's own reader, whose error text is passed on as it is; `id_of`
    // serves only the single number.
    auto ids = doc::component_id_list(*v, key);
    if (!ids) return Fail(std::move(ids.error()));
    std::vector<doc::ComponentId> out;
    out.reserve(ids->size());
    for (std::uint32_t id : *ids) out.push_back(doc::ComponentId{id});
    return out;
  }
  // Any number enters this branch, so a bad one is reported as an invalid id, while a string or
  // object falls through to the message that a path is expected.
  if (v->is_number()) {
    auto id = id_of(*v);
    if (!id)
      return Fail(std::string(i18n::ui("identifiant de composant invalide : ", "invalid component id : ")) +
                  compact(*v));
    return std::vector<doc::ComponentId>{*id};
  }
  return Fail(std::string(key) +
              std::string(i18n::ui(" : chemin de composants attendu, ", " : component path expected, ")) + compact(*v));
}

// Absence gives an empty optional, and anything but three numbers is an error. The length is not
// checked, so [0, 0, 0] passes and a caller that needs a direction must test for it.
Read<std::optional<Vec3>> arg_vector3(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v) return std::optional<Vec3>();
  if (v->is_array() && v->size() == 3 && std::all_of(v->begin(), v->end(), [](const Json& e) { return e.is_number(); }))
    return std::optional<Vec3>(Vec3{(*v)[0].get<double>(), (*v)[1].get<double>(), (*v)[2].get<double>()});
  return Fail(std::string(key) + std::string(i18n::ui(" : trois nombres attendus", " : three numbers expected")));
}

std::array<double, 2> sheet_size_mm(doc::SheetFormat format, bool portrait) {
  // Indexed by the enum's value without a bounds check, so the rows must follow the order of
  // `doc::SheetFormat`. Each row has the long side first; portrait swaps them, so A3 gives [297,
  // 420].
  static constexpr double sides[][2] = {{297, 210}, {420, 297}, {594, 420}, {841, 594}, {1189, 841}};
  const auto& s = sides[static_cast<std::size_t>(format)];
  return portrait ? std::array<double, 2>{s[1], s[0]} : std::array<double, 2>{s[0], s[1]};
}

Json drawing_view_json(const doc::DrawingView& view) {
  Json r = Json::object();
  r["id"] = record::num_u(view.id);
  r["kind"] = view_kind_name(view.kind);
  r["at"] = Json::array({finite_or_null(view.at[0]), finite_or_null(view.at[1])});
  r["scale"] = finite_or_null(view.scale);
  r["label"] = view.label;
  r["hidden"] = view.hidden;
  r["shaded"] = view.shaded;
  return r;
}

// Views are written out in full, while dimensions, annotations and tables are given only as
// counts.
Json drawing_sheet_json(const doc::Sheet& sheet) {
  Json r = Json::object();
  r["name"] = sheet.name;
  r["format"] = record::to_value(sheet.format);
  r["portrait"] = sheet.portrait;
  const auto size = sheet_size_mm(sheet.format, sheet.portrait);
  r["size_mm"] = Json::array({record::num_f(size[0]), record::num_f(size[1])});
  Json views = Json::array();
  for (const auto& v : sheet.views) views.push_back(drawing_view_json(v));
  r["views"] = std::move(views);
  r["dimensions"] = record::num_u(sheet.dimensions.size());
  r["annotations"] = record::num_u(sheet.annotations.size());
  r["tables"] = record::num_u(sheet.tables.size());
  return r;
}

std::vector<std::string> dimension_ref_statuses(const std::vector<std::string>& keys, const ResolvedReferences& table) {
  std::vector<std::string> out;
  for (const auto& key : keys) {
    auto it = table.find(key);
    // A missing key and a false entry mean different things, so the lookup must not insert. With a
    // table of a = true and b = false, the keys a, b, c give "ok", "orphan", "pending", in the
    // order of the keys and with repeats kept.
    out.emplace_back(it == table.end() ? "pending" : it->second ? "ok" : "orphan");
  }
  return out;
}

}  // namespace vx::tools

namespace vx::tools {

// The kind and the field names are derived from the example itself, so they cannot drift from it
// when a descriptor changes.
Json feature_type_json(const FeatureTypeDescriptor& descriptor, bool with_example) {
  Json r = Json::object();
  r["name"] = descriptor.name;
  r["label"] = descriptor.label;
  r["category"] = descriptor.category;
  r["kind"] = control::example_kind_name(descriptor.example);
  Json fields = Json::array();
  for (auto& f : control::example_field_names(descriptor.example)) fields.push_back(std::move(f));
  r["fields"] = std::move(fields);
  if (with_example) r["example"] = descriptor.example;
  return r;
}

}  // namespace vx::tools
