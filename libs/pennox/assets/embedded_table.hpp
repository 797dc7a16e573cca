#pragma once
// The generated table behind embedded.hpp, in ascending byte order of the paths.
#include <cstddef>

namespace vx::assets::detail {

struct RawFile {
  const char* path;
  const char* begin;
  const char* end;
};
extern const RawFile EMBEDDED_FILES[];
extern const std::size_t EMBEDDED_FILE_COUNT;

}  // namespace vx::assets::detail
