#include <gtest/gtest.h>

#include "persist/atomic_write.hpp"
#include "persist/document_io.hpp"
#include "persist/embedded_files.hpp"
#include "persist/linked_documents.hpp"
#include "persist/tests/fake_codec.hpp"
#include "testing/temp_folder.hpp"

namespace vx::persist {
namespace {

using vx::testing::EnvScope;
using testing::fake_codec;
using testing::feature;
using testing::import_of;
using vx::testing::read_all;
using vx::testing::TempFolder;
using vx::testing::write_all;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;


class SaveOpen : public ::testing::Test {
 protected:
  TempFolder tmp;
  EnvScope runtime{"XDG_RUNTIME_DIR", (tmp.path() / "run").string()};
  DocumentCodec codec = fake_codec();
  void SetUp() override { fs::create_directories(tmp.path() / "run"); }

  // Two features added through the history, one more undone.
  void edit(doc::Document& d, doc::UndoJournal& h, doc::Feature f) {
    ASSERT_TRUE(doc::apply_and_record(h, d, doc::step::AddFeature{{}, std::move(f), {}}));
  }
  std::string save(const doc::Document& d, const doc::UndoJournal& h, SaveOptions options = {}) {
    auto saved = save_document_file(codec, d, h, options, std::nullopt);
    EXPECT_TRUE(saved) << (saved ? "" : persist_error_text(saved.error()));
    return saved ? saved->text : std::string();
  }
  fs::path put(const std::string& name, const std::string& text) {
    fs::path p = tmp.path() / name;
    fs::create_directories(p.parent_path());
    EXPECT_TRUE(write_file_atomically(text, p));
    return p;
  }
};

TEST_F(SaveOpen, DocumentAndHistoryRoundTripToTheSameText) {
  doc::Document d = doc::new_document();
  doc::UndoJournal h;
  edit(d, h, feature(1, "Esquisse1"));
  edit(d, h, feature(2, "Esquisse2"));
  edit(d, h, feature(3, "Esquisse3"));
  ASSERT_TRUE(doc::undo_history_step(h, d));
  std::string text = save(d, h);

  auto opened = read_document(codec, text, std::nullopt, true);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_EQ(opened->document, d);
  EXPECT_EQ(opened->history.done, h.done);
  EXPECT_EQ(opened->history.undone, h.undone);
  EXPECT_TRUE(opened->warnings.empty());
  EXPECT_EQ(opened->schema_version, 3u);
  EXPECT_EQ(save(opened->document, opened->history), text);

  // A linked document is read without its history, so a damaged one is never reported.
  auto without = read_document(codec, text, std::nullopt, false);
  ASSERT_TRUE(without);
  EXPECT_EQ(without->history, doc::UndoJournal{});
}

TEST_F(SaveOpen, RefusedFilesLeaveNothingOpened) {
  i18n::LanguageScope en(true);
  doc::Document d = doc::new_document();
  doc::UndoJournal h;
  edit(d, h, feature(1, "S"));
  std::string text = save(d, h);
  struct Case {
    std::string bytes;
    std::string error_start;
  };
  std::string bad_journal = text;
  bad_journal.replace(bad_journal.find("\"label\""), 7, "\"lable\"");
  std::string no_parts = text;
  no_parts.replace(no_parts.find("\"parts\": ["), 10, "\"parts\": [], \"x\": [");
  const Case cases[] = {
      {text.substr(0, text.size() / 2), "invalid JSON: "},
      {R"({"format": "Vextrel 2", "schema_version": 3})", "this file is not a Vextrel document"},
      {R"({"format": "Vextrel", "schema_version": 7, "document": {}})",
       "document format 7 is newer than the one supported by this software (3)"},
      {no_parts, "inconsistent document: no part"},
  };
  for (const auto& c : cases) {
    auto r = read_document(codec, c.bytes, std::nullopt, true);
    ASSERT_FALSE(r) << c.error_start;
    EXPECT_EQ(persist_error_text(r.error()).rfind(c.error_start, 0), 0u) << persist_error_text(r.error());
  }
  // A journal that does not read costs the history only.
  auto without_history = read_document(codec, bad_journal, std::nullopt, true);
  ASSERT_TRUE(without_history);
  EXPECT_EQ(without_history->document, d);
  EXPECT_TRUE(without_history->history.done.empty());
  fs::path missing = tmp.path() / "none.vxtl";
  auto r = read_document_file(codec, missing);
  ASSERT_FALSE(r);
  EXPECT_EQ(std::get<persist_error::Io>(r.error()).code, std::errc::no_such_file_or_directory);
}

TEST_F(SaveOpen, ImportedFilesAreRestoredAndTheHistoryFollows) {
  i18n::LanguageScope en(true);
  fs::path model = put("models/bracket.step", "ISO-10303-21;");
  doc::Document d = doc::new_document();
  doc::UndoJournal h;
  edit(d, h, feature(1, "Import", import_of(model.string())));
  note_imported_file(model.string());  // the user's import
  auto saved = save_document_file(codec, d, h, SaveOptions{}, std::nullopt);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->embedded, Strings{model.string()});
  fs::remove(model);

