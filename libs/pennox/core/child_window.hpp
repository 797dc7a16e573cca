#pragma once
// ImGui's child windows (scroll areas inside a window), as ImGui::BeginChild makes them: the same window,
// name and id. ImGui formats the child's name on every call; here a name is made once and kept while its
// parent's name, its own and its id stay.
#include <imgui.h>

#include <string_view>

namespace vx::pennox {

// As ImGui::BeginChild(str_id, size, border, flags); end it with ImGui::EndChild().
bool begin_child(std::string_view str_id, ImVec2 size, bool border = false, ImGuiWindowFlags flags = 0);
// As ImGui::BeginChild(id, size, border, flags).
bool begin_child(ImGuiID id, ImVec2 size, bool border = false, ImGuiWindowFlags flags = 0);

}  // namespace vx::pennox
