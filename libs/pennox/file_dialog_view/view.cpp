#include "pennox/file_dialog_view/view.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "pennox/core/context.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/natural_order.hpp"
#include "pennox/icons/icon_texture.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/i18n/utf8.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/dialog.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/rows.hpp"

namespace vx::file_dialog_view {

using namespace vx::file_dialog;
using i18n::ui;
using pennox::Color;
using pennox::Layout;
using pennox::Rect;
using pennox::Response;
using pennox::Ui;
using pennox::Vec2;

namespace {

// GLFW's key codes and modifier bits.
namespace key {
constexpr int kShift = 0x1, kCtrl = 0x2, kAlt = 0x4;
constexpr int A = 65, D = 68, F = 70, L = 76, N = 78;
constexpr int Escape = 256, Enter = 257, Backspace = 259, Delete = 261, Right = 262, Left = 263, Down = 264, Up = 265;
constexpr int Home = 268, End = 269, F2 = 291, F3 = 292, F4 = 293, F5 = 294, KeypadEnter = 335;
}  // namespace key

constexpr float kPlacesWidth = 210.0f;
constexpr float kPreviewWidth = 240.0f;
constexpr float kLabelColumn = 120.0f;
constexpr float kNameColumnMin = 160.0f;
constexpr float kHeaderHeight = 22.0f;
// The details rows: 20 high, the style's item spacing between them.
constexpr float kRowContent = 20.0f;
constexpr float kSizeColumn = 88.0f;

const theme::Palette& pal() { return theme::active_palette(); }

// Presses of this frame that a chord takes: every modifier it lists held, Ctrl only when listed;
// Shift and Alt may be held besides. Each press is taken once.
class Keys {
 public:
  explicit Keys(pennox::Context& ctx) : events_(ctx.frame_input().events()), taken_(events_.size(), false) {}
  bool take(int code, int mods = 0) {
    for (std::size_t i = 0; i < events_.size(); ++i) {
      const auto& e = events_[i];
      if (taken_[i] || e.consumed || e.kind != pennox::EventKind::Key || !e.down || e.key != code) continue;
      if ((e.mods & mods) != mods || ((e.mods & key::kCtrl) != 0) != ((mods & key::kCtrl) != 0)) continue;
      taken_[i] = true;
      return true;
    }
    return false;
  }
  bool shift_held_with(int code) const {
    for (const auto& e : events_)
      if (e.kind == pennox::EventKind::Key && e.down && e.key == code) return (e.mods & key::kShift) != 0;
    return false;
  }
  std::string typed() const {
    std::string out;
    for (const auto& e : events_) {
      if (e.kind != pennox::EventKind::Text || e.consumed) continue;
      const char32_t c = e.codepoint;
      if (c < 0x20) continue;
      i18n::append_utf8(out, c);
    }
    return out;
  }

 private:
  const std::vector<pennox::InputEvent>& events_;
  std::vector<bool> taken_;
};

bool any_popup_open() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); }

// The popups open at the end of the last frame drawn.
int& popups_before() {
  static int count = 0;
  return count;
}

double seconds_now(pennox::Context& ctx) {
  return std::chrono::duration<double>(ctx.now().time_since_epoch()).count();
}

// The dialog's one-line field: true when Enter was pressed in it.
bool text_field(Ui& ui, std::string_view id, std::string& text, float width, bool& focus_request,
                std::string_view hint = {}, bool select_all = false, bool select_stem = false) {
  widgets::TextFieldOptions options;
  options.hint = hint;
  options.select_all = select_all;
  options.focus_request = &focus_request;
  options.select_stem = select_stem;
  return widgets::text_field(ui, id, text, width, options).entered;
}

Response tool_button(Ui& ui, std::string_view icon, std::string_view label, bool enabled = true) {
  const Response r = widgets::icon_choice(ui, icon, enabled);
  widgets::register_widget(ui, "button", label, r);
  if (r.hovered) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
    ImGui::EndTooltip();
  }
  return r;
}

// An icon that shows a state (selected while on), with its name as hover text.
Response switch_button(Ui& ui, std::string_view icon, std::string_view label, bool on) {
  const Response r = widgets::icon_button(ui, icon, on);
  widgets::register_widget(ui, "button", label, r, on);
  if (r.hovered) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
    ImGui::EndTooltip();
  }
  return r;
}

// The pinned place whose menu is open.
Place& pinned_menu_target() {
  static Place target = computer_place();
  return target;
}

std::uint64_t& favorite_menu_target() {
  static std::uint64_t target = 0;
  return target;
}

// The icon set's image at `r`, tinted, on the window's draw list.
void menu_icon(std::string_view name, ImVec2 at, float size, Color tint) {
  const float px = ImGui::GetIO().DisplayFramebufferScale.x;
  auto t = icons::icon_texture(name, std::max(1, static_cast<int>(size * px + 0.5f)));
  if (!t) t = icons::icon_texture("circle-help", std::max(1, static_cast<int>(size * px + 0.5f)));
  if (!t) return;
  ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(t->id), at, {at.x + size, at.y + size},
                                       ImVec2(0, 0), ImVec2(1, 1), tint.to_imgui());
}

// The menus' row face, spaced as the framework's: the icon, the label and, at the right, the shortcut or,
// on a check row, the accent check mark. The mark stays at the right end so that a check row's label lines
// up with the plain rows' labels in a menu that holds both.
constexpr float kMenuIcon = 14.0f, kMenuGap = 10.0f;

// A row of an open ImGui popup (the dialog is modal, so its menus are ImGui popups: only its own popups
// take input over it). A click closes the menu with its parents; the choice is drawn again at once.
bool menu_face(Ui& owner, std::string_view role, std::optional<bool> check, std::string_view icon,
               std::string_view label, std::string_view shortcut, std::optional<Color> colour) {
  const std::string text(label);
  ImFont* mono = shortcut.empty() ? nullptr : owner.ctx().fonts().lookup(widgets::font(owner, theme::GEIST_MONO_MEDIUM, 11.0f));
  const float shortcut_width =
      mono ? mono->CalcTextSizeA(11.0f, FLT_MAX, 0.0f, shortcut.data(), shortcut.data() + shortcut.size()).x : 0.0f;
  const float lead = kMenuIcon + kMenuGap;
  const float label_width = ImGui::CalcTextSize(text.c_str(), nullptr, false).x;
  const float width = lead + label_width + (mono ? 24.0f + shortcut_width : 0.0f) + (check ? 24.0f + kMenuIcon : 0.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float h = ImGui::GetTextLineHeight();
  const bool chosen =
      ImGui::Selectable(("##" + text).c_str(), false, ImGuiSelectableFlags_SpanAvailWidth, ImVec2(width, 0.0f));
  const bool ticked = check && *check;
  const float icon_y = at.y + (h - kMenuIcon) * 0.5f;
  float x = at.x;
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (ticked) menu_icon("check", {right - kMenuIcon, icon_y}, kMenuIcon, pal().accent());
  menu_icon(icon, {x, icon_y}, kMenuIcon, colour ? *colour : ticked ? pal().accent() : pal().text_muted());
  x += kMenuIcon + kMenuGap;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddText({x, at.y}, (colour ? *colour : pal().text()).to_imgui(), text.c_str());
  if (mono) {
    list->AddText(mono, 11.0f, {right - shortcut_width, at.y + (h - 11.0f * 1.2f) * 0.5f}, pal().text_muted().to_imgui(),
                  shortcut.data(), shortcut.data() + shortcut.size());
  }
  Response r;
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  r.rect = {lo.x, lo.y, hi.x, hi.y};
  r.hovered = ImGui::IsItemHovered();
  widgets::register_widget(owner, role, text, r, ticked);
  if (chosen) owner.ctx().repaint().request_frames(3);
  return chosen;
}

bool icon_menu_item(Ui& owner, std::string_view role, std::string_view icon, std::string_view text) {
  return menu_face(owner, role, std::nullopt, icon, text, {}, std::nullopt);
}

// A menu button with an icon and a label: inside a menu it opens `content` beside it as a nested menu,
// elsewhere as a popup menu of its own, in front of the window's layers while its button is used.
template <class Content>
void icon_menu_button(Ui& owner, std::string_view icon, std::string_view label, Content&& content) {
  const std::string text(label);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6.0f, 3.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(kMenuGap, ImGui::GetStyle().ItemInnerSpacing.y));
  const bool in_menu = (ImGui::GetCurrentWindow()->Flags & ImGuiWindowFlags_Popup) != 0;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float h = ImGui::GetTextLineHeight();
  bool open = false;
  Response r;
  if (in_menu) {
    // The label makes room for the icon drawn before it.
    const float space = std::max(ImGui::CalcTextSize(" ").x, 1.0f);
    const std::string room(static_cast<std::size_t>(std::ceil((kMenuIcon + kMenuGap) / space)), ' ');
    // The nested menu opens at once on a click or on the pointer's arrival over its row. The toolkit's
    // own nested menus wait while the pointer seems to head for a sibling's, which a short move down from
    // the row above always does, and then take no click either.
    const std::string popup = "##submenu" + text;
    const ImGuiID popup_id = ImGui::GetID(popup.c_str());
    open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
    const bool pressed = ImGui::Selectable((room + text + "##" + text).c_str(), open,
                                           ImGuiSelectableFlags_DontClosePopups);
    ImGui::PopStyleVar(2);
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    r.rect = {lo.x, lo.y, hi.x, hi.y};
    r.hovered = ImGui::IsItemHovered();
    menu_icon(icon, {at.x, at.y + (h - kMenuIcon) * 0.5f}, kMenuIcon, pal().text_muted());
    ImGui::RenderArrow(ImGui::GetWindowDrawList(), {hi.x - h, lo.y + (hi.y - lo.y - h) * 0.5f},
                       pal().text_muted().to_imgui(), ImGuiDir_Right, 0.7f);
    const ImGuiContext& g = *GImGui;
    if (!open && (pressed || r.hovered)) {
      ImGui::OpenPopup(popup_id);  // closes a sibling's nested menu
      open = true;
    } else if (open && !r.hovered && ImGui::IsWindowHovered() && g.HoveredIdPreviousFrame != 0 &&
               g.HoveredIdPreviousFrame != ImGui::GetItemID()) {
      // Another row of this menu under the pointer: the nested menu goes, as nested menus do.
      ImGui::ClosePopupToLevel(g.BeginPopupStack.Size, true);
      open = false;
    }
    widgets::register_widget(owner, "submenu", text, r, open);
    if (!open) return;
    ImGui::SetNextWindowPos({hi.x, lo.y - ImGui::GetStyle().WindowPadding.y});
    // A child menu: a row chosen in it closes the whole menu, as in any nested menu.
    if (ImGui::BeginPopupEx(popup_id, ImGuiWindowFlags_ChildMenu | ImGuiWindowFlags_AlwaysAutoResize |
                                          ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoTitleBar |
                                          ImGuiWindowFlags_NoSavedSettings)) {
      content();
      ImGui::EndPopup();
    }
    return;
  }
  ImGui::PopStyleVar(2);
  r = widgets::flat_icon_text_button(owner, icon, text);
  widgets::register_widget(owner, "submenu", text, r, ImGui::IsPopupOpen(("##menu" + text).c_str()));
  if (r.clicked) ImGui::OpenPopup(("##menu" + text).c_str());
  ImGui::SetNextWindowPos({r.rect.x0, r.rect.y1});
  if (ImGui::BeginPopup(("##menu" + text).c_str())) {
    if (r.clicked || r.held) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    content();
    ImGui::EndPopup();
  }
}

std::string shown_name(const ListEntry& e) { return e.drive ? drive_text(*e.drive) : e.name; }

// -------- keys --------

void list_keys(FileDialog& d, Keys& keys, pennox::Context& ctx) {
  const bool icons = d.store.view != ViewMode::Details;
  struct Move {
    int code;
    MoveKey key;
  };
  const Move moves[] = {{key::Down, MoveKey::Down}, {key::Up, MoveKey::Up},     {key::Right, MoveKey::Right},
                        {key::Left, MoveKey::Left}, {key::Home, MoveKey::Home}, {key::End, MoveKey::End}};
  std::optional<Move> last;
  for (const auto& m : moves) {
    if (!icons && (m.key == MoveKey::Right || m.key == MoveKey::Left)) continue;
    if (keys.take(m.code)) last = m;
  }
  if (last) move_selection(d, last->key, keys.shift_held_with(last->code));
  if (keys.take(key::Enter) || keys.take(key::KeypadEnter)) {
    if (d.selection.size() == 1)
      activate_entry(d, std::string(d.selection[0]));
    else
      confirm_name(d);
  }
  if (keys.take(key::Backspace)) go_up(d);
  if (keys.take(key::F2)) begin_rename(d);
  if (keys.take(key::Delete)) ask_delete(d);
  if (keys.take(key::A, key::kCtrl)) select_all(d);
  type_to_select(d, keys.typed(), seconds_now(ctx));
}

}  // namespace

Geometry dialog_geometry(float w, float h, float frame, float frame_height) {
  const float width = std::min(std::max(w - 80.0f, 640.0f), 1080.0f);
  const float height = std::min(std::max(h - 150.0f, 380.0f), 660.0f);
  return {std::max(std::min(width, w - frame), 1.0f), std::max(std::min(height, h - frame_height), 1.0f)};
}

void handle_keys(FileDialog& d, pennox::Context& ctx) {
  Keys keys(ctx);
  // Escape closes a menu whole, its nested menus with it (the toolkit closes only the innermost, which
  // the pointer still on its row would open again), and nothing else.
  if ((any_popup_open() || popups_before() > 0) && keys.take(key::Escape)) {
    if (ImGui::GetCurrentContext()->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, true);
    ctx.repaint().request_frames(2);
    return;
  }
  if (!any_popup_open() && keys.take(key::Escape)) {
    escape_pressed(d);
    return;
  }
  if (d.question || d.host_key_question || d.rename) return;
  if (keys.take(key::Left, key::kAlt)) go_back(d);
  if (keys.take(key::Right, key::kAlt)) go_forward(d);
  if (keys.take(key::Up, key::kAlt)) go_up(d);
  if (keys.take(key::F5)) refresh_listing(d);
  if (keys.take(key::N, key::kCtrl | key::kShift)) start_new_folder(d);
  if (keys.take(key::L, key::kCtrl) || keys.take(key::D, key::kAlt) || keys.take(key::F4)) {
    begin_address_edit(d);
  }
  if (keys.take(key::F, key::kCtrl) || keys.take(key::F3)) d.focus_search = true;
  if (ImGui::GetIO().WantTextInput) return;
  list_keys(d, keys, ctx);
}

