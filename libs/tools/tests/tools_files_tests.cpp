#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <limits>
#include <thread>

#include "app/dialogs/dialog_session.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "app/state/open_document.hpp"
#include "app/tests/document_files.hpp"
#include "doc-model/document/journal.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/document_io.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "testing/crafted_model_files.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/handler_support.hpp"
#include "features/import_join.hpp"
#include "features/target.hpp"
#include "kernel/adapter/import_cache.hpp"

namespace vx::tools {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using app::write_document;
using app::write_tetrahedron;

std::string error_of(app::AppState& app, std::string_view tool, const Json& args) {
  auto r = control_dispatch(app, tool, args);
  return r ? "ok: " + record::to_compact(*r) : r.error();
}

Json path_args(const fs::path& path) { return Json::object({{"path", path.string()}}); }

TEST(ToolFiles, OpenSwitchCloseAndNewDocuments) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path a = folder.path() / "bracket.vxtl", b = folder.path() / "plate.vxtl";
  write_document(a, app::demo_document());
  write_document(b, doc::new_document());
  auto app = fresh_state();

  EXPECT_EQ(error_of(app, "open_document", Json::object()), "path : missing argument");
  const std::string gone = (folder.path() / "gone.vxtl").string();
  EXPECT_EQ(error_of(app, "open_document", path_args(gone)).rfind(gone + " : ", 0), 0u);
  Json opened = ok(app, "open_document", path_args(a));
  EXPECT_EQ(opened["document"], "bracket");
  EXPECT_EQ(opened["modified"], false);  // the renaming to the file's name does not count
  EXPECT_EQ(opened["parts"][0]["name"], "bracket");
  EXPECT_TRUE(app.background_documents->empty());  // the untouched start document was replaced

  ok(app, "open_document", path_args(b));
  ASSERT_EQ(app.background_documents->size(), 1u);
  // The one text of the tool that has no English side.
  EXPECT_EQ(error_of(app, "switch_document", json(R"({"index": 1})")), "document ouvert introuvable : 1");
  EXPECT_EQ(error_of(app, "switch_document", json(R"({"index": -1})")), "index | path : missing argument");
  Json listed = ok(app, "switch_document", json(R"({"index": 0})"));
  EXPECT_EQ(listed["open"][0]["name"], "bracket");
  EXPECT_EQ(listed["open"][1]["name"], "plate");
  listed = ok(app, "switch_document", path_args(b));  // through open_document: already open, switches
  EXPECT_EQ(listed["open"][0]["name"], "plate");
  EXPECT_EQ(error_of(app, "switch_document", path_args(gone)).rfind(gone + " : ", 0), 0u);

  ok(app, "rename", json(R"({"name": "renamed", "part": 0})"));
  EXPECT_EQ(error_of(app, "close_document", Json::object()),
            "modified document not saved : plate (save_document, or discard=true)");
  Json closed = ok(app, "close_document", json(R"({"discard": true})"));
  EXPECT_EQ(closed["closed"], "plate");
  EXPECT_EQ(closed["open"].size(), 1u);
  EXPECT_EQ(closed["open"][0]["name"], "bracket");

  EXPECT_EQ(ok(app, "new_document", Json::object())["document"], "Untitled");
  EXPECT_EQ(app.background_documents->size(), 1u);  // bracket has a file: it keeps its tab
  ok(app, "new_document", Json::object());
  EXPECT_EQ(app.background_documents->size(), 1u);  // an untouched untitled one is replaced
  ok(app, "close_document", Json::object());
  Json last = ok(app, "close_document", Json::object());
  EXPECT_EQ(last["open"].size(), 1u);
  EXPECT_EQ(last["open"][0]["name"], "Untitled");
}

// A part the user named keeps its name through a save, and the history saved with a part made by the
// session replays to the document: the file opens with it whole (it was dropped as inconsistent).
TEST(ToolFiles, ASavedPartKeepsItsNameAndItsHistory) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path path = folder.path() / "two.vxtl";
  auto app = fresh_state();
  ok(app, "create_part", json(R"({"name": "abc"})"));
  ok(app, "primitive", json(R"({"shape": "box", "width": 10, "depth": 10, "height": 10})"));
  ok(app, "save_document", path_args(path));
  EXPECT_EQ(app.document->parts[1].name, "abc");
  auto other = fresh_state();
  Json opened = ok(other, "open_document", path_args(path));
  EXPECT_FALSE(opened.contains("warnings")) << opened;
  EXPECT_EQ(opened["parts"][1]["name"], "abc");
  EXPECT_EQ(other.journal->done.size(), 2u);
  // Undone to before the part and redone, the part's next feature takes a new id.
  ok(other, "undo", json(R"({"steps": 2})"));
  ok(other, "redo", json(R"({"steps": 2})"));
  EXPECT_EQ(other.document->parts[1].next_id, 2u);
}

