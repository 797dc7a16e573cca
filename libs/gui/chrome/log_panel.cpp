#include "gui/chrome/log_panel.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/settings.hpp"
#include "app/state/app_state.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/text_styles.hpp"
#include "gui/kit/tooltip.hpp"
#include "persist/config.hpp"
#include "persist/preferences.hpp"
#include "pennox/core/child_window.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::chrome {

namespace {

using pennox::Rect;
using pennox::Ui;

// A text in a cell of `width` from the cursor (the rest of the row when 0), cut to it. A fixed cell's
// text too long for it (a source naming a long part) ends with "…" 8 points before the next cell, so
// that it never reads on into it.
void cell(Ui& row, std::string_view whole, pennox::FontId font, pennox::Color colour, float width) {
  const Rect room = row.available_rect();
  const float w = width > 0.0f ? width : room.width();
  const Rect r = row.allocate({w, room.height()});
  const std::string text = width > 0.0f ? widgets::fitted_text(row, font, whole, w - 8.0f) : std::string(whole);
  const pennox::Vec2 extent = row.text_size(font, text);
  ImDrawList& list = row.draw_list();
  list.PushClipRect({r.x0, r.y0}, {r.x1 - 4.0f, r.y1}, true);
  row.paint_text({r.x0, r.center().y - extent.y * 0.5f, r.x0 + extent.x, r.center().y + extent.y * 0.5f}, text, font,
                 colour);
  list.PopClipRect();
}

pennox::FontId row_font(const Ui& ui) { return kit::font_of(ui, kit::mono_text({}, {})); }

// One row from its three texts.
void draw_row(Ui& ui, pennox::FontId font, std::string_view time, std::string_view category, std::string_view text) {
  const theme::Palette& p = theme::active_palette();
  const Rect r = ui.allocate({ui.available_size().x, log_row_height(ui)});
  Ui row = ui.child(r, pennox::Layout::row());
  row.set_spacing({0.0f, 0.0f});
  cell(row, time, font, p.text_muted(), 92.0f);
  cell(row, category, font, p.text_secondary(), 230.0f);
  cell(row, text, font, p.text(), 0.0f);
  pennox::Response response;
  response.rect = r;
  widgets::register_widget(ui, "log-row", text, response);
}

// What the panel shows of the log: read again only when the log moves on or other rows come into view,
// so that a still frame copies nothing.
struct ShownLog {
  std::optional<std::uint64_t> revision;
  std::size_t count = 0;
  std::optional<std::pair<std::size_t, std::size_t>> range;  // the rows read, none to read them again
  std::vector<app::OperationLogEntry> rows;
  pennox::Context::Clock::time_point drawn;  // the time of the frame that last drew the panel
};

// The log file's path as the header shows it, read again only when the log moves on.
struct ShownPath {
  std::optional<std::uint64_t> revision;
  std::optional<std::string> path;
};

void header_row(Ui& ui, bool& hide, const std::optional<std::string>& path) {
  const theme::Palette& p = theme::active_palette();
  const Rect line = ui.allocate({ui.available_size().x, 24.0f});
  Ui row = ui.child(line, pennox::Layout::row());
  row.set_spacing({6.0f, 0.0f});
  const Rect icon = row.allocate({13.0f, 13.0f});
  if (kit::paint_icon(row, icon, "list", {}, p.text_secondary(), {}) == 0)
    (void)kit::paint_icon(row, icon, "circle-help", {}, p.text_secondary(), {});
  const std::string_view title = i18n::ui("Journal des operations", "Operation log");
  widgets::register_widget(row, "label", title,
                           row.label(title, theme::font(row.ctx(), theme::GEIST_SEMIBOLD, 12.0f), p.text_secondary()));
  if (path) {
    const std::string& text = *path;
    const pennox::Response r = row.label(text, theme::font(row.ctx(), theme::GEIST_MONO_MEDIUM, 10.5f), p.text_muted(),
                                         0.0f, pennox::Sense::Click, pennox::hash_id<"path">(row.id()));
    widgets::register_widget(row, "log-path", text, r);
    kit::tooltip(row, r, i18n::ui("Cliquer pour copier le chemin", "Click to copy the path"));
    if (r.clicked) ImGui::SetClipboardText(text.c_str());
  }
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  log_header_buttons(right, hide);
  row.take(right);
}

}  // namespace

float log_row_height(const Ui& ui) { return ui.ctx().style().spacing.interact_size.y + 16.0f; }

std::string log_row_text(const app::OperationLogEntry& entry) {
  if (entry.count <= 1) return entry.text;
  return entry.text + " (x" + std::to_string(entry.count) + ")";
}

void log_row(Ui& ui, const app::OperationLogEntry& entry) {
  if (entry.count <= 1)
    draw_row(ui, row_font(ui), entry.time, entry.category, entry.text);
  else
    draw_row(ui, row_font(ui), entry.time, entry.category, log_row_text(entry));
}