namespace {

// -------- rows above the list --------

const FileDialog::AddressTexts& address_texts(FileDialog& d) {
  auto& a = d.address_texts;
  if (a.place != d.place || a.english != i18n::ui_english() || a.drives != d.drives.size()) {
    a.place = d.place;
    a.english = i18n::ui_english();
    a.drives = d.drives.size();
    const std::vector<Crumb> crumbs = breadcrumb_segments(d);
    a.count = crumbs.size();
    a.crumbs = elide_breadcrumb(crumbs);
    a.search_hint = fmt::format("{}{}", ui("Rechercher dans ", "Search "),
                                place_display_name(d.place).value_or(std::string(ui("Ce PC", "This PC"))));
  }
  return a;
}

// The separator between two breadcrumbs.
void chevron(Ui& crumbs) {
  const Rect r = crumbs.allocate({12.0f, 24.0f});
  crumbs.paint(widgets::icon_shape(crumbs, "chevron-right", Rect::from_size({r.x0, r.y0 + 6.0f}, {12.0f, 12.0f}),
                                   pal().text_muted()));
}

// A breadcrumb: its label as a frameless text button.
Response crumb_button(Ui& crumbs, std::string_view label, Color colour) {
  widgets::ButtonOptions s;
  s.text = label;
  s.text_color = colour;
  s.fill = pennox::kTransparent;
  s.no_stroke = true;
  s.radius = 4.0f;
  s.min_size = {0, 24};
  s.padding_x = 4.0f;
  return widgets::button(crumbs, s);
}

// A breadcrumb as the bar shows it: its place in the full list, its crumb, the text on its button (the
// label, or "…" and the label's end when even alone it is wider than the bar), and whether "…" stands
// before it for segments left out.
struct ShownCrumb {
  std::size_t position = 0;
  const Crumb* crumb = nullptr;
  std::string text;
  bool gap = false;
};

// The segments that fit in `room` points after the place's icon: from the shortened list, the segments
// after the first go first, then the first, until the rest fits; the last always stays, its label cut
// at its start when alone it does not fit, so that the folder one is in reads by its end. A long folder
// name ran the segments over the search box and widened the dialog.
std::vector<ShownCrumb> fitted_crumbs(const Ui& crumbs, const FileDialog::AddressTexts& texts, float room) {
  const pennox::FontId label_font = crumbs.style().font("Button");
  const float gap_w = crumbs.text_size(crumbs.style().font("Body"), "…").x;
  const float space = crumbs.spacing().x;
  constexpr float kChevron = 12.0f, kPlaceIcon = 17.0f, kCrumbPadding = 8.0f;
  const auto button_w = [&](std::string_view text) { return crumbs.text_size(label_font, text).x + kCrumbPadding; };
  std::vector<ShownCrumb> shown;
  std::size_t previous = 0;
  for (const auto& [position, crumb] : texts.crumbs) {
    shown.push_back({position, &crumb, crumb.label, position > 0 && position > previous + 1});
    previous = position;
  }
  // Each shown segment after the icon: a chevron before it unless it is first, and "…" and a chevron more
  // before it where segments are left out.
  const auto width_of = [&](const std::vector<ShownCrumb>& list) {
    float w = kPlaceIcon;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) w += space + kChevron;
      if (list[i].gap) w += space + gap_w + space + kChevron;
      w += space + button_w(list[i].text);
    }
    return w;
  };
  while (shown.size() > 1 && width_of(shown) > room) {
    const std::size_t drop = shown.size() > 2 ? 1 : 0;
    shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(drop));
    shown[drop].gap = true;
  }
  if (!shown.empty() && width_of(shown) > room) {
    // The last segment alone: the longest end of its label that fits after "…".
    ShownCrumb& last = shown.back();
    const std::string& label = last.crumb->label;
    const auto fits_from = [&](std::size_t from) {
      last.text = "…" + label.substr(from);
      return width_of(shown) <= room;
    };
    std::size_t lo = 0, hi = label.size();  // the cut that fits is in (lo, hi]
    while (hi - lo > 1) {
      std::size_t mid = lo + (hi - lo) / 2;
      while (mid < label.size() && (static_cast<unsigned char>(label[mid]) & 0xc0) == 0x80) ++mid;
      if (mid >= hi) break;
      if (fits_from(mid)) hi = mid;
      else lo = mid;
    }
    std::size_t from = hi;
    while (from < label.size() && (static_cast<unsigned char>(label[from]) & 0xc0) == 0x80) ++from;
    last.text = "…" + label.substr(from);
  }
  return shown;
}

void navigation_bar(FileDialog& d, Ui& body, float width) {
  Ui row = body.child(Rect{body.cursor().x, body.cursor().y, body.cursor().x + width, body.cursor().y + 28.0f},
                      Layout::row());
  row.set_spacing({2.0f, row.spacing().y});
  if (tool_button(row, "arrow-left", ui("Précédent (Alt+←)", "Back (Alt+←)"), !d.back.empty()).clicked) go_back(d);
  if (tool_button(row, "arrow-right", ui("Suivant (Alt+→)", "Forward (Alt+→)"), !d.forward.empty()).clicked) go_forward(d);
  const Response recent = tool_button(row, "chevron-down", ui("Emplacements récents", "Recent locations"),
                                      !d.store.recent.empty());
  if (recent.clicked) ImGui::OpenPopup("pennox_file_dialog_recent");
  ImGui::SetNextWindowPos({recent.rect.x0, recent.rect.y1});
  if (ImGui::BeginPopup("pennox_file_dialog_recent")) {
    // A copy: the move records the place, which reorders the list.
    const std::vector<Place> places = d.store.recent;
    for (const Place& place : places)
      if (icon_menu_item(row, "recent", place_icon(d, place), place_label(d, place))) go_to_place(d, place);
    ImGui::EndPopup();
  }
  if (tool_button(row, "arrow-up", ui("Dossier parent (Alt+↑)", "Up (Alt+↑)"), place_parent(d.place).has_value()).clicked)
    go_up(d);
  row.add_space(4.0f);
  // The address bar, then Refresh, then the search box: 210 points go to the box, 36 to Refresh and the
  // spaces around it, and the address never gets less than 120.
  const float address_width = std::max(row.available_size().x - 210.0f - 36.0f, 120.0f);
  if (d.address_edit) {
    bool focus = d.focus_address;
    widgets::TextFieldOptions options;
    options.focus_request = &focus;
    options.select_all = true;
    options.complete = [](std::string_view typed) { return complete_address(typed).value_or(std::string()); };
    // Paths are typed and read in the monospace face.
    ImFont* mono = row.ctx().fonts().lookup(widgets::font(row, theme::GEIST_MONO_MEDIUM, 12.5f));
    if (mono) ImGui::PushFont(mono);
    const widgets::FieldResponse field =
        widgets::text_field(row, "pennox_file_dialog_address", *d.address_edit, address_width, options);
    if (mono) ImGui::PopFont();
    // Enter applies the typed path; any other loss of the focus drops it.
    if (field.entered) {
      const std::string typed = *d.address_edit;
      d.address_edit.reset();
      apply_address_text(d, typed);
    } else if (!field.active && !focus && !d.focus_address) {
      d.address_edit.reset();
    }
    d.focus_address = focus;
  } else {
    // The breadcrumbs: each segment opens its folder; the space after them starts typing a path.
    // A framed box, as the search box is: the field's fill inside a 1-point border, items 1 point apart.
    const Rect frame = row.allocate({address_width, 24.0f});
    row.paint(pennox::Shape::filled(frame, pal().field(), 4.0f));
    row.paint(pennox::Shape::stroked(frame, pal().border(), 1.0f, 4.0f));
    const Rect inside = frame.shrink(6, 6, 0, 0);
    Ui crumbs = row.child(inside, Layout::row());
    crumbs.set_spacing({1.0f, crumbs.spacing().y});
    const Rect around = crumbs.clip();
    crumbs.set_clip(around.intersect(inside));
    crumbs.draw_list().PushClipRect({inside.x0, inside.y0}, {inside.x1, inside.y1}, true);
    const auto& texts = address_texts(d);
    const std::size_t count = texts.count;
    std::optional<Place> chosen;
    // The place's own icon first, then This PC and the folders down to this one.
    const Rect mark = crumbs.allocate({17.0f, 24.0f});
    crumbs.paint(widgets::icon_shape(crumbs, place_icon(d, d.place), Rect::from_size({mark.x0, mark.y0 + 5.5f}, {13.0f, 13.0f}),
                                     pal().text_muted()));
    const std::vector<ShownCrumb> shown = fitted_crumbs(crumbs, texts, inside.width());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const ShownCrumb& segment = shown[i];
      if (i > 0) chevron(crumbs);
      if (segment.gap) {
        crumbs.label("…", crumbs.style().font("Body"), pal().text_muted());
        chevron(crumbs);
      }
      const bool here = segment.position + 1 == count;
      const Crumb& crumb = *segment.crumb;
      const Response r = crumb_button(crumbs, segment.text, here ? pal().text() : pal().text_secondary());
      widgets::register_widget(crumbs, "button", "pennox_file_dialog_crumb:" + crumb.label, r);
      if (r.clicked && !here && !places_equal(crumb.place, d.place)) chosen = crumb.place;
    }
    crumbs.draw_list().PopClipRect();
    // Moved after the loop: the move rebuilds the segments being drawn.
    if (chosen) go_to_place(d, *chosen);
    const Rect rest = crumbs.available_rect();
    // The whole box starts typing, its margins too: where the segments fill the bar (a deep folder on a
    // phone) they are all that is left to tap. The segments, claimed first, keep their own clicks.
    crumbs.set_clip(around.intersect(frame));
    Response typing =
        crumbs.interact(frame, pennox::hash_id<"pennox_file_dialog_address_bg">(crumbs.id()), pennox::Sense::Click);
    {
      Response shown = typing;
      shown.rect = Rect{rest.x0, frame.y0, frame.x1, frame.y1};  // where nothing else answers a click
      widgets::register_widget(crumbs, "button", "pennox_file_dialog_address_bg", shown);
    }
    if (typing.hovered) {
      ImGui::BeginTooltip();
      ImGui::TextUnformatted(std::string(ui("Cliquer pour saisir un chemin (Ctrl+L)", "Click to type a path (Ctrl+L)")).c_str());
      ImGui::EndTooltip();
    }
    if (typing.clicked) {
      begin_address_edit(d);
    }
    crumbs.allocate_rect(rest);
    row.take(crumbs);
  }
  if (tool_button(row, "rotate-cw", ui("Actualiser (F5)", "Refresh (F5)")).clicked) refresh_listing(d);
  // The search box: its icon, the field, and a clear button while something is typed.
  const std::string& hint = address_texts(d).search_hint;
  row.add_space(4.0f);
  // At least 194 where the row has it (the address bar leaves it that much on any desktop window); on a
  // phone's narrower dialog, the rest of the row, so that the dialog keeps to the window.
  const Rect box_rect = row.allocate({std::max(row.available_size().x, 40.0f), 24.0f});
  row.paint(pennox::Shape::filled(box_rect, pal().field(), 4.0f));
  row.paint(pennox::Shape::stroked(box_rect, pal().border(), 1.0f, 4.0f));
  Ui box = row.child(box_rect.shrink(6, 2, 0, 0), Layout::row());
  box.set_spacing({6.0f, box.spacing().y});
  const Rect glass = box.allocate({13.0f, 20.0f});
  box.paint(widgets::icon_shape(box, "search", Rect::from_size({glass.x0, glass.y0 + 3.5f}, {13.0f, 13.0f}),
                                pal().text_muted()));
  const bool typed = !d.search_text.empty();
  bool focus = d.focus_search;
  // The clear button is laid out first at the box's right end and the field takes what is left before
  // it: a field sized for a narrower button pushed the button past the box and widened the dialog while
  // a search was typed.
  Ui tail = box.child(box.available_rect(), Layout::rtl());
  const Response clear = typed ? widgets::small_icon_button(tail, "x", pal().text_muted()) : Response{};
  const float field_w = typed ? tail.available_size().x - box.spacing().x : box.available_size().x;
  (void)text_field(box, "pennox_file_dialog_search", d.search_text, std::max(field_w, 16.0f), focus, hint);
  d.focus_search = focus;
  if (typed) {
    widgets::register_widget(box, "button", "pennox_file_dialog_search_clear", clear);
    if (clear.clicked) d.search_text.clear();
    box.take(tail);
  }
  row.take(box);
  body.take(row);
}