  fs::path doc_path = put("docs/a.vxtl", saved->text);
  auto opened = read_document_file(codec, doc_path);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  ASSERT_EQ(opened->warnings, Strings{"bracket.step: restored from the copy embedded in the document"});
  const auto& in_doc = std::get<doc::feature_kind::Import>(opened->document.parts[0].features[0].kind).value.path;
  const auto& in_history =
      std::get<doc::feature_kind::Import>(std::get<doc::step::AddFeature>(opened->history.done[0]).feature.kind)
          .value.path;
  EXPECT_EQ(read_all(in_doc), "ISO-10303-21;");
  EXPECT_EQ(in_history, in_doc);  // the history was rewritten with it, so it still replays

  // A copy next to the document wins over the embedded one.
  put("docs/bracket.step", "beside");
  opened = read_document_file(codec, doc_path);
  ASSERT_TRUE(opened);
  EXPECT_EQ(std::get<doc::feature_kind::Import>(opened->document.parts[0].features[0].kind).value.path,
            (tmp.path() / "docs" / "bracket.step").string());
}

// The reads after the first, for a history that does not read or for imported files found elsewhere,
// start again from the file's text: the linked part is brought in again without its warnings said
// twice, the new path reaches the document and the history, and a history dropped stays dropped.
TEST_F(SaveOpen, SecondReadsBringTheLinksInAgainAndKeepWhatTheFirstDecided) {
  i18n::LanguageScope en(true);
  doc::Document gear_doc = doc::new_document();
  gear_doc.parts[0].name = "Gear";
  gear_doc.parts[0].features = {feature(1, "Teeth")};
  fs::path gear_file = put("lib/gear.vxtl", save(gear_doc, {}));
  fs::path model = put("models/bracket.step", "ISO-10303-21;");

  doc::Document d = doc::new_document();
  doc::UndoJournal h;
  edit(d, h, feature(1, "Import", import_of(model.string())));
  doc::Part linked;
  linked.name = "Gear";
  linked.link = doc::Link{gear_file.string(), "Gear"};
  d.parts.push_back(linked);
  const std::string text = save(d, h, SaveOptions{.embed_imports = false});
  // Found next to the opened document instead of where it was imported from.
  fs::path beside = put("docs/bracket.step", "beside");
  fs::remove(model);
  std::string broken = text;
  const auto step = broken.find("\"AddFeature\"");
  ASSERT_NE(step, std::string::npos);
  broken.replace(step, 12, "\"Unheard\"");

  const struct {
    const char* what;
    std::string text;
    Strings warnings;
    std::size_t done;
  } cases[] = {
      {"the whole file", text, {"bracket.step: file found next to the document (" + beside.string() + ")"}, 1},
      {"a step that does not read",
       broken,
       {"undo history inconsistent with the document: ignored",
        "bracket.step: file found next to the document (" + beside.string() + ")"},
       0},
  };
  for (const auto& c : cases) {
    auto opened = read_document(codec, c.text, beside.parent_path(), true);
    ASSERT_TRUE(opened) << c.what << ": " << persist_error_text(opened.error());
    EXPECT_EQ(opened->warnings, c.warnings) << c.what;
    EXPECT_EQ(std::get<doc::feature_kind::Import>(opened->document.parts[0].features[0].kind).value.path,
              beside.string())
        << c.what;
    ASSERT_EQ(opened->document.parts.size(), 2u) << c.what;
    EXPECT_EQ(opened->document.parts[1].features, gear_doc.parts[0].features) << c.what;
    ASSERT_EQ(opened->history.done.size(), c.done) << c.what;
    if (c.done) {
      EXPECT_EQ(std::get<doc::feature_kind::Import>(std::get<doc::step::AddFeature>(opened->history.done[0]).feature.kind)
                    .value.path,
                beside.string())
          << c.what;
    }
  }
}

TEST_F(SaveOpen, LinkedPartsAreStubsInTheFileAndTheirDocumentsContentWhenOpened) {
  i18n::LanguageScope en(true);
  doc::Document gear_doc = doc::new_document();
  gear_doc.parts[0].name = "Gear";
  gear_doc.parts[0].features = {feature(1, "Teeth")};
  gear_doc.parameters = {{"m", "2", doc::Unit::Length}};
  fs::path gear_file = put("lib/gear.vxtl", save(gear_doc, {}));

  doc::Document d = doc::new_document();
  doc::Part linked;
  linked.name = "Gear";
  linked.features = {feature(1, "Old teeth")};
  linked.link = doc::Link{gear_file.string(), "Gear"};
  d.parts.push_back(linked);
  // A second copy of the same part, under the free name it was given here.
  linked.name = "Gear (2)";
  d.parts.push_back(linked);
  std::string text = save(d, {});
  EXPECT_EQ(text.find("Old teeth"), std::string::npos);  // only the name and the link are written

  auto opened = read_document(codec, text, std::nullopt, true);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_TRUE(opened->warnings.empty());
  const doc::Part& brought = opened->document.parts[1];
  EXPECT_EQ(brought.features, gear_doc.parts[0].features);
  EXPECT_EQ(brought.parameters, gear_doc.parameters);  // the global parameters it lacks
  EXPECT_EQ(brought.link, (doc::Link{gear_file.string(), "Gear"}));
  // Each keeps its own name; the link names the file's part.
  EXPECT_EQ(brought.name, "Gear");
  EXPECT_EQ(opened->document.parts[2].name, "Gear (2)");
  EXPECT_EQ(opened->document.parts[2].features, gear_doc.parts[0].features);
  EXPECT_EQ(opened->document.parts[2].link, brought.link);

  // Moved next to the opened document: found there, and the link now holds the new path.
  fs::path moved = tmp.path() / "docs" / "gear.vxtl";
  fs::create_directories(moved.parent_path());
  fs::rename(gear_file, moved);
  opened = read_document(codec, text, moved.parent_path(), true);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->warnings,
            Strings{"gear.vxtl: linked document found next to the document (" + moved.string() + ")"});
  EXPECT_EQ(opened->document.parts[1].link->path, moved.string());