TEST(ToolFiles, ImportFileChecksTheNameThenTheFile) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  auto app = fresh_state();
  const fs::path tetra = folder.path() / "tetra.stl";
  write_tetrahedron(tetra);
  fs::create_directory(folder.path() / "x.step");
  std::ofstream(folder.path() / "bad.IGS") << "not iges";
  EXPECT_EQ(error_of(app, "import_file", path_args(folder.path() / "model.obj")), "unknown format (STEP, IGES or STL)");
  EXPECT_EQ(error_of(app, "import_file", path_args(folder.path() / "x.step")),
            (folder.path() / "x.step").string() + " : path refused, it is a folder");
  EXPECT_EQ(error_of(app, "import_file", Json::object()), "missing argument : path");
  Json added = ok(app, "import_file", path_args(tetra));
  EXPECT_EQ(added["status"], "ok") << added;
  Json bad = ok(app, "import_file", path_args(folder.path() / "bad.IGS"));  // IGES by its upper-case name
  EXPECT_EQ(bad["status"], "error") << bad;
  EXPECT_EQ(app.journal->done.size(), 2u);
}

TEST(ToolFiles, ImportDocumentAddsThePartsOfTheFileAsOneStep) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  auto app = fresh_state();
  const fs::path tetra = folder.path() / "tetra.stl";
  write_tetrahedron(tetra);
  EXPECT_EQ(error_of(app, "import_document", path_args(folder.path() / "model.txt")),
            "unknown format (STEP, IGES or STL)");
  EXPECT_EQ(error_of(app, "import_document", path_args(folder.path() / "gone.stl")),
            "file not found : " + (folder.path() / "gone.stl").string());
  Json first = ok(app, "import_document", path_args(tetra));
  EXPECT_EQ(first["parts"], first["new_parts"]) << first;  // the untouched part was replaced
  EXPECT_EQ(first["mode"], "part");
  ok(app, "create_part", Json::object());
  Json second = ok(app, "import_document", path_args(tetra));
  EXPECT_EQ(second["new_parts"], 1) << second;
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Import tetra.stl");
  ok(app, "undo", Json::object());
  EXPECT_EQ(app.document->parts.size(), second["parts"].get<std::size_t>() - 1);

  std::ofstream(folder.path() / "junk.step") << "junk";
  EXPECT_NE(error_of(app, "import_document", path_args(folder.path() / "junk.step")).rfind("ok:", 0), 0u);
}

// Entities of a kind the kernel's reader does not know are left out of the import, which says how many
// of which type, beside the parts it made.
TEST(ToolFiles, ImportDocumentNamesTheEntitiesOfUnknownKindsItLeftOut) {
  TempFolder folder;
  auto app = fresh_state();
  using vx::testing::iges_record;
  std::string text = iges_record("", 'S', 1) + iges_record("1H,,1H;;", 'G', 1);
  const std::pair<int, std::string> entities[] = {
      {110, "110,0.,0.,0.,10.,0.,0.;"}, {9999, "9999,1;"}, {9999, "9999,2;"}, {110, "110,0.,0.,0.,0.,10.,0.;"}};
  std::string directory, parameters;
  for (std::size_t k = 0; k < std::size(entities); ++k) {
    char line[128];
    std::snprintf(line, sizeof line, "%8d%8zu%8d%8d%8d%8d%8d%8d%s", entities[k].first, k + 1, 0, 0, 0, 0, 0, 0,
                  "00000000");
    directory += iges_record(line, 'D', 2 * k + 1);
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d", entities[k].first, 0, 0, 1, 0);
    directory += iges_record(line, 'D', 2 * k + 2);
    std::string data = entities[k].second;
    data.resize(64, ' ');
    std::snprintf(line, sizeof line, " %7zu", 2 * k + 1);
    parameters += iges_record(data + line, 'P', k + 1);
  }
  text += directory + parameters + iges_record("S      1G      1D      8P      4", 'T', 1);
  const fs::path path = folder.path() / "lines.igs";
  std::ofstream(path) << text;
  for (const bool english : {true, false}) {
    i18n::LanguageScope language(english);
    Json imported = ok(app, "import_document", path_args(path));
    EXPECT_EQ(imported["warning"],
              english ? "Import lines.igs - IGES: 2 entity(ies) of type 9999, of a kind the reader does not know, left out"
                      : "Importer lines.igs - IGES : 2 entite(s) de type 9999, d'un genre que le lecteur ne connait pas, "
                        "laissee(s) de cote")
        << imported;
  }
  // A file of known kinds only says nothing more.
  const fs::path tetra = folder.path() / "tetra.stl";
  write_tetrahedron(tetra);
  EXPECT_FALSE(ok(app, "import_document", path_args(tetra)).contains("warning"));
  // Imported into a part as a feature, the same file says so beside the feature.
  i18n::LanguageScope english(true);
  auto part = fresh_state();
  Json added = ok(part, "import_file", path_args(path));
  // The lines make no solid, which is said first.
  EXPECT_EQ(added["warning"], "1 feature(s) in error - Import1 : the resulting solid is empty - IGES: 2 entity(ies) of "
                              "type 9999, of a kind the reader does not know, left out")
      << added;
  // The next import, of known kinds only, adds nothing of the kind (the first feature stays in error).
  const Json next = ok(part, "import_file", path_args(tetra));
  EXPECT_EQ(next.value("warning", "").find("IGES"), std::string::npos) << next;
}