void command_bar(FileDialog& d, Ui& body, float width) {
  // A bounded row: a row centres across, and the rest of the body would put the buttons mid-dialog.
  Ui row = body.child(Rect{body.cursor().x, body.cursor().y, body.cursor().x + width, body.cursor().y + 28.0f},
                      Layout::row());
  row.set_spacing({2.0f, row.spacing().y});
  const bool at_computer = is_computer(d.place);
  {
    // The one command named in full: it is what a save into a new place starts with.
    const Response add =
        widgets::flat_icon_text_button(row, "folder-plus", ui("Nouveau dossier", "New folder"), !at_computer);
    widgets::register_widget(row, "button", ui("Nouveau dossier (Ctrl+Maj+N)", "New folder (Ctrl+Shift+N)"), add);
    if (add.hovered) {
      ImGui::BeginTooltip();
      ImGui::TextUnformatted(std::string(ui("Nouveau dossier (Ctrl+Maj+N)", "New folder (Ctrl+Shift+N)")).c_str());
      ImGui::EndTooltip();
    }
    if (add.clicked && !at_computer) start_new_folder(d);
  }
  if (tool_button(row, "pencil", ui("Renommer (F2)", "Rename (F2)"), !at_computer && d.selection.size() == 1).clicked)
    begin_rename(d);
  if (tool_button(row, "trash-2", ui("Supprimer (Suppr)", "Delete (Del)"), !at_computer && !d.selection.empty()).clicked)
    ask_delete(d);
  widgets::vertical_separator(row);
  struct ViewChoice {
    ViewMode mode;
    std::string_view icon;
    std::string_view label;
  };
  const ViewChoice views[] = {{ViewMode::Details, "list", ui("Détails", "Details")},
                              {ViewMode::Icons, "layout-grid", ui("Icônes", "Icons")},
                              {ViewMode::LargeIcons, "grid-2x2", ui("Grandes icônes", "Large icons")}};
  for (const auto& v : views) {
    const Response r = switch_button(row, v.icon, v.label, d.store.view == v.mode);
    // The mode already chosen is saved again too: the click is the user's word that this is the view.
    if (r.clicked) {
      d.store.view = v.mode;
      save_dialog_store(d);
    }
  }
  widgets::vertical_separator(row);
  const Response hidden = switch_button(row, d.store.show_hidden ? "eye" : "eye-off", ui("Éléments masqués", "Hidden items"),
                                        d.store.show_hidden);
  if (hidden.clicked) {
    d.store.show_hidden = !d.store.show_hidden;
    save_dialog_store(d);
  }
  const Response preview =
      switch_button(row, "panel-right", ui("Volet de visualisation", "Preview pane"), d.store.show_preview);
  if (preview.clicked) {
    d.store.show_preview = !d.store.show_preview;
    save_dialog_store(d);
    sync_name_text(d);
  }
  // Filled from the right edge: the pin switch, then the temporary filter a typed wildcard set, with its
  // clear button to the left.
  Ui right = row.child(row.available_rect(), Layout::rtl());
  if (!at_computer) {
    const bool pinned = place_in_list(d.place, d.store.pinned);
    const Response pin = switch_button(right, "pin",
                                       pinned ? ui("Retirer de l'accès rapide", "Unpin from Quick access")
                                              : ui("Épingler ce dossier à l'accès rapide", "Pin this folder to Quick access"),
                                       pinned);
    if (pin.clicked) toggle_pin(d, Place(d.place));
  }
  if (d.custom_filter) {
    const Response chip = widgets::status_chip(right, widgets::StatusKind::Info, "filter", d.custom_filter->name);
    widgets::register_widget(right, "chip", "pennox_file_dialog_filter_chip", chip);
    const std::string_view clear = ui("Retirer ce filtre", "Clear this filter");
    const Response x = widgets::small_icon_button(right, "x", pal().text_muted());
    widgets::register_widget(right, "button", clear, x);
    if (x.hovered) {
      ImGui::BeginTooltip();
      ImGui::TextUnformatted(clear.data(), clear.data() + clear.size());
      ImGui::EndTooltip();
    }
    if (x.clicked) d.custom_filter.reset();
  }
  row.take(right);
  body.take(row);
}

// The error as the framework's danger callout across the body, its close button after it.
void error_banner(FileDialog& d, Ui& body) {
  if (!d.message) return;
  const std::string text = *d.message;
  constexpr float kClose = 28.0f;
  const Rect avail = body.available_rect();
  Ui row = body.child(Layout::row(pennox::Align::Min));
  Ui callout = row.child(Rect{avail.x0, avail.y0, std::max(avail.x0, avail.x1 - kClose), avail.y1}, Layout::column());
  (void)widgets::show_callout(callout, widgets::StatusKind::Critical, text);
  row.take(callout);
  if (widgets::small_icon_button(row, "x", pal().text_muted()).clicked) d.message.reset();
  body.take(row);
  body.add_space(4.0f);
}

// -------- places pane --------

void place_row(FileDialog& d, Ui& pane, std::string_view icon, const std::string& label, const Place& place) {
  const bool current = places_equal(place, d.place);
  const Response r = widgets::nav_item(pane, icon, label, current);
  widgets::register_widget(pane, "nav", label, r, current);
  if (r.clicked) go_to_place(d, place);
}

void places_pane(FileDialog& d, Ui& pane) {
  // Section headings: 6 points above, the caption 6 points in, 4 points below (the menus' caption row).
  widgets::menu_caption(pane, ui("Accès rapide", "Quick access"));
  for (const auto& q : d.quick_access) place_row(d, pane, q.icon, q.label, local_place(q.path));
  if (!d.store.pinned.empty()) {
    pane.add_space(6.0f);
    widgets::menu_caption(pane, ui("Épinglés", "Pinned"));
    std::optional<Place> unpin;
    for (std::size_t i = 0; i < d.store.pinned.size(); ++i) {
      const Place& p = d.store.pinned[i];
      const bool current = places_equal(p, d.place);
      const std::string label = place_label(d, p);
      const Response r = widgets::nav_item(pane, place_icon(d, p), label, current);
      widgets::register_widget(pane, "nav", label, r, current);
      if (r.clicked) go_to_place(d, p);
      if (r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        pinned_menu_target() = p;
        ImGui::OpenPopup("pennox_file_dialog_pinned_menu");
      }
    }
    if (ImGui::BeginPopup("pennox_file_dialog_pinned_menu")) {
      if (icon_menu_item(pane, "menu_item", "pin", ui("Retirer de l'accès rapide", "Unpin from Quick access")))
        unpin = pinned_menu_target();
      ImGui::EndPopup();
    }
    if (unpin && place_in_list(*unpin, d.store.pinned)) toggle_pin(d, *unpin);
  }
  pane.add_space(6.0f);
  widgets::menu_caption(pane, ui("Ce PC", "This PC"));
  place_row(d, pane, "hard-drive", std::string(ui("Ce PC", "This PC")), computer_place());
  for (const auto& drive : d.drives)
    place_row(d, pane, drive.kind == DriveKind::NetworkDrive ? "globe" : "hard-drive", drive_text(drive),
              local_place(drive.root));
  if (d.remote_enabled) {
    pane.add_space(6.0f);
    widgets::menu_caption(pane, ui("Réseau", "Network"));
    // The saved locations: a click connects (after the password prompt when one is needed).
    for (const RemoteFavorite& f : d.store.remotes) {
      const std::string label = remote_display_name(f);
      const Place root{place::Remote{f.id, f.root_path.empty() ? std::string("/") : f.root_path}};
      const bool current = places_equal(root, d.place);
      const Response r = widgets::nav_item(pane, "globe", label, current);
      widgets::register_widget(pane, "nav", label, r, current);
      if (r.clicked) open_remote_favorite(d, f.id);
      if (r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        favorite_menu_target() = f.id;
        ImGui::OpenPopup("pennox_file_dialog_favorite_menu");
      }
    }
    if (ImGui::BeginPopup("pennox_file_dialog_favorite_menu")) {
      const std::uint64_t id = favorite_menu_target();
      if (icon_menu_item(pane, "menu_item", "pencil", ui("Modifier l'emplacement réseau", "Edit network location")))
        if (const RemoteFavorite* f = find_remote(d.store, id)) d.question = edit_remote_form(*f);
      if (icon_menu_item(pane, "menu_item", "trash-2", ui("Supprimer le favori", "Remove favorite")))
        d.question = question::RemoveFavorite{id};
      ImGui::EndPopup();
    }
    const Response add = widgets::nav_item(pane, "plus", ui("Ajouter un emplacement réseau", "Add a network location"), false);
    widgets::register_widget(pane, "nav", "pennox_file_dialog_add_favorite", add);
    if (add.clicked) d.question = new_remote_form();
  }
}

// -------- content views --------

struct Column {
  SortKey key;
  std::string_view title;
  float width;
};

void paint_text(Ui& ui_, std::string_view s, pennox::FontId font, Color color, Rect cell, bool right = false) {
  pennox::Shape t;
  t.kind = pennox::ShapeKind::Text;
  t.font = font;
  // Long names are cut to their cell.
  t.text = widgets::fitted_text(ui_, font, s, cell.width() - 12.0f);
  t.color = color;
  const Vec2 size = ui_.text_size(font, t.text);
  const float x = right ? cell.x1 - 8.0f - size.x : cell.x0 + 6.0f;
  t.rect = {x, cell.y0 + (cell.height() - size.y) / 2, x + size.x, cell.y0 + (cell.height() + size.y) / 2};
  ui_.paint(t);
}

// The details rows' texts and icons. A frame shows some thirty rows of four cells; a shape per cell
// would copy its text and look its font and icon up again each time. Painted straight into the list's
// draw list, with each font and icon looked up once a frame; as shapes when shapes are recorded.
class RowPainter {
 public:
  explicit RowPainter(Ui& ui) : ui_(ui), direct_(ui.window() != nullptr && !ui.ctx().record_shapes()) {}

