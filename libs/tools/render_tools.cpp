// update_render, set_appearance: the document's render scene and a part's appearance (built-in, from
// the material library or given whole).
#include "app/settings/material_library.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/records/record_entries.hpp"
#include "materials/library_tools.hpp"
#include "pennox/i18n/text.hpp"
#include "record/error.hpp"
#include "tools/args.hpp"
#include "tools/dispatch_text.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"
#include "tools/workspace_args.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

Json ranged(const char* type, double min, double max) {
  return Json{{"type", type}, {"minimum", min}, {"maximum", max}};
}

// The settings the renderer can use: the reader takes any number (a 32-bit float past its range as an
// infinity, which no document can hold) and any size, so a value neither can use is refused before the
// settings are stored. The sizes and passes are those a render takes.
std::optional<std::string> render_change_error(const Json& changes) {
  if (!changes.is_object()) return std::nullopt;
  static const std::pair<const char*, Json> kRanges[] = {
      {"brightness", ranged("number", 0, 100)},    {"rotation", ranged("number", -360, 360)},
      {"reflection", ranged("number", 0, 1)},      {"exposure", ranged("number", -20, 20)},
      {"aperture", ranged("number", 0, 1000)},     {"width", ranged("integer", 16, 4000)},
      {"height", ranged("integer", 16, 4000)},     {"passes", ranged("integer", 1, 20000)},
  };
  for (const auto& [key, schema] : kRanges) {
    const auto value = changes.find(key);
    if (value == changes.end() || !value->is_number()) continue;
    if (auto error = schema_range_error(schema, *value, std::string("changes.") + key)) return error;
  }
  // A solid background's colour, component by component.
  const auto background = changes.find("background");
  if (background == changes.end() || !background->is_object()) return std::nullopt;
  const auto color = background->find("Color");
  if (color == background->end() || !color->is_array()) return std::nullopt;
  static const Json kComponent = ranged("number", 0, 1);
  for (std::size_t i = 0; i < color->size(); ++i)
    if ((*color)[i].is_number())
      if (auto error = schema_range_error(kComponent, (*color)[i], "changes.background.Color[" + std::to_string(i) + "]"))
        return error;
  return std::nullopt;
}

}  // namespace

ToolResult update_render_tool(app::AppState& app, const Json& args) {
  Json settings = doc::render_settings_to_value_app(app.document->render);
  if (const Json* changes = arg_value(args, "changes")) {
    merge_json_patch(settings, *changes);
    auto read = doc::render_settings_from_value(settings);
    if (!read) return Fail(refused_record_error("changes", read.error()));
    if (auto error = render_change_error(*changes)) return Fail(std::move(*error));
    doc::edit_render_settings(*app.journal, *app.document, *read, i18n::ui("Scene de rendu", "Render scene"));
  }
  return doc::render_settings_to_value_app(app.document->render);
}

ToolResult set_appearance_tool(app::AppState& app, const Json& args) {
  std::size_t part = app::active_part(app);
  if (const Json* selector = arg_value(args, "part")) {
    auto index = select_part_index(app.document->parts, *selector);
    if (!index) return Fail(index.error());
    part = *index;
  }
  std::optional<doc::Appearance> appearance;
  if (const Json* value = arg_value(args, "appearance")) {
    if (value->is_string()) {
      // The built-in appearances first, then the library's materials once its listing is in.
      const std::string& name = value->get_ref<const std::string&>();
      auto found = find_appearance(name);
      if (!found) {
        app::poll_material_library(app, true);
        auto material = materials::find_library_appearance(app.material_library->materials, name);
        if (!material) return Fail(found.error());
        found = std::move(*material);
      }
      appearance = std::move(*found);
    } else if (value->is_object()) {
      auto read = doc::appearance_from_value(*value);
      if (!read) return Fail(refused_record_error("appearance", read.error()));
      appearance = std::move(*read);
    } else {
      return Fail(
          std::string(i18n::ui("appearance : nom ou objet attendu, ", "appearance : name or object expected, ")) +
          compact(*value));
    }
  }
  auto size = arg_number(args, "size");
  if (!size) return Fail(size.error());
  if (appearance && appearance->texture && *size) {
    if (!(**size > 0.0))
      return Fail(
          std::string(i18n::ui("size : cote du motif positif attendu", "size : positive pattern size expected")));
    appearance->texture->size = static_cast<float>(**size);
  }
  leave_open_edit(app);
  if (auto ok = doc::edit_part_appearance(*app.journal, *app.document, part, appearance, false); !ok)
    return Fail(doc::feature_order_error_text(ok.error()));
  if (auto message = std::exchange(app.status.report, std::nullopt);
      message && message->kind == app::StatusKind::Critical)
    return Fail(message->text);
  Json r = Json::object();
  r["part"] = record::num_u(part);
  r["appearance"] = appearance ? Json(appearance->name) : Json();
  if (appearance && appearance->texture) {
    // The maps are loaded now; a texture that cannot be loaded does not undo the appearance.
    auto maps = app::load_texture_maps(app, *appearance->texture);
    r["textured"] = maps.has_value();
    if (!maps) r["texture_error"] = maps.error();
  }
  return r;
}

}  // namespace vx::tools