  // Missing: the stub stays, with its name and link and no content.
  opened = read_document(codec, text, std::nullopt, true);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->warnings, Strings{"gear.vxtl: linked document not found (" + gear_file.string() + ")"});
  EXPECT_TRUE(opened->document.parts[1].features.empty());
  EXPECT_EQ(opened->document.parts[1].link, linked.link);
}

TEST_F(SaveOpen, LinkedDocumentsWithSeveralPartsAndCycles) {
  i18n::LanguageScope en(true);
  fs::path a_file = tmp.path() / "a.vxtl", b_file = tmp.path() / "b.vxtl";
  auto link_part = [](std::string name, const fs::path& file, std::string item) {
    doc::Part p;
    p.name = std::move(name);
    p.link = doc::Link{file.string(), std::move(item)};
    return p;
  };
  // B has two parts, and links back to A.
  doc::Document b = doc::new_document();
  b.parts[0].name = "Left";
  b.parts.push_back(link_part("Back", a_file, "Base"));
  put("b.vxtl", save(b, {}));
  doc::Document a = doc::new_document();
  a.parts[0].name = "Base";
  a.parts.push_back(link_part("Right", b_file, "Right"));
  a.parts.push_back(link_part("Right again", b_file, "Right"));
  a.parts.push_back(link_part("Left", b_file, "Left"));
  put("a.vxtl", save(a, {}));

  auto opened = read_document_file(codec, a_file);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  // The cycle back to A is met inside the read of B, whose own warnings are dropped: it is named as a ring
  // of files; the missing part of B is reported once for the two stubs that name it.
  EXPECT_EQ(opened->warnings,
            (Strings{"Right: part missing from the linked document b.vxtl", "ring of links: a.vxtl -> b.vxtl -> a.vxtl"}));
  EXPECT_EQ(opened->link_rings, (std::vector<LinkRing>{{a_file, b_file}}));
  EXPECT_EQ(opened->document.parts[3].link, (doc::Link{b_file.string(), "Left"}));
  EXPECT_EQ(link_loading_depth(), 0u);
}