  // `s` at `at` (its top left), `size` tall and wide, when it meets the clip rectangle.
  void text(std::string_view s, pennox::FontId font, Color color, Vec2 at, Vec2 size, std::string_view suffix = {}) {
    if (!direct_) {
      pennox::Shape t;
      t.kind = pennox::ShapeKind::Text;
      t.font = font;
      t.text.reserve(s.size() + suffix.size());
      t.text.append(s).append(suffix);
      t.color = color;
      t.rect = {at.x, at.y, at.x + size.x, at.y + size.y};
      ui_.paint(std::move(t));
      return;
    }
    if (s.empty() && suffix.empty()) return;
    if (!meets_clip({at.x, at.y, at.x + size.x, at.y + size.y})) return;
    ImFont* f = font_of(font);
    if (f == nullptr) return;
    ImDrawList& list = ui_.draw_list();
    const ImU32 col = color.to_imgui();
    list.AddText(f, font.size, {at.x, at.y}, col, s.data(), s.data() + s.size());
    if (!suffix.empty()) {
      const float w = f->CalcTextSizeA(font.size, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x;
      list.AddText(f, font.size, {at.x + w, at.y}, col, suffix.data(), suffix.data() + suffix.size());
    }
  }

  void icon(std::string_view name, Rect r, Color tint) {
    if (!direct_) {
      ui_.paint(widgets::icon_shape(ui_, name, r, tint));
      return;
    }
    std::uintptr_t texture = 0;
    auto it = std::find_if(icons_.begin(), icons_.end(), [&](const auto& c) { return c.first == name; });
    if (it != icons_.end()) {
      texture = it->second;
    } else {
      texture = widgets::icon_shape(ui_, name, r, tint).texture;
      icons_.emplace_back(name, texture);
    }
    if (texture == 0 || !meets_clip(r)) return;
    ui_.draw_list().AddImage(reinterpret_cast<ImTextureID>(texture), {r.x0, r.y0}, {r.x1, r.y1}, ImVec2(0, 0),
                             ImVec2(1, 1), (ui_.enabled() ? tint : tint.scaled(ui_.style().visuals.disabled_alpha)).to_imgui());
  }

 private:
  bool meets_clip(Rect r) const {
    const Rect c = ui_.clip();
    return r.x1 >= c.x0 && r.x0 <= c.x1 && r.y1 >= c.y0 && r.y0 <= c.y1;
  }
  ImFont* font_of(pennox::FontId font) {
    for (const auto& [id, f] : fonts_)
      if (id.family == font.family && id.size == font.size) return f;
    ImFont* f = ui_.ctx().fonts().lookup(font);
    fonts_.emplace_back(font, f);
    return f;
  }

  Ui& ui_;
  bool direct_;
  std::vector<std::pair<pennox::FontId, ImFont*>> fonts_;
  std::vector<std::pair<std::string_view, std::uintptr_t>> icons_;
};

// As paint_text, the cut and the measure kept for the next frames while the cell and the font stay.
void row_fitted(RowPainter& painter, Ui& ui_, FileDialog::FittedText& fit, std::string_view s, pennox::FontId font,
                Color color, Rect cell, bool right = false) {
  if (fit.cell_width != cell.width() || fit.font_family != font.family || fit.font_size != font.size) {
    const std::string text = widgets::fitted_text(ui_, font, s, cell.width() - 12.0f);
    const Vec2 size = ui_.text_size(font, text);
    fit.cut = text != s;
    fit.kept = static_cast<std::uint32_t>(fit.cut ? text.size() - std::string_view("…").size() : text.size());
    fit.width = size.x, fit.height = size.y;
    fit.cell_width = cell.width(), fit.font_family = font.family, fit.font_size = font.size;
  }
  const float x = right ? cell.x1 - 8.0f - fit.width : cell.x0 + 6.0f;
  painter.text(s.substr(0, fit.kept), font, color, {x, cell.y0 + (cell.height() - fit.height) / 2},
               {fit.width, fit.height}, fit.cut ? std::string_view("…") : std::string_view());
}

// A short text left in its cell, not measured: the column is wide enough for what it holds.
void row_short_text(RowPainter& painter, std::string_view s, pennox::FontId font, Color color, Rect cell) {
  const float h = font.size * 1.2f;
  painter.text(s, font, color, {cell.x0 + 6.0f, cell.y0 + (cell.height() - h) / 2}, {cell.width() - 12.0f, h});
}

// A row or tile was used: select (by click), open (by double click).
void entry_clicked(FileDialog& d, const std::string& name, bool double_click) {
  const ImGuiIO& io = ImGui::GetIO();
  if (double_click) {
    activate_entry(d, name);
    return;
  }
  click_entry(d, name, io.KeyCtrl, io.KeyShift);
}

// The rows of the dialog's menus, registered for the tests and the control server.
bool menu_item(Ui& owner, std::string_view icon, std::string_view label, std::string_view shortcut = {},
               std::optional<Color> colour = std::nullopt) {
  return menu_face(owner, "menu_item", std::nullopt, icon, label, shortcut, colour);
}
bool menu_check(Ui& owner, std::string_view icon, std::string_view label, bool checked) {
  return menu_face(owner, "menu_item", checked, icon, label, {}, std::nullopt);
}

// The entry's menu, opened by a right click: a name not selected becomes the selection first.
std::string& menu_entry() {
  static std::string name;
  return name;
}
bool& menu_requested() {
  static bool requested = false;
  return requested;
}

void open_entry_menu(FileDialog& d, const std::string& name) {
  if (!is_selected(d, name)) select_only(d, name);
  menu_entry() = name;
  menu_requested() = true;
}

// A context menu asked for by a right click: opened and drawn from the same window, so that both see the same
// popup id, and registered while open. False when it is not open (nothing to end).
bool begin_context_menu(Ui& owner, const char* id, bool& requested) {
  if (std::exchange(requested, false)) ImGui::OpenPopup(id);
  if (!ImGui::BeginPopup(id)) return false;
  Response menu;
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  menu.rect = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  widgets::register_widget(owner, "menu", id, menu);
  return true;
}

void entry_menu(FileDialog& d, Ui& owner) {
  if (!begin_context_menu(owner, "pennox_file_dialog_entry_menu", menu_requested())) return;
  const std::string name = menu_entry();
  const ListEntry* e = find_entry(d, name);
  if (!e) {
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  const std::string_view enter = ui("Entrée", "Enter");
  const std::string_view first = e->is_dir                            ? ui("Ouvrir", "Open")
                                 : d.mode == FileDialogMode::SaveAs ? ui("Remplacer ce fichier", "Replace this file")
                                                                    : ui("Choisir", "Choose");
  if (menu_item(owner, e->is_dir ? "folder-open" : "check", first, enter)) activate_entry(d, name);
  if (!is_computer(d.place)) {
    ImGui::Separator();
    if (menu_item(owner, "pencil", ui("Renommer", "Rename"), "F2")) {
      select_only(d, name);
      begin_rename(d);
    }
    if (menu_item(owner, "trash-2", ui("Supprimer", "Delete"), ui("Suppr", "Del"), pal().danger())) {
      if (!is_selected(d, name)) select_only(d, name);
      ask_delete(d);
    }
  }
  ImGui::Separator();
  if (menu_item(owner, "copy", ui("Copier le chemin", "Copy path")))
    ImGui::SetClipboardText((e->drive ? e->drive->root : entry_path_text(d, name)).c_str());
  if (e->is_dir) {
    const Place target = e->drive ? local_place(e->drive->root) : place_child(d.place, name);
    const bool pinned = place_in_list(target, d.store.pinned);
    if (menu_item(owner, "pin", pinned ? ui("Retirer de l'accès rapide", "Unpin from Quick access")
                               : ui("Épingler à l'accès rapide", "Pin to Quick access")))
      toggle_pin(d, target);
  }
  ImGui::EndPopup();
}

// The folder's menu, opened by a right click on the list's background.
bool& folder_menu_requested() {
  static bool requested = false;
  return requested;
}

void view_menu(FileDialog& d, Ui& owner) {
  const std::tuple<ViewMode, std::string_view, std::string_view> rows[] = {
      {ViewMode::Details, "list", ui("Détails", "Details")},
      {ViewMode::Icons, "layout-grid", ui("Icônes", "Icons")},
      {ViewMode::LargeIcons, "grid-2x2", ui("Grandes icônes", "Large icons")}};
  for (const auto& [view, icon, label] : rows)
    if (menu_check(owner, icon, label, d.store.view == view)) choose_view(d, view);
}

void sort_menu(FileDialog& d, Ui& owner) {
  const std::pair<SortKey, std::string_view> keys[] = {{SortKey::Name, ui("Nom", "Name")},
                                                       {SortKey::Modified, ui("Date de modification", "Date modified")},
                                                       {SortKey::Type, ui("Type", "Type")},
                                                       {SortKey::Size, ui("Taille", "Size")}};
  for (const auto& [key, label] : keys)
    if (menu_check(owner, "list-ordered", label, d.store.sort == key)) choose_sort_key(d, key);
  ImGui::Separator();
  if (menu_check(owner, "arrow-up", ui("Croissant", "Ascending"), !d.store.sort_descending)) choose_sort_direction(d, false);
  if (menu_check(owner, "arrow-down", ui("Décroissant", "Descending"), d.store.sort_descending)) choose_sort_direction(d, true);
}

void folder_menu(FileDialog& d, Ui& owner) {
  if (!begin_context_menu(owner, "pennox_file_dialog_folder_menu", folder_menu_requested())) return;
  icon_menu_button(owner, "layout-grid", ui("Affichage", "View"), [&] { view_menu(d, owner); });
  icon_menu_button(owner, "list-ordered", ui("Trier par", "Sort by"), [&] { sort_menu(d, owner); });
  if (menu_item(owner, "rotate-cw", ui("Actualiser", "Refresh"), "F5")) refresh_listing(d);
  ImGui::Separator();
  if (!is_computer(d.place)) {
    if (menu_item(owner, "folder-plus", ui("Nouveau dossier", "New folder"), ui("Ctrl+Maj+N", "Ctrl+Shift+N"))) start_new_folder(d);
    if (menu_item(owner, "copy", ui("Copier le chemin du dossier", "Copy folder path")))
      ImGui::SetClipboardText(folder_path_text(d).c_str());
  }
  if (menu_check(owner, "eye", ui("Éléments masqués", "Hidden items"), d.store.show_hidden)) {
    d.store.show_hidden = !d.store.show_hidden;
    save_dialog_store(d);
  }
  ImGui::EndPopup();
}

// A click on the list's background, outside every row: the left button clears the selection, the right one
// opens the folder's menu. Nothing while a rename is open.
// A long touch on the background, outside every row, opens the menu as the right button does.
void background_clicks(FileDialog& d, bool over_background, bool long_touch) {
  if (d.rename) return;
  if (long_touch) folder_menu_requested() = true;
  if (!over_background) return;
  if (ImGui::IsMouseClicked(0)) {
    set_selection(d, {});
    sync_name_text(d);
  }
  if (ImGui::IsMouseClicked(1)) folder_menu_requested() = true;
}

// The name in a one-line field as wide as `cell`; on its first frame it takes the focus with the stem
// selected, so that typing renames without changing the type.
void rename_field(Ui& ui_, Rect cell, RenameEdit& edit, bool& focus_pending) {
  Ui box = ui_.child(cell, Layout::row());
  (void)text_field(box, "pennox_file_dialog_rename", edit.text, cell.width(), focus_pending, {}, true, true);
}

// Right after rename_field: Enter, or a press of any pointer button once the field has lost the focus
// (the right one included, which opens no menu while a rename is open), ends the rename.
void rename_end_check(FileDialog& d) {
  const bool entered = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  bool pressed = false;
  for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) pressed = pressed || ImGui::IsMouseClicked(b);
  // ImGui keeps a field focused through a press of another button than the left one: a press away from
  // the field counts as leaving it.
  const bool left_field = !ImGui::IsItemActive() || !ImGui::IsItemHovered();
  if (entered || (pressed && left_field && !d.focus_rename)) commit_rename(d);
}

void rename_box(FileDialog& d, Ui& ui_, Rect cell) {
  rename_field(ui_, cell, *d.rename, d.focus_rename);
  rename_end_check(d);
}

// A column's title in the list's sort header, its text 8 in from the column's edge; a click sorts by the
// column's key, a second one turns the order round.
void header_cell(FileDialog& d, Ui& head, const Column& c, Rect r) {
  Ui cell = head.child(r, Layout::row());
  cell.add_space(8.0f);
  if (!widgets::sort_header(cell, c.title, d.store.sort == c.key, !d.store.sort_descending).clicked) return;
  if (d.store.sort == c.key) {
    d.store.sort_descending = !d.store.sort_descending;
  } else {
    d.store.sort = c.key;
    d.store.sort_descending = false;
  }
  resort_entries(d);
  save_dialog_store(d);
}

FileDialog::CellTexts& cell_texts(FileDialog& d, std::uint32_t index) {
  if (d.cell_texts_version != d.entries_version || d.cell_texts_english != i18n::ui_english() ||
      d.cell_texts.size() != d.entries.size()) {
    d.cell_texts.assign(d.entries.size(), {});
    d.cell_texts_version = d.entries_version;
    d.cell_texts_english = i18n::ui_english();
  }
  auto& t = d.cell_texts[index];
  if (!t.made) {
    const ListEntry& e = d.entries[index];
    if (e.modified) t.date = date_text(*e.modified);
    t.type = e.drive ? drive_text(*e.drive).substr(0, drive_text(*e.drive).find(" (")) : type_text(e.name, e.is_dir);
    if (e.size) t.size = size_text(*e.size);
    if (e.drive) t.shown = drive_text(*e.drive);
    t.icon = entry_icon(e);
    t.made = true;
  }
  return t;
}

// What an empty list shows: loading, the listing's error with a retry, a search that matches nothing, or an
// empty folder.
// The pointer on a view's entries this frame: the entry clicked (double or not) and whether any is under it.
struct EntryClicks {
  std::optional<std::pair<std::string, bool>> used;
  bool row_hovered = false;
  bool row_touched = false;

