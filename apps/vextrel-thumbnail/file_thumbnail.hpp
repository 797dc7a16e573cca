#pragma once
// The preview stored in a .vxtl file on disk, read as the thumbnail handler reads its stream: the file's
// head only, up to the end of the "thumbnail" member, never the document behind it.
#include <cstdint>
#include <optional>
#include <string>

#include "extract.hpp"

namespace vx::thumbnail {

// The picture fitted to `cx` on its longer side; none when the file cannot be read, is no regular file
// or holds no readable preview.
std::optional<PreviewImage> read_file_thumbnail(const std::string& path, std::uint32_t cx);

}  // namespace vx::thumbnail
