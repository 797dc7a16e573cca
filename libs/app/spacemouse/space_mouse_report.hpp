#pragma once
// The six axes and the buttons of a 3D mouse as its HID input reports give them.
#include <cstdint>
#include <span>

namespace vx::app {

// Raw device counts (signed 16-bit values as float) and the button bits as last reported.
struct SpaceMouseMotion {
  float tx = 0.0f;
  float ty = 0.0f;
  float tz = 0.0f;
  float rx = 0.0f;
  float ry = 0.0f;
  float rz = 0.0f;
  std::uint32_t buttons = 0;  // bit 0 = button 1
  bool operator==(const SpaceMouseMotion&) const = default;
};

// Raw counts of this size or less are the cap at rest: they wake nothing and move nothing.
inline constexpr float kSpaceMouseDeadZone = 12.0f;

// Applies one input report (its bytes as read, the report id first). Id 1 carries the translation and,
// from 13 bytes, the rotation too; id 2 the rotation; id 3 the buttons, from the bytes read only. A
// short or unknown report changes nothing.
void decode_space_mouse_report(std::span<const std::uint8_t> report, SpaceMouseMotion& motion);

// Whether any axis lies past the dead zone (the buttons do not count).
bool space_mouse_moving(const SpaceMouseMotion& motion);

}  // namespace vx::app