  // One entry's row or tile. While a rename is open the other entries take no click and open no menu.
  void take(FileDialog& d, const ListEntry& e, const Response& r, bool dbl) {
    if (!d.rename && (r.clicked || (dbl && r.hovered))) used = {e.name, dbl && r.hovered};
    // A long touch is the right button of a finger.
    const bool touched = pennox::long_pressed(r.rect);
    if (!d.rename && ((r.hovered && ImGui::IsMouseClicked(1)) || touched)) open_entry_menu(d, e.name);
    row_hovered = row_hovered || r.hovered;
    row_touched = row_touched || touched;
  }
  // After the entries: their height claimed in the view's child window, a click beside them handed on, the
  // child ended, then the clicked entry used and the menus shown.
  void finish(FileDialog& d, Ui& area, float width, float total) const {
    ImGui::Dummy(ImVec2(width, total));
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    background_clicks(d, ImGui::IsWindowHovered() && !row_hovered,
                      !row_touched && pennox::long_pressed({at.x, at.y, at.x + size.x, at.y + size.y}));
    ImGui::EndChild();
    if (used) entry_clicked(d, used->first, used->second);
    entry_menu(d, area);
    folder_menu(d, area);
  }
};

void empty_listing(FileDialog& d, Ui& area, Rect list) {
  if (d.loading && d.entries.empty()) {
    // A quiet line where the entries will come: half the view down less 40, at least 12.
    Ui column = area.child(list, Layout::column(pennox::Align::Center));
    column.add_space(std::round(std::max(12.0f, list.height() * 0.5f - 40.0f) * 32.0f) / 32.0f);
    const std::string_view text = ui("Chargement…", "Loading…");
    widgets::register_widget(column, "label", text, column.label(text, column.style().font("Body"), pal().text_muted()));
    return;
  }
  Ui block = area.child({list.x0, list.y0, list.x1, std::min(list.y1, list.y0 + 220.0f)}, Layout::column());
  if (d.listing_error) {
    const std::string detail = *d.listing_error;
    const auto retry = widgets::empty_state(block, "shield-alert", pal().warning(),
                                            ui("Ce dossier est inaccessible", "This folder cannot be opened"), detail,
                                            ui("Réessayer", "Try again"));
    if (retry && retry->clicked) refresh_listing(d);
  } else if (d.search_text.find_first_not_of(" \t") != std::string::npos) {
    (void)widgets::empty_state(block, "folder-open", std::nullopt,
                               ui("Aucun élément ne correspond à la recherche", "No items match your search"));
  } else if (d.mode != FileDialogMode::ChooseFolder && std::ranges::any_of(d.entries, [&](const ListEntry& e) {
               return !e.is_dir && (!e.hidden || d.store.show_hidden);
             })) {
    // The folder holds files, none of the type asked for: it is not empty.
    (void)widgets::empty_state(block, "folder-open", std::nullopt,
                               ui("Aucun fichier de ce type dans ce dossier", "No files of this type in this folder"));
  } else {
    (void)widgets::empty_state(block, "folder-open", std::nullopt, ui("Ce dossier est vide", "This folder is empty"));
  }
}

// Opens the listing's scrolled child window over `list`, true then. A failed listing (the entries it had
// before are kept but not shown) or an empty one is drawn without it, which would take the pointer from the
// retry button: its clicks and menus handled, false.
bool open_listing(FileDialog& d, Ui& area, Rect list, const char* name) {
  if (d.listing_error || visible_entries(d).empty()) {
    empty_listing(d, area, list);
    background_clicks(d, ImGui::IsMouseHoveringRect({list.x0, list.y0}, {list.x1, list.y1}) && !any_popup_open(),
                      pennox::long_pressed(list));
    entry_menu(d, area);
    folder_menu(d, area);
    return false;
  }
  ImGui::SetCursorScreenPos({list.x0, list.y0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild(name, ImVec2(list.width(), std::max(list.height(), 1.0f)), false, ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();
  return true;
}

// The width a size text takes in its cell, measured once per text and font.
float size_cell_width(Ui& ui_, FileDialog::FittedText& fit, std::string_view s, pennox::FontId font) {
  if (fit.font_family != font.family || fit.font_size != font.size) {
    fit.width = s.empty() ? 0.0f : ui_.text_size(font, s).x;
    fit.font_family = font.family, fit.font_size = font.size;
  }
  return fit.width + 14.0f;
}

void details_view(FileDialog& d, Ui& area, Rect rect) {
  // The size column never cuts a size: it grows to the widest it has shown, and the name column gives way.
  struct SizeColumn {
    float widest = kSizeColumn;
  };
  SizeColumn& size_column = area.ctx().memory().get<SizeColumn>(pennox::hash_id<"pennox_file_dialog_table">(area.id()));
  const float size_width = std::max(size_column.widest, kSizeColumn);
  // At This PC the rows are drives: the second and fourth columns give their free and total space.
  const bool drives = is_computer(d.place);
  Column cols[] = {
      {SortKey::Name, ui("Nom", "Name"), kNameColumnMin},
      {SortKey::Modified, drives ? ui("Espace libre", "Free space") : ui("Modifié le", "Date modified"), 134.0f},
      {SortKey::Type, ui("Type", "Type"), 112.0f},
      {SortKey::Size, drives ? ui("Taille totale", "Total size") : ui("Taille", "Size"), size_width}};
  // A listing too narrow for every column beside the name (a phone's, a standing tablet's) leaves out
  // those that would run past its edge, from the last: their texts are not cut there.
  std::size_t shown = 1;
  float other = 0.0f;
  while (shown < std::size(cols) && kNameColumnMin + other + cols[shown].width + 14.0f <= rect.width())
    other += cols[shown++].width;
  cols[0].width = std::max(rect.width() - other - 14.0f, kNameColumnMin);
  float x = rect.x0;
  Ui head = area.child(Rect{rect.x0, rect.y0, rect.x1, rect.y0 + kHeaderHeight}, Layout::row());
  for (std::size_t i = 0; i < shown; ++i) {
    header_cell(d, head, cols[i], Rect{x, rect.y0, x + cols[i].width, rect.y0 + kHeaderHeight});
    x += cols[i].width;
  }
  area.paint(pennox::Shape::segment({rect.x0, rect.y0 + kHeaderHeight - 0.5f}, {rect.x1, rect.y0 + kHeaderHeight - 0.5f},
                                    pal().separator()));
  const Rect list{rect.x0, rect.y0 + kHeaderHeight, rect.x1, rect.y1};
  if (!open_listing(d, area, list, "pennox_file_dialog_table")) return;
  const auto& rows = visible_entries(d);
  const float row_h = kRowContent + area.style().spacing.item_spacing.y;
  const float total = static_cast<float>(rows.size()) * row_h;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float scroll = ImGui::GetScrollY();
  const float view_h = list.height();
  if (d.scroll_to_focus && d.focus) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (d.entries[rows[k]].name != *d.focus) continue;
      // Out of view, it comes to the middle, as far as the scroll range allows. A row in view stays where
      // it is: a click's row jumping away would take the second click of a double click.
      const float top = static_cast<float>(k) * row_h;
      if (top < scroll || top + row_h > scroll + view_h)
        ImGui::SetScrollY(std::max(0.0f, top + (row_h - view_h) / 2));
      break;
    }
    d.scroll_to_focus = false;
  }
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  Ui body(area.ctx(), window, pennox::hash_id<"rows">(area.id()),
          Rect{origin.x, origin.y, origin.x + list.width(), origin.y + std::max(total, view_h)}, Layout::column());
  const std::size_t first = static_cast<std::size_t>(std::max(scroll, 0.0f) / row_h);
  const std::size_t count = static_cast<std::size_t>(view_h / row_h) + 2;
  const pennox::FontId body_font = body.style().font("Body");
  const pennox::FontId mono = widgets::font(body, theme::GEIST_MONO_MEDIUM, 12.0f);
  const pennox::FontId mono_small = widgets::font(body, theme::GEIST_MONO_MEDIUM, 11.5f);
  const bool dbl = ImGui::IsMouseDoubleClicked(0);
  const Color accent = pal().accent(), muted = pal().text_muted(), text_colour = pal().text(),
              selected_fill = pal().accent_soft(), hover_fill = pal().hover_fill();
  RowPainter painter(body);
  EntryClicks clicks;
  for (std::size_t k = first; k < std::min(rows.size(), first + count); ++k) {
    const ListEntry& e = d.entries[rows[k]];
    const float y = origin.y + static_cast<float>(k) * row_h;
    const Rect row{origin.x, y, origin.x + list.width(), y + row_h};
    auto& texts = cell_texts(d, rows[k]);
    if (texts.row_seed != body.id() || texts.row_id == 0) texts.row_seed = body.id(), texts.row_id = pennox::hash_id(body.id(), e.name);
    const Response r = body.interact(row, texts.row_id, pennox::Sense::Click);
    const bool selected = is_selected(d, e.name);
    if (selected)
      body.paint(pennox::Shape::filled(row.shrink(2, 2, 1, 1), selected_fill, 4.0f));
    else if (r.hovered)
      body.paint(pennox::Shape::filled(row.shrink(2, 2, 1, 1), hover_fill, 4.0f));
    widgets::register_widget(body, "row", e.name, r, selected);
    float cx = row.x0;
    // A hidden entry is muted: its name in the muted colour, its icon at half strength.
    const Color tint = e.is_dir ? accent : muted;
    painter.icon(texts.icon, Rect::from_size({cx + 8.0f, y + (row_h - 14.0f) / 2}, {14, 14}),
                 e.hidden ? tint.scaled(0.5f) : tint);
    // The name column keeps its least width in a listing narrower still: the name ends in "…" at its edge.
    const Rect name_cell{cx + 28.0f, y, std::max(cx + 28.0f, std::min(cx + cols[0].width, row.x1)), y + row_h};
    if (d.rename && d.rename->old_name == e.name)
      rename_box(d, body, name_cell.shrink(0, 6, 1, 1));
    else
      row_fitted(painter, body, texts.name_fit, e.drive ? std::string_view(texts.shown) : std::string_view(e.name),
                 body_font, e.hidden ? muted : text_colour, name_cell);
    cx += cols[0].width;
    if (shown > 1 && e.drive && e.drive->free && e.drive->total && *e.drive->total > 0) {
      // The usage bar, in the danger colour past 90 % used, then the free space.
      const float used = 1.0f - static_cast<float>(*e.drive->free) / static_cast<float>(*e.drive->total);
      const Rect track = Rect::from_size({cx + 6.0f, y + row_h / 2 - 2.0f}, {40.0f, 4.0f});
      Ui bar_cell = body.child(track, Layout::row());
      widgets::slim_progress_bar(bar_cell, used, track.width(), track.height(), used > 0.9f ? pal().danger() : accent);
      Response bar;
      bar.rect = track;
      widgets::register_widget(body, used > 0.9 ? "usage-bar-full" : "usage-bar", e.name, bar);
      row_short_text(painter, size_text(*e.drive->free), mono_small, muted,
                     {track.x1, y, cx + cols[1].width, y + row_h});
    } else if (shown > 1 && e.modified) {
      row_short_text(painter, texts.date, mono, muted, {cx, y, cx + cols[1].width, y + row_h});
    }
    cx += cols[1].width;
    // A type too long for its column is cut; the pointer on it shows it whole.
    const Rect type_cell{cx, y, cx + cols[2].width, y + row_h};
    if (shown > 2) row_fitted(painter, body, texts.type_fit, texts.type, body_font, muted, type_cell);
    if (shown > 2 && texts.type_fit.cut && r.hovered && ImGui::IsMouseHoveringRect({type_cell.x0, type_cell.y0}, {type_cell.x1, type_cell.y1})) {
      ImGui::BeginTooltip();
      ImGui::TextUnformatted(texts.type.c_str());
      ImGui::EndTooltip();
      Response tip;
      tip.rect = type_cell;
      widgets::register_widget(body, "tooltip", texts.type, tip);
    }
    cx += cols[2].width;
    // A size wider than the column widens it, in this frame's next pass.
    if (const float need = shown > 3 ? size_cell_width(body, texts.size_fit, texts.size, mono) : 0.0f;
        need > size_column.widest) {
      size_column.widest = need;
      body.ctx().request_pass();
    }
    if (shown > 3) {
      Ui size_cell = body.child({cx + 6.0f, y, cx + cols[3].width - 8.0f, y + row_h}, Layout::row());
      widgets::mono_cell(size_cell, texts.size, e.drive || !e.is_dir);
    }
    clicks.take(d, e, r, dbl);
  }
  clicks.finish(d, area, list.width(), total);
}

// The Large icons tiles' pictures on the graphics card, while the dialog keeps their decoded pictures.
struct ThumbnailTextures {
  struct Held {
    std::weak_ptr<const Picture> source;
    pennox::TextureUploader* used = nullptr;
    pennox::Texture texture;
  };
  std::unordered_map<const Picture*, Held> held;
};
ThumbnailTextures& thumbnail_textures() {
  static ThumbnailTextures t;
  return t;
}
pennox::TextureUploader* picture_uploader();

// Textures of pictures the dialog dropped (another place, a closed dialog) go back to the card.
void release_dropped_thumbnails() {
  auto& held = thumbnail_textures().held;
  for (auto it = held.begin(); it != held.end();) {
    if (it->second.source.expired()) {
      if (it->second.used && it->second.texture.id != 0) it->second.used->release(it->second.texture);
      it = held.erase(it);
    } else {
      ++it;
    }
  }
}

std::uintptr_t thumbnail_texture(const std::shared_ptr<const Picture>& picture) {
  auto& held = thumbnail_textures().held;
  if (auto it = held.find(picture.get()); it != held.end() && !it->second.source.expired())
    return it->second.texture.id;
  pennox::TextureUploader* up = picture_uploader();
  if (!up) return 0;
  ThumbnailTextures::Held h{picture, up, {}};
  if (auto texture = up->upload(pennox::Bitmap{picture->width, picture->height, picture->rgba})) h.texture = *texture;
  const std::uintptr_t id = h.texture.id;
  held[picture.get()] = std::move(h);
  return id;
}

void icon_view(FileDialog& d, Ui& area, Rect rect, bool large) {
  // Tile and icon square, in points.
  const Vec2 tile = large ? Vec2{132.0f, 150.0f} : Vec2{96.0f, 84.0f};
  const float icon_size = large ? 96.0f : 32.0f;
  constexpr float kGap = 6.0f;
  release_dropped_thumbnails();
  if (!open_listing(d, area, rect, "pennox_file_dialog_icons")) return;
  const auto& rows = visible_entries(d);
  const float inner_width = ImGui::GetContentRegionAvail().x;
  const std::size_t columns =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::floor((inner_width + kGap) / (tile.x + kGap))));
  d.grid_columns = columns;
  const float pitch_x = tile.x + kGap, pitch_y = tile.y + kGap;
  const std::size_t lines = (rows.size() + columns - 1) / columns;
  const float total = static_cast<float>(lines) * pitch_y - (lines > 0 ? kGap : 0.0f);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float scroll = ImGui::GetScrollY();
  if (d.scroll_to_focus && d.focus) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (d.entries[rows[k]].name != *d.focus) continue;
      const float top = static_cast<float>(k / columns) * pitch_y;
      if (top < scroll || top + tile.y > scroll + rect.height())
        ImGui::SetScrollY(std::max(0.0f, top + (tile.y - rect.height()) / 2));
      break;
    }
    d.scroll_to_focus = false;
  }
  Ui body(area.ctx(), ImGui::GetCurrentWindow(), pennox::hash_id<"tiles">(area.id()),
          Rect{origin.x, origin.y, origin.x + rect.width(), origin.y + std::max(total, rect.height())}, Layout::column());
  const std::size_t first_line = static_cast<std::size_t>(std::max(scroll, 0.0f) / pitch_y);
  const std::size_t visible_lines = static_cast<std::size_t>(rect.height() / pitch_y) + 2;
  const bool dbl = ImGui::IsMouseDoubleClicked(0);
  const pennox::FontId font = theme::font(area.ctx(), theme::PROPORTIONAL, 12.0f);
  const auto width_of = [&](std::string_view t) { return body.text_size(font, t).x; };
  const int thumb_px = static_cast<int>(std::lround(icon_size * area.ctx().pixels_per_point()));
  EntryClicks clicks;
  // Only the tiles of the lines in view are handled.
  for (std::size_t k = first_line * columns; k < std::min(rows.size(), (first_line + visible_lines) * columns); ++k) {
    const ListEntry& e = d.entries[rows[k]];
    const float x = origin.x + static_cast<float>(k % columns) * pitch_x;
    const float y = origin.y + static_cast<float>(k / columns) * pitch_y;
    const Rect cell = Rect::from_size({x, y}, tile);
    auto& texts = cell_texts(d, rows[k]);
    if (texts.row_seed != body.id() || texts.row_id == 0) texts.row_seed = body.id(), texts.row_id = pennox::hash_id(body.id(), e.name);
    const Response r = body.interact(cell, texts.row_id, pennox::Sense::Click);
    const bool selected = is_selected(d, e.name);
    if (selected) {
      body.paint(pennox::Shape::filled(cell, pal().accent_soft(), 6.0f));
      // Slot 28 is the accent border, the outline of selected items.
      body.paint(pennox::Shape::stroked(cell.shrink(0.5f, 0.5f, 0.5f, 0.5f), pal().slot(28), 1.0f, 6.0f));
    } else if (r.hovered) {
      body.paint(pennox::Shape::filled(cell, pal().hover_fill(), 6.0f));
    }
    widgets::register_widget(body, "row", e.name, r, selected);
    const Rect square = Rect::from_size({x + (tile.x - icon_size) / 2, y + 8.0f}, {icon_size, icon_size});
    const ThumbnailState* thumb = large ? thumbnail_of(d, e, thumb_px) : nullptr;
    if (thumb && thumb->arrived && thumb->picture) {
      pennox::Shape img;
      img.kind = pennox::ShapeKind::Image;
      img.rect = square;  // stretched to the square, as the tiles line up
      img.color = pennox::kWhite;
      img.texture = thumbnail_texture(thumb->picture);
      if (area.ctx().record_shapes()) img.text = e.name;
      body.paint(std::move(img));
      widgets::register_widget(body, "thumbnail", e.name, Response{0, square, false, false, false, true});
    } else if (thumb && thumb->arrived && !has_embedded_picture(e.name)) {
      // Not decodable: the mark says so and the tile stays usable. A document saved without its preview
      // is no fault and keeps its plain icon.
      const float m = icon_size * 0.25f;
      body.paint(widgets::icon_shape(body, "triangle-alert", square.shrink(m, m, m, m), pal().warning()));
      widgets::register_widget(body, "thumbnail-error", e.name, Response{0, square, false, false, false, true});
    } else {
      body.paint(widgets::icon_shape(body, texts.icon, square, e.is_dir ? pal().accent() : pal().text_muted()));
    }
    const float label_top = square.y1 + 6.0f;
    if (d.rename && d.rename->old_name == e.name) {
      rename_box(d, body, Rect{x + 2.0f, label_top, x + tile.x - 2.0f, label_top + 22.0f});
    } else {
      const Color colour = selected ? pal().accent() : pal().text();
      // Broken and measured once per entry, as long as the tile's width and font stay.
      auto& label = texts.tile_label;
      const float density = area.ctx().pixels_per_point();
      if (label.width != tile.x - 10.0f || label.font_family != font.family || label.font_size != font.size ||
          label.density != density) {
        label.lines = tile_label_lines(shown_name(e), tile.x - 10.0f, 2, width_of);
        label.sizes.clear();
        for (const std::string& line : label.lines) {
          const Vec2 size = body.text_size(font, line);
          label.sizes.push_back({size.x, size.y});
        }
        label.width = tile.x - 10.0f, label.font_family = font.family, label.font_size = font.size, label.density = density;
      }
      float line_y = label_top;
      for (std::size_t i = 0; i < label.lines.size(); ++i) {
        const Vec2 size{label.sizes[i][0], label.sizes[i][1]};
        pennox::Shape t;
        t.kind = pennox::ShapeKind::Text;
        t.font = font;
        t.text = label.lines[i];
        t.color = colour;
        t.rect = Rect::from_size({x + (tile.x - size.x) / 2, line_y}, size);
        body.paint(std::move(t));
        line_y += size.y;
      }
    }
    clicks.take(d, e, r, dbl);
  }
  clicks.finish(d, area, rect.width(), total);
}

