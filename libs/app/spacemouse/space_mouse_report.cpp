/*
 * Decodes 3D mouse reports into a motion record that the caller keeps: each report overwrites only
 * the fields it carries, so the others hold their last values.
 */
#include "app/spacemouse/space_mouse_report.hpp"

#include <cmath>

namespace vx::app {

namespace {

float axis(std::span<const std::uint8_t> r, std::size_t at) {
  // Low byte first; the int16_t cast brings back the sign: bytes F4 FF make 0xFFF4, read as -12.
  return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8))));
}

}  // namespace

void decode_space_mouse_report(std::span<const std::uint8_t> r, SpaceMouseMotion& m) {
  if (r.empty()) return;
  const std::size_t n = r.size();
  switch (r[0]) {
    case 1:
      if (n < 7) return;
      m.tx = axis(r, 1);
      m.ty = axis(r, 3);
      m.tz = axis(r, 5);
      if (n >= 13) {  // devices that send all six axes in one report
        m.rx = axis(r, 7);
        m.ry = axis(r, 9);
        m.rz = axis(r, 11);
      }
      return;
    case 2:
      if (n < 7) return;
      m.rx = axis(r, 1);
      m.ry = axis(r, 3);
      m.rz = axis(r, 5);
      return;
    case 3: {
      std::uint32_t bits = 0;
      // A report holding only its id clears all buttons; bytes 03 05 give 5, buttons 1 and 3.
      for (std::size_t i = 1; i <= 4 && i < n; ++i) bits |= static_cast<std::uint32_t>(r[i]) << (8 * (i - 1));
      m.buttons = bits;
      return;
    }
    default:
      return;
  }
}

bool space_mouse_moving(const SpaceMouseMotion& m) {
  for (float v : {m.tx, m.ty, m.tz, m.rx, m.ry, m.rz})
    if (std::abs(v) > kSpaceMouseDeadZone) return true;
  return false;
}

}  // namespace vx::app
