/*
 * Opens child windows under names taken from a small per-thread cache. Both public overloads end
 * in begin_child_ex, which settles the size, fetches the name, runs ImGui::Begin and then fills in
 * the child's fields. Names too long for ImGui's buffer are left to ImGui::BeginChildEx.
 */
#include "pennox/core/child_window.hpp"

#include <imgui_internal.h>

#include <array>
#include <cstdio>
#include <string>

namespace vx::pennox {
namespace {

// The names made lately, each with what it was made from.
struct ChildName {
  std::string parent, name;
  ImGuiID id = 0;
  bool named = false;
  std::string full;
};

const char* child_name(const char* parent, std::string_view name, bool named, ImGuiID id) {
  thread_local std::array<ChildName, 16> names;
  // The shift mixes higher bits into the slot number: id 0x80 gives 0x81, slot 1. Two ids sharing
  // a slot only cost a remake, since everything the name is made from is compared.
  ChildName& slot = names[(id ^ (id >> 7)) % names.size()];
  if (!slot.full.empty() && slot.id == id && slot.named == named && slot.name == name && slot.parent == parent)
    return slot.full.c_str();
  slot.parent = parent;
  slot.name = name;
  slot.id = id;
  slot.named = named;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", id);
  // Parent "Main", name "list" and id 0x1A2B give "Main/list_00001A2B", or "Main/00001A2B" when
  // unnamed. The pointer returned holds until this thread remakes the slot.
  slot.full = slot.parent + "/";
  if (named) slot.full.append(name).append("_");
  slot.full += hex;
  return slot.full.c_str();
}

// ImGui's BeginChildEx (1.86) but for the name.
bool begin_child_ex(std::string_view name, bool named, ImGuiID id, ImVec2 size_arg, bool border,
                    ImGuiWindowFlags flags) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* parent = g.CurrentWindow;
  flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
           ImGuiWindowFlags_ChildWindow;
  flags |= parent->Flags & ImGuiWindowFlags_NoMove;
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  ImVec2 size(ImFloor(size_arg.x), ImFloor(size_arg.y));
  // Taken before the size is resolved, as the zeros that mean auto-fit are replaced next. With 300
  // available, 0 becomes 300 and -20 becomes 280; the floor is 4.
  const int auto_fit = (size.x == 0.0f ? 1 << ImGuiAxis_X : 0) | (size.y == 0.0f ? 1 << ImGuiAxis_Y : 0);
  if (size.x <= 0.0f) size.x = ImMax(avail.x + size.x, 4.0f);
  if (size.y <= 0.0f) size.y = ImMax(avail.y + size.y, 4.0f);
  ImGui::SetNextWindowSize(size);
  const char* full = child_name(parent->Name, name, named, id);
  // ImGui's own would be cut to its buffer: a name that long goes its way.
  if (std::char_traits<char>::length(full) >= IM_ARRAYSIZE(g.TempBuffer)) {
    // A string_view need not end in a zero, which the C string parameter requires.
    const std::string copy(name);
    return named ? ImGui::BeginChildEx(copy.c_str(), id, size_arg, border, flags)
                 : ImGui::BeginChildEx(nullptr, id, size_arg, border, flags);
  }
  const float border_size = g.Style.ChildBorderSize;
  // Begin reads the border size from the style, so it is zeroed for that call alone and restored
  // before the child's content is built.
  if (!border) g.Style.ChildBorderSize = 0.0f;
  const bool shown = ImGui::Begin(full, nullptr, flags);
  g.Style.ChildBorderSize = border_size;
  ImGuiWindow* child = g.CurrentWindow;
  child->ChildId = id;
  child->AutoFitChildAxises = static_cast<ImS8>(auto_fit);
  if (child->BeginCount == 1) parent->DC.CursorPos = child->Pos;
  // Navigation into the child at once, so that its first item can be chosen in this frame.
  if (g.NavActivateId == id && !(flags & ImGuiWindowFlags_NavFlattened) &&
      (child->DC.NavLayersActiveMask != 0 || child->DC.NavHasScroll)) {
    ImGui::FocusWindow(child);
    ImGui::NavInitWindow(child, false);
    // An id other than the child's takes the activation, so that the same key press does not also
    // activate the item just focused.
    ImGui::SetActiveID(id + 1, child);
    g.ActiveIdSource = ImGuiInputSource_Nav;
  }
  return shown;
}

}  // namespace

bool begin_child(std::string_view str_id, ImVec2 size, bool border, ImGuiWindowFlags flags) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The id is seeded by the current window's id stack, so equal names in different scopes give
  // separate children.
  return begin_child_ex(str_id, true, window->GetID(str_id.data(), str_id.data() + str_id.size()), size, border, flags);
}

bool begin_child(ImGuiID id, ImVec2 size, bool border, ImGuiWindowFlags flags) {
  return begin_child_ex({}, false, id, size, border, flags);
}

}  // namespace vx::pennox
