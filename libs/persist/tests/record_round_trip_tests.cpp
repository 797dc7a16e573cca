#include <gtest/gtest.h>

#include "doc-model/document/steps.hpp"
#include "persist/embedded_files.hpp"
#include "persist/journal_records.hpp"
#include "record/record.hpp"
#include "testing/temp_folder.hpp"

namespace vx::persist {
namespace {

using vx::testing::EnvScope;
using vx::testing::read_all;
using vx::testing::TempFolder;
using vx::testing::write_all;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

doc::Feature feature(std::uint32_t id, std::string name, doc::FeatureKind kind) {
  return doc::Feature(doc::feature_id(id), std::move(name), false, std::move(kind));
}

doc::FeatureKind import_of(std::string path, doc::FileFormat format) {
  doc::ImportFeature i;
  i.path = std::move(path);
  i.format = format;
  return doc::feature_kind::Import{i};
}

// The paths of the Import features: of the document's first part, or of the history's added features.
Strings import_paths(const doc::Part& part) {
  Strings out;
  for (const auto& f : part.features)
    if (const auto* i = std::get_if<doc::feature_kind::Import>(&f.kind)) out.push_back(i->value.path);
  return out;
}
Strings import_paths(const doc::StepList& steps) {
  Strings out;
  for (const auto& step : steps)
    if (const auto* add = std::get_if<doc::step::AddFeature>(&step))
      if (const auto* i = std::get_if<doc::feature_kind::Import>(&add->feature.kind)) out.push_back(i->value.path);
  return out;
}

// Sketch, extrusion, two imported model files (a STEP text and a binary STL) and a stored solid,
// parameters, an assembly, a drawing; a history over them.
struct Fixture {
  doc::Document document = doc::new_document();
  doc::UndoJournal history;
  Fixture(const std::string& step_file, const std::string& stl_file) {
    document.parameters = {{"d", "10 mm", doc::Unit::Length}};
    doc::ExtrudeFeature e;
    e.sketch = doc::feature_id(1);
    e.depth = 12.5;
    doc::SolidFeature s;
    s.brep = doc::make_brep_form(doc::Bytes{'D', 'B', 'R', 'e', 'p', 0xff}, 0xabcdef, true);
    EXPECT_TRUE(doc::apply_and_record(history, document,
                                      doc::step::AddFeature{{}, feature(1, "Esquisse1", doc::feature_kind::Sketch{}), {}}));
    EXPECT_TRUE(doc::apply_and_record(history, document,
                                      doc::step::AddFeature{{}, feature(2, "Extrusion1", doc::feature_kind::Extrude{e}), {}}));
    EXPECT_TRUE(doc::apply_and_record(
        history, document,
        doc::step::AddFeature{{}, feature(3, "Import1", import_of(step_file, doc::FileFormat::Step)), {}}));
    EXPECT_TRUE(doc::apply_and_record(
        history, document,
        doc::step::AddFeature{{}, feature(4, "Import2", import_of(stl_file, doc::FileFormat::Stl)), {}}));
    EXPECT_TRUE(doc::apply_and_record(history, document,
                                      doc::step::AddFeature{{}, feature(5, "Solide1", doc::feature_kind::Solid{s}), {}}));
    EXPECT_TRUE(doc::undo_history_step(history, document));
    doc::Assembly a;
    a.name = "Ensemble";
    doc::Component c;
    c.name = "Roue";
    c.source = doc::component_source::Part{0};
    a.components.push_back(c);
    document.assemblies.push_back(a);
    doc::Drawing d;
    d.name = "Plan";
    document.drawings.push_back(d);
    doc::Part& part = document.parts.front();
    part.simulation.material = doc::SimMaterial{"Acier", 210e9, 0.3, 7850.0, 235e6};
    part.simulation.topology.volume_fraction = 0.25;
    doc::Appearance look;
    look.name = "Laiton";
    look.finish = doc::Finish::Metal;
    look.roughness = 0.125f;
    part.appearance = look;
    look.name = "Chrome";
    part.appearances.push_back({doc::appearance_target::Body{}, look});
  }
};

class RecordRoundTrip : public ::testing::Test {
 protected:
  TempFolder tmp;
  EnvScope runtime{"XDG_RUNTIME_DIR", (tmp.path() / "run").string()};
  void SetUp() override { fs::create_directories(tmp.path() / "run"); }
};

TEST_F(RecordRoundTrip, SavedDocumentOpensToTheSameTextAndSavesIdentically) {
  i18n::LanguageScope en(true);
  const std::string step_bytes = "ISO-10303-21;\nHEADER;\nENDSEC;\nEND-ISO-10303-21;\n";
  const std::string stl_bytes("binary stl\0\xff\x80\x01\x02\x03 end", 20);  // not UTF-8: base64 in the file
  const fs::path models = tmp.path() / "models";
  fs::create_directories(models);
  const Strings originals = {(models / "bracket.step").string(), (models / "wheel.stl").string()};
  write_all(originals[0], step_bytes);
  write_all(originals[1], stl_bytes);
  const Strings original_bytes = {step_bytes, stl_bytes};
  for (const std::string& path : originals) note_imported_file(path);  // imported by the user

  Fixture f(originals[0], originals[1]);
  auto saved = save_document_file(f.document, f.history, kInteractiveSave, std::nullopt);
  ASSERT_TRUE(saved) << persist_error_text(saved.error());
  EXPECT_EQ(saved->embedded, originals);
  EXPECT_NE(saved->text.find("\"blobs\": [\n    {\n      \"id\": \"0000000000abcdef-6\""), std::string::npos)
      << saved->text.substr(0, 3000);
  EXPECT_NE(saved->text.find("\"encoding\": \"base64\""), std::string::npos);

  // With the originals gone, the imported files can only come back from the copies inside the file.
  fs::remove_all(models);
  auto opened = read_document(saved->text, std::nullopt, true);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_EQ(opened->warnings, (Strings{"bracket.step: restored from the copy embedded in the document",
                                       "wheel.stl: restored from the copy embedded in the document"}));

  // Opening points the document and its history at the restored files: same names, same bytes, in the
  // private folder.
  const Strings restored = import_paths(opened->document.parts.front());
  ASSERT_EQ(restored.size(), 2u);
  const std::string private_root = (tmp.path() / "run" / "vextrel" / "fichiers").string() + "/";
  for (std::size_t i = 0; i < restored.size(); ++i) {
    EXPECT_NE(restored[i], originals[i]);
    EXPECT_EQ(restored[i].rfind(private_root, 0), 0u) << restored[i];
    EXPECT_EQ(fs::path(restored[i]).filename(), fs::path(originals[i]).filename());
    EXPECT_EQ(read_all(restored[i]), original_bytes[i]) << restored[i];
  }
  EXPECT_EQ(import_paths(opened->history.done), restored);

  // The debug text is compared with the saved document's once its paths are the restored ones, since
  // that replacement is the only change opening is meant to make.
  doc::Document expected = f.document;
  std::size_t next = 0;
  for (auto& feature : expected.parts.front().features)
    if (auto* i = std::get_if<doc::feature_kind::Import>(&feature.kind)) i->value.path = restored.at(next++);
  EXPECT_EQ(record::text_form(opened->document), record::text_form(expected));
  ASSERT_EQ(opened->history.done.size(), f.history.done.size());
  EXPECT_EQ(opened->history.undone, f.history.undone);

  // Saving the opened document gives the first file with each original path (as a JSON string: in the
  // Import features, their history steps and the embedded copies' records) replaced by its restored path,
  // and no other byte changed: the copies are embedded again from the restored files under the same
  // names, sizes and encodings.
  auto again = save_document_file(opened->document, opened->history, kInteractiveSave, std::nullopt);
  ASSERT_TRUE(again) << persist_error_text(again.error());
  EXPECT_EQ(again->embedded, restored);
  std::string expected_text = saved->text;
  for (std::size_t i = 0; i < originals.size(); ++i) {
    const std::string from = '"' + originals[i] + '"', to = '"' + restored[i] + '"';
    for (auto at = expected_text.find(from); at != std::string::npos; at = expected_text.find(from, at + to.size()))
      expected_text.replace(at, from.size(), to);
  }
  EXPECT_EQ(again->text, expected_text);

  // That second file is a fixed point: its paths name files that exist, so opening replaces and restores
  // nothing, gives the same debug text and history, and saving it again is byte-identical.
  auto reopened = read_document(again->text, std::nullopt, true);
  ASSERT_TRUE(reopened) << persist_error_text(reopened.error());
  EXPECT_TRUE(reopened->warnings.empty()) << reopened->warnings.front();
  EXPECT_EQ(record::text_form(reopened->document), record::text_form(opened->document));
  EXPECT_EQ(reopened->history.done, opened->history.done);
  EXPECT_EQ(reopened->history.undone, opened->history.undone);
  auto third = save_document_file(reopened->document, reopened->history, kInteractiveSave, std::nullopt);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->text, again->text);
}

TEST_F(RecordRoundTrip, EnvelopeAndJournalReadingErrors) {
  auto open = [&](const char* body) {
    std::string text = std::string(R"({"format": "Vextrel", "schema_version": 3, )") + body + "}";
    auto r = read_document(text, std::nullopt, true);
    return r ? std::string("ok") : persist_error_text(r.error());
  };
  i18n::LanguageScope en(true);
  EXPECT_EQ(open(R"("history": {})"), "inconsistent document: missing field: document");
  EXPECT_EQ(open(R"("document": {})"), "inconsistent document: missing field: parts (in the document)");
  EXPECT_EQ(open(R"("document": {"parts": []})"), "inconsistent document: no part");
  // Histories that do not read are dropped with a warning; the document opens.
  EXPECT_EQ(open(R"("document": {"parts": [{"name": "P", "features": [], "next_id": 1}]}, "history": null)"), "ok");
  EXPECT_EQ(open(R"("document": {"parts": [{"name": "P", "features": [], "next_id": 1}]},
                    "history": {"done": [{"label": "x", "step": "AddFeature"}]})"),
            "ok");
  EXPECT_EQ(open(R"("document": {"parts": [{"name": "P", "features": [], "next_id": 1}]},
                    "history": {"done": [{"label": "x", "step": {"MoveFeature": [7, 2, null, 0]}}]})"),
            "ok");
}

// The file written straight to the disk, step by step, holds the very text the whole document and
// history trees lay out (blobs in the order the history, then the document, first name them), and reads
// back to the same records; a step that would not read back stops the write and leaves the previous file.
TEST_F(RecordRoundTrip, TheFileWrittenStepByStepIsTheTextOfTheWholeTrees) {
  i18n::LanguageScope en(true);
  Fixture f((tmp.path() / "a.step").string(), (tmp.path() / "b.stl").string());
  const auto solid = [](std::uint64_t hash, doc::Bytes bytes) {
    doc::SolidFeature s;
    s.brep = doc::make_brep_form(std::move(bytes), hash, false);
    return doc::feature_kind::Solid{s};
  };
  // A stored solid in the document alone, one in both, one in the redo list alone.
  f.document.parts.front().features.push_back(feature(8, "Solide2", solid(0x5678, {'O', 'w', 'n'})));
  ASSERT_TRUE(doc::edit_parameters(f.history, f.document, doc::Scope::Global,
                                   {{"d", "12 mm", doc::Unit::Length}, {"e", "d * [1, 2]", doc::Unit::Length}}, false));
  ASSERT_TRUE(
      doc::apply_and_record(f.history, f.document,
                            doc::step::AddFeature{{}, feature(9, "Solide3", solid(0x1234, {'B', 'o', 't', 'h'})), {}}));
  ASSERT_TRUE(doc::apply_and_record(
      f.history, f.document,
      doc::step::AddFeature{{}, feature(10, "Solide4", solid(0x9abc, {'R', 'e', 'd', 'o'})), {}}));
  ASSERT_TRUE(doc::undo_history_step(f.history, f.document));
  const doc::Journal journal = journal_for_saving(f.history, kAutosave);
  ASSERT_EQ(journal.done.size(), 6u);
  ASSERT_EQ(journal.undone.size(), 1u);

  EnvelopeContent whole;
  nlohmann::json document, history;
  {
    doc::BlobWriteScope collecting;
    history = record::to_value(journal);
    document = record::to_value(f.document);
    for (const auto& [id, bytes] : collecting.take())
      whole.blobs.push_back(stored_blob_from_bytes(id, {reinterpret_cast<const char*>(bytes->data()), bytes->size()}));
  }
  ASSERT_EQ(whole.blobs.size(), 3u);
  const auto expected = envelope_text_of(whole, document, history);
  ASSERT_TRUE(expected);

  const auto in_memory = write_document(f.document, journal, kAutosave, std::nullopt);
  ASSERT_TRUE(in_memory) << persist_error_text(in_memory.error());
  EXPECT_EQ(in_memory->text, *expected);
  const fs::path copy = tmp.path() / "doc-1.vxtl";
  const auto streamed = write_document_file(f.document, history_refs(journal), kAutosave, std::nullopt, copy, 0600);
  ASSERT_TRUE(streamed) << persist_error_text(streamed.error());
  EXPECT_EQ(streamed->history_steps, 7u);
  EXPECT_EQ(read_all(copy), *expected);
  auto opened = read_document_file(copy);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_EQ(record::text_form(opened->document), record::text_form(f.document));
  EXPECT_EQ(opened->history.done, f.history.done);
  EXPECT_EQ(opened->history.undone, f.history.undone);

  // The window's save goes the same way, its history shared with the journal, and the file it replaces
  // keeps its permissions.
  const fs::path saved = tmp.path() / "bracket.vxtl";
  write_all(saved, "old");
  fs::permissions(saved, fs::perms(0640));
  ASSERT_TRUE(save_document_to_file(f.document, f.history, kAutosave, std::nullopt, saved));
  EXPECT_EQ(read_all(saved), *expected);
  EXPECT_EQ(fs::status(saved).permissions() & fs::perms::mask, fs::perms(0640));

  // Not finite, the depth is written as null, which the reader refuses.
  doc::Journal broken = journal;
  doc::ExtrudeFeature e;
  e.sketch = doc::feature_id(1);
  e.depth = std::numeric_limits<double>::quiet_NaN();
  broken.undone.emplace_back("Extrusion3",
                             doc::step::AddFeature{{}, feature(7, "Extrusion3", doc::feature_kind::Extrude{e}), {}});
  const auto refused = write_document_file(f.document, history_refs(broken), kAutosave, std::nullopt, copy, 0600);
  ASSERT_FALSE(refused);
  const std::string why = persist_error_text(refused.error());
  EXPECT_EQ(why.rfind("invalid JSON: the document would not read back: ", 0), 0u) << why;
  EXPECT_NE(why.find("(at history, redo step 2, at step.AddFeature.feature.kind.Extrude.depth)"), std::string::npos)
      << why;
  EXPECT_EQ(read_all(copy), *expected);
  for (const auto& entry : fs::directory_iterator(tmp.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A document whose records lack a field or hold a value of the wrong kind is refused in the user's words:
// which field, of which record, and what it holds instead, never the record engine's own terms.
TEST_F(RecordRoundTrip, RefusedRecordsAreNamedInPlainWords) {
  const auto open = [](const std::string& document) {
    const std::string text = R"({"format": "Vextrel", "schema_version": 3, "document": )" + document + "}";
    auto r = read_document(text, std::nullopt, true);
    return r ? std::string("ok") : persist_error_text(r.error());
  };
  const auto with_feature = [](const std::string& kind) {
    return R"({"parts": [{"name": "P", "features": [{"id": 1, "name": "B", "kind": )" + kind + R"(}], "next_id": 2}]})";
  };
  const struct {
    std::string document, english, french;
  } cases[] = {
      {R"({"parts": [{"name": "P", "features": [], "next_id": 1}], "parameters": [{"name": "d", "expression": "1"}]})",
       "inconsistent document: missing field: unit (in parameter 1)",
       "document incoherent : champ manquant : unit (dans le parametre 1)"},
      {with_feature(R"({"Primitive": {"shape": {"Box": {"width": 1}}}})"),
       "inconsistent document: missing field: depth (in part 1, feature 1, at kind.Primitive.shape.Box)",
       "document incoherent : champ manquant : depth (dans la piece 1, la fonction 1, en kind.Primitive.shape.Box)"},
      {with_feature(R"({"Primitive": 5})"),
       "inconsistent document: the integer 5 where an object is expected (in part 1, feature 1, at kind.Primitive)",
       "document incoherent : l'entier 5 au lieu d'un objet (dans la piece 1, la fonction 1, en kind.Primitive)"},
      {with_feature(R"({"Primitive": {"shape": {"Boxx": {}}}})"),
       "inconsistent document: unknown kind: Boxx (in part 1, feature 1, at kind.Primitive.shape)",
       "document incoherent : genre inconnu : Boxx (dans la piece 1, la fonction 1, en kind.Primitive.shape)"},
      {R"({"parts": [{"name": "P", "features": [], "next_id": 1}], "active": -1})",
       "inconsistent document: the integer -1 where a whole number of 0 or more is expected (at active)",
       "document incoherent : l'entier -1 au lieu d'un entier positif ou nul (en active)"},
      {R"({"parts": [{"name": "P", "features": [{"id": 1.5, "name": "B", "kind": "Sketch"}], "next_id": 2}]})",
       "inconsistent document: the number 1.5 where a whole number of 0 or more is expected (in part 1, feature 1, at id)",
       "document incoherent : le nombre 1.5 au lieu d'un entier positif ou nul (dans la piece 1, la fonction 1, en id)"},
      {R"({"parts": [{"name": "P", "features": [], "next_id": "x"}]})",
       "inconsistent document: the text \"x\" where a whole number of 0 or more is expected (in part 1, at next_id)",
       "document incoherent : le texte \"x\" au lieu d'un entier positif ou nul (dans la piece 1, en next_id)"},
      {"{}", "inconsistent document: missing field: parts (in the document)",
       "document incoherent : champ manquant : parts (dans le document)"},
      // Lists of the wrong length, and records written as the list of their fields.
      {with_feature(R"({"Primitive": {"shape": {"Box": {"width": 1, "depth": 1, "height": 1}}, "translation": [0, 0, 0, 0]}})"),
       "inconsistent document: a list of 4 values where a shorter list is expected (in part 1, feature 1, at "
       "kind.Primitive.translation)",
       "document incoherent : une liste de 4 valeurs au lieu d'une liste plus courte (dans la piece 1, la fonction 1, en "
       "kind.Primitive.translation)"},
      {with_feature(R"({"Primitive": {"shape": {"Box": {"width": 1, "depth": 1, "height": 1}}, "translation": [0]}})"),
       "inconsistent document: a list of 1 value where a list of 3 values is expected (in part 1, feature 1, at "
       "kind.Primitive.translation)",
       "document incoherent : une liste de 1 valeur au lieu d'une liste de 3 valeurs (dans la piece 1, la fonction 1, en "
       "kind.Primitive.translation)"},
      {R"({"parts": [{"name": "P", "features": [], "next_id": 1}], "parameters": [["d"]]})",
       "inconsistent document: a list of 1 value where a list of 3 values is expected (in parameter 1)",
       "document incoherent : une liste de 1 valeur au lieu d'une liste de 3 valeurs (dans le parametre 1)"},
      {R"({"parts": [{"name": "P", "features": [], "next_id": 1}], "parameters": [["d", "1", "Length", 1]]})",
       "inconsistent document: a list of 4 values where a shorter list is expected (in parameter 1)",
       "document incoherent : une liste de 4 valeurs au lieu d'une liste plus courte (dans le parametre 1)"},
  };
  for (const auto& c : cases) {
    for (const bool english : {true, false}) {
      const i18n::LanguageScope language(english);
      EXPECT_EQ(open(c.document), english ? c.english : c.french);
    }
  }
}

}  // namespace
}  // namespace vx::persist