// A path that names no file to write or read is refused as such, before anything is written or read:
// an empty one, a device named without the extension, a FIFO, a NUL byte that would cut the path short.
TEST(ToolFiles, SaveAndImportRefusePathsThatAreNoFile) {
  TempFolder folder;
  auto app = fresh_state();
  const fs::path fifo = folder.path() / "pipe.stl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path dir = folder.path() / "folder.step";
  fs::create_directory(dir);
  const std::string nul = (folder.path() / "a").string() + std::string("\0b.stl", 6);
  const std::string shown = (folder.path() / "a").string() + "\\0b.stl";
  const struct {
    const char* tool;
    std::string path;
    std::string fr, en;
  } rows[] = {
      {"save_document", "", "enregistrement impossible : chemin vide", "cannot save: empty path"},
      {"save_document", "/dev/null", "null : ce n'est pas un fichier ordinaire", "null : not a regular file"},
      {"save_document", "/dev/zero", "zero : ce n'est pas un fichier ordinaire", "zero : not a regular file"},
      {"save_document", fifo.string(), fifo.filename().string() + " : ce n'est pas un fichier ordinaire",
       fifo.filename().string() + " : not a regular file"},
      {"save_document", nul, "a?b.stl : chemin refuse, il contient un octet nul",
       "a?b.stl : path refused, it holds a NUL byte"},
      {"import_document", fifo.string(), fifo.string() + " : chemin refuse, c'est un tube nomme",
       fifo.string() + " : path refused, it is a named pipe"},
      {"import_document", dir.string(), dir.string() + " : chemin refuse, c'est un dossier",
       dir.string() + " : path refused, it is a folder"},
      {"open_document", "", "ouverture impossible : chemin vide", "cannot open: empty path"},
      {"import_document", nul, shown + " : chemin refuse, il contient un octet nul",
       shown + ": path refused, it holds a NUL byte"},
      {"import_file", fifo.string(), fifo.string() + " : chemin refuse, c'est un tube nomme",
       fifo.string() + " : path refused, it is a named pipe"},
      {"open_document", fifo.string(), fifo.string() + " : chemin refuse, c'est un tube nomme",
       fifo.string() + " : path refused, it is a named pipe"},
      {"switch_document", fifo.string(), fifo.string() + " : chemin refuse, c'est un tube nomme",
       fifo.string() + " : path refused, it is a named pipe"},
      {"open_document", "/dev/zero", "/dev/zero : chemin refuse, c'est un peripherique",
       "/dev/zero : path refused, it is a device"},
      {"open_document", nul, shown + " : chemin refuse, il contient un octet nul",
       shown + ": path refused, it holds a NUL byte"},
  };
  for (const auto& row : rows) {
    for (const bool english : {false, true}) {
      i18n::LanguageScope language(english);
      EXPECT_EQ(error_of(app, row.tool, path_args(row.path)), english ? row.en : row.fr) << row.tool << " " << row.path;
    }
  }
  EXPECT_FALSE(fs::exists("/dev/null.vxtl"));
  EXPECT_FALSE(fs::exists("/dev/zero.vxtl"));
  EXPECT_FALSE(fs::exists(".vxtl"));
  EXPECT_FALSE(fs::exists(folder.path() / "a"));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(app.journal->done.empty());  // nothing renamed after a refused path
}

