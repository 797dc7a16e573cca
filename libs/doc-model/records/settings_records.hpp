#pragma once
// The look-and-feel settings of the user interface, kept in the preferences file under `appearance`.
#include <expected>
#include <optional>

#include "record/record.hpp"

namespace vx::doc {

enum class ThemeChoice { System, Paper, Night, Oscilloscope, Lab, Draft };
enum class ButtonStyle { Filled, Hairline };

struct Settings {
  ThemeChoice theme = ThemeChoice::Paper;
  float font_size = 13.0f;
  ButtonStyle buttons = ButtonStyle::Filled;
  float scale = 1.0f;  // interface scale; bounded only when applied
  bool operator==(const Settings&) const = default;
};

std::expected<Settings, record::Error> settings_from_value(record::Json value);
record::Json settings_to_value(const Settings& s);

// The settings at start-up from the stored `appearance` member: none, or a value that does not read,
// gives the defaults; a failed read is dropped without a message.
Settings settings_at_startup(std::optional<record::Json> appearance);

}  // namespace vx::doc

VX_UNIT_ENUM(vx::doc::ThemeChoice, System, Paper, Night, Oscilloscope, Lab, Draft)
VX_UNIT_ENUM(vx::doc::ButtonStyle, Filled, Hairline)
VX_RECORD(vx::doc::Settings, VX_F(theme, vx::record::def()), VX_F(font_size, vx::record::def()),
          VX_F(buttons, vx::record::def()), VX_F(scale, vx::record::def()))

// Compiled once, in settings_records.cpp.
VX_RECORD_EXTERN(vx::doc::Settings)
