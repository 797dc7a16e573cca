// set_preferences: theme, language, projection and the frame-rate counter.
#include <array>

#include "app/settings/settings.hpp"
#include "app/state/app_state.hpp"
#include "pennox/i18n/natural_order.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/preferences.hpp"
#include "tools/handlers.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// `name` is the fixed word used in answers; `fr` and `en` are the labels for the two interface
// languages.
struct ThemeEntry {
  doc::ThemeChoice theme;
  std::string_view name, fr, en;
};
constexpr std::array<ThemeEntry, 6> kThemes{{
    {doc::ThemeChoice::System, "System", "Syst\u00e8me", "System"},
    {doc::ThemeChoice::Paper, "Paper", "Tavindel Papier", "Tavindel Paper"},
    {doc::ThemeChoice::Night, "Night", "Tavindel Nuit", "Tavindel Night"},
    {doc::ThemeChoice::Oscilloscope, "Oscilloscope", "Oscilloscope", "Oscilloscope"},
    {doc::ThemeChoice::Lab, "Lab", "Laboratoire (papier millim\u00e9tr\u00e9)", "Lab (graph paper)"},
    {doc::ThemeChoice::Draft, "Draft", "Brouillon (manuscrit)", "Draft (handwritten)"},
}};

}  // namespace

// Absent arguments leave their setting alone, so a call without any just reports the current
// state.
ToolResult set_preferences_tool(app::AppState& app, const Json& args) {
  if (auto theme = arg_str(args, "theme")) {
    const std::string wanted = i18n::to_lower_utf8(*theme);
    const ThemeEntry* found = nullptr;
    for (const auto& t : kThemes)
      if (i18n::to_lower_utf8(t.name) == wanted || i18n::to_lower_utf8(i18n::ui(t.fr, t.en)) == wanted) {
        found = &t;
        break;
      }
    if (!found)
      return Fail(std::string(i18n::ui("theme inconnu : ", "unknown theme : ")) + *theme +
                  " (System, Paper, Night, Oscilloscope, Lab, Draft)");
    app.settings.theme = found->theme;
  }
  if (auto language = arg_str(args, "language")) {
    if (*language != "fr" && *language != "en")
      return Fail(std::string(i18n::ui("langue inconnue : ", "unknown language : ")) + *language + " (fr, en)");
    app::set_language(app, *language == "en");
  }
  if (auto orthographic = arg_bool(args, "orthographic")) app::set_orthographic(app, *orthographic);
  if (auto frame_rate = arg_bool(args, "frame_rate")) {
    // Set in the running state, which the answer reads, and also in the preferences record.
    app.show_frame_rate = *frame_rate;
    app::update_preference(app, [&](persist::Preferences& p) { p.frame_rate = *frame_rate; });
  }
  // Stays in the answer if the current theme has no entry in the table.
  std::string_view theme_name = "Paper";
  for (const auto& t : kThemes)
    if (t.theme == app.settings.theme) theme_name = t.name;
  Json r = Json::object();
  r["theme"] = std::string(theme_name);
  // Read after the change above, so a language switched by this call is the one reported.
  r["language"] = i18n::ui_english() ? "en" : "fr";
  r["orthographic"] = app.orthographic;
  r["frame_rate"] = app.show_frame_rate;
  return r;
}

}  // namespace vx::tools
