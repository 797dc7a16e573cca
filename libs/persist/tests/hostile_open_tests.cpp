// Opening hand-made documents that try to make the opener do too much work, read the wrong files or lose
// the model over a damaged history.
#include <gtest/gtest.h>

#include <unistd.h>

#include "doc-model/document/steps.hpp"
#include "persist/atomic_write.hpp"
#include "persist/document_io.hpp"
#include "persist/journal_records.hpp"
#include "persist/tests/fake_codec.hpp"
#include "record/json.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "testing/temp_folder.hpp"

namespace vx::persist {
namespace {

using testing::fake_codec;
using testing::feature;
using testing::import_of;
using vx::testing::EnvScope;
using vx::testing::TempFolder;
using vx::testing::write_all;
using Json = nlohmann::json;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

doc::FeatureKind extrude_of(std::uint32_t sketch) {
  doc::ExtrudeFeature e;
  e.sketch = doc::feature_id(sketch);
  return doc::feature_kind::Extrude{e};
}
doc::Part link_part(std::string name, std::string path, std::string item) {
  doc::Part p;
  p.name = std::move(name);
  p.link = doc::Link{std::move(path), std::move(item)};
  return p;
}

// Changes the working folder for its lifetime: relative paths must never be read from there.
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() { fs::current_path(old_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path old_;
};

class HostileOpen : public ::testing::Test {
 protected:
  TempFolder tmp;
  EnvScope runtime{"XDG_RUNTIME_DIR", (tmp.path() / "run").string()};
  DocumentCodec codec = fake_codec();
  void SetUp() override { fs::create_directories(tmp.path() / "run"); }

  std::string save(const DocumentCodec& with, const doc::Document& d) {
    auto saved = save_document_file(with, d, {}, SaveOptions{}, std::nullopt);
    EXPECT_TRUE(saved) << (saved ? "" : persist_error_text(saved.error()));
    return saved ? saved->text : std::string();
  }
  fs::path put(const fs::path& relative, const std::string& text) {
    fs::path p = tmp.path() / relative;
    fs::create_directories(p.parent_path());
    EXPECT_TRUE(write_file_atomically(text, p));
    return p;
  }
};

TEST_F(HostileOpen, AFeatureThatNamesItselfIsRefused) {
  i18n::LanguageScope en(true);
  doc::Document d = doc::new_document();
  d.parts[0].features = {feature(1, "Esquisse1"), feature(2, "Extrusion1", extrude_of(2))};
  d.parts[0].next_id = 3;
  // Saved as is: the edits refuse such a feature, so only a hand-made file holds one.
  auto refused = read_document(codec, save(codec, d), std::nullopt, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(persist_error_text(refused.error()), "inconsistent document: Part1: Extrusion1: refers to itself");
}

TEST_F(HostileOpen, DiamondLinksReadEachFileOnce) {
  i18n::LanguageScope en(true);
  // Level k has two documents, each linking both documents of level k + 1: the paths through the links
  // double at each level, the files do not.
  constexpr int depth = 12;
  auto file = [&](int level, char side) { return tmp.path() / ("l" + std::to_string(level) + side + ".vxtl"); };
  for (int level = depth; level >= 1; --level) {
    for (char side : {'a', 'b'}) {
      doc::Document d = doc::new_document();
      d.parts[0].name = "P";
      d.parts[0].features = {feature(1, std::string("Esquisse") + side)};
      if (level < depth) {
        d.parts.push_back(link_part("A", file(level + 1, 'a').string(), "P"));
        d.parts.push_back(link_part("B", file(level + 1, 'b').string(), "P"));
      }
      write_all(file(level, side), save(codec, d));
    }
  }
  doc::Document top = doc::new_document();
  top.parts.push_back(link_part("A", file(1, 'a').string(), "P"));
  top.parts.push_back(link_part("B", file(1, 'b').string(), "P"));

  int reads = 0;
  DocumentCodec counting = codec;
  counting.read_envelope = [&](nlohmann::json v) {
    ++reads;
    return codec.read_envelope(std::move(v));
  };
  auto opened = read_document(counting, save(codec, top), tmp.path(), true);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_TRUE(opened->warnings.empty());
  EXPECT_EQ(opened->document.parts[2].link->path, file(1, 'b').string());
  EXPECT_EQ(opened->document.parts[2].features, (std::vector<doc::Feature>{feature(1, "Esquisseb")}));
  EXPECT_EQ(reads, 1 + 2 * depth);

  // The next open reads them again: what was read lives for one open only.
  reads = 0;
  ASSERT_TRUE(read_document(counting, save(codec, top), tmp.path(), true));
  EXPECT_EQ(reads, 1 + 2 * depth);
}

TEST_F(HostileOpen, RelativePathsAreTakenFromTheDocumentsFolderOnly) {
  i18n::LanguageScope en(true);
  fs::path docs = tmp.path() / "docs";
  fs::path decoys = tmp.path() / "cwd";
  put("docs/models/bracket.step", "solid");
  put("cwd/models/other.step", "decoy");
  doc::Document gear = doc::new_document();
  gear.parts[0].name = "Gear";
  put("docs/lib/gear.vxtl", save(codec, gear));
  put("cwd/lib/wheel.vxtl", save(codec, gear));

  doc::Document d = doc::new_document();
  d.parts[0].features = {feature(1, "Import1", import_of("models/bracket.step")),
                         feature(2, "Import2", import_of("models/other.step"))};
  d.parts.push_back(link_part("Gear", "lib/gear.vxtl", "Gear"));
  d.parts.push_back(link_part("Wheel", "lib/wheel.vxtl", "Gear"));
  const std::string text = save(codec, d);

  WorkingFolder cwd(decoys);
  auto opened = read_document(codec, text, docs, true);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  const auto& features = opened->document.parts[0].features;
  // Found inside the document's folder: the import reads it by its full path, without a warning.
  EXPECT_EQ(std::get<doc::feature_kind::Import>(features[0].kind).value.path, (docs / "models/bracket.step").string());
  // Only in the working folder: not found.
  EXPECT_EQ(std::get<doc::feature_kind::Import>(features[1].kind).value.path, "models/other.step");
  // A relative link found where it says stays relative, so that the folder can move as a whole.
  EXPECT_EQ(opened->document.parts[1].link->path, "lib/gear.vxtl");
  EXPECT_EQ(opened->document.parts[1].name, "Gear");
  EXPECT_TRUE(opened->document.parts[2].features.empty());
  EXPECT_EQ(opened->warnings, (Strings{"wheel.vxtl: linked document not found (lib/wheel.vxtl)",
                                       "other.step: imported file not found (models/other.step)"}));

  // Without a folder a relative path names nothing.
  opened = read_document(codec, text, std::nullopt, true);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->document.parts[1].features.empty());
  EXPECT_EQ(opened->warnings.size(), 4u);
}

TEST_F(HostileOpen, DocumentsAboveTheSizeLimitAreRefusedBeforeParsing) {
  i18n::LanguageScope en(true);
  const std::string text = save(codec, doc::new_document());
  fs::path file = put("big.vxtl", text);
  set_document_size_limit(64);
  auto refused_file = read_document_file(codec, file);
  auto refused_bytes = read_document(codec, text, std::nullopt, true);
  set_document_size_limit(kDefaultDocumentSizeLimit);
  ASSERT_FALSE(refused_file);
  EXPECT_EQ(persist_error_text(refused_file.error()),
            "document too large: " + std::to_string(text.size()) + " bytes (limit 64 bytes)");
  ASSERT_FALSE(refused_bytes);
  EXPECT_TRUE(std::holds_alternative<persist_error::TooLarge>(refused_bytes.error()));
  EXPECT_TRUE(read_document_file(codec, file));
}

// The real records: a damaged undo step costs the history, not the document; a wrong type says where.
TEST_F(HostileOpen, ABadUndoStepDropsTheHistoryAndTypeErrorsSayWhere) {
  i18n::LanguageScope en(true);
  doc::Document d = doc::new_document();
  doc::UndoJournal h;
  ASSERT_TRUE(doc::apply_and_record(h, d, doc::step::AddFeature{{}, feature(1, "Esquisse1"), {}}));
  auto saved = save_document_file(d, h, SaveOptions{}, std::nullopt);
  ASSERT_TRUE(saved);
  auto value = record::parse(saved->text);
  ASSERT_TRUE(value);
  ASSERT_EQ((*value)["history"]["done"].size(), 1u);

  Json bad_step = *value;
  bad_step["history"]["done"][0] = Json{{"ReplaceAssembly", {{"after", nullptr}}}};
  auto opened = read_document(record::to_compact(bad_step), std::nullopt, true);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_EQ(opened->document, d);
  EXPECT_TRUE(opened->history.done.empty());
  EXPECT_EQ(opened->warnings, Strings{"undo history inconsistent with the document: ignored"});

  Json bad_document = *value;
  bad_document["document"]["parts"][0]["features"][0]["name"] = 7;
  auto refused = read_document(record::to_compact(bad_document), std::nullopt, true);
  ASSERT_FALSE(refused);
  const std::string text = persist_error_text(refused.error());
  EXPECT_NE(text.find(" at document.parts[0].features[0].name"), std::string::npos) << text;
}

}  // namespace
}  // namespace vx::persist
