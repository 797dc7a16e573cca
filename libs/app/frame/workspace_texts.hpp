#pragma once
// The short texts the tablet and phone layouts show about where the user is: the top bar's label and
// detail line, and the one-line summary of what the active workspace holds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vx::app {

struct AppState;
enum class EditMode : std::uint8_t;

// The name of the feature open in the sketch, Form or 3D sketch editor (empty when no editor is open or
// the feature is gone), paired with `editing_text`. Views into the document: valid while it is unchanged.
std::pair<std::string_view, std::string_view> editing_label(const AppState& app, std::string_view editing_text);

// Editing a sketch, Form or 3D sketch: the edited feature's name and "Editing sketch" (...); otherwise
// the current workspace tab's label and "<title>.vxtl[ *] · <Part|Assembly|Drawing>".
std::pair<std::string, std::string> compact_header_texts(const AppState& app);

// The part view's title: "Piece · Inspecter" on the Inspect tab, "Piece · Surface" on the Surface tab,
// "Piece · Solide" otherwise (another edit mode, or the Render or Simulation tab, included).
std::string_view part_view_title(const AppState& app);

// The assembly view's title: "Assemblage · <the active assembly's name>", the name empty when there is none.
std::string assembly_view_title(const AppState& app);

// "Part · 2 bodies · saved", "Assembly · 3 components", "Editing form", "Drawing", "Editing sketch".
std::string workspace_summary(const AppState& app);

// The header's document line and the summary, each kept with what it was made from (the mode, the
// document's path, its unsaved mark, the body or component count, the language), so that a frame
// remakes one only when one of those changed.
struct WorkspaceTextsMemory {
  struct {
    bool made = false;
    EditMode mode{};
    std::optional<std::filesystem::path> path;
    bool modified = false, english = false;
    std::string text;
  } header;
  struct {
    bool made = false;
    EditMode mode{};
    std::size_t count = 0;
    bool modified = false, english = false;
    std::string text;
  } summary;
};
// The texts of compact_header_texts and workspace_summary as views of the document, of static texts or
// of `memory`: valid until the document changes or the next call with the same memory.
std::pair<std::string_view, std::string_view> kept_compact_header_texts(const AppState& app,
                                                                        WorkspaceTextsMemory& memory);
std::string_view kept_workspace_summary(const AppState& app, WorkspaceTextsMemory& memory);

}  // namespace vx::app