// A name of blanks or of the extension alone is no file name, and an empty import path no file: each is
// refused as such, never saved as "   .vxtl" or ".vxtl.vxtl" nor called an unknown format.
TEST(ToolFiles, BlankNamesAndEmptyPathsAreRefusedAsSuch) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  auto app = fresh_state();
  for (const std::string name : {"   ", ".vxtl"}) {
    const fs::path path = folder.path() / name;
    EXPECT_EQ(error_of(app, "save_document", path_args(path)), name + " : no file name (blanks or the extension alone)");
  }
  // ".", ".." and "sub/.." name folders, which the extension would make hidden files of; a line break
  // would become part of the file's name.
  fs::create_directory(folder.path() / "sub");
  for (const fs::path& path : {folder.path() / ".", folder.path() / "..", folder.path() / "sub" / ".."})
    EXPECT_EQ(error_of(app, "save_document", path_args(path)), path.string() + " : no file name, it is a folder");
  // Every control character, C0, DEL or C1, is named by its code, the path shown without it.
  const struct {
    std::string name, said;
  } controls[] = {
      {"a\nb", "a?b : a control character (U+000A, a line break) in the path"},
      {"a\rb", "a?b : a control character (U+000D, a line break) in the path"},
      {"a\tb", "a?b : a control character (U+0009) in the path"},
      {"x\x1b[31m", "x?[31m : a control character (U+001B) in the path"},
      {"a\x7f", "a? : a control character (U+007F) in the path"},
      {"a\u0085b", "a?b : a control character (U+0085, a line break) in the path"},
      {"a\u009b", "a? : a control character (U+009B) in the path"},
  };
  for (const auto& c : controls)
    EXPECT_EQ(error_of(app, "save_document", path_args(folder.path() / c.name)), c.said) << c.said;
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(error_of(app, "save_document", path_args(folder.path() / "a\tb")),
              "a?b : caractere de controle (U+0009) dans le chemin");
    EXPECT_EQ(error_of(app, "save_document", path_args(folder.path() / "a\nb")),
              "a?b : caractere de controle (U+000A, saut de ligne) dans le chemin");
  }
  // The tools writing a file under the path they are given refuse it as the save does, writing nothing.
  for (const char* tool : {"screenshot", "render_image", "export", "export_drawing", "export_parts_csv",
                           "export_cad_script", "simulation_report", "simulation_export_vtu"})
    EXPECT_EQ(error_of(app, tool, path_args(folder.path() / "a\nb.x")),
              "a?b.x : a control character (U+000A, a line break) in the path")
        << tool;
  fs::remove(folder.path() / "sub");
  EXPECT_TRUE(fs::is_empty(folder.path()));
  for (const char* tool : {"import_document", "import_file"})
    EXPECT_EQ(error_of(app, tool, path_args(fs::path())), "cannot import: empty path") << tool;
}

// A model file the import refuses says what is wrong with it and where: a folder is no file, an STL
// corner that is not a number or facets without area, a STEP number that is not finite or an instance
// that refers back to itself (which overflowed the kernel reader's stack).
TEST(ToolFiles, ImportRefusalsSayWhatIsWrongWithTheFile) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  auto app = fresh_state();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const fs::path nan_stl = folder.path() / "nan.stl", flat_stl = folder.path() / "flat.stl";
  std::ofstream(nan_stl, std::ios::binary) << vx::testing::binary_stl_of({{0, 0, 0, 1, 0, 0, nan, 1, 0}});
  std::ofstream(flat_stl, std::ios::binary) << vx::testing::binary_stl_of({{0, 0, 0, 1, 0, 0, 2, 0, 0}});
  const std::string step_head = "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n";
  const fs::path nan_step = folder.path() / "nan.step", cycle_step = folder.path() / "cycle.step";
  std::ofstream(nan_step) << step_head << "#1=CARTESIAN_POINT('',(NaN,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n";
  std::ofstream(cycle_step) << step_head
                            << "#1=ORIENTED_EDGE('',*,*,#2,.T.);\n#2=ORIENTED_EDGE('',*,*,#1,.T.);\nENDSEC;\n"
                               "END-ISO-10303-21;\n";
  const struct {
    fs::path path;
    std::string said;
  } rows[] = {
      {folder.path(), folder.path().string() + " : path refused, it is a folder"},
      {nan_stl, "facet 1: a corner is not a finite number"},
      {flat_stl, "no facet has an area (all degenerate)"},
      {nan_step, "line 5: number not finite (NaN)"},
      {cycle_step, "line 5: #1 refers back to itself (directly or through other entities)"},
  };
  for (const auto& row : rows) {
    const std::string error = error_of(app, "import_document", path_args(row.path));
    EXPECT_NE(error.find(row.said), std::string::npos) << row.path << ": " << error;
    EXPECT_NE(error.find(row.path.string()), std::string::npos) << row.path << ": " << error;
  }
  EXPECT_TRUE(app.journal->done.empty());
}

