#pragma once
// The files under assets/ carried in the program, read-only and static, looked up by their path there
// ("fonts/Geist-Medium.ttf", "icons/lucide/save.svg"). Every file's bytes are followed by one zero byte,
// so an SVG document can be handed on as a C string.
#include <optional>
#include <string_view>
#include <vector>

namespace vx::assets {

struct EmbeddedFile {
  std::string_view path;
  std::string_view bytes;
};

std::optional<std::string_view> embedded_file(std::string_view path);

// The files whose path begins with prefix, in ascending byte order of their paths.
std::vector<EmbeddedFile> embedded_files(std::string_view prefix = {});

}  // namespace vx::assets
