#include "gui/sketch/sketch_workspace.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/assembly/in_place.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/sketch_plane_follow.hpp"
#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/drawing_insert.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/selection_details.hpp"
#include "app/sketch/sketch_camera.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "app/sketch/sketch_references.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/touch_bar.hpp"
#include "app/view/view_commands.hpp"
#include "app/view/view_cube.hpp"
#include "features/evaluate.hpp"
#include "gui/chrome/view_cube.hpp"
#include "gui/kit/finish_bar.hpp"
#include "gui/kit/viewport.hpp"
#include "gui/sketch/constraint_rows.hpp"
#include "gui/sketch/sketch_panels.hpp"
#include "gui/sketch/sketch_passes.hpp"
#include "gui/sketch/tool_options_panel.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/scroll.hpp"
#include "render/camera_ops.hpp"
#include "render/camera_orbit.hpp"

namespace vx::gui::sketch {

namespace {

using pennox::Rect;
using pennox::Ui;

constexpr int kKeyEscape = 256, kKeyEnter = 257, kKeyDelete = 261, kKeyPadEnter = 335;
constexpr int kKeyY = 89, kKeyZ = 90;
constexpr float kClickSlop = 6.0f;
constexpr float kDragThreshold = 4.0f;
constexpr float kPointsPerNotch = 50.0f;

bool finite(app::ScreenPoint p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

RawPointer read_pointer(Ui& ui, Rect room, pennox::Id id) {
  const ImGuiIO& io = ImGui::GetIO();
  RawPointer raw;
  const auto [hovered, held, released, clicked] = kit::canvas_press(ui, room, id);
  if (ImGui::IsMousePosValid(&io.MousePos)) raw.position = app::ScreenPoint{io.MousePos.x, io.MousePos.y};
  raw.hovered = hovered;
  raw.held = held;
  raw.primary_down = io.MouseDown[0];
  if (io.MouseDown[0]) raw.press = app::ScreenPoint{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
  raw.primary_dragging = held && io.MouseDown[0] && ImGui::IsMouseDragging(0, kDragThreshold);
  raw.primary_released = released && ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  raw.primary_double = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  raw.small_motion = io.MouseDragMaxDistanceSqr[0] < kClickSlop * kClickSlop;
  raw.ctrl = io.KeyCtrl;
  raw.shift = io.KeyShift;
  raw.multi_select = app::touch_multi_select();
  if (hovered) raw.scroll = io.MouseWheel * kPointsPerNotch;
  return raw;
}

void register_shape(Ui& ui, const Registered& r) {
  pennox::WidgetInfo info;
  info.role = r.role;
  info.id = pennox::hash_id(ui.id(), std::string_view(info.role + "/" + r.label));
  info.label = r.label;
  info.rect = r.rect;
  info.selected = r.selected;
  ui.ctx().register_widget(std::move(info));
}

// The camera's buttons of this frame, for the editor's camera input.
app::CameraFacts camera_facts(const RawPointer& raw, Rect room) {
  const ImGuiIO& io = ImGui::GetIO();
  app::CameraFacts f;
  // Two fingers pan and pinch the sketch view when they are over it.
  if (const auto g = pennox::frame_touch_gesture(); g && room.contains({g->x, g->y}))
    f.gesture = app::TouchGesture{g->dx, g->dy, g->zoom};
  if (raw.hovered) f.position = raw.position;
  f.scroll = raw.scroll;
  f.middle_drag = raw.held && io.MouseDown[2] && ImGui::IsMouseDragging(2, kDragThreshold);
  f.right_drag = raw.held && io.MouseDown[1] && ImGui::IsMouseDragging(1, kDragThreshold);
  f.shift = raw.shift;
  f.dx = io.MouseDelta.x;
  f.dy = io.MouseDelta.y;
  return f;
}

// The value field of a dimension's entry, in a foreground area beside its label.
// Enter commits even in the frame the field loses the focus; a focus lost elsewhere cancels, unless the
// press was on the dimension's own label.
void dimension_entry(app::SketchEditor& e, Ui& ui, const app::ViewRect& vr, const RawPointer& raw) {
  app::take_entry_request(e, vr);
  bool& was_active = ui.ctx().memory().get<bool>(pennox::hash_id<"sketch-dimension-edit">(ui.id()));
  if (!e.entry) {
    was_active = false;
    return;
  }
  const app::ScreenPoint at = app::dimension_entry_position(e, vr);
  pennox::AreaOptions area;
  area.name = "sketch-dimension-edit";
  area.rect = {at[0], at[1], at[0] + 110.0f, at[1] + 30.0f};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  widgets::FieldResponse field;
  const pennox::Response shown = pennox::show_area(ui.ctx(), area, pennox::Layout::column(), [&](Ui& box) {
    widgets::TextFieldOptions options;
    options.focus_request = &e.entry->focus_request;
    options.select_all = true;  // typing replaces the value shown
    field = widgets::text_field(box, "sketch-dimension-edit", e.entry->text, 110.0f, options);
  });
  widgets::register_widget(ui, "area", "sketch-dimension-edit", shown);
  const bool lost = was_active && !field.active;
  was_active = field.active;
  if (field.entered) return app::commit_open_entry(e);
  if (field.cancelled) return app::cancel_open_entry(e);
  if (lost) {
    const std::optional<app::ScreenPoint> where = raw.primary_down && raw.press ? raw.press : raw.position;
    app::entry_focus_lost(e, where.value_or(app::ScreenPoint{-1e9f, -1e9f}));
  }
}

// What the floating options area holds this frame: shown at all, the selection's inspector, the spline
// block.
struct OptionsContent {
  bool shown = false;
  bool inspector = false;
  bool spline = false;
};

OptionsContent options_content(const app::SketchEditor& e) {
  const bool select = e.tool == app::SketchTool::Select;
  const auto& picks = e.selection.picks;
  const bool spline = app::spline_panel_shown(e);
  if (e.tool == app::SketchTool::Spline || e.tool == app::SketchTool::ControlSpline) return {true, false, spline};
  if (picks.size() == 1 && picks[0].kind == app::SketchItemKind::Spline) return {true, select, spline};
  if (picks.size() == 1) return {true, select, false};
  if (select) return {!picks.empty() || e.focused_dimension.has_value(), true, false};
  return {true, false, false};
}

constexpr float kToolOptionsWidth = 250.0f;
// Their top left in the view, under the header.
constexpr float kToolOptionsLeft = 14.0f, kToolOptionsTop = 48.0f;
// Where the floating options stood in the last frame, none when they did not show.
constexpr pennox::Id kToolOptionsRectId = pennox::hash_id<"sketch-tool-options-rect">(0);

// A sketch the view frames (its opening, Home) stands clear of the column where the floating options open,
// whatever their height, and of the touch bar and the View band where the last frame drew them: a tool's
// options covered a framed rectangle's corner and the dimension placed there, and on a phone the touch bar
// hid the profile and its dimension. With `labels`, the dimensions' labels as the last pass drew them are
// framed too. The camera keeps looking at the plane; false when it stays.
bool frame_clear_of_overlays(const app::AppState& app, app::SketchEditor& e, const Rect& room, bool labels) {
  std::vector<std::array<float, 4>> over;
  // A view too narrow to leave room beside the column (a phone's, the properties shown) frames the sketch
  // clear of the bars alone: with the column it would not be framed at all.
  if (room.width() >= 2.0f * (kToolOptionsLeft + kToolOptionsWidth))
    over.push_back({room.x0 + kToolOptionsLeft, room.y0 + kToolOptionsTop, room.x0 + kToolOptionsLeft + kToolOptionsWidth,
                    room.y1});
  for (const auto* shown : {&app.menus->touch_bar_shown, &app.menus->view_band_shown})
    if (*shown) over.push_back((*shown)->bar);
  const app::ViewRect vr{room.x0, room.y0, room.x1, room.y1};
  return app::set_points_clear_of(
      e.camera, labels ? app::sketch_framed_points_and_labels(e, vr) : app::sketch_framed_model_points(e), vr, over);
}

// The floating options area under the header: with a drawing tool, the tool, the way back to selection
// and its hint, then its options; with the Select tool, what is selected.
void tool_options(app::SketchEditor& e, Ui& ui, Rect room) {
  // A typed text or a dragged value is one step, ended once no inspector holds a field.
  const auto end_field_gesture = [&](bool held) {
    if (!inspector_fields_held(ui, true, held) && e.field_gesture) {
      e.field_gesture = false;
      app::end_gesture(e);
    }
  };
  Rect& kept_rect = ui.ctx().memory().get<Rect>(kToolOptionsRectId);
  kept_rect = Rect{};
  const OptionsContent content = options_content(e);
  if (e.drawing_import || !content.shown || (e.tool == app::SketchTool::Select && !content.inspector))
    return end_field_gesture(false);
  pennox::AreaOptions area;
  area.name = "sketch-tool-options";
  area.rect = {room.x0 + kToolOptionsLeft, room.y0 + kToolOptionsTop, room.x0 + kToolOptionsLeft + kToolOptionsWidth,
               room.y0 + kToolOptionsTop};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  // The content is 250 wide, neither less nor more: a longer row is cut rather than widening the panel.
  area.min_size = {kToolOptionsWidth, 0.0f};
  area.max_size = {kToolOptionsWidth, std::numeric_limits<float>::max()};
  bool close = false, held = false;
  const theme::Palette& p = theme::active_palette();
  const pennox::Response shown = pennox::show_area(ui.ctx(), area, pennox::Layout::column(), [&](Ui& box) {
    const Rect r = box.max_rect();
    box.paint(pennox::Shape::filled({r.x0, r.y0, r.x0 + kToolOptionsWidth, r.y1}, p.panel(), 6.0f));
    if (e.tool != app::SketchTool::Select) {
      close = tool_heading_row_with_exit(box, e);
      box.add_space(2.0f);
      const pennox::FontId font = widgets::font(box, theme::PROPORTIONAL, 11.0f);
      for (const std::string& line : widgets::wrap_lines(box, font, app::sketch_tool_hint(e.tool), kToolOptionsWidth))
        box.label(line, font, p.text_muted());
    }
    if (content.inspector) {
      held = sketch_selection_inspector(e, box);
      if (content.spline) {
        // 12, a separator line, 8: the spline block stands apart from the inspector above it.
        box.add_space(12.0f);
        const Rect line = box.allocate({box.available_size().x, 1.0f});
        box.paint(pennox::Shape::segment({line.x0, line.center().y}, {line.x1, line.center().y}, p.separator(), 1.0f));
        box.add_space(8.0f);
        spline_options_panel(e, box);
      }
    } else if (content.spline) {
      spline_options_panel(e, box);
    } else {
      show_tool_options(e, box);
    }
  });
  kept_rect = shown.rect;
  pennox::Response reg = shown;
  widgets::register_widget(ui, "area", "sketch-tool-options", reg);
  end_field_gesture(held);
  if (close) {
    e.tool = app::SketchTool::Select;
    app::set_editor_status(e, i18n::ui("Selection", "Select"), app::StatusKind::Neutral);
  }
}

// The pending drawing's popup: its unit, scale, layers and size, then Insert or Cancel, applied after it.
void drawing_import_popup(app::SketchEditor& e, Ui& ui, Rect room) {
  if (!e.drawing_import) return;
  app::PendingDrawingImport& pending = *e.drawing_import;
  pennox::AreaOptions area;
  area.name = "sketch-drawing-import";
  area.rect = {room.x0 + 14.0f, room.y0 + 48.0f, room.x0 + 294.0f, room.y0 + 48.0f};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  // 280 wide whatever the file or layer names: a longer one is cut at the panel's edge.
  area.min_size = {280.0f, 0.0f};
  area.max_size = {280.0f, std::numeric_limits<float>::max()};
  bool insert = false, cancel = false;
  const theme::Palette& p = theme::active_palette();
  const pennox::Response shown = pennox::show_area(ui.ctx(), area, pennox::Layout::column(), [&](Ui& box) {
    const Rect r = box.max_rect();
    box.paint(pennox::Shape::filled({r.x0, r.y0, r.x0 + 280.0f, r.y1}, p.panel(), 6.0f));
    const pennox::FontId small = widgets::font(box, theme::PROPORTIONAL, 11.0f);
    box.label(fmt::format("{} \u00b7 {}", i18n::ui("Inserer un dessin", "Insert a drawing"), pending.file_name),
              widgets::font(box, theme::GEIST_SEMIBOLD, 12.0f), p.text());
    box.add_space(4.0f);
    const auto row = [&](std::string_view caption, std::string_view id) {
      const Rect place = box.allocate({280.0f, 26.0f});
      Ui line = box.child(place, pennox::Layout::row(), pennox::hash_id(box.id(), id));
      line.label(caption, small, p.text_secondary());
      return line;
    };
    {
      Ui line = row(i18n::ui("Unite du fichier", "File unit"), "unit");
      Ui right = line.child(line.available_rect(), pennox::Layout::rtl());
      std::vector<std::string> entries;
      std::size_t chosen = entries.size() + 100;
      for (const app::ImportUnit& u : app::import_units()) {
        if (std::abs(u.mm - pending.unit_factor) <= std::max(pending.unit_factor, 1.0) * 1e-9 && chosen > entries.size())
          chosen = entries.size();
        entries.push_back(app::import_unit_entry(u, pending.drawing.unit_to_mm));
      }
      if (widgets::drop_down(right, "drawing-import-unit", chosen, entries, 140.0f,
                             app::import_unit_text(pending.unit_factor)) &&
          chosen < entries.size())
        pending.unit_factor = app::import_units()[chosen].mm;
      line.take(right);
    }
    {
      Ui line = row(i18n::ui("Echelle", "Scale"), "scale");
      Ui right = line.child(line.available_rect(), pennox::Layout::rtl());
      (void)widgets::drag_field(right, "drawing-import-scale", pending.scale, 96.0f,
                                {.speed = 0.01, .min = 0.0001, .max = 10000.0, .decimals = 4});
      line.take(right);
    }
    if (!pending.drawing.layers.empty()) {
      box.add_space(4.0f);
      box.label(i18n::ui("Calques", "Layers"), small, p.text_secondary());
      pending.layers.resize(pending.drawing.layers.size(), true);
      std::vector<std::size_t> counts(pending.drawing.layers.size(), 0);
      for (const auto& [layer, curve] : pending.drawing.curves)
        if (layer < counts.size()) ++counts[layer];
      widgets::scroll_area(box, "drawing-import-layers", 160.0f, [&](Ui& list) {
        for (std::size_t i = 0; i < pending.drawing.layers.size(); ++i) {
          const std::string& name = pending.drawing.layers[i];
          bool keep = pending.layers[i];
          widgets::check_box(list, fmt::format("drawing-import-layer{}", i),
                             fmt::format("{} ({})", name.empty() ? i18n::ui("(sans calque)", "(no layer)") : name, counts[i]),
                             keep);
          pending.layers[i] = keep;
        }
      });
    }
    box.add_space(4.0f);
    {
      Ui line = row(i18n::ui("Taille", "Size"), "size");
      Ui right = line.child(line.available_rect(), pennox::Layout::rtl());
      right.label(app::drawing_import_size_text(pending), widgets::font(right, theme::PROPORTIONAL, 12.0f), p.text());
      line.take(right);
    }
    // What the file lost is said where the user decides, before the insert.
    if (!pending.drawing.cut.empty()) {
      box.add_space(4.0f);
      const pennox::Response cut = widgets::show_callout(box, widgets::StatusKind::Warn, pending.drawing.cut);
      widgets::register_widget(box, "callout", pending.drawing.cut, cut);
    }
    box.add_space(6.0f);
    const Rect place = box.allocate({280.0f, 28.0f});
    Ui buttons = box.child(place, pennox::Layout::row(), pennox::hash_id<"buttons">(box.id()));
    const pennox::Response in = widgets::dialog_button(buttons, "download", i18n::ui("Inserer", "Insert"));
    widgets::register_widget(buttons, "button", "drawing-import-insert", in);
    const pennox::Response out = widgets::icon_text_button(buttons, "", i18n::ui("Annuler", "Cancel"));
    widgets::register_widget(buttons, "button", "drawing-import-cancel", out);
    insert = in.clicked;
    cancel = out.clicked;
  });
  pennox::Response reg = shown;
  widgets::register_widget(ui, "area", "sketch-drawing-import", reg);
  if (insert) app::insert_drawing_import(e);
  else if (cancel) app::cancel_drawing_import(e);
}

// A face click looks along it, a drag on the cube orbits, home and fit refit the sketch.
void apply_cube(app::SketchEditor& e, const app::ViewRect& vr, const app::ViewCommand& command) {
  namespace vc = app::view_command;
  if (const auto* set = std::get_if<vc::SetView>(&command)) {
    const app::StandardViewAngles angles = app::standard_view_angles(set->view);
    e.camera.yaw = angles.yaw;
    e.camera.pitch = angles.pitch;
    e.camera.roll = 0.0f;
  } else if (const auto* orbit = std::get_if<vc::Orbit>(&command)) {
    render::camera_orbit_z_up(e.camera, -0.008f * orbit->dx, 0.008f * orbit->dy);
  } else if (std::holds_alternative<vc::Home>(command) || std::holds_alternative<vc::Fit>(command)) {
    e.camera_fitted = false;
    return;
  } else {
    return;
  }
  app::update_view_metrics(e, vr);
}

}  // namespace

app::PointerFacts pointer_facts(PointerState& state, const RawPointer& raw) {
  app::PointerFacts f;
  f.position = raw.position && finite(*raw.position) ? raw.position : std::nullopt;
  f.hovered = raw.hovered;
  f.primary_down = raw.primary_down;
  f.ctrl = raw.ctrl;
  f.shift = raw.shift;
  f.multi_select = raw.multi_select;
  f.scroll = raw.scroll;
  if (raw.press) state.press = raw.press;
  f.press_position = state.press;
  f.drag_started = raw.primary_dragging && !state.dragging;
  f.dragging = raw.primary_dragging;
  f.drag_stopped = state.dragging && !raw.primary_dragging;
  state.dragging = raw.primary_dragging;
  if (raw.primary_double) {
    f.double_clicked = true;
    state.double_pressed = true;
  } else if (raw.primary_released) {
    // The release of a double click's second press is not a click of its own.
    f.clicked = raw.small_motion && !state.double_pressed && !f.drag_stopped;
    state.double_pressed = false;
  }
  if (!raw.primary_down && !f.drag_stopped && !raw.primary_released) state.press.reset();
  return f;
}

void sketch_workspace_ui(app::AppState& app, Ui& ui) {
  app::follow_sketch_plane(app);
  app::follow_sketch_parameters(app);
  app::SketchEditor& e = *app.sketch_editor;
  // Touch input met anywhere in the window doubles the reach of the sketch's markers and picks.
  if (pennox::touch_seen()) e.touch_seen = true;
  // The rebuild while the sketch is open stops at it: its body is the one under the sketch.
  e.model = app.evaluation ? app.evaluation->model : nullptr;
  e.model_mesh = e.model ? app.viewport.mesh : nullptr;
  app::offer_in_place_edges(app);
  app::refresh_sketch_references(app, e);
  pennox::Context& ctx = ui.ctx();
  const Rect room = ui.available_rect();
  if (room.width() < 8.0f || room.height() < 8.0f) return;
  ui.allocate_rect(room);
  const app::ViewRect vr{room.x0, room.y0, room.x1, room.y1};
  const bool framing = !e.camera_fitted;
  if (!app::prepare_sketch_view(e, e.plane, vr)) return;
  // The labels of a framed sketch are placed by this pass's drawing under the new camera: one more pass
  // frames them as well, before anything is shown.
  bool& labels_due = ctx.memory().get<bool>(pennox::hash_id<"sketch-frame-labels">(0), false);
  if (framing) {
    if (frame_clear_of_overlays(app, e, room, false)) app::update_view_metrics(e, vr);
    labels_due = true;
    ctx.request_pass();
  } else if (labels_due) {
    labels_due = false;
    if (!e.label_rects.empty() && frame_clear_of_overlays(app, e, room, true)) app::update_view_metrics(e, vr);
  }

  // The view cube and the finish bar's buttons take the pointer before the viewport under them.
  const chrome::CubeInput cube = chrome::view_cube_input(ui, room, e.camera, "sketch");
  const kit::FinishBarInput bar = kit::finish_bar_input(ui, room);
  const pennox::Id id = pennox::hash_id<"sketch-viewport">(ui.id());
  const RawPointer raw = read_pointer(ui, room, id);
  PointerState& kept = ctx.memory().get<PointerState>(id);

  // The model as the editor's camera sees it, dimmed under a veil.
  const Rect old_clip = ui.clip();
  ui.set_clip(room.intersect(old_clip));
  // Without the model view's fixed 5 mm ground grid: the sketch draws its own, the one points snap to,
  // and two grids of different cells under the pointer mislead. Nor its world axes: the sketch draws its
  // own origin and axis lines, and the world axis along the plane's normal (Y for an XZ sketch) showed in
  // the perspective as a slanted green line, read as the sketch's vertical axis.
  const bool ground_grid = std::exchange(app.viewport.show_grid, false);
  const bool world_axes = std::exchange(app.viewport.show_axes, false);
  kit::paint_viewport(app.viewport, ui, pennox::hash_id<"sketch-model">(ui.id()), room, e.camera, false);
  app.viewport.show_grid = ground_grid;
  app.viewport.show_axes = world_axes;
  const theme::Palette& pal = theme::active_palette();
  ui.paint(pennox::Shape::filled(room, (pal.backdrop != 0 ? pal.backdrop_color() : pal.colors[11]).scaled(0.62f)));

  Painter& painter = ctx.memory().get<Painter>(pennox::hash_id<"painter">(id));
  painter.clear();
  painter.rect = room;
  painter.fonts = {widgets::font(ui, theme::MONOSPACE, 11.0f), widgets::font(ui, theme::MONOSPACE, 9.5f),
                   widgets::font(ui, theme::GEIST_SEMIBOLD, 10.0f), widgets::font(ui, theme::PROPORTIONAL, 11.0f),
                   widgets::font(ui, theme::GEIST_SEMIBOLD, 12.0f)};
  painter.measure = [&ui](pennox::FontId f, std::string_view t) { return ui.text_size(f, t); };
  {
    // The view cube and its home button, painted over the sketch: no dimension's label under them.
    const app::ViewCubeLayout cube_at = app::view_cube_layout({room.x0, room.y0, room.x1, room.y1}, e.camera);
    painter.keep_clear = {Rect{std::min(cube_at.home.x0, cube_at.cube.x0), std::min(cube_at.home.y0, cube_at.cube.y0),
                               std::max(cube_at.home.x1, cube_at.cube.x1), std::max(cube_at.home.y1, cube_at.cube.y1)}};
    // The Finish and Cancel buttons beside it, after it: a label stepped left of the cube may land on them.
    const Rect finish = kit::finish_button_rect(room), discard = kit::discard_button_rect(room);
    painter.keep_clear.push_back({std::min(finish.x0, discard.x0), std::min(finish.y0, discard.y0),
                                  std::max(finish.x1, discard.x1), std::max(finish.y1, discard.y1)});
    // The floating options as the last frame showed them (they are laid out after the passes).
    if (const Rect& options = ctx.memory().get<Rect>(kToolOptionsRectId); options.x1 > options.x0)
      painter.keep_clear.push_back(options);
  }
  const std::optional<app::ScreenPoint> over = raw.hovered ? raw.position : std::nullopt;
  app::SketchModelPick hovered;
  if (over && (e.tool == app::SketchTool::Project || e.tool == app::SketchTool::Intersect))
    hovered = app::model_pick_at(e, vr, (*over)[0], (*over)[1]);
  model_underlay_pass(e, painter, hovered);
  underlay_pass(e, painter);
  entity_pass(e, painter);
  dimension_pass(e, painter);
  glyph_pass(e, painter);
  feedback_pass(e, painter, over, raw.ctrl);
  transform_overlay_pass(e, painter, over);
  import_preview_pass(e, painter);
  header_pass(e, painter);
  app::note_tool_change(e);
  box_pass(e, painter, raw.position);
  paint_shapes(ui, painter.shapes, &painter.painted);
  ui.set_clip(old_clip);

  // The registry: the viewport with its mapping, then what the passes drew.
  const app::ScreenPoint origin = app::sketch_to_screen(e, 0.0, 0.0, vr);
  pennox::Response view_response;
  view_response.id = id;
  view_response.rect = room;
  view_response.hovered = raw.hovered;
  widgets::register_widget(ui, "sketch-view", fmt::format("{:.3f} {:.3f} {:.6f}", origin[0], origin[1], e.pixels_per_unit),
                           view_response);
  for (const Registered& r : painter.registry) register_shape(ui, r);
  register_shape(ui, {"sketch-status", e.status_text, room});

  // Keys, while no other window holds them.
  pennox::FrameInput& input = ctx.frame_input();
  app::SketchKeys keys;
  keys.escape = input.pressed(kKeyEscape);
  keys.enter = input.pressed(kKeyEnter) || input.pressed(kKeyPadEnter);
  keys.del = input.pressed(kKeyDelete);
  keys.text_input = ImGui::GetIO().WantTextInput;
  keys.ctrl = true;
  keys.y = !e.entry && !keys.text_input && input.consume({kKeyY, 0x2});
  keys.z = !keys.y && !e.entry && !keys.text_input && input.consume({kKeyZ, 0x2});
  if (e.entry) keys.enter = keys.del = false;
  app::sketch_keys(e, keys);

  dimension_entry(e, ui, vr, raw);

  // Camera gestures end the frame's pointer handling.
  const bool camera = app::sketch_camera_input(e, vr, camera_facts(raw, room));
  const app::PointerFacts facts = pointer_facts(kept, raw);
  const std::uint64_t revision = e.revision;
  const std::size_t pending = e.clicked.size();
  if (!camera) app::route_sketch_pointer(e, vr, facts);
  // A value entry this click opened shows from the next frame: the keys typed meanwhile are its own.
  if (e.entry && e.entry->focus_request) ctx.hold_keys();
  // What the input changed after this frame's drawing shows in the next one.
  if (facts.clicked || facts.double_clicked || facts.drag_started || facts.drag_stopped || camera ||
      e.revision != revision || e.clicked.size() != pending || !input.empty())
    ctx.repaint().request_now();

  tool_options(e, ui, room);
  drawing_import_popup(e, ui, room);
  chrome::view_cube_paint(ui, room, e.camera, cube.hover);
  if (cube.command) apply_cube(e, vr, *cube.command);
  if (const std::optional<bool> choice = kit::sketch_finish_bar(ui, room, bar)) e.finish_request = *choice ? 1 : 0;
}

}  // namespace vx::gui::sketch