// The one texture of the picture preview, uploaded once per decoded picture on the UI thread.
struct PictureTexture {
  pennox::TextureUploader* given = nullptr;
  std::unique_ptr<pennox::TextureUploader> own;
  pennox::TextureUploader* used = nullptr;  // the uploader that made `texture`
  std::weak_ptr<const Picture> source;
  const Picture* shown = nullptr;
  pennox::Texture texture;
};
PictureTexture& picture_texture() {
  static PictureTexture t;
  return t;
}

pennox::TextureUploader* picture_uploader() {
  PictureTexture& t = picture_texture();
  if (t.given) return t.given;
  if (!pennox::installed_texture_cache()) return nullptr;
  if (!t.own) t.own = pennox::gl_texture_uploader();
  return t.own.get();
}

std::uintptr_t picture_texture_of(const std::shared_ptr<const Picture>& picture) {
  PictureTexture& t = picture_texture();
  if (t.shown == picture.get() && !t.source.expired() && t.texture.id != 0) return t.texture.id;
  pennox::TextureUploader* up = picture_uploader();
  if (!up) return 0;
  if (t.texture.id != 0 && t.used) t.used->release(t.texture);
  t.texture = {};
  t.used = up;
  t.shown = picture.get();
  t.source = picture;
  if (auto texture = up->upload(pennox::Bitmap{picture->width, picture->height, picture->rgba})) t.texture = *texture;
  return t.texture.id;
}

// The decoded picture of the one selected entry, when it has arrived.
const PicturePreviewState* selected_picture(const FileDialog& d) {
  if (d.selection.size() != 1 || !d.picture_preview || !d.picture_preview->picture) return nullptr;
  const auto* local = as_local(d.place);
  const ListEntry* e = local ? find_entry(d, d.selection[0]) : nullptr;
  if (!e || e->is_dir || !is_previewable_image(e->name)) return nullptr;
  if (!places_equal(local_place(d.picture_preview->path), local_place(join_path(local->value, e->name)))) return nullptr;
  return &*d.picture_preview;
}

// The beginning of a text file, w - 12 wide, scrolling within 220 points.
void preview_text_area(Ui& inner, const std::string& text, float w, std::string_view name) {
  const float width = w - 12.0f;
  ImFont* mono = inner.ctx().fonts().lookup(widgets::font(inner, theme::MONOSPACE, 11.0f));
  if (mono) ImGui::PushFont(mono);
  const float wrapped = ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, width).y;
  const Rect r = inner.allocate({width, std::min(220.0f, wrapped + 2.0f)});
  ImGui::SetCursorScreenPos({r.x0, r.y0});
  ImGui::BeginChild("pennox_file_dialog_preview_text", ImVec2(r.width(), r.height()));
  ImGui::PushStyleColor(ImGuiCol_Text, pal().text_secondary().to_imgui());
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::EndChild();
  if (mono) ImGui::PopFont();
  Response shown;
  shown.rect = r;
  widgets::register_widget(inner, "text-preview", name, shown);
}

// The picture, the beginning of the text, or the entry's icon, for the one selected entry.
void preview_box(FileDialog& d, Ui& box, const std::optional<std::string>& path, const ListEntry& e, float w) {
  if (path && !e.is_dir) {
    if (is_previewable_image(e.name)) {
      if (const PicturePreviewState* shown = selected_picture(d)) {
        const Picture& p = *shown->picture;
        const std::uintptr_t texture = picture_texture_of(shown->picture);
        const float fit = std::min(w / static_cast<float>(p.width), 220.0f / static_cast<float>(p.height));
        const Response r = box.image(texture, {p.width * fit, p.height * fit}, pennox::kWhite, 4.0f);
        widgets::register_widget(box, "image", e.name, r, texture != 0);
        return;
      }
      // Read and found undecodable: the error mark, in the icon's place.
      if (d.picture_preview && d.picture_preview->arrived && !d.picture_preview->picture &&
          places_equal(local_place(d.picture_preview->path), local_place(*path))) {
        box.add_space(16.0f);
        const Response r = widgets::icon(box, "triangle-alert", 48.0f, pal().warning());
        widgets::register_widget(box, "preview-error", e.name, r);
        box.add_space(8.0f);
        return;
      }
      // Until it is decoded the icon stands for it.
    } else if (d.preview && d.preview->text && places_equal(local_place(d.preview->path), local_place(*path))) {
      widgets::Frame frame;
      frame.fill = pal().panel();
      frame.radius = 4.0f;
      frame.margin = {6.0f, 6.0f, 4.0f, 4.0f};
      frame.show(box, Layout::column(), [&](Ui& inner) { preview_text_area(inner, *d.preview->text, w, e.name); });
      return;
    }
  }
  box.add_space(16.0f);
  const Response r = widgets::icon(box, entry_icon(e), 48.0f, e.is_dir ? pal().accent() : pal().text_muted());
  widgets::register_widget(box, "preview-icon", entry_icon(e), r);
  box.add_space(8.0f);
}

// The space above the summary and the hint: half the pane less 40, at least 12.
void centred_space(Ui& pane) {
  pane.add_space(std::round(std::max(12.0f, pane.available_size().y * 0.5f - 40.0f) * 32.0f) / 32.0f);
}

// The count of several selected entries and, when not 0, their total size.
void selection_summary(Ui& centre, std::size_t count, std::uint64_t total) {
  centred_space(centre);
  (void)widgets::icon(centre, "copy", 22.0f, pal().text_muted());
  centre.add_space(6.0f);
  const std::string line = fmt::format(fmt::runtime(ui("{} éléments sélectionnés", "{} items selected")), count);
  widgets::register_widget(centre, "label", line, centre.label(line, centre.style().font("Body"), pal().text_secondary()));
  if (total != 0) centre.label(size_text(total), widgets::font(centre, theme::MONOSPACE, 12.0f), pal().text_muted());
}

void preview_hint(Ui& centre) {
  centred_space(centre);
  (void)widgets::icon(centre, "eye", 22.0f, pal().text_muted());
  centre.add_space(6.0f);
  const std::string_view hint = ui("Sélectionnez un fichier pour en voir l'aperçu.", "Select a file to preview it.");
  widgets::register_widget(centre, "label", hint, centre.label(hint, centre.style().font("Body"), pal().text_muted()));
}

void preview_pane(FileDialog& d, Ui& area, Rect rect) {
  area.paint(pennox::Shape::segment({rect.x0 + 0.5f, rect.y0}, {rect.x0 + 0.5f, rect.y1}, pal().separator()));
  Ui pane = area.child(rect.shrink(10, 6, 6, 6), Layout::column());
  pane.add_space(4.0f);
  const std::vector<const ListEntry*> selected = selected_entries(d);
  if (selected.size() == 1) {
    const ListEntry& e = *selected.front();
    const auto* local = as_local(d.place);
    const std::optional<std::string> path =
        local ? std::optional<std::string>(join_path(local->value, e.name)) : std::nullopt;
    Ui box = pane.child(pane.available_rect(), Layout::column(pennox::Align::Center));
    preview_box(d, box, path, e, pane.available_size().x - 8.0f);
    pane.take(box);
    pane.add_space(8.0f);
    widgets::wrapped_label(pane, shown_name(e), pal().text(), widgets::font(pane, theme::GEIST_SEMIBOLD, 13.0f));
    pane.add_space(4.0f);
    const auto row = [&](std::string_view key, const std::string& value) {
      Ui line = pane.child(pane.available_rect(), Layout::row());
      widgets::property_row(line, key, value);
      pane.take(line);
    };
    row(ui("Type", "Type"), type_text(e.name, e.is_dir));
    if (e.size) row(ui("Taille", "Size"), size_text(*e.size));
    if (e.modified) row(ui("Modifié le", "Modified"), date_text(*e.modified));
    return;
  }
  Ui centre = pane.child(pane.available_rect(), Layout::column(pennox::Align::Center));
  if (selected.size() >= 2) {
    std::uint64_t total = 0;
    for (const ListEntry* e : selected) total += e->size.value_or(0);
    selection_summary(centre, selected.size(), total);
  } else {
    preview_hint(centre);
  }
  pane.take(centre);
}

// -------- rows under the list --------

// The suggestions under the name box: shown while the box has the focus in the focused window, or while the
// pointer stays over the list it showed (a click on a row first takes the focus from the box). A window
// left for another keeps its box focused, but not the list over it.
void name_suggestion_list(FileDialog& d, Ui& owner, Rect field, bool field_active) {
  static Rect last{};
  static bool shown_before = false;
  const ImVec2 mouse = ImGui::GetMousePos();
  const bool over_last = shown_before && mouse.x >= last.x0 && mouse.x < last.x1 && mouse.y >= last.y0 && mouse.y < last.y1;
  const bool typing = field_active && owner.ctx().window_focused();
  const std::vector<std::string> names = (typing || over_last) ? name_suggestions(d) : std::vector<std::string>{};
  shown_before = false;
  if (names.empty()) return;
  // Menu rows, one line each with the toolkit's item spacing between them, inside a 4-point margin.
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float height = static_cast<float>(names.size()) * ImGui::GetTextLineHeightWithSpacing() - spacing + 8.0f;
  // Under the box when the window leaves room for it, else above it.
  const ImVec2 window_pos = ImGui::GetWindowPos(), window_size = ImGui::GetWindowSize();
  const bool below = field.y1 + 2.0f + height <= window_pos.y + window_size.y;
  const Rect area{field.x0, below ? field.y1 + 2.0f : field.y0 - 2.0f - height, field.x1, 0.0f};
  const Rect list{area.x0, area.y0, area.x1, area.y0 + height};
  {
    // The popup's shadow, 6 points down and blurred over 20, in the dialog's own draw list under the list.
    const widgets::SoftShadow shadow{0.0f, 6.0f, 20.0f};
    const Rect reach = widgets::soft_shadow_reach(list, shadow);
    ImDrawList& draw = owner.draw_list();
    draw.PushClipRect({reach.x0, reach.y0}, {reach.x1, reach.y1}, false);
    for (const pennox::Shape& layer : widgets::soft_shadow(list, 6.0f, shadow, pal().shadow()))
      draw.AddRectFilled({layer.rect.x0, layer.rect.y0}, {layer.rect.x1, layer.rect.y1}, layer.color.to_imgui(),
                         layer.radius);
    draw.PopClipRect();
  }
  ImGui::SetCursorScreenPos({list.x0, list.y0});
  ImGui::PushStyleColor(ImGuiCol_ChildBg, pal().panel().to_imgui());
  ImGui::PushStyleColor(ImGuiCol_Border, pal().border().to_imgui());
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 6.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4.0f, 4.0f));
  ImGui::BeginChild("pennox_file_dialog_name##suggestions", ImVec2(list.width(), list.height()), true,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysUseWindowPadding);
  std::optional<std::string> picked;
  for (const std::string& name : names) {
    const ListEntry* e = find_entry(d, name);
    const std::string_view icon = e ? entry_icon(*e) : std::string_view("file-text");
    if (menu_face(owner, "suggestion", std::nullopt, icon, name, {}, std::nullopt)) picked = name;
  }
  ImGui::EndChild();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  last = list;
  shown_before = true;
  if (!picked) return;
  const ListEntry* e = find_entry(d, *picked);
  const bool folder = e && e->is_dir;
  d.name_text = *picked;
  if (folder) confirm_name(d);
}

void name_row(FileDialog& d, Ui& body, float width) {
  Ui row = body.child(Rect{body.cursor().x, body.cursor().y, body.cursor().x + width, body.cursor().y + 26.0f},
                      Layout::row());
  const std::string_view label = d.mode == FileDialogMode::ChooseFolder ? ui("Dossier :", "Folder:") : ui("Nom du fichier :", "File name:");
  const Rect label_rect = row.allocate({kLabelColumn, 24.0f});
  paint_text(row, label, row.style().font("Body"), pal().text_secondary(), label_rect);
  // The type list is 280 wide where the row has room for it beside the name's 120; a phone's narrower
  // dialog gives it what the name leaves, so that it ends within the dialog.
  const float filter_width = d.mode == FileDialogMode::ChooseFolder
                                 ? 0.0f
                                 : std::clamp(row.available_size().x - 10.0f - 120.0f - row.spacing().x, 80.0f, 280.0f);
  bool focus = d.focus_name_text;
  const Rect field_rect{row.cursor().x, row.cursor().y,
                        row.cursor().x + std::max(row.available_size().x - filter_width - 10.0f, 120.0f),
                        row.cursor().y + 24.0f};
  widgets::TextFieldOptions options;
  options.select_all = true;
  options.focus_request = &focus;
  options.select_stem = true;  // Save as's first focus: "part" of "part.step", so typing keeps the type
  // Tab puts the first suggestion into the box; with none it leaves the text.
  options.complete = [&](std::string_view) {
    const std::vector<std::string> names = name_suggestions(d);
    return names.empty() ? std::string() : names.front();
  };
  const widgets::FieldResponse field =
      widgets::text_field(row, "pennox_file_dialog_name", d.name_text, field_rect.width(), options);
  const bool entered = field.entered;
  const bool field_active = field.active;
  d.focus_name_text = focus;
  if (entered)
    confirm_name(d);
  else
    name_suggestion_list(d, row, field_rect, field_active);
  if (filter_width > 0.0f) {
    const Rect r = row.allocate({filter_width, 24.0f});
    ImGui::SetCursorScreenPos({r.x0, r.y0});
    ImGui::SetNextItemWidth(r.width());
    const std::string current = d.custom_filter ? d.custom_filter->name
                                : d.filter_index < d.filters.size() ? filter_display_text(d.filters[d.filter_index])
                                                                    : std::string();
    // Cut to the closed list's room with "…": a phone's narrower dialog showed "Vextrel (.vxtl) (".
    const std::string preview =
        widgets::fitted_text(row, row.style().font("Body"), current,
                             r.width() - ImGui::GetFrameHeight() - 2.0f * ImGui::GetStyle().FramePadding.x);
    if (ImGui::BeginCombo("##pennox_file_dialog_filter", preview.c_str())) {
      for (std::size_t i = 0; i < d.filters.size(); ++i) {
        const bool chosen = !d.custom_filter && i == d.filter_index;
        const std::string row_text = filter_display_text(d.filters[i]);
        if (ImGui::Selectable(row_text.c_str(), chosen)) choose_filter(d, i);
        Response item;
        item.rect = {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                     ImGui::GetItemRectMax().y};
        widgets::register_widget(row, "filter-row", row_text, item, chosen);
      }
      ImGui::EndCombo();
    }
    Response field;
    field.rect = r;
    widgets::register_widget(row, "combo", "pennox_file_dialog_filter", field);
  }
  body.take(row);
}

