#include <gtest/gtest.h>

#include "doc-model/steps.hpp"
#include "persist/journal_records.hpp"

namespace vx::persist {
namespace {

doc::Feature feature(std::uint32_t id, std::string name, doc::FeatureKind kind) {
  doc::Feature f;
  f.id = doc::feature_id(id);
  f.name = std::move(name);
  f.kind = std::move(kind);
  return f;
}

// Sketch, extrusion and a stored solid, parameters, an assembly, a drawing; a history over them.
struct Fixture {
  doc::Document document = doc::new_document();
  doc::UndoJournal history;
  Fixture() {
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
    EXPECT_TRUE(doc::apply_and_record(history, document,
                                      doc::step::AddFeature{{}, feature(3, "Solide1", doc::feature_kind::Solid{s}), {}}));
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

TEST(RecordRoundTrip, SavedDocumentOpensToTheSameTextAndSavesIdentically) {
  Fixture f;
  auto saved = save_document_file(f.document, f.history, kInteractiveSave, std::nullopt);
  ASSERT_TRUE(saved) << persist_error_text(saved.error());
  EXPECT_NE(saved->text.find("\"blobs\": [\n    {\n      \"id\": \"0000000000abcdef-6\""), std::string::npos)
      << saved->text.substr(0, 3000);
  auto opened = read_document(saved->text, std::nullopt, true);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_TRUE(opened->warnings.empty()) << opened->warnings.front();
  EXPECT_EQ(document_text(opened->document), document_text(f.document));
  EXPECT_EQ(opened->history.done, f.history.done);
  EXPECT_EQ(opened->history.undone, f.history.undone);
  auto again = save_document_file(opened->document, opened->history, kInteractiveSave, std::nullopt);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->text, saved->text);
}

TEST(RecordRoundTrip, EnvelopeAndJournalReadingErrors) {
  auto open = [&](const char* body) {
    std::string text = std::string(R"({"format": "Vextrel", "schema_version": 3, )") + body + "}";
    auto r = read_document(text, std::nullopt, true);
    return r ? std::string("ok") : persist_error_text(r.error());
  };
  i18n::LanguageScope en(true);
  EXPECT_EQ(open(R"("history": {})"), "invalid JSON: missing field `document`");
  EXPECT_EQ(open(R"("document": {})"), "invalid JSON: missing field `parts`");
  EXPECT_EQ(open(R"("document": {"parts": []})"), "inconsistent document: no part");
  EXPECT_EQ(open(R"("document": {"parts": [{"name": "P", "features": [], "next_id": 1}]}, "history": null)"),
            "invalid JSON: invalid type: null, expected struct Journal");
  EXPECT_EQ(open(R"("document": {"parts": [{"name": "P", "features": [], "next_id": 1}]},
                    "history": {"done": [{"label": "x", "step": "AddFeature"}]})"),
            "invalid JSON: invalid type: unit variant, expected newtype variant");
  EXPECT_EQ(open(R"("document": {"parts": [{"name": "P", "features": [], "next_id": 1}]},
                    "history": {"done": [{"label": "x", "step": {"MoveFeature": [7, 2, null, 0]}}]})"),
            "ok");
}

}  // namespace
}  // namespace vx::persist
