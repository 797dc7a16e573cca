/*
 * Turns the user's settings into the toolkit's style and zoom, and the zoom keys into a new scale.
 * Applying a theme selects the palette, builds the visuals and text styles, and leaves a record of
 * the settings used in the context's memory. A later check compares that record with the current
 * settings and applies the theme again only when they differ. The zoom keys write nothing but the
 * scale in the settings, so a new zoom reaches the context through that same check.
 */
#include "pennox/theme/theme.hpp"

#include <GLFW/glfw3.h>

#include <array>
#include <utility>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "pennox/theme/fonts.hpp"

namespace vx::theme {
namespace {

// Must stay ascending: zoom_in takes the first step above the scale and zoom_out searches from the
// end. The first and last steps equal the limits of clamp_scale.
constexpr std::array<float, 11> kZoomSteps{0.5f, 0.67f, 0.75f, 0.8f, 0.9f, 1.0f, 1.1f, 1.25f, 1.5f, 1.75f, 2.0f};

const pennox::Id kAppliedId = pennox::hash_id<"pennox_applied_theme">(0);

// Width, radius and expansion are the same for all the widget states built here, so a widget
// changes colour but not shape when hovered or pressed.
pennox::WidgetVisuals state(pennox::Color fill, pennox::Color stroke, pennox::Color fg) {
  pennox::WidgetVisuals w;
  w.bg_fill = fill;
  w.weak_fill = fill;
  w.bg_stroke = {1.0f, stroke};
  w.fg_stroke = {1.0f, fg};
  w.radius = 4.0f;
  w.expansion = 0.0f;
  return w;
}

}  // namespace

std::uint8_t palette_index_for(ThemeChoice theme) {
  switch (theme) {
    case ThemeChoice::Paper: return 0;
    case ThemeChoice::Night: return 1;
    case ThemeChoice::Oscilloscope: return 2;
    case ThemeChoice::Lab: return 3;
    case ThemeChoice::Draft: return 4;
    case ThemeChoice::System: break;
  }
  // Light and Unknown both give Paper, so Paper shows until the desktop has answered.
  return system_theme() == SystemTheme::Dark ? 1 : 0;
}

// NaN is caught first because std::clamp would hand it back unchanged. Infinity needs no such case
// and ends at a limit.
float clamp_font_size(float s) { return std::isnan(s) ? 13.0f : std::clamp(s, 9.0f, 24.0f); }

float clamp_scale(float s) { return std::isfinite(s) ? std::clamp(s, 0.5f, 2.0f) : 1.0f; }

float zoom_in(float scale) {
  // The margin makes a scale a rounding error below a step count as on it: 1.0995 becomes 1.1005,
  // so the next step is 1.25 and not 1.1 again.
  const float v = scale + 0.001f;
  for (float step : kZoomSteps)
    if (step > v) return step;
  return 2.0f;
}

float zoom_out(float scale) {
  const float v = scale - 0.001f;
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
    if (*it < v) return *it;
  return 0.5f;
}

pennox::Visuals build_theme_visuals(const Palette& p, ButtonStyle buttons) {
  pennox::Visuals v;
  v.dark = p.dark != 0;
  v.weak_text = p.text_muted();
  v.text_edit_bg = p.field();
  v.panel_fill = p.panel();
  v.window_fill = p.window();
  v.window_stroke = {1.0f, p.border()};
  v.window_radius = 10.0f;
  v.menu_radius = 6.0f;
  v.window_shadow = {{0.0f, 20.0f}, 50.0f, 0.0f, p.shadow()};
  v.popup_shadow = {{0.0f, 6.0f}, 20.0f, 0.0f, p.shadow()};
  // With a backdrop pattern the deepest background is clear, so that the pattern shows.
  v.extreme_bg = p.backdrop != 0 ? pennox::kTransparent : p.field();
  v.faint_bg = p.faint();
  v.code_bg = p.field();
  v.hyperlink = p.accent();
  v.warn = p.warning();
  v.error = p.danger();
  v.selection_fill = p.accent_soft();
  v.selection_stroke = {1.0f, p.accent()};
  v.noninteractive = state(p.panel(), p.separator(), p.text());
  // Only the resting state depends on the button style; hovered and pressed buttons are filled in
  // both cases.
  v.inactive = state(buttons == ButtonStyle::Filled ? p.field() : pennox::kTransparent, p.border(), p.text());
  v.hovered = state(p.hover_fill(), p.border_hover(), p.text());
  v.active = state(p.accent_soft(), p.accent(), p.text());
  v.open = state(p.field(), p.accent(), p.accent());
  v.indent_has_left_line = false;
  v.striped = false;
  v.slider_trailing_fill = true;
  return v;
}

// Null until a theme has been applied to this context.
const AppliedTheme* applied_theme(pennox::Context& ctx) { return ctx.memory().find<AppliedTheme>(kAppliedId); }

void apply_theme(pennox::Context& ctx, const Settings& settings) {
  const std::uint8_t index = palette_index_for(settings.theme);
  PALETTE_INDEX = index;
  const Palette& p = palette(index);
  pennox::Style style;
  style.visuals = build_theme_visuals(p, settings.buttons);
  // Families are registered once per font cache, and before the text styles, which look them up by
  // name.
  if (ctx.fonts().family_count() == 0) register_fonts(ctx.fonts());
  text_styles_for(ctx.fonts(), clamp_font_size(settings.font_size), style);
  // The framework's own sizes are baked before its widgets first draw with them.
  const float button = style.font("Button").size;
  for (auto [family, size] : {std::pair{GEIST_MEDIUM, button}, {GEIST_MONO_MEDIUM, 10.5f}, {GEIST_MONO_MEDIUM, 11.0f},
                              {GEIST_MONO_MEDIUM, 12.5f}, {GEIST_SEMIBOLD, 13.0f}, {GEIST_SEMIBOLD, 14.0f},
                              {PROPORTIONAL, 11.0f}, {PROPORTIONAL, 12.0f}})
    ctx.fonts().want(font(ctx.fonts(), family, size));
  // One style for both of the toolkit's modes: the colours never depend on which is current.
  ctx.set_styles(style, style);
  ctx.set_dark(p.dark != 0);
  const AppliedTheme* before = applied_theme(ctx);
  // The comparison uses the scale as given, so a zoom set elsewhere survives a change of palette
  // or font size. It must come before the record is overwritten below.
  if (before == nullptr || before->scale != settings.scale) ctx.set_zoom(clamp_scale(settings.scale));
  ctx.memory().get<AppliedTheme>(kAppliedId) =
      AppliedTheme{index, settings.font_size, settings.scale, settings.buttons};
}

bool reapply_theme_if_changed(pennox::Context& ctx, const Settings& settings) {
  const std::uint8_t index = palette_index_for(settings.theme);
  const AppliedTheme* a = applied_theme(ctx);
  // The last comparison catches a palette index changed without apply_theme, which the record
  // alone would not show.
  if (a != nullptr && a->buttons == settings.buttons && a->font_size == settings.font_size &&
      a->scale == settings.scale && a->palette == index && index == PALETTE_INDEX)
    return false;
  apply_theme(ctx, settings);
  ctx.repaint().request_now();
  ctx.request_pass();
  return true;
}

namespace {

// The modifier sets a zoom key counts under: Ctrl, with Shift or Alt or both besides.
constexpr std::array<int, 4> kZoomMods{GLFW_MOD_CONTROL, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT,
                                       GLFW_MOD_CONTROL | GLFW_MOD_ALT,
                                       GLFW_MOD_CONTROL | GLFW_MOD_SHIFT | GLFW_MOD_ALT};
constexpr std::array<int, 2> kResetKeys{GLFW_KEY_0, GLFW_KEY_KP_0};
// Plus before equals: only the first of the two that was pressed is taken.
constexpr std::array<int, 2> kInKeys{GLFW_KEY_KP_ADD, GLFW_KEY_EQUAL};
constexpr std::array<int, 2> kOutKeys{GLFW_KEY_MINUS, GLFW_KEY_KP_SUBTRACT};

// Takes every press of `key` under the zoom modifiers; true when there was one.
bool take_presses(pennox::FrameInput& in, int key) {
  bool any = false;
  // The modifier sets are tried one by one, and each is drained, so several presses in one frame
  // count as a single zoom step.
  for (const int mods : kZoomMods)
    while (in.consume({key, mods})) any = true;
  return any;
}

}  // namespace

std::vector<pennox::Chord> zoom_chords() {
  std::vector<pennox::Chord> chords;
  // The three lists can be looped over together because they have the same array type; a third key
  // in just one of them would not compile. Six keys under four modifier sets give 24 chords.
  for (const auto& keys : {kResetKeys, kInKeys, kOutKeys})
    for (const int key : keys)
      for (const int mods : kZoomMods) chords.push_back({key, mods});
  return chords;
}

std::optional<ZoomShortcut> zoom_shortcut(pennox::Context& ctx) {
  pennox::FrameInput& in = ctx.frame_input();
  bool reset = false;
  // The call stands left of the ||, so the second key is still drained when the first was pressed.
  // The Out keys below rely on the same order.
  for (const int key : kResetKeys) reset = take_presses(in, key) || reset;
  if (reset) return ZoomShortcut::Reset;
  // Returns at the first key found, so an equals pressed in the same frame as the keypad's plus
  // stays unconsumed.
  for (const int key : kInKeys)
    if (take_presses(in, key)) return ZoomShortcut::In;
  bool out = false;
  for (const int key : kOutKeys) out = take_presses(in, key) || out;
  if (out) return ZoomShortcut::Out;
  return std::nullopt;
}

bool zoom_shortcuts(pennox::Context& ctx, Settings& settings) {
  const std::optional<ZoomShortcut> shortcut = zoom_shortcut(ctx);
  if (!shortcut) return false;
  const float old = settings.scale;
  switch (*shortcut) {
    case ZoomShortcut::Reset: settings.scale = 1.0f; break;
    case ZoomShortcut::In: settings.scale = zoom_in(settings.scale); break;
    case ZoomShortcut::Out: settings.scale = zoom_out(settings.scale); break;
  }
  // False when the key was taken but the scale stayed put, as with a reset at 1.0 or a step up at
  // 2.0.
  return std::fabs(settings.scale - old) > 0.001f;
}

}  // namespace vx::theme