// A file whose mapped items place one box 512 times, imported into a part that holds a box: the kernel's
// boolean over all of them would take gigabytes once they pile up, so a join or a cut of more solids
// than an import combines is refused with their count before it starts, and no body changes. A few
// solids join; as a new body the many are taken too, nothing being combined.
TEST(ToolFiles, AnImportOfMoreSolidsThanOneBooleanTakesIsRefusedWithTheirCount) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  auto app = fresh_state();
  ok(app, "primitive", R"({"shape": "box", "width": 10, "depth": 10, "height": 10})");
  const fs::path many = folder.path() / "many.step", few = folder.path() / "few.step";
  std::ofstream(many) << vx::testing::crafted_step_box({.doublings = 9, .spacing = 20.0});
  std::ofstream(few) << vx::testing::crafted_step_box({.doublings = 2, .spacing = 20.0});
  const std::string refusal = "the file gives 512 solids, an import combines at most 256 with the part's bodies "
                              "(import it as a new body or as a document)";
  const struct {
    fs::path path;
    const char* operation;
    std::string error;  // empty: imported
  } rows[] = {
      {many, "join", refusal},
      {many, "cut", refusal},
      {few, "join", ""},
  };
  for (const auto& row : rows) {
    Json args = path_args(row.path);
    args["operation"] = row.operation;
    const Json report = ok(app, "import_file", args);
    EXPECT_EQ(report["status"], row.error.empty() ? "ok" : "error") << row.operation << " " << report;
    if (!row.error.empty()) {
      EXPECT_EQ(report["error"], row.error) << report;
    }
    ok(app, "undo", Json::object());
  }
  ASSERT_TRUE(app.evaluation);
  EXPECT_EQ(app.evaluation->bodies.size(), 1u);
}

// An open sheet across a box: joined, the kernel's boolean refuses it; as the new body the window
// switches it to once its dialog is open, it stands. The call that imported it is answered after that
// rebuild, and its answer names the switch, which the status line and the log alone said.
TEST(ToolFiles, InTheWindowAnImportSwitchedToANewBodySaysSoInItsAnswer) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  auto app = fresh_state();
  ok(app, "primitive", R"({"shape": "box", "width": 10, "depth": 10, "height": 10})");
  const fs::path sheet = folder.path() / "sheet.stl";
  std::ofstream(sheet, std::ios::binary) << vx::testing::binary_stl_of(vx::testing::coplanar_sheet(4, 4));
  control::ToolOutcome outcome = window_dispatch(app, "import_file", path_args(sheet));
  auto* later = std::get_if<control::LaterAnswer>(&outcome);
  ASSERT_NE(later, nullptr);
  std::optional<control::ToolResult> answer;
  for (int i = 0; i < 60000 && !answer; ++i) {
    app::poll_rebuild(app);
    app::follow_selected_feature(app);  // the frame opens the new feature's dialog
    answer = (*later)();
    if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(answer) << "the import was never answered";
  ASSERT_TRUE(*answer) << answer->error();
  const Json& report = **answer;
  const doc::Feature* f = doc::find_feature(app.document->parts[0], doc::FeatureId{report["id"].get<std::uint32_t>()});
  ASSERT_TRUE(f);
  EXPECT_EQ(std::get<doc::feature_kind::Import>(f->kind).value.op, doc::BooleanOp::NewBody);
  EXPECT_EQ(report["status"], "ok") << report;
  EXPECT_EQ(report.value("warning", std::string()), "Join failed: the feature creates a new body") << report;
}

// Named, meshed and shown, a new body of thousands of solids took the window for half a minute: past
// the bound an import of any operation is refused with the count and the bound, and that refusal stands
// as the join's does, never switched to a new body.
TEST(ToolFiles, AnImportOfMoreSolidsThanAnImportTakesIsRefusedWithTheirCount) {
  TempFolder folder;
  auto app = fresh_state();
  const fs::path eight = folder.path() / "eight.step";
  std::ofstream(eight) << vx::testing::crafted_step_box({.doublings = 3, .spacing = 20.0});
  Json args = path_args(eight);
  args["operation"] = "new_body";
  EXPECT_EQ(ok(app, "import_file", args)["status"], "ok");
  ASSERT_TRUE(app.evaluation && app.evaluation->snapshot);
  const features::SharedBody& tool = app.evaluation->snapshot;
  const struct {
    std::size_t bound;
    bool english;
    std::string error;  // empty: taken
  } rows[] = {
      {8, true, ""},
      {7, true, "the file gives 8 solids, an import takes at most 7 (import it as a document)"},
      {2, false, "le fichier donne 8 solides, une importation en prend au plus 2 (importez-le en document)"},
  };
  for (const auto& row : rows) {
    i18n::LanguageScope language(row.english);
    const auto checked = features::check_import_solids(tool, row.bound);
    EXPECT_EQ(checked ? std::string() : checked.error().text, row.error) << row.bound;
  }
  EXPECT_TRUE(features::is_import_join_refusal(
      "the file gives 4096 solids, an import takes at most 1024 (import it as a document)"));
  EXPECT_TRUE(features::is_import_join_refusal(
      "le fichier donne 4096 solides, une importation en prend au plus 1024 (importez-le en document)"));
  EXPECT_FALSE(features::is_import_join_refusal("the file gives no solid"));

  // The live bound, on a file just past it: refused as a new body, and no body added.
  i18n::LanguageScope english(true);
  const fs::path many = folder.path() / "many.step";
  std::ofstream(many) << vx::testing::crafted_step_box({.doublings = 11, .spacing = 20.0});
  ok(app, "undo", Json::object());
  args = path_args(many);
  args["operation"] = "new_body";
  const Json report = ok(app, "import_file", args);
  EXPECT_EQ(report.value("error", std::string()),
            "the file gives 2048 solids, an import takes at most 1024 (import it as a document)")
      << report;
  EXPECT_EQ(app.evaluation->bodies.size(), 0u);
  // Refused by the file's count before the kernel read it: no read of it was stored.
  EXPECT_FALSE(kernel::adapter::cached_body_names(many.string(), kernel::traits::FileFormat::Step, {true, 0.00001}));
}

