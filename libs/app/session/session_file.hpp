#pragma once
// session.json: which documents were open, in tab order, which held unsaved changes (their autosave
// copies lie beside it), and how the active document's view looked. Written in declaration order by the
// session writer; read once at start-up, as far as it reads.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "doc-model/records/view_records.hpp"
#include "record/error.hpp"

namespace vx::app {

// The active document was not listed.
inline constexpr std::uint64_t kNoCurrentDocument = UINT64_MAX;

struct CameraState {
  std::array<float, 3> target{};
  float yaw = 0;
  float pitch = 0;
  float roll = 0;
  float distance = 0;
  bool operator==(const CameraState&) const = default;
};

// The feature whose editing workspace was open: a 2D or 3D sketch, or a Form feature.
namespace workshop {
struct Sketch {
  doc::FeatureId value{};
  bool operator==(const Sketch&) const = default;
};
struct Form {
  doc::FeatureId value{};
  bool operator==(const Form&) const = default;
};
}  // namespace workshop
using Workshop = std::variant<workshop::Sketch, workshop::Form>;

struct ViewState {
  std::optional<Workshop> workshop;
  std::optional<doc::Index> marker;
  std::optional<doc::FeatureId> selected;
  std::optional<CameraState> part_camera;
  std::optional<CameraState> assembly_camera;
  std::optional<std::string> display;
  std::optional<std::string> assembly_display;
  std::optional<std::string> workspace;  // "surface", "render" or "simulation"
  doc::Visibility visibility;
  bool operator==(const ViewState&) const = default;
};

struct SessionDocument {
  std::uint64_t key = 0;
  std::optional<std::string> path;  // none: never saved
  bool modified = false;
  std::vector<doc::DocumentItem> tabs;
  doc::DocumentItem active{};
  bool operator==(const SessionDocument&) const = default;
};

struct SessionFile {
  std::string application;
  bool clean = false;
  std::vector<SessionDocument> documents;
  std::uint64_t current = 0;
  ViewState view;
  bool operator==(const SessionFile&) const = default;
};

// CONFIG/session, where session.json and the autosave copies lie.
std::filesystem::path session_folder(const std::filesystem::path& config);
// The folder joined with "doc-{key}.vxtl".
std::filesystem::path recovery_file_path(const std::filesystem::path& folder, std::uint64_t key);

// Creates the folder with its parents, private to the user (0700): it holds document contents and paths.
// A folder that was there loses the rights of group and others and keeps its owner's as they are.
std::expected<void, std::error_code> make_private_folder(const std::filesystem::path& folder);

// The indented text, keys in declaration order, no final line break; none when a path is not valid
// UTF-8 (that write is skipped).
std::optional<std::string> session_text(const SessionFile& session);

// Object or array form of every record; unknown keys skipped, a key given twice refused.
std::expected<SessionFile, record::Error> parse_session(std::string_view text);

struct ReadSession {
  SessionFile session;
  std::chrono::system_clock::time_point modified;  // of session.json; the epoch when unknown
  // What did not read, "{where} : {error}" (documents[2].tabs, view.part_camera): left at its default, or
  // a document entry without its key left out.
  std::vector<std::string> left_out{};
};

// FOLDER/session.json read and parsed; none when missing, unreadable or not JSON. A file that does not
// read whole is read member by member and each document entry on its own, so that one bad value costs
// itself, not the documents: an entry whose `active` does not read gets the document's default item.
std::optional<ReadSession> read_session(const std::filesystem::path& folder);

}  // namespace vx::app
