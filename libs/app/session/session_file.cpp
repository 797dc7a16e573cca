/*
 * Turns the session records into the text of session.json and back, names the recovery copies and
 * prepares the folder that holds them. The record macros describe every stored field, and
 * session_text and parse_session both work from those descriptions. Reading has two stages:
 * read_session first tries the strict parse of the whole file, and only when that fails hands the
 * plain JSON tree to session_by_parts, which keeps what reads and lists the rest. Camera floats go
 * through their own codecs on writing, so that the file shows short numbers.
 */
#include "app/session/session_file.hpp"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <limits>

#include "app/session/file_time.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "record/by_member.hpp"
#include "record/record.hpp"

namespace vx::app::detail {

// The camera's numbers are 32-bit floats: written in the shortest text that reads back as the same
// float (0.1, not 0.10000000149011612), and a value that is not finite as null.
inline double shortest_float(float v) {
  // to_chars writes no terminator, so one is added for strtod; the shortest text of a float is far
  // below 64 characters, which leaves room for it.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc{}) return static_cast<double>(v);
  *end = '\0';
  return std::strtod(buf, nullptr);
}

// Replaces only the streaming side of the float codec; everything else is inherited from
// Codec<float>.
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

// The fields appear in the file in the order listed here; `via` sends a field through the named
// codec instead of the one for its type.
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

// Key 7 gives "doc-7.vxtl". The session writer's clean-up recognises copies by this prefix and
// suffix, so the pattern must change in both places together.
std::filesystem::path recovery_file_path(const std::filesystem::path& folder, std::uint64_t key) {
  return folder / ("doc-" + std::to_string(key) + ".vxtl");
}

std::expected<void, std::error_code> make_private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  // True only when this call created the folder, which decides below between setting 0700 and
  // trimming the mode that was found.
  const bool made = std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(ec);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  // A folder that was there keeps the owner's rights its owner chose (a read-only one stays so); only
  // group and others lose theirs.
  const mode_t mode = made ? 0700 : (st.st_mode & 0700);
  // An existing 0755 becomes 0700 and 0555 becomes 0500; a folder already at its target mode is
  // not touched. The comparison covers the special bits too, so 01700 is also brought to 0700.
  if ((st.st_mode & 07777) != mode && ::chmod(folder.c_str(), mode) != 0)
    return std::unexpected(std::error_code(errno, std::generic_category()));
  return {};
}

// One path that is not valid UTF-8 gives up the whole text, not just its document.
std::optional<std::string> session_text(const SessionFile& session) {
  for (const SessionDocument& d : session.documents)
    if (d.path && !persist::is_valid_utf8(*d.path)) return std::nullopt;
  return record::to_pretty_stream(session);
}

std::expected<SessionFile, record::Error> parse_session(std::string_view text) {
  return record::from_text<SessionFile>(text);
}

namespace {

// An index no document has: the restore then picks the document's default item.
constexpr doc::Index kNoItem = std::numeric_limits<doc::Index>::max();

// Takes the tree apart so that a bad value is confined to the smallest piece that can be read
// alone. Only the object form is handled here: positions in an array carry no names to pick
// members by.
std::optional<SessionFile> session_by_parts(record::Json tree, std::vector<std::string>& left_out) {
  if (!tree.is_object()) return std::nullopt;
  // A null value stands for an absent member, so that further down a missing list passes silently
  // while one of the wrong type is reported.
  record::Json documents = tree.contains("documents") ? std::move(tree["documents"]) : record::Json();
  record::Json view = tree.contains("view") ? std::move(tree["view"]) : record::Json();
  // Moving the values out leaves their keys behind; without the erase the top-level read would
  // meet them as fields of SessionFile.
  tree.erase("documents");
  tree.erase("view");
  auto top = record::from_value_by_member<SessionFile>(std::move(tree), left_out);
  if (!top) return std::nullopt;
  SessionFile out = std::move(*top);
  if (documents.is_array()) {
    for (std::size_t i = 0; i < documents.size(); ++i) {
      record::Json& entry = documents[i];
      const std::string where = "documents[" + std::to_string(i) + "]";
      if (entry.is_object()) {
        // Starts as an error so that a missing `active` and an unreadable one take the same branch
        // below.
        std::expected<doc::DocumentItem, record::Error> active =
            std::unexpected(record::Error{"missing field `active`"});
        if (entry.contains("active")) active = record::from_value<doc::DocumentItem>(entry["active"]);
        if (!active) {
          left_out.push_back(where + ".active : " + active.error().message);
          entry["active"] = record::to_value(doc::DocumentItem{doc::document_item::Part{kNoItem}});
        }
      }
      // The index in `where` is the position in the file, not in the result: when entry 1 is
      // dropped, entry 2 is still reported as documents[2] but becomes out.documents[1].
      if (auto d = record::from_value_by_member<SessionDocument>(std::move(entry), left_out, where + "."))
        out.documents.push_back(std::move(*d));
      else left_out.push_back(where);
    }
  } else if (!documents.is_null()) {
    left_out.push_back("documents");
  }
  if (view.is_object()) {
    if (auto v = record::from_value_by_member<ViewState>(std::move(view), left_out, "view.")) out.view = std::move(*v);
  } else if (!view.is_null()) {
    left_out.push_back("view");
  }
  return out;
}

}  // namespace

std::optional<ReadSession> read_session(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "session.json";
  auto bytes = persist::read_file(path);
  if (!bytes) return std::nullopt;
  std::vector<std::string> left_out;
  auto session = parse_session(*bytes);
  // The same bytes are parsed again, this time without a record type, to tell a file that is not
  // JSON from one whose values do not fit.
  if (!session) {
    auto tree = record::parse(*bytes);
    if (!tree) return std::nullopt;
    auto parts = session_by_parts(std::move(*tree), left_out);
    if (!parts) return std::nullopt;
    session = std::move(*parts);
  }
  ReadSession out{std::move(*session), {}, std::move(left_out)};
  // The time is optional: when it cannot be read, the session is still returned and `modified`
  // stays at the epoch set above.
  if (auto modified = file_modified_time(path)) out.modified = *modified;
  return out;
}

}  // namespace vx::app
