#include "gui/chrome/view_band.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "app/browser/row_menus.hpp"
#include "app/commands/run_command.hpp"
#include "app/commands/section_command.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/settings/settings.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/view/view_state.hpp"
#include "gui/kit/kept_drawing.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/core/kept_region.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/rows.hpp"
#include "render/viewport.hpp"

namespace vx::gui::chrome {

namespace {

using pennox::Ui;
namespace vc = app::view_command;

constexpr float kBandInset = 8.0f;  // the least gap between the band and the view's sides
constexpr float kRowHeight = 24.0f;  // the icon buttons' height
constexpr std::uint8_t kMostCompact = 4;

pennox::Response control(Ui& ui, std::string_view key, std::string_view icon, bool selected, std::string_view hover) {
  const pennox::Response r = widgets::icon_button(ui, icon, selected);
  widgets::register_widget(ui, "view-band", key, r, selected);
  kit::tooltip(ui, r, hover);
  return r;
}

// The display modes' and projections' choices as the segmented rows take them, made once per language
// rather than as new strings every frame.
struct BandChoices {
  std::array<std::pair<render::DisplayMode, std::string>, 5> modes;
  std::array<std::pair<bool, std::string>, 2> projections;
};

const BandChoices& band_choices() {
  thread_local std::array<std::optional<BandChoices>, 2> kept;  // French, English
  std::optional<BandChoices>& choices = kept[i18n::ui_english() ? 1 : 0];
  if (!choices) {
    using M = render::DisplayMode;
    const auto labelled = [](M m) { return std::pair{m, std::string(render::display_mode_label(m))}; };
    choices = BandChoices{{labelled(M::Wireframe), labelled(M::HiddenLine), labelled(M::ShadedEdges),
                           labelled(M::Shaded), labelled(M::Realistic)},
                          {std::pair{false, std::string(i18n::ui("Perspective", "Perspective"))},
                           std::pair{true, std::string(i18n::ui("Orthogonale", "Orthographic"))}}};
  }
  return *choices;
}

// What the band's drawing reads besides its region (the record's own key) and the pointer: while it stays,
// a band at rest draws what it drew.
struct BandLook {
  bool orthographic = false;
  render::DisplayMode display_mode{};
  bool grid = false, drag_pans = false;
  std::vector<std::pair<std::uint8_t, bool>> kinds{};
  std::uint8_t measure = 2, section = 2, compact = 0;
  std::string measure_hover{};
  std::uint8_t palette = 0;
  bool english = false;
  bool is(const ViewBandInputs& in) const {
    return orthographic == in.orthographic && display_mode == *in.display_mode && grid == *in.grid &&
           drag_pans == *in.drag_pans && kinds == in.kinds && measure == in.measure && section == in.section &&
           compact == in.compact && measure_hover == in.measure_hover && palette == theme::PALETTE_INDEX &&
           english == i18n::ui_english();
  }
  static BandLook of(const ViewBandInputs& in) {
    return {in.orthographic, *in.display_mode, *in.grid, *in.drag_pans, in.kinds, in.measure, in.section, in.compact,
            std::string(in.measure_hover), theme::PALETTE_INDEX, i18n::ui_english()};
  }
};

// The band as last drawn at rest, with where the pointer or a press would reach it.
struct KeptBand {
  BandLook look{};
  std::vector<pennox::Rect> hot{};
  pennox::KeptRegion region{};
};

}  // namespace

namespace {
std::optional<app::ViewCommand> view_band_display(Ui& ui, ViewBandInputs& in, std::optional<app::ViewCommand> command);
}  // namespace

std::optional<app::ViewCommand> view_band_contents(Ui& ui, ViewBandInputs& in) {
  std::optional<app::ViewCommand> command;
  // In four rows the standard views break after Top: five icons side by side are wider than a phone's
  // view beside its properties.
  const bool four_rows = in.compact >= 4 && in.next_row;
  Ui* at = &ui;
  if (control(*at, "orbit", "rotate-3d", !*in.drag_pans, i18n::ui("Orbite (bouton gauche)", "Orbit (left button)")).clicked)
    *in.drag_pans = false;
  if (control(*at, "pan", "move-horizontal", *in.drag_pans, i18n::ui("Panoramique (bouton gauche)", "Pan (left button)")).clicked)
    *in.drag_pans = true;
  widgets::vertical_separator(*at);
  struct Standard {
    const char* key;
    std::string_view icon;
    app::StandardView view;
    std::string_view fr, en;
  };
  const Standard views[] = {{"isometric", "rotate-3d", app::StandardView::Isometric, "Isometrique (1)", "Isometric (1)"},
                            {"top", "map", app::StandardView::Top, "Dessus (2)", "Top (2)"},
                            {"front", "frame", app::StandardView::Front, "Face (3)", "Front (3)"},
                            {"right", "panel-right", app::StandardView::Right, "Droite (4)", "Right (4)"}};
  for (const Standard& s : views) {
    if (control(*at, s.key, s.icon, false, i18n::ui(s.fr, s.en)).clicked)
      command = vc::SetView{s.view, app::standard_view_label(s.view)};
    if (four_rows && s.view == app::StandardView::Top) at = &in.next_row();
  }
  if (control(*at, "fit", "zoom-in", false, i18n::ui("Ajuster (F)", "Fit (F)")).clicked) command = vc::Fit{};
  // More rows: the display controls go under the camera's.
  if (in.next_row) return view_band_display(in.next_row(), in, command);
  widgets::vertical_separator(*at);
  return view_band_display(*at, in, command);
}

namespace {

std::optional<app::ViewCommand> view_band_display(Ui& first, ViewBandInputs& in, std::optional<app::ViewCommand> command) {
  using M = render::DisplayMode;
  Ui* at = &first;
  const BandChoices& choices = band_choices();
  const auto& modes = choices.modes;
  if (in.compact == 0) {
    (void)widgets::segmented_choice(*at, *in.display_mode, std::span<const std::pair<M, std::string>>(modes));
  } else {
    std::vector<std::string> names;
    std::size_t index = modes.size();
    for (std::size_t i = 0; i < modes.size(); ++i) {
      names.push_back(modes[i].second);
      if (modes[i].first == *in.display_mode) index = i;
    }
    if (widgets::drop_down(*at, "view-display-mode", index, names, 118.0f) && index < modes.size())
      *in.display_mode = modes[index].first;
  }
  widgets::vertical_separator(*at);
  bool ortho = in.orthographic;
  const auto& projections = choices.projections;
  if (in.compact < 2) {
    if (widgets::segmented_choice(*at, ortho, std::span<const std::pair<bool, std::string>>(projections)))
      command = vc::SetOrthographic{ortho};
  } else if (control(*at, "projection", ortho ? "square-dashed" : "axis-3d", ortho,
                     ortho ? i18n::ui("Orthogonale (cliquer : perspective)", "Orthographic (click: perspective)")
                           : i18n::ui("Perspective (cliquer : orthogonale)", "Perspective (click: orthographic)"))
                 .clicked) {
    command = vc::SetOrthographic{!ortho};
  }
  if (in.compact >= 4 && in.next_row) at = &in.next_row();
  else widgets::vertical_separator(*at);
  if (control(*at, "grid", "grid-3x3", *in.grid, i18n::ui("Grille", "Grid")).clicked) *in.grid = !*in.grid;
  if (!in.kinds.empty()) {
    const bool hidden = std::ranges::any_of(in.kinds, [](const auto& k) { return !k.second; });
    const pennox::Response eye =
        control(*at, "visibility", hidden ? "eye-off" : "eye", hidden,
                i18n::ui("Visibilite des objets : axes, points, plans et reperes de construction, plans de base",
                         "Object visibility: construction axes, points, planes and coordinate systems, base planes"));
    (void)widgets::menu_below(*at, eye, pennox::hash_id<"menu">(eye.id), 240.0f, [&](Ui& menu) {
      std::vector<std::pair<doc::ObjectKind, bool>> kinds;
      for (const auto& [kind, shown] : in.kinds) kinds.emplace_back(static_cast<doc::ObjectKind>(kind), shown);
      for (const app::VisibilityRow& row : app::visibility_menu(kinds))
        if (widgets::menu_check(menu, row.icon, i18n::ui(row.fr, row.en), row.shown).clicked)
          command = vc::ToggleVisibility{static_cast<std::uint8_t>(row.kind)};
    });
  }
  const std::string_view measure_hover = in.measure_hover.empty()
                                             ? i18n::ui("Cote de mesure dans la vue", "Measure dimension in the view")
                                             : in.measure_hover;
  if (in.measure != 2 && control(*at, "measure", "ruler", in.measure == 1, measure_hover).clicked)
    command = vc::ToggleMeasure{};
  if (in.section != 2 &&
      control(*at, "section", "scissors", in.section == 1,
              i18n::ui("Vue en coupe (plan de construction ou face plane selectionne, sinon XZ) ; la fleche deplace le plan",
                       "Section view (selected construction plane or planar face, otherwise XZ); the arrow moves the plane"))
          .clicked)
    command = vc::SectionView{};
  return command;
}

}  // namespace

std::optional<app::ViewCommand> floating_view_band(Ui& view, pennox::Rect room, std::string_view name,
                                                  ViewBandInputs& in) {
  const std::string area_name = "view-tools-" + std::string(name);
  pennox::AreaOptions area;
  area.name = area_name;
  area.id = pennox::hash_id(pennox::hash_id<"pennox_floating">(0), std::string_view(area_name));
  // The band's width as last drawn at each compaction, 0 until seen: the widest that fits the view is
  // drawn, as the ribbon turns its tools into icons when the window narrows.
  struct Fit {
    std::array<float, 5> width{};
    std::uint8_t last = 255;  // the compaction of the last pass
    int resizing = 0;         // passes in a row whose area was not yet the size of its content
  };
  Fit& fit = view.ctx().memory().get<Fit>(pennox::hash_id(area.id, i18n::ui("fr", "en")), Fit{});
  const float room_width = room.x1 - room.x0 - 2.0f * kBandInset;
  in.compact = 0;
  while (in.compact < kMostCompact && fit.width[in.compact] > room_width) ++in.compact;
  // Too wide even compacted: its left end stays in the view rather than its centre.
  const float half = 0.5f * fit.width[in.compact];
  const float cx = half > 0.5f * room_width ? room.x0 + kBandInset + half : 0.5f * (room.x0 + room.x1);
  area.rect = {cx, room.y1 - 18.0f, cx, room.y1 - 18.0f};
  area.pivot = {0.5f, 1.0f};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  std::optional<app::ViewCommand> command;
  const std::uint8_t level = in.compact;
  pennox::Vec2 drawn_size{};
  auto& slot = view.ctx().memory().get<std::shared_ptr<KeptBand>>(pennox::hash_id<"drawn">(area.id));
  if (slot == nullptr) slot = std::make_shared<KeptBand>();
  KeptBand& kept = *slot;
  const pennox::Response shown = pennox::show_area(view.ctx(), area, pennox::Layout::row(), [&](Ui& body) {
    if (body.sizing_pass()) view.ctx().request_pass();
    // At rest, the band as it was drawn is given again from its record while nothing it reads changes.
    pennox::Context& ctx = body.ctx();
    const bool keepable = !body.sizing_pass() && in.display_mode && in.grid && in.drag_pans && !in.next_row;
    if (keepable && kept.region.held() && kept.look.is(in) && kit::untouched(ctx, kept.hot, kept.region.responses()) &&
        kept.region.replay(body)) {
      drawn_size = body.min_rect().size();
      return;
    }
    std::optional<BandLook> look;
    if (keepable) {
      look = BandLook::of(in);
      kept.region.begin(body);
    }
    const pennox::Rect room_drawn = body.max_rect();
    const theme::Palette& p = theme::active_palette();
    widgets::Frame frame;
    frame.fill = p.window();
    frame.stroke = p.border();
    frame.stroke_width = 1.0f;
    frame.radius = 6.0f;
    frame.margin = pennox::Margin::same(4.0f);
    // The floating panels' shadow, cast under the band and beyond the area's own clip.
    Ui::Behind under(body);
    pennox::Rect drawn;
    if (level < 3) {
      drawn = frame.show(body, pennox::Layout::row(), [&](Ui& row) {
        row.set_spacing({2.0f, 0.0f});
        command = view_band_contents(row, in);
      });
    } else {
      drawn = frame.show(body, pennox::Layout::column(), [&](Ui& rows) {
        rows.set_spacing({0.0f, 4.0f});
        // Each row as high as its icon buttons (a taller control makes it taller): a row given the room down
        // to the band's bottom as the last pass measured it centres its controls in that room, and the band
        // keeps an empty strip over its first row from pass to pass.
        const auto row = [&rows] {
          const pennox::Rect room = rows.available_rect();
          return rows.child(pennox::Rect{room.x0, room.y0, room.x1, room.y0 + kRowHeight}, pennox::Layout::row());
        };
        std::optional<Ui> current;
        const auto start_row = [&]() -> Ui& {
          current.emplace(row());
          current->set_spacing({2.0f, 0.0f});
          return *current;
        };
        Ui& first = start_row();
        in.next_row = [&]() -> Ui& {
          rows.take(*current);
          return start_row();
        };
        command = view_band_contents(first, in);
        in.next_row = nullptr;
        rows.take(*current);
      });
    }
    const pennox::ShadowStyle& cast = body.style().visuals.popup_shadow;
    const widgets::SoftShadow shadow{cast.offset.x, cast.offset.y, cast.blur};
    const pennox::Rect reach = widgets::soft_shadow_reach(drawn, shadow);
    body.draw_list().PushClipRect({reach.x0, reach.y0}, {reach.x1, reach.y1}, false);
    for (pennox::Shape& layer : widgets::soft_shadow(drawn, frame.radius, shadow, p.shadow())) under.paint(std::move(layer));
    under.close();
    body.draw_list().PopClipRect();
    drawn_size = body.min_rect().size();
    if (!look) return;
    // A click answered (a command, or a choice written into the inputs) leaves nothing to keep.
    if (kept.region.end(body, !command && look->is(in))) {
      kept.hot.assign(1, room_drawn);
      for (const pennox::WidgetInfo& w : kept.region.widgets()) kept.hot.push_back(w.rect);
      kept.look = std::move(*look);
      if (!kit::untouched(ctx, kept.hot, kept.region.responses())) kept.region.drop();
    }
  });
  // Measured as laid out in this pass: the area's own size follows its content a pass late.
  const float drawn_width = drawn_size.x;
  if (drawn_width > 0.0f) fit.width[level] = drawn_width;
  // A width measured anew may choose another compaction, and a compaction new in this pass is placed by
  // the area's size of the pass before: both are drawn again at once, or the band stays over the panes
  // beside the view until some input redraws the window (a new language starts measuring anew).
  std::uint8_t next = 0;
  while (next < kMostCompact && fit.width[next] > room_width) ++next;
  // The area takes the size its content had a pass before: while they differ (a band drawn for the first
  // time grows and settles over a few passes), it is drawn again, or its frame and shadow stand where the
  // last pass left them, over the panes beside the view. A few frames in a row at most.
  const bool resizing = drawn_width > 0.0f && (std::abs(shown.rect.width() - drawn_size.x) > 1.0f ||
                                               std::abs(shown.rect.height() - drawn_size.y) > 1.0f);
  fit.resizing = resizing ? fit.resizing + 1 : 0;
  if (fit.last != level || next != level || (resizing && fit.resizing <= 12)) {
    view.ctx().request_pass();
    view.ctx().repaint().request_now();
  }
  fit.last = level;
  in.shown = shown.rect;
  widgets::register_widget(view, "area", area_name, shown);
  return command;
}

void note_view_band(app::AppState& app, pennox::Rect room, const ViewBandInputs& in) {
  app.menus->view_band_drawn = true;
  if (in.shown.width() > 0.0f && in.shown.height() > 0.0f)
    app.menus->view_band_shown = app::InterfaceState::ShownBar{{room.x0, room.y0, room.x1, room.y1},
                                                               {in.shown.x0, in.shown.y0, in.shown.x1, in.shown.y1}};
}

void part_view_band(app::AppState& app, Ui& view, pennox::Rect room) {
  render::Viewport& viewport = app.viewport;
  ViewBandInputs in;
  in.orthographic = viewport.camera.orthographic;
  in.display_mode = &viewport.display_mode;
  in.grid = &viewport.show_grid;
  in.drag_pans = &viewport.primary_drag_pans;
  in.kinds.reserve(5);
  for (const doc::ObjectKind kind : {doc::ObjectKind::Axes, doc::ObjectKind::Points, doc::ObjectKind::Planes,
                                     doc::ObjectKind::Frames, doc::ObjectKind::BasePlanes})
    in.kinds.emplace_back(static_cast<std::uint8_t>(kind), app::object_kind_visible(*app.tree_view, kind));
  in.measure = app.commands.measure_mode ? 1 : 0;
  in.section = app.section.plane ? 1 : 0;
  const std::optional<app::ViewCommand> command = floating_view_band(view, room, "part", in);
  note_view_band(app, room, in);
  if (!command) return;
  if (const auto* toggle = std::get_if<app::view_command::ToggleVisibility>(&*command)) {
    app::toggle_object_kind(*app.tree_view, static_cast<doc::ObjectKind>(toggle->object));
    return;
  }
  if (std::holds_alternative<app::view_command::ToggleMeasure>(*command)) {
    (void)app::run_app_command(app, app::app_command::Measure{});
    return;
  }
  if (std::holds_alternative<app::view_command::SectionView>(*command)) {
    app::section_command(app);
    return;
  }
  if (std::holds_alternative<app::view_command::Fit>(*command)) {
    (void)app::fit_part_view(app);
    return;
  }
  // The projection is the application's: both views and the saved preference follow it.
  if (const auto* ortho = std::get_if<app::view_command::SetOrthographic>(&*command))
    app::set_orthographic(app, ortho->orthographic);
  if (const auto label = app::apply_view_command(viewport, *command)) app.view_name = std::string(*label);
}

}  // namespace vx::gui::chrome
