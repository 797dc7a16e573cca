#pragma once
// The thumbnail handler's objects (class factory and handler), the server's entry points, a stream over
// a file, and the freedesktop registration that stands in for the shell's registry keys.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "com.hpp"

namespace vx::thumbnail {

struct Bitmap {
  BitmapInfoHeader header;
  std::vector<std::uint32_t> pixels;  // 0xFF000000 | R << 16 | G << 8 | B, rows from the top
};

void delete_bitmap(HBITMAP bitmap) noexcept;

HRESULT DllGetClassObject(const Guid* rclsid, const Guid* riid, void** ppv) noexcept;
HRESULT DllCanUnloadNow() noexcept;

// A stream reading a file from its start; one reference at creation. Null when the file cannot be opened.
IStream* open_file_stream(const std::filesystem::path& path) noexcept;

// Registration for freedesktop file managers under a data folder ($XDG_DATA_HOME): the thumbnailer entry
// and a shared-mime-info package for *.vxtl, then update-mime-database when present.
inline constexpr std::size_t kMaxProgramPath = 1024;
std::string thumbnailer_entry(const std::string& program);
std::string mime_package();
HRESULT DllRegisterServer(const std::filesystem::path& data_home, const std::string& program) noexcept;
HRESULT DllUnregisterServer(const std::filesystem::path& data_home) noexcept;

}  // namespace vx::thumbnail