// A document that links itself, and a ring of links, open with the linked part empty: each is said, in
// the warnings and among the unresolved links, with the reason found where the ring closed.
TEST_F(SaveOpen, LinkRingsAreNamedWithTheirReason) {
  i18n::LanguageScope en(true);
  auto link_part = [](std::string name, const fs::path& file, std::string item) {
    doc::Part p;
    p.name = std::move(name);
    p.link = doc::Link{file.string(), std::move(item)};
    return p;
  };
  const fs::path self_file = tmp.path() / "self.vxtl";
  doc::Document self = doc::new_document();
  self.parts.push_back(link_part("Mirror", self_file, "Mirror"));
  put("self.vxtl", save(self, {}));
  auto opened = read_document_file(codec, self_file);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_EQ(opened->warnings, Strings{"self.vxtl: circular link ignored"});
  EXPECT_EQ(opened->unresolved_links,
            (std::map<std::string, std::string>{{self_file.string(), "self.vxtl: circular link ignored"}}));

  // A -> B -> C -> A, each stub naming the next one's.
  const fs::path a_file = tmp.path() / "a.vxtl", b_file = tmp.path() / "b.vxtl", c_file = tmp.path() / "c.vxtl";
  const std::pair<const char*, fs::path> ring[] = {{"a.vxtl", b_file}, {"b.vxtl", c_file}, {"c.vxtl", a_file}};
  for (const auto& [file, next] : ring) {
    doc::Document d = doc::new_document();
    d.parts.push_back(link_part("Gear", next, "Gear"));
    put(file, save(d, {}));
  }
  opened = read_document_file(codec, a_file);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_EQ(opened->warnings, (Strings{"Gear: linked part empty (a.vxtl: circular link ignored)",
                                       "ring of links: a.vxtl -> b.vxtl -> c.vxtl -> a.vxtl"}));
  EXPECT_EQ(opened->unresolved_links,
            (std::map<std::string, std::string>{{b_file.string(), "a.vxtl: circular link ignored"}}));
  EXPECT_EQ(link_loading_depth(), 0u);
}

// A save that would write a file it cannot open again is refused, in the user's language.
TEST_F(SaveOpen, ADocumentThatWouldNotReadBackIsNotSaved) {
  doc::Document d = doc::new_document();
  DocumentCodec lossy = codec;
  lossy.document_to_value = [](const doc::Document& doc) {
    auto v = testing::fake_document(doc);
    v["active"] = nullptr;  // as a number that is not finite is written
    return v;
  };
  doc::Document cut = doc::new_document();
  cut.parts[0].name = "Bride \xc3";  // a name cut inside a character
  const struct {
    bool english;
    const DocumentCodec* with;
    const doc::Document* document;
    const char* start;
  } cases[] = {
      {true, &lossy, &d, "invalid JSON: the document would not read back: "},
      {false, &lossy, &d, "JSON invalide : le document ne se relirait pas : "},
      {true, &codec, &cut, "invalid JSON: a text of the document is not valid UTF-8"},
      {false, &codec, &cut, "JSON invalide : un texte du document n'est pas en UTF-8 valide"},
  };
  for (const auto& c : cases) {
    i18n::LanguageScope language(c.english);
    auto saved = save_document_file(*c.with, *c.document, {}, SaveOptions{}, std::nullopt);
    ASSERT_FALSE(saved) << c.start;
    EXPECT_EQ(persist_error_text(saved.error()).rfind(c.start, 0), 0u) << persist_error_text(saved.error());
  }
}

TEST_F(SaveOpen, KeptHistoryLimitAndEmptyJournal) {
  doc::Document d = doc::new_document();
  doc::UndoJournal h;
  for (std::uint32_t i = 1; i <= 5; ++i) edit(d, h, feature(i, "S" + std::to_string(i)));
  SaveOptions options;
  options.history_limit = 3;
  auto saved = save_document_file(codec, d, h, options, std::nullopt);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->history_steps, 3u);
  auto opened = read_document(codec, saved->text, std::nullopt, true);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->warnings.empty());
  EXPECT_EQ(opened->history.done.size(), 3u);

  options.keep_history = false;
  saved = save_document_file(codec, d, h, options, std::nullopt);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->history_steps, 0u);
  EXPECT_NE(saved->text.find("\"history\": {\n    \"done\": [],\n    \"undone\": []\n  }"), std::string::npos);
}

}  // namespace
}  // namespace vx::persist