TEST(ToolFiles, EveryToolWaitsWhileAFileTaskRuns) {
  auto app = fresh_state();
  auto release = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(app::start_document_job(app, "busy", [release](app::DocumentJobLink) {
    while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  for (bool english : {false, true}) {
    i18n::LanguageScope language(english);
    for (const char* tool : {"ping", "info", "unknown"})
      EXPECT_EQ(error_of(app, tool, Json::object()), english ? "a task is running (open, import, export)"
                                                             : "une tache est en cours (ouverture, import, export)");
  }
  release->store(true);
  app::cancel_document_job(app);
  EXPECT_EQ(ok(app, "ping", Json::object())["app"], "Vextrel");
  jobs::wait_for_threads(std::chrono::seconds(10));
}

// A document whose history is longer than a save writes: 540 sketches, each added by its own step.
fs::path long_history_document(const fs::path& folder) {
  doc::Document d = doc::new_document();
  doc::UndoJournal h;
  for (std::uint32_t id = 1; id <= 540; ++id) {
    doc::Feature f;
    f.id = doc::feature_id(id);
    f.name = "Sketch" + std::to_string(id);
    f.kind = doc::feature_kind::Sketch{};
    EXPECT_TRUE(doc::apply_and_record(h, d, doc::step::AddFeature{{}, std::move(f), {}}));
    d.parts[0].next_id = id + 1;
  }
  persist::SaveOptions everything;
  everything.history_limit = 540;
  auto saved = persist::save_document_file(d, h, everything, std::nullopt);
  EXPECT_TRUE(saved);
  const fs::path path = folder / "long.vxtl";
  testing::write_all(path, saved ? saved->text : std::string());
  return path;
}

// In the window an open reads the file and checks its history as the open's job: the frame goes on, every
// other call is told at once that a task runs, and the answer comes once the job and its rebuild are
// over, saying what the open cut. A call given up meanwhile stops the job and leaves the document as it was.
TEST(ToolFiles, InTheWindowAnOpenRunsAsItsJobAndItsCancelStopsIt) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path path = long_history_document(folder.path());
  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "answered");
    auto app = fresh_state();
    const jobs::CancelFlag cancel = jobs::new_cancel_flag();
    control::ToolOutcome outcome;
    {
      control::CallCancelScope scope(cancel);
      outcome = window_dispatch(app, "open_document", path_args(path));
    }
    auto* later = std::get_if<control::LaterAnswer>(&outcome);
    ASSERT_NE(later, nullptr) << "the open held the frame";
    ASSERT_TRUE(app.file_task->has_value());
    const jobs::CancelFlag job = (*app.file_task)->cancel;
    const auto busy = control_dispatch(app, "ping", Json::object());
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error(), "a task is running (open, import, export)");
    std::optional<control::ToolResult> answer;
    if (cancelled) {
      cancel->store(true);
      control::CallCancelScope scope(cancel);
      answer = (*later)();
      ASSERT_TRUE(answer) << "the cancelled call did not answer at once";
      ASSERT_FALSE(*answer);
      EXPECT_EQ(answer->error(), "operation cancelled");
      EXPECT_TRUE(jobs::cancelled(job));
      EXPECT_FALSE(app.file_task->has_value());
      EXPECT_FALSE(app.document_path);
      EXPECT_TRUE(app.journal->done.empty());
    } else {
      control::CallCancelScope scope(cancel);
      for (int i = 0; i < 60000 && !answer; ++i) {
        app::poll_document_job(app);
        app::poll_rebuild(app);
        answer = (*later)();
        if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ASSERT_TRUE(answer) << "the open was never answered";
      ASSERT_TRUE(*answer) << answer->error();
      EXPECT_EQ((**answer)["warnings"], Json::array({"history of 540 steps: only the last 500 are kept"}));
      EXPECT_EQ(app.journal->done.size(), 501u);  // and the part named after the file
      EXPECT_EQ(app.document->parts[0].features.size(), 540u);
    }
  }
  jobs::wait_for_threads(std::chrono::seconds(30));
}