void status_row(FileDialog& d, Ui& body, float width) {
  Ui row = body.child(Rect{body.cursor().x, body.cursor().y, body.cursor().x + width, body.cursor().y + 30.0f},
                      Layout::rtl());
  const std::string_view confirm = d.mode == FileDialogMode::SaveAs         ? ui("Enregistrer", "Save")
                                   : d.mode == FileDialogMode::ChooseFolder ? ui("Sélectionner le dossier", "Select folder")
                                                                            : ui("Ouvrir", "Open");
  const Response ok = widgets::dialog_button(row, "", confirm);
  widgets::register_widget(row, "button", "pennox_file_dialog_confirm", ok);
  if (ok.clicked) confirm_name(d);
  const Response cancel = widgets::icon_text_button(row, "", ui("Annuler", "Cancel"));
  widgets::register_widget(row, "button", "pennox_file_dialog_cancel", cancel);
  // Cancel has the last word: an outcome set earlier in this frame gives way to it.
  if (cancel.clicked) cancel_dialog(d);
  const std::string count = status_text(d);
  Ui left = row.child(row.available_rect(), Layout::row());
  // The count starts under the name box: past the label column and the row's spacing.
  left.add_space(std::round((kLabelColumn + 8.0f) * 32.0f) / 32.0f);
  widgets::register_widget(left, "label", count, left.label(count, left.style().font("Body"), pal().text_muted()));
  row.take(left);
  body.take(row);
}

void file_dialog_body(FileDialog& d, Ui& body, float w, float h) {
  const float top = body.cursor().y;
  navigation_bar(d, body, w);
  body.add_space(4.0f);
  command_bar(d, body, w);
  body.add_space(4.0f);
  error_banner(d, body);
  const float used = body.cursor().y - top;
  // A phone held sideways leaves the listing less than a desktop's least height: it keeps a few rows.
  const float main_h = std::max(h - used - 92.0f, 80.0f);
  const Rect main = body.allocate({w, main_h});
  Ui area = body.child(main, Layout::row());
  const Rect places{main.x0, main.y0, main.x0 + kPlacesWidth, main.y1};
  const float preview_w = d.store.show_preview ? kPreviewWidth : 0.0f;
  const Rect content{places.x1 + 4.0f, main.y0, main.x1 - preview_w, main.y1};
  area.paint(pennox::Shape::filled(content, pal().field(), 6.0f));
  {
    // The places scroll in their own area when they outgrow the cell (many drives, pins, servers).
    ImGui::SetCursorScreenPos({places.x0, places.y0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild("pennox_file_dialog_nav", ImVec2(places.width(), std::max(places.height(), 1.0f)), false,
                      ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float inner = ImGui::GetContentRegionAvail().x;
    Ui pane(area.ctx(), ImGui::GetCurrentWindow(), pennox::hash_id<"places">(area.id()),
            Rect{origin.x, origin.y, origin.x + inner - 6.0f, origin.y + 100000.0f}, Layout::column());
    places_pane(d, pane);
    ImGui::Dummy(ImVec2(inner, std::max(pane.cursor().y - origin.y, 1.0f)));
    ImGui::EndChild();
  }
  // Ctrl and the wheel over the listing step through the views, larger upwards, as file managers do.
  if (ImGuiIO& io = ImGui::GetIO(); io.KeyCtrl && io.MouseWheel != 0.0f && !any_popup_open() &&
                                    ImGui::IsMouseHoveringRect({content.x0, content.y0}, {content.x1, content.y1})) {
    const int step = io.MouseWheel > 0.0f ? 1 : -1;
    const int now = d.store.view == ViewMode::Details ? 0 : d.store.view == ViewMode::Icons ? 1 : 2;
    const int next = std::clamp(now + step, 0, 2);
    if (next != now) choose_view(d, next == 0 ? ViewMode::Details : next == 1 ? ViewMode::Icons : ViewMode::LargeIcons);
    io.MouseWheel = 0.0f;  // the step is the wheel's whole effect: the list does not scroll with it
  }
  if (d.store.view == ViewMode::Details)
    details_view(d, area, content);
  else
    icon_view(d, area, content, d.store.view == ViewMode::LargeIcons);
  if (preview_w > 0.0f) preview_pane(d, area, {content.x1, main.y0, main.x1, main.y1});
  widgets::separator_line(body);
  name_row(d, body, w);
  body.add_space(6.0f);
  status_row(d, body, w);
}

// -------- prompts --------

// A row of the network form: the label right-aligned in a cell 130 wide, then the field.
template <class Field>
void form_row(Ui& b, std::string_view label, Field&& field) {
  const Rect a = b.available_rect();
  Ui row = b.child(Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 26.0f)}, Layout::row());
  const Rect cell = row.allocate({130.0f, 24.0f});
  Ui label_cell = row.child(cell, Layout::rtl());
  if (!label.empty()) (void)label_cell.label(label, b.style().font("Body"), pal().text_secondary());
  row.add_space(8.0f);
  field(row);
  b.take(row);
}

// The prompt's buttons, right to left.
template <class Buttons>
void prompt_buttons(Ui& b, Buttons&& buttons) {
  b.add_space(4.0f);
  widgets::separator_line(b);
  b.add_space(6.0f);
  Ui row = b.child(Layout::rtl());
  buttons(row);
  b.take(row);
}

// The modal window every prompt of the dialog uses: the header (icon, tint, title, close button), the
// message as a wrapping paragraph when there is one, the prompt's own fields, then the separator and the
// button row, right to left (the confirming button first).
template <class Fields, class Buttons>
widgets::DialogAnswer prompt_frame(pennox::Context& ctx, const widgets::DialogOptions& o, std::string_view message,
                                   Fields&& fields, Buttons&& buttons) {
  return widgets::dialog(ctx, o, [&](Ui& b) {
    if (!message.empty())
      widgets::register_widget(b, "prompt-message", message, widgets::wrapped_label(b, message, pal().text_secondary()));
    fields(b);
    prompt_buttons(b, buttons);
  });
}

constexpr auto kNoFields = [](Ui&) {};

// The buttons of a question answered yes or no, the yes in the danger colour.
struct ConfirmButtons {
  std::string_view yes_icon;
  std::string_view yes;
  std::string_view yes_id;  // the yes button's registered name
  std::string_view no;
};

// The question's text over its two buttons: the answer once given (closing the prompt says no), none
// while it waits.
std::optional<bool> confirm_prompt(pennox::Context& ctx, const widgets::DialogOptions& o, const std::string& text,
                                   const ConfirmButtons& buttons) {
  int answer = 2;
  const auto shown = prompt_frame(ctx, o, text, kNoFields, [&](Ui& row) {
    // Slot 33 is the text-on-danger colour.
    const Response yes =
        widgets::filled_icon_text_button(row, buttons.yes_icon, buttons.yes, pal().danger(), pal().slot(33));
    widgets::register_widget(row, "button", buttons.yes_id, yes);
    if (yes.clicked) answer = 1;
    if (widgets::icon_text_button(row, "", buttons.no).clicked) answer = 0;
  });
  if (answer == 1) return true;
  if (answer == 0 || shown.close_requested) return false;
  return std::nullopt;
}

constexpr float kFormField = 280.0f;

// A form field typed and read in the 12 pt monospace face (ports and paths).
void mono_text_field(Ui& row, std::string_view id, std::string& text, float width) {
  ImFont* mono = row.ctx().fonts().lookup(widgets::font(row, theme::MONOSPACE, 12.0f));
  if (mono) ImGui::PushFont(mono);
  (void)widgets::text_field(row, id, text, width);
  if (mono) ImGui::PopFont();
}

void remote_form_prompt(FileDialog& d, pennox::Context& ctx, widgets::DialogOptions o, question::RemoteForm& form) {
  const std::string title(form.is_new ? ui("Ajouter un emplacement réseau", "Add a network location")
                                      : ui("Modifier l'emplacement réseau", "Edit network location"));
  o.title = title;
  o.icon = "globe";
  o.accent = pal().accent();
  o.id = pennox::hash_id<"pennox_file_dialog_favorite">(0);
  o.width = 460.0f;
  bool submit = false, cancel = false, valid = false;
  const auto fields = [&](Ui& b) {
    RemoteFavorite& f = form.favourite;
    form_row(b, ui("Protocole", "Protocol"), [&](Ui& row) {
      const RemoteProtocol before = f.protocol;
      const std::vector<std::pair<RemoteProtocol, std::string>> protocols = {
          {RemoteProtocol::Ftp, "FTP"}, {RemoteProtocol::Sftp, "SFTP"}, {RemoteProtocol::WebDav, "WebDAV"}};
      if (widgets::choice_row(row, f.protocol, std::span<const std::pair<RemoteProtocol, std::string>>(protocols)))
        remote_protocol_changed(form, before);
    });
    form_row(b, ui("Nom (facultatif)", "Name (optional)"), [&](Ui& row) {
      widgets::TextFieldOptions t;
      t.hint = ui("Serveur de l'équipe", "Team server");
      (void)widgets::text_field(row, "pennox_file_dialog_favorite_label", f.label, kFormField, t);
    });
    form_row(b, ui("Serveur", "Server"), [&](Ui& row) {
      widgets::TextFieldOptions t;
      t.hint = "files.example.com";
      (void)widgets::text_field(row, "pennox_file_dialog_favorite_host", f.host, kFormField - 76.0f, t);
      (void)row.label(":", row.style().font("Body"), pal().text_muted());
      mono_text_field(row, "pennox_file_dialog_favorite_port", form.port_text, 56.0f);
    });
    form_row(b, ui("Utilisateur", "User name"), [&](Ui& row) {
      (void)widgets::text_field(row, "pennox_file_dialog_favorite_user", f.username, kFormField);
    });
    form_row(b, ui("Mot de passe", "Password"), [&](Ui& row) {
      widgets::TextFieldOptions t;
      t.password = true;
      (void)widgets::text_field(row, "pennox_file_dialog_favorite_password", form.password, kFormField, t);
    });
    form_row(b, "", [&](Ui& row) {
      (void)widgets::check_box(row, "pennox_file_dialog_favorite_remember",
                               ui("Mémoriser (chiffré pour votre compte utilisateur)", "Remember (encrypted for your user account)"),
                               form.remember);
    });
    form_row(b, ui("Dossier de départ", "Start folder"), [&](Ui& row) {
      mono_text_field(row, "pennox_file_dialog_favorite_root", f.root_path, kFormField);
    });
    if (f.protocol == RemoteProtocol::WebDav)
      form_row(b, "", [&](Ui& row) {
        (void)widgets::check_box(row, "pennox_file_dialog_favorite_http",
                                 ui("HTTP sans chiffrement (déconseillé)", "Unencrypted HTTP (not recommended)"),
                                 f.insecure_http);
      });
    if (f.protocol == RemoteProtocol::Ftp) {
      b.add_space(4.0f);
      (void)widgets::show_callout(b, widgets::StatusKind::Warn,
                                  ui("FTP transmet le mot de passe et les fichiers en clair. Préférez SFTP quand le "
                                     "serveur le permet.",
                                     "FTP sends the password and files unencrypted. Prefer SFTP when the server allows it."));
    }
    valid = remote_form_valid(form);
  };
  const auto shown = prompt_frame(ctx, o, {}, fields, [&](Ui& row) {
    row.set_enabled(valid);
    const Response save = widgets::dialog_button(row, "plug", ui("Enregistrer et se connecter", "Save and connect"));
    widgets::register_widget(row, "button", "pennox_file_dialog_favorite_save", save);
    row.set_enabled(true);
    if (save.clicked && valid) submit = true;
    if (widgets::icon_text_button(row, "", ui("Annuler", "Cancel")).clicked) cancel = true;
  });
  if (submit) {
    question::RemoteForm saved = std::move(form);
    d.question.reset();
    submit_remote_form(d, std::move(saved));
  } else if (cancel || shown.close_requested) {
    d.question.reset();
  }
}

void password_prompt(FileDialog& d, pennox::Context& ctx, widgets::DialogOptions o, question::Password& prompt) {
  const std::string title(ui("Mot de passe", "Password"));
  o.title = title;
  o.icon = "key-round";
  o.accent = pal().accent();
  o.id = pennox::hash_id<"pennox_file_dialog_password">(0);
  o.width = 360.0f;
  const RemoteFavorite* f = find_remote(d.store, prompt.favourite);
  const std::string user = f ? f->username : std::string();
  const std::string label = f ? remote_display_name(*f) : std::string();
  bool ok = false, cancel = false;
  const std::string message = i18n::ui_english() ? fmt::format("Password for {} on {}:", user, label)
                                                 : fmt::format("Mot de passe de {} sur {} :", user, label);
  const auto fields = [&](Ui& b) {
    b.add_space(4.0f);
    // The field keeps the keyboard: it asks for it back whenever it has not got it.
    const ImGuiID field = ImGui::GetID("##pennox_file_dialog_password_text");
    bool focus = ImGui::GetActiveID() != field;
    widgets::TextFieldOptions t;
    t.password = true;
    t.focus_request = &focus;
    const auto typed =
        widgets::text_field(b, "pennox_file_dialog_password_text", prompt.password, b.available_size().x, t);
    if (typed.entered) ok = true;
    (void)widgets::check_box(b, "pennox_file_dialog_password_remember",
                             ui("Mémoriser (chiffré pour votre compte utilisateur)", "Remember (encrypted for your user account)"),
                             prompt.remember);
  };
  const auto shown = prompt_frame(ctx, o, message, fields, [&](Ui& row) {
    const Response connect = widgets::dialog_button(row, "", ui("Se connecter", "Connect"));
    widgets::register_widget(row, "button", "pennox_file_dialog_password_connect", connect);
    if (connect.clicked) ok = true;
    if (widgets::icon_text_button(row, "", ui("Annuler", "Cancel")).clicked) cancel = true;
  });
  if (ok && !prompt.password.empty()) {
    const question::Password answered = std::move(prompt);
    d.question.reset();
    answer_password(d, answered);
  } else if (!ok && (cancel || shown.close_requested)) {
    d.question.reset();
    d.pending_navigation.reset();
  }
}

void remove_favorite_prompt(FileDialog& d, pennox::Context& ctx, widgets::DialogOptions o, std::uint64_t id) {
  const std::string title(ui("Supprimer le favori", "Remove favorite"));
  o.title = title;
  o.icon = "trash-2";
  o.accent = pal().danger();
  o.id = pennox::hash_id<"pennox_file_dialog_remove_fav">(0);
  o.width = 360.0f;
  const RemoteFavorite* f = find_remote(d.store, id);
  const std::string label = f ? remote_display_name(*f) : std::string();
  int answer = 2;
  const std::string message =
      i18n::ui_english()
          ? fmt::format("Remove “{}” from network locations? Files on the server are not affected.", label)
          : fmt::format("Retirer « {} » des emplacements réseau ? Les fichiers du serveur ne sont pas touchés.", label);
  const auto shown = prompt_frame(ctx, o, message, kNoFields, [&](Ui& row) {
    const Response yes =
        widgets::filled_icon_text_button(row, "", ui("Supprimer", "Remove"), pal().danger(), pal().slot(33));
    widgets::register_widget(row, "button", "pennox_file_dialog_remove_fav_confirm", yes);
    if (yes.clicked) answer = 1;
    if (widgets::icon_text_button(row, "", ui("Annuler", "Cancel")).clicked) answer = 0;
  });
  if (answer == 2 && !shown.close_requested) return;
  d.question.reset();
  answer_remove_favorite(d, id, answer == 1);
}

// The server key question comes before any other prompt.
void host_key_prompt(FileDialog& d, pennox::Context& ctx) {
  const message::HostKeyQuestion& q = *d.host_key_question;
  const bool changed = q.old_fingerprint.has_value();
  widgets::DialogOptions o;
  o.modal = true;
  o.centered = true;
  const std::string title(changed ? ui("La clé du serveur a changé", "The server key has changed")
                                  : ui("Nouveau serveur", "New server"));
  o.title = title;
  o.icon = "shield-alert";
  o.accent = changed ? pal().danger() : pal().accent();
  o.id = pennox::hash_id<"pennox_file_dialog_host_key">(0);
  o.width = 460.0f;
  const RemoteFavorite* f = find_remote(d.store, q.favourite);
  const std::string label = f ? remote_display_name(*f) : std::string();
  const bool english = i18n::ui_english();
  int answer = 2;
  const auto fields = [&](Ui& b) {
    if (changed) {
      (void)widgets::show_callout(
          b, widgets::StatusKind::Critical,
          english ? fmt::format("{} presents a different key than the one accepted before. This may indicate the "
                                "connection is being intercepted. Only accept if the administrator announced this "
                                "change.",
                                label)
                  : fmt::format("{} présente une autre clé que celle déjà acceptée. Cela peut signaler une "
                                "interception de la connexion. N'acceptez que si l'administrateur vous a annoncé ce "
                                "changement.",
                                label));
    } else {
      (void)widgets::wrapped_label(
          b,
          english ? fmt::format("First connection to {}. Check with its administrator that this is its fingerprint "
                                "before trusting it:",
                                label)
                  : fmt::format("Première connexion à {}. Vérifiez auprès de son administrateur que son empreinte est "
                                "bien celle-ci avant de lui faire confiance :",
                                label),
          pal().text_secondary());
    }
    b.add_space(6.0f);
    const Rect a = b.available_rect();
    Ui box = b.child(a.shrink(10.0f, 10.0f, 8.0f, 0.0f), Layout::column());
    const pennox::FontId mono = widgets::font(box, theme::GEIST_MONO_MEDIUM, 12.0f);
    if (changed) {
      (void)box.label(ui("Ancienne empreinte", "Previous fingerprint"), box.style().font("Body"), pal().text_muted());
      (void)widgets::wrapped_label(box, *q.old_fingerprint, pal().text(), widgets::font(box, theme::PROPORTIONAL, 12.0f));
      box.add_space(4.0f);
      (void)box.label(fmt::format("{} ({})", ui("Nouvelle empreinte", "New fingerprint"), q.key_kind),
                      box.style().font("Body"), pal().text_muted());
    } else {
      (void)box.label(q.key_kind, widgets::font(box, theme::PROPORTIONAL, 11.0f), pal().text_muted());
    }
    (void)widgets::wrapped_label(box, q.fingerprint, pal().text(), mono);
    const Rect framed{a.x0, a.y0, a.x1, box.min_rect().y1 + 8.0f};
    b.paint(pennox::Shape::stroked(framed, pal().border(), 1.0f, 6.0f));
    b.allocate_rect(framed);
  };
  const auto shown = prompt_frame(ctx, o, {}, fields, [&](Ui& row) {
    if (changed) {
      const Response accept = widgets::filled_icon_text_button(
          row, "", ui("Accepter la nouvelle clé", "Accept the new key"), pal().danger(), pal().slot(33));
      widgets::register_widget(row, "button", "pennox_file_dialog_host_key_trust", accept);
      if (accept.clicked) answer = 1;
      const Response reject = widgets::dialog_button(row, "", ui("Refuser", "Reject"));
      widgets::register_widget(row, "button", "pennox_file_dialog_host_key_reject", reject);
      if (reject.clicked) answer = 0;
    } else {
      const Response trust = widgets::dialog_button(row, "shield-check", ui("Faire confiance", "Trust"));
      widgets::register_widget(row, "button", "pennox_file_dialog_host_key_trust", trust);
      if (trust.clicked) answer = 1;
      const Response cancel = widgets::icon_text_button(row, "", ui("Annuler", "Cancel"));
      widgets::register_widget(row, "button", "pennox_file_dialog_host_key_reject", cancel);
      if (cancel.clicked) answer = 0;
    }
  });
  if (answer == 2 && shown.close_requested) answer = 0;
  if (answer != 2) answer_host_key(d, answer == 1);
}

void show_prompts(FileDialog& d, pennox::Context& ctx) {
  if (d.host_key_question) return host_key_prompt(d, ctx);
  // Escape closed the innermost element before drawing; the prompt under it waits for the next frame.
  if (!d.question || ctx.frame_input().pressed(key::Escape)) return;
  widgets::DialogOptions o;
  o.modal = true;
  o.centered = true;
  if (auto* del = std::get_if<question::ConfirmDelete>(&*d.question)) {
    // A server has no Recycle Bin: what goes there is gone for good, and the prompt says so.
    const bool permanent = as_remote(d.place) != nullptr;
    const std::string title(permanent ? ui("Supprimer définitivement", "Delete permanently")
                                      : ui("Mettre à la corbeille", "Move to Recycle Bin"));
    o.title = title;
    o.icon = "trash-2";
    o.accent = pal().danger();
    o.id = pennox::hash_id<"pennox_file_dialog_delete">(0);
    o.width = 380.0f;
    const std::string subject = del->items.size() == 1
                                    ? (i18n::ui_english() ? fmt::format("“{}”", del->items[0].name)
                                                          : fmt::format("« {} »", del->items[0].name))
                                    : (i18n::ui_english() ? fmt::format("these {} items", del->items.size())
                                                          : fmt::format("ces {} éléments", del->items.size()));
    const std::string text =
        permanent ? (i18n::ui_english()
                         ? fmt::format("Delete {} from the server? A server has no Recycle Bin: deletion is permanent, "
                                       "folders included.",
                                       subject)
                         : fmt::format("Supprimer {} du serveur ? Il n'y a pas de corbeille sur un serveur : la "
                                       "suppression est définitive, dossiers compris.",
                                       subject))
        : i18n::ui_english()
            ? fmt::format("Move {} to the Recycle Bin? You will be able to restore them from there.", subject)
            : fmt::format("Mettre {} à la corbeille ? Vous pourrez les y retrouver.", subject);
    if (const auto yes = confirm_prompt(
            ctx, o, text,
            {"trash-2", permanent ? ui("Supprimer", "Delete") : ui("Mettre à la corbeille", "Move to Recycle Bin"),
             "pennox_file_dialog_delete_confirm", ui("Annuler", "Cancel")}))
      answer_delete(d, *yes);
  } else if (auto* rep = std::get_if<question::ConfirmReplace>(&*d.question)) {
    const std::string title(ui("Confirmer l'enregistrement", "Confirm Save As"));
    o.title = title;
    o.icon = "triangle-alert";
    o.accent = pal().warning();
    o.id = pennox::hash_id<"pennox_file_dialog_overwrite">(0);
    o.width = 380.0f;
    const std::string name = item_display_name(rep->item);
    const std::string text = i18n::ui_english() ? fmt::format("“{}” already exists. Do you want to replace it?", name)
                                                : fmt::format("« {} » existe déjà. Voulez-vous le remplacer ?", name);
    if (const auto yes = confirm_prompt(
            ctx, o, text, {"", ui("Remplacer", "Replace"), "pennox_file_dialog_replace", ui("Non", "No")}))
      answer_replace(d, *yes);
  } else if (auto* form = std::get_if<question::RemoteForm>(&*d.question)) {
    remote_form_prompt(d, ctx, o, *form);
  } else if (auto* password = std::get_if<question::Password>(&*d.question)) {
    password_prompt(d, ctx, o, *password);
  } else if (auto* remove = std::get_if<question::RemoveFavorite>(&*d.question)) {
    remove_favorite_prompt(d, ctx, o, remove->favourite);
  }
}

}  // namespace

