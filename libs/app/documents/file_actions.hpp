#pragma once
// The file commands that change the set of open documents (new, demonstration part, open, close,
// quit) under the unsaved-changes rule, the file dialogs they open and what a confirmed dialog does,
// and the application's slots for them. UI thread only.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/base/box.hpp"
#include "app/base/status.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

namespace file_action {
struct New {
  bool operator==(const New&) const = default;
};
struct DemoPart {
  bool operator==(const DemoPart&) const = default;
};
struct Open {
  bool operator==(const Open&) const = default;
};
struct OpenFile {
  std::filesystem::path path;
  bool operator==(const OpenFile&) const = default;
};
struct Quit {
  bool operator==(const Quit&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};
}  // namespace file_action
using FileAction = std::variant<file_action::New, file_action::DemoPart, file_action::Open, file_action::OpenFile,
                                file_action::Quit, file_action::Close>;

// What a confirmed file dialog does with the chosen path.
enum class DialogPurpose : std::uint8_t {
  OpenDocument,
  Import,
  InsertDrawing,
  ScriptExport,
  SaveAs,
  SavePart,
  // Answered by the drawing workspace (`confirm_drawing_dialog`); the argument is the export format.
  DrawingExport,
  PartsListExport,
  // Answered by the render workspace (`confirm_render_dialog`).
  SaveRender,
  SaveCapture,
  MaterialFolder,
  // Answered by the simulation workspace (`confirm_simulation_dialog`); the argument is the export.
  StudyExport,
  // Answered by the Export window (`confirm_export_dialog`).
  ModelExport,
  // The assembly's insertion from a file: its items become linked components.
  InsertLinked,
};

// How the Import purpose reads its file.
enum class ImportPurpose : std::uint64_t { AsItems = 0, AsFeature = 1 };

struct FileDialog {
  bool save = false;
  std::string title;
  std::vector<FileFilter> filters;
  std::string proposed_name;
  std::string id;
  DialogPurpose purpose = DialogPurpose::OpenDocument;
  std::uint64_t argument = 0;  // the script kind, the part to save, the import purpose
  bool folder = false;         // chooses a folder
  std::optional<std::string> start_folder = std::nullopt;  // where a folder choice starts
  bool operator==(const FileDialog&) const = default;
};

// The stamp of a linked file when it was last examined; without a time it differs from every file.
struct LinkStamp {
  std::optional<std::filesystem::file_time_type> modified;
  std::uint64_t size = 0;
  bool operator==(const LinkStamp&) const = default;
};

struct ExportWindowState;  // app/assembly/export_window.hpp

// The server file a document came from or was last saved as onto; the document's path is then a local copy.
struct RemoteOrigin {
  std::uint64_t favourite = 0;  // the file dialog's saved server
  std::string path;             // on that server
  bool operator==(const RemoteOrigin&) const = default;
};

// A document saved to its local copy, waiting to go back to its server. It counts as saved only once the
// server has the file: what waited for the save waits for the upload.
struct RemoteUpload {
  RemoteOrigin origin;
  std::filesystem::path local;
  std::uint64_t document = 0;                 // the document's key
  std::optional<std::uint64_t> revision;      // its journal revision when the copy was written
  std::optional<FileAction> then = std::nullopt;  // runs once the server has the file
  bool operator==(const RemoteUpload&) const = default;
};

struct DocumentFiles {
  std::optional<FileAction> pending_action;  // waits for the unsaved-changes prompt
  std::optional<FileAction> after_save;      // runs once a save succeeds
  std::optional<FileDialog> dialog;
  // Downloaded copies being opened: the document that opens from one keeps where it came from.
  std::vector<std::pair<std::filesystem::path, RemoteOrigin>> arriving_remote;
  std::map<std::uint64_t, RemoteOrigin> remote_origins;  // by document key: a save copies the file back up
  std::optional<RemoteUpload> remote_upload;  // taken by the frame, which copies it up off the UI thread
  bool close_confirmed = false;
  std::map<std::string, LinkStamp> link_stamps;  // by the link's path text
  // The links of the current document that could not be read, by the link's path text: why not. Their
  // parts stay as the stubs the file holds until a reread succeeds.
  std::map<std::string, std::string> unresolved_links;
  Box<ExportWindowState> export_window;          // the Export window's working copy and last used options
};

// Where the current document's file lives on a server; none for a local file.
const RemoteOrigin* remote_origin(const AppState& app);

// The end of a document's copy up to its server. Sent: what waited for the save runs, when the document is
// still the current one. Not sent: the document counts as unsaved again, wherever it is open, unless it was
// saved again since, and what waited is dropped.
void remote_upload_done(AppState& app, const RemoteUpload& upload, bool sent);

// Runs the action at once, or keeps it for the prompt when it would lose unsaved work.
void request_file_action(AppState& app, FileAction action);
void run_file_action(AppState& app, const FileAction& action);

// Opens a file as a background job, or makes it current when it is open already.
void open_document_path(AppState& app, const std::filesystem::path& path);

// The demonstration part: a 30 x 20 x 10 block from (10, 10) with a hole of radius 4 through its top
// at (25, 20).
doc::Document demo_document();

void open_document_dialog(AppState& app);
// The assembly's "from a file" dialog: the chosen document's root item becomes a linked component.
void open_insert_dialog(AppState& app);
void import_file_dialog(AppState& app, ImportPurpose purpose);
void insert_drawing_dialog(AppState& app);
// kind 0: a Fusion 360 script, 1: a SolidWorks macro.
void script_export_dialog(AppState& app, std::uint8_t kind);
// Where the dialog opens: its own start folder; else, when the dialog's id remembers no folder it was
// last finished in (`remembered`), the folder of the document shown when it has been saved and that
// folder is still there; none leaves the choice to the dialog (its last folder, or home).
std::optional<std::string> dialog_start_folder(const AppState& app, const FileDialog& dialog, bool remembered);
// The frame's answer to a confirmed dialog: the action of its purpose with the chosen path.
void confirm_file_dialog(AppState& app, const std::filesystem::path& path);

// Outside a sketch: "Ouvrez d'abord une esquisse" / "Open a sketch first". Inside one, a document job
// reads the drawing; its message comes back through show_read_drawing.
void insert_drawing_file(AppState& app, const std::filesystem::path& path);
namespace document_job {
struct DrawingRead;
}
// The drawing job's message: the drawing waits in the sketch it was read for (the status line says what
// next), or the read's error shows as Critical; a sketch closed meanwhile asks for one to be opened.
void show_read_drawing(AppState& app, document_job::DrawingRead read);

}  // namespace vx::app