void log_header_buttons(Ui& ui, bool& hide) {
  const pennox::Response close = widgets::icon_text_button_alt(ui, "x", "");
  const std::string_view hide_text = i18n::ui("Masquer le journal", "Hide the log");
  widgets::register_widget(ui, "button", hide_text, close);
  kit::tooltip(ui, close, hide_text);
  if (close.clicked) hide = true;
  const pennox::Response erase = widgets::icon_text_button_alt(ui, "eraser", "");
  const std::string_view clear_text = i18n::ui("Vider le cadre", "Clear the panel");
  widgets::register_widget(ui, "button", clear_text, erase);
  kit::tooltip(ui, erase, clear_text);
  if (erase.clicked) app::clear_operation_log();
}

void log_header(Ui& ui, bool& hide) {
  ShownPath& shown = ui.ctx().memory().get<ShownPath>(pennox::hash_id<"vextrel-operation-log-path">(0));
  if (const std::uint64_t revision = app::operation_log_revision(); shown.revision != revision) {
    shown.revision = revision;
    shown.path.reset();
    if (const auto file = app::operation_log_path()) shown.path = persist::path_text(*file);
  }
  header_row(ui, hide, shown.path);
}

void operation_log_panel(app::AppState& app, Ui& root) {
  if (!app.log_panel_visible) return;
  pennox::PanelOptions setup;
  setup.name = "vextrel-operation-log";
  setup.edge = pennox::Edge::Bottom;
  setup.default_size = 118.0f;
  setup.min_size = 52.0f;
  // A short window keeps its height for the view: the log stands at most a sixth of it high until the
  // user drags its edge, whose drag reaches the whole range (and is kept across starts).
  pennox::Memory& memory = root.ctx().memory();
  bool& dragged = memory.persisted<bool>(pennox::hash_id<"vextrel-operation-log-dragged">(0), false);
  if (const pennox::Response* grip = memory.previous(pennox::hash_id<"grip">(pennox::hash_id(0, setup.name)));
      grip != nullptr && grip->held)
    dragged = true;
  setup.max_size = dragged ? 600.0f : std::clamp(root.ctx().screen_size().y / 6.0f, setup.min_size, 600.0f);
  setup.default_size = std::min(setup.default_size, setup.max_size);
  setup.resizable = true;
  setup.margin = {8, 8, 4, 4};
  setup.fill = theme::active_palette().window();
  bool hide = false;
  ShownLog& shown = root.ctx().memory().get<ShownLog>(pennox::hash_id<"vextrel-operation-log-shown">(0));
  // Read once a frame: entries keep arriving from other threads. The revision is read before what it
  // covers, so that a change in between is read again next frame.
  if (const std::uint64_t revision = app::operation_log_revision(); shown.revision != revision) {
    shown.revision = revision;
    shown.count = app::operation_log_count();
    shown.range.reset();
    // The list kept at its end scrolls to a new last row on the frame after this one.
    root.ctx().repaint().request_frames(2);
  }
  shown.drawn = root.ctx().now();
  pennox::show_panel(root, setup, [&](Ui& panel) {
    log_header(panel, hide);
    const Rect list = panel.available_rect();
    if (list.height() < 1.0f) return;
    ImGui::SetCursorScreenPos({list.x0, list.y0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    pennox::begin_child("vextrel-operation-log-rows", ImVec2(list.width(), list.height()), false,
                        ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    const std::size_t count = shown.count;
    const float row_height = log_row_height(panel);
    const float total = static_cast<float>(count) * row_height;
    const float scroll = ImGui::GetScrollY();
    // Kept at the newest entry while the list was scrolled to its end.
    const bool at_end = scroll >= ImGui::GetScrollMaxY() - 1.0f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const std::size_t first = static_cast<std::size_t>(std::max(scroll, 0.0f) / row_height);
    const std::size_t last = std::min(count, first + static_cast<std::size_t>(list.height() / row_height) + 2);
    Ui rows(panel.ctx(), ImGui::GetCurrentWindow(), pennox::hash_id<"rows">(panel.id()),
            Rect{origin.x, origin.y + static_cast<float>(first) * row_height, origin.x + list.width(),
                 origin.y + std::max(total, list.height())},
            pennox::Layout::column());
    rows.set_spacing({0.0f, 0.0f});
    if (shown.range != std::pair{first, last}) {
      shown.range = std::pair{first, last};
      shown.rows.clear();
      if (first < last)
        if (auto entries = app::operation_log_range(first, last)) shown.rows = std::move(*entries);
    }
    for (const app::OperationLogEntry& entry : shown.rows) log_row(rows, entry);
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(list.width(), std::max(total, 1.0f)));
    if (at_end) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
  });
  if (!hide) return;
  app.log_panel_visible = false;
  app::update_preference(app, [](persist::Preferences& p) { p.log_panel = false; });
}

void follow_operation_log(const app::AppState& app, pennox::Context& ctx) {
  if (!app.log_panel_visible) return;
  const ShownLog& shown = ctx.memory().get<ShownLog>(pennox::hash_id<"vextrel-operation-log-shown">(0));
  if (shown.drawn == ctx.now() && shown.revision != app::operation_log_revision()) ctx.repaint().request_now();
}

}  // namespace vx::gui::chrome