// A cancel that comes once the open has installed its document comes too late: it changes nothing, and
// above all takes back none of the history steps the open kept, which the call never made. Whether or
// not a frame asked the call for its answer between the install and the cancel.
TEST(ToolFiles, InTheWindowACancelAfterTheOpenInstalledItsDocumentChangesNothing) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path path = long_history_document(folder.path());
  for (const bool asked_between : {false, true}) {
    SCOPED_TRACE(asked_between ? "asked between" : "cancelled at once");
    auto app = fresh_state();
    const jobs::CancelFlag cancel = jobs::new_cancel_flag();
    control::ToolOutcome outcome;
    {
      control::CallCancelScope scope(cancel);
      outcome = window_dispatch(app, "open_document", path_args(path));
    }
    auto* later = std::get_if<control::LaterAnswer>(&outcome);
    ASSERT_NE(later, nullptr);
    // The frame's poll installs the document the job read: the race's moment.
    for (int i = 0; i < 60000 && !app.document_path; ++i) {
      app::poll_document_job(app);
      if (!app.document_path) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(app.document_path);
    const std::size_t steps = app.journal->done.size();
    ASSERT_EQ(steps, 501u);
    control::CallCancelScope scope(cancel);
    if (asked_between) {
      EXPECT_FALSE((*later)());
    }
    cancel->store(true);
    const auto answer = (*later)();
    ASSERT_TRUE(answer) << "the cancelled call did not answer at once";
    for (int i = 0; i < 60000 && app.file_task->has_value(); ++i) {
      app::poll_document_job(app);
      app::poll_rebuild(app);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app::wait_for_rebuild(app);
    EXPECT_TRUE(app.document_path);
    EXPECT_EQ(app.journal->done.size(), steps);
    EXPECT_EQ(app.document->parts[0].features.size(), 540u);
  }
  jobs::wait_for_threads(std::chrono::seconds(30));
}

// An import_document in the window leaves the frame free as well: a ping from any client meanwhile is
// told at once that a task runs, where it waited for the import's end, and the import answers once its
// job and rebuild are over.
TEST(ToolFiles, InTheWindowAnImportLetsOtherCallsBeToldATaskRuns) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path few = folder.path() / "few.step";
  std::ofstream(few) << vx::testing::crafted_step_box({.doublings = 2, .spacing = 20.0});
  auto app = fresh_state();
  control::ToolOutcome outcome = window_dispatch(app, "import_document", path_args(few));
  auto* later = std::get_if<control::LaterAnswer>(&outcome);
  ASSERT_NE(later, nullptr) << "the import held the frame";
  EXPECT_EQ(error_of(app, "ping", Json::object()), "a task is running (open, import, export)");
  std::optional<control::ToolResult> answer;
  for (int i = 0; i < 60000 && !answer; ++i) {
    app::poll_document_job(app);
    app::poll_rebuild(app);
    answer = (*later)();
    if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(answer) << "the import was never answered";
  ASSERT_TRUE(*answer) << answer->error();
  EXPECT_EQ((**answer)["new_parts"], 1) << **answer;
  EXPECT_EQ(ok(app, "ping", Json::object())["app"], "Vextrel");
}

// An import_file and an export in the window run as their jobs too (the import's through the rebuild of
// the feature it adds): a ping meanwhile is told at once that a task runs, where it waited silently,
// and each answers once its job is over. A cancel of the import stops its job and adds nothing.
TEST(ToolFiles, InTheWindowAnImportFileAndAnExportLetOtherCallsBeToldATaskRuns) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path few = folder.path() / "few.step";
  std::ofstream(few) << vx::testing::crafted_step_box({.doublings = 2, .spacing = 20.0});
  auto app = fresh_state();
  const auto answer_of = [&app](control::ToolOutcome outcome) -> control::ToolResult {
    auto* later = std::get_if<control::LaterAnswer>(&outcome);
    EXPECT_NE(later, nullptr) << "the call held the frame";
    if (!later) return std::get<control::ToolResult>(std::move(outcome));
    EXPECT_EQ(error_of(app, "ping", Json::object()), "a task is running (open, import, export)");
    std::optional<control::ToolResult> answer;
    for (int i = 0; i < 60000 && !answer; ++i) {
      app::poll_document_job(app);
      app::poll_rebuild(app);
      answer = (*later)();
      if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(answer) << "never answered";
    return answer ? std::move(*answer) : control::ToolResult(std::unexpected(std::string("none")));
  };
  Json args = path_args(few);
  args["operation"] = "new_body";
  const auto imported = answer_of(window_dispatch(app, "import_file", args));
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ((*imported)["name"], "Import1") << *imported;
  EXPECT_FALSE(imported->contains("error")) << *imported;
  ASSERT_TRUE(app.evaluation);
  EXPECT_FALSE(app.evaluation->bodies.empty());
  EXPECT_EQ(std::get<doc::feature_kind::Import>(app.document->parts[0].features.back().kind).value.op,
            doc::BooleanOp::NewBody);

  const fs::path out = folder.path() / "out.step";
  const auto exported = answer_of(window_dispatch(app, "export", path_args(out)));
  ASSERT_TRUE(exported) << exported.error();
  EXPECT_EQ((*exported)["format"], "StepAp214");
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(ok(app, "ping", Json::object())["app"], "Vextrel");

  const std::size_t features = app.document->parts[0].features.size();
  const jobs::CancelFlag cancel = jobs::new_cancel_flag();
  control::ToolOutcome outcome;
  {
    control::CallCancelScope scope(cancel);
    outcome = window_dispatch(app, "import_file", path_args(few));
  }
  auto* later = std::get_if<control::LaterAnswer>(&outcome);
  ASSERT_NE(later, nullptr);
  const jobs::CancelFlag job = (*app.file_task)->cancel;
  cancel->store(true);
  control::CallCancelScope scope(cancel);
  const auto answer = (*later)();
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  EXPECT_EQ(answer->error(), "operation cancelled");
  EXPECT_TRUE(jobs::cancelled(job));
  EXPECT_FALSE(app.file_task->has_value());
  EXPECT_EQ(app.document->parts[0].features.size(), features);
  jobs::wait_for_threads(std::chrono::seconds(30));
}

// A wait past its limit gives up but leaves the job running: every tool is refused until the frame's
// poll applies what the job sends.
TEST(ToolFiles, AJobPastTheWaitLimitGoesOnForTheFramesPoll) {
  i18n::LanguageScope english(true);
  auto app = fresh_state();
  auto release = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(app::start_document_job(app, "slow", [release](app::DocumentJobLink link) {
    while (!release->load() && !jobs::cancelled(link.cancel)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    (void)link.sender.send(app::document_job::Failed{"late answer"});
  }));
  const jobs::CancelFlag cancel = (*app.file_task)->cancel;
  EXPECT_FALSE(wait_for_document_job(app, std::chrono::seconds{0}));
  ASSERT_TRUE(app.file_task->has_value());
  EXPECT_FALSE(jobs::cancelled(cancel));
  EXPECT_EQ(error_of(app, "ping", Json::object()), "a task is running (open, import, export)");
  release->store(true);
  for (int i = 0; i < 3000 && app.file_task->has_value(); ++i) {
    app::poll_document_job(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(app.file_task->has_value());
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "late answer");
  EXPECT_EQ(ok(app, "ping", Json::object())["app"], "Vextrel");
  jobs::wait_for_threads(std::chrono::seconds(10));
}

TEST(ToolFiles, RenameTargetsInOrderAndRecordsOneStep) {
  i18n::LanguageScope english(true);
  auto app = fresh_state();
  ok(app, "create_part", json(R"({"name": "B"})"));
  doc::Document copy = *app.document;
  copy.assemblies.push_back(doc::Assembly{});
  copy.assemblies[0].name = "Asm";
  *app.document = copy;
  ok(app, "rename", json(R"({"name": "first", "part": 0, "assembly": 0})"));
  EXPECT_EQ(app.document->parts[0].name, "first");
  EXPECT_EQ(app.document->assemblies[0].name, "Asm");
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Rename first");
  ok(app, "rename", json(R"({"name": "Top", "part": null, "assembly": "Asm"})"));
  EXPECT_EQ(app.document->assemblies[0].name, "Top");
  EXPECT_TRUE(ok(app, "redo", Json::object())["steps"].empty());

  struct Case {
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {R"({"part": 0})", "missing argument : name"},
      {R"({"name": "x"})", "missing argument : feature | part | assembly | drawing | body | component"},
      {R"({"name": "x", "part": "nope"})", "part not found : \"nope\""},
      {R"({"name": "x", "body": 7})", "body not found : 7"},
      {R"({"name": "x", "component": [1]})", "no assembly shown"},
  };
  const std::size_t steps = app.journal->done.size();
  for (const Case& c : cases) EXPECT_EQ(error_of(app, "rename", json(c.args)), c.error) << c.args;
  app.edit_mode = app::EditMode::Assembly;
  EXPECT_EQ(error_of(app, "rename", json(R"({"name": "x", "component": [3, 7]})")),
            "component : a top-level component");
  EXPECT_EQ(error_of(app, "rename", json(R"({"name": "x", "component": [3]})")), "composant introuvable : 3");
  EXPECT_EQ(app.journal->done.size(), steps);
}

}  // namespace
}  // namespace vx::tools
