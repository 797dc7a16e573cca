#pragma once
// ZIP archives of stored (uncompressed) entries, made in memory: what a material catalogue's package or
// an imported bundle looks like, without a zip program. The CRC is left at zero, as readers that trust
// the central directory accept.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::testing {

inline std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string z, dir;
  const auto p16 = [](std::string& o, std::uint32_t v) {
    o += static_cast<char>(v & 0xff);
    o += static_cast<char>((v >> 8) & 0xff);
  };
  const auto p32 = [&](std::string& o, std::uint32_t v) {
    p16(o, v & 0xffff);
    p16(o, v >> 16);
  };
  for (const auto& [name, data] : files) {
    const auto local = static_cast<std::uint32_t>(z.size());
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto name_size = static_cast<std::uint32_t>(name.size());
    p32(z, 0x04034B50);
    for (int i = 0; i < 5; ++i) p16(z, 0);  // version, flags, method, time, date
    p32(z, 0);                              // crc
    p32(z, size);
    p32(z, size);
    p16(z, name_size);
    p16(z, 0);
    z += name + data;
    p32(dir, 0x02014B50);
    for (int i = 0; i < 6; ++i) p16(dir, 0);
    p32(dir, 0);
    p32(dir, size);
    p32(dir, size);
    p16(dir, name_size);
    for (int i = 0; i < 4; ++i) p16(dir, 0);  // extra, comment, disk, internal attributes
    p32(dir, 0);                              // external attributes
    p32(dir, local);
    dir += name;
  }
  const auto at = static_cast<std::uint32_t>(z.size());
  z += dir;
  p32(z, 0x06054B50);
  p16(z, 0);
  p16(z, 0);
  p16(z, static_cast<std::uint32_t>(files.size()));
  p16(z, static_cast<std::uint32_t>(files.size()));
  p32(z, static_cast<std::uint32_t>(dir.size()));
  p32(z, at);
  p16(z, 0);
  return z;
}

}  // namespace vx::testing