std::vector<std::string> tile_label_lines(std::string_view text, float width, int rows,
                                          const std::function<float(std::string_view)>& width_of) {
  const auto next = [&](std::size_t i) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) ++i;
    return i;
  };
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (int row = 0; row < rows && pos < text.size(); ++row) {
    // A text grows no narrower by a character: a rest that fits is the last line, measured once rather
    // than prefix by prefix (most names, every frame).
    if (width_of(text.substr(pos)) <= width) {
      lines.emplace_back(text.substr(pos));
      return lines;
    }
    std::size_t end = next(pos);  // a character per line at least, however narrow
    while (end < text.size() && width_of(text.substr(pos, next(end) - pos)) <= width) end = next(end);
    if (row == rows - 1 && end < text.size()) {
      std::string line(text.substr(pos, end - pos));
      while (!line.empty() && width_of(line + "…") > width) {
        std::size_t cut = line.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80) --cut;
        line.resize(cut);
      }
      lines.push_back(line + "…");
      return lines;
    }
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

FileDialogResponse show_file_dialog(FileDialog& d, pennox::Context& ctx) {
  if (auto held = begin_frame(d)) return *held;
  // While an answer is awaited a frame comes every 100 ms, so that it shows without input; each job also
  // asks for one when it answers.
  if (d.loading || d.connecting) ctx.repaint().request_repaint(std::chrono::milliseconds(100));
  handle_keys(d, ctx);
  if (!d.response) {
    const ImVec2 vp = ImGui::GetMainViewport()->Size;
    const pennox::Margin& margin = ctx.style().spacing.window_margin;
    const float stroke = 2.0f * ctx.style().visuals.window_stroke.width;
    // What the dialog stands taller than its body's height (its title row, the rows under the listing
    // beyond what the body allows them), as the last pass measured it.
    float& over = ctx.memory().get<float>(pennox::hash_id<"pennox_file_dialog_over">(0), 0.0f);
    const Geometry g = dialog_geometry(vp.x, vp.y, margin.left + margin.right + stroke,
                                       margin.top + margin.bottom + stroke + over);
    const std::string title = dialog_title(d);
    widgets::DialogOptions o;
    o.title = title;
    o.icon = dialog_icon(d.mode);
    o.accent = pal().accent();
    o.id = pennox::hash_id(pennox::hash_id<"pennox_file_dialog">(0), d.id);
    o.width = g.width;
    o.modal = true;
    o.centered = true;
    const auto shown = widgets::dialog(ctx, o, [&](Ui& body) {
      file_dialog_body(d, body, g.width, g.height);
      const float measured = body.cursor().y - body.max_rect().y0 - g.height;
      if (std::abs(measured - over) > 0.5f) {
        over = measured;
        ctx.request_pass();
      }
    });
    // Escape was handled above; the close button alone ends the dialog here.
    if (shown.close_requested && !d.response && !d.question && !d.host_key_question &&
        !ctx.frame_input().pressed(key::Escape))
      cancel_dialog(d);
    show_prompts(d, ctx);
  }
  // A popup opened or closed shows a frame later (the toolkit sizes it first): that frame is drawn at once.
  const int popups = ImGui::GetCurrentContext()->OpenPopupStack.Size;
  if (popups != popups_before()) ctx.repaint().request_frames(3);
  popups_before() = popups;
  return end_frame(d);
}

void set_picture_uploader(pennox::TextureUploader* uploader) {
  PictureTexture& t = picture_texture();
  if (t.texture.id != 0 && t.used) t.used->release(t.texture);
  t = PictureTexture{};
  t.given = uploader;
}

}  // namespace vx::file_dialog_view
