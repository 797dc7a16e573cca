#pragma once
// What the update prompt shows, read each frame from the update state: the offer, the progress of a
// download, the downloaded installer, the last message, and the button row (right to left). On this
// system a downloaded installer is never run: the prompt says so and offers to copy its path.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/web/update_state.hpp"

namespace vx::app {

enum class PromptButtonStyle : std::uint8_t { Main, Plain, Secondary };
// A button either answers the prompt with an action, copies the installer's path, or closes it (Later).
enum class PromptButtonEffect : std::uint8_t { Action, CopyPath, Later };

struct PromptButton {
  std::string icon;  // empty: none
  std::string label;
  PromptButtonStyle style = PromptButtonStyle::Plain;
  PromptButtonEffect effect = PromptButtonEffect::Action;
  UpdateAction action = UpdateAction::Install;
  bool operator==(const PromptButton&) const = default;
};

struct UpdatePromptView {
  bool checking = false;
  std::optional<std::string> available;  // "Vextrel 0.4.0 is available (installed version: 0.3.213)."
  std::string installer_name;
  std::string details;                   // empty: left out
  std::optional<float> progress;         // the download's fraction, 0 to 1
  std::string progress_text;             // "Downloading 42 %"
  std::optional<std::string> downloaded; // the callout once the installer is verified
  std::optional<std::filesystem::path> installer;
  std::optional<UpdateMessage> message;
  std::vector<PromptButton> buttons;     // the rightmost first
};

UpdatePromptView update_prompt_view(const UpdateState& update, std::string_view installed_version);

}  // namespace vx::app
