#include "app/session/session_file.hpp"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>

#include "app/session/file_time.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "record/record.hpp"

namespace vx::app::detail {

// The camera's numbers are 32-bit floats: written in the shortest text that reads back as the same
// float (0.1, not 0.10000000149011612), and a value that is not finite as null.
inline double shortest_float(float v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc{}) return static_cast<double>(v);
  *end = '\0';
  return std::strtod(buf, nullptr);
}

struct ShortF32 : record::Codec<float> {
  static void stream(const float& v, record::PrettyWriter& w) { w.value_f64(shortest_float(v)); }
};

struct ShortF32Triple : record::Codec<std::array<float, 3>> {
  static void stream(const std::array<float, 3>& v, record::PrettyWriter& w) {
    w.begin_array();
    for (float x : v) {
      w.element();
      w.value_f64(shortest_float(x));
    }
    w.end_array();
  }
};

}  // namespace vx::app::detail

VX_RECORD(vx::app::CameraState, VX_F(target, vx::record::via<vx::app::detail::ShortF32Triple>()),
          VX_F(yaw, vx::record::via<vx::app::detail::ShortF32>()),
          VX_F(pitch, vx::record::via<vx::app::detail::ShortF32>()),
          VX_F(roll, vx::record::via<vx::app::detail::ShortF32>()),
          VX_F(distance, vx::record::via<vx::app::detail::ShortF32>()))
VX_ENUM(vx::app::Workshop, VX_NEWTYPE(vx::app::workshop::Sketch, value), VX_NEWTYPE(vx::app::workshop::Form, value))
VX_RECORD(vx::app::ViewState, VX_F(workshop, vx::record::def()), VX_F(marker, vx::record::def()),
          VX_F(selected, vx::record::def()), VX_F(part_camera, vx::record::def()),
          VX_F(assembly_camera, vx::record::def()), VX_F(display, vx::record::def()),
          VX_F(assembly_display, vx::record::def()), VX_F(workspace, vx::record::def()),
          VX_F(visibility, vx::record::def()))
VX_RECORD(vx::app::SessionDocument, VX_F(key, vx::record::via<vx::record::U64Word>()), VX_F(path, vx::record::def()),
          VX_F(modified, vx::record::def()), VX_F(tabs, vx::record::def()), VX_F(active))
VX_RECORD(vx::app::SessionFile, VX_F(application, vx::record::def()), VX_F(clean, vx::record::def()),
          VX_F(documents, vx::record::def()), VX_F(current, vx::record::def(), vx::record::via<vx::record::U64Word>()),
          VX_F(view, vx::record::def()))

namespace vx::app {

std::filesystem::path session_folder(const std::filesystem::path& config) { return config / "session"; }

std::filesystem::path recovery_file_path(const std::filesystem::path& folder, std::uint64_t key) {
  return folder / ("doc-" + std::to_string(key) + ".vxtl");
}

std::expected<void, std::error_code> make_private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(ec);
  if (::chmod(folder.c_str(), 0700) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  return {};
}

std::optional<std::string> session_text(const SessionFile& session) {
  for (const SessionDocument& d : session.documents)
    if (d.path && !persist::is_valid_utf8(*d.path)) return std::nullopt;
  return record::to_pretty_stream(session);
}

std::expected<SessionFile, record::Error> parse_session(std::string_view text) {
  return record::from_text<SessionFile>(text);
}

std::optional<ReadSession> read_session(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "session.json";
  auto bytes = persist::read_file(path);
  if (!bytes) return std::nullopt;
  auto session = parse_session(*bytes);
  if (!session) return std::nullopt;
  ReadSession out{std::move(*session), {}};
  if (auto modified = file_modified_time(path)) out.modified = *modified;
  return out;
}

}  // namespace vx::app
