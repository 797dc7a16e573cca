// Opening hand-made documents that try to make the opener do too much work, read the wrong files or lose
// the model over a damaged history.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>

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
  // The edits refuse such a feature and a save would not write it, so only a hand-made file holds one.
  auto unsaved = save_document_file(codec, d, {}, SaveOptions{}, std::nullopt);
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(persist_error_text(unsaved.error()),
            "inconsistent document: the document would not read back: Part1: Extrusion1: refers to itself");
  std::get<doc::feature_kind::Extrude>(d.parts[0].features[1].kind).value.sketch = doc::feature_id(1);
  std::string text = save(codec, d);
  const std::size_t at = text.find("\"sketch\": 1");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 12, "\"sketch\": 2");
  auto refused = read_document(codec, text, std::nullopt, true);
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

// A counter at or below an id in use would hand it out again: a document opened to be edited gets its
// counters raised above every id, with a warning; one with no id left is refused. (The assemblies'
// counters go the same way; the cli case opens a whole document.)
TEST_F(HostileOpen, IdCountersBelowTheIdsInUseAreRaisedWhenOpenedForEditing) {
  i18n::LanguageScope en(true);
  doc::Document d = doc::new_document();
  d.parts[0].features = {feature(1, "Esquisse1"), feature(5, "Esquisse2")};
  d.parts[0].next_id = 2;
  auto opened = open_for_editing(read_document(codec, save(codec, d), std::nullopt, true));
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_EQ(opened->document.parts[0].next_id, 6u);
  EXPECT_EQ(opened->warnings, (Strings{"Part1: id counter 2 raised to 6 (ids already in use)"}));
  d.parts[0].features[1].id = doc::feature_id(std::numeric_limits<std::uint32_t>::max());
  auto full = open_for_editing(read_document(codec, save(codec, d), std::nullopt, true));
  ASSERT_FALSE(full);
  EXPECT_EQ(persist_error_text(full.error()), "inconsistent document: Part1: no free id left");
}

// Parts that share one name, as `rename` never lets them: the document opened to be edited gives the
// later ones free names and says so, the first few one by one; 20,000 of one name are renamed at once.
TEST_F(HostileOpen, PartsSharingANameAreRenamedWhenOpenedForEditing) {
  i18n::LanguageScope en(true);
  doc::Document d = doc::new_document();
  d.parts[0].name = "s1";
  d.parts.push_back(d.parts[0]);
  d.parts.push_back(d.parts[0]);
  d.parts[2].name = "s1 (2)";
  d.parts.push_back(d.parts[0]);
  auto opened = open_for_editing(read_document(codec, save(codec, d), std::nullopt, true));
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  Strings names;
  for (const auto& p : opened->document.parts) names.push_back(p.name);
  EXPECT_EQ(names, (Strings{"s1", "s1 (3)", "s1 (2)", "s1 (4)"}));
  EXPECT_EQ(opened->warnings, (Strings{R"x(part "s1": name already taken, renamed "s1 (3)")x",
                                       R"x(part "s1": name already taken, renamed "s1 (4)")x"}));

  doc::Document many = doc::new_document();
  many.parts[0].name = "s1";
  many.parts.resize(20000, many.parts[0]);
  auto all = open_for_editing(read_document(codec, save(codec, many), std::nullopt, true));
  ASSERT_TRUE(all);
  std::set<std::string> distinct;
  for (const auto& p : all->document.parts) distinct.insert(p.name);
  EXPECT_EQ(distinct.size(), 20000u);
  EXPECT_EQ(all->document.parts.back().name, "s1 (20000)");
  ASSERT_EQ(all->warnings.size(), 11u);
  EXPECT_EQ(all->warnings.back(), "and 19989 more renamed");
}

// What is no file to read says so (a FIFO would be waited on, a NUL byte would cut the path short), and a
// save clears the temporary files an interrupted save left, keeping the fresh ones and all others.
TEST_F(HostileOpen, PathsThatAreNoFileAndTemporariesLeftBehind) {
  i18n::LanguageScope en(true);
  const fs::path fifo = tmp.path() / "pipe.vxtl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto piped = read_document_file(codec, fifo);
  ASSERT_FALSE(piped);
  EXPECT_EQ(persist_error_text(piped.error()), "cannot access the file: not a regular file");
  auto nul = read_document_file(codec, tmp.path() / std::string("a\0b.vxtl", 8));
  ASSERT_FALSE(nul);
  EXPECT_EQ(persist_error_text(nul.error()), "cannot access the file: path refused, it holds a NUL byte");

  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : {"a.vxtl.tmp-Ab12Cd", "b.vxtl.tmp-zz99zz", "fresh.vxtl.tmp-Ab12Cd", "c.txt.tmp-Ab12Cd",
                           "d.vxtl.tmp-Ab1", "d.vxtl"}) {
    put(name, "x");
    if (std::string_view(name) != "fresh.vxtl.tmp-Ab12Cd") fs::last_write_time(tmp.path() / name, old);
  }
  EXPECT_EQ(remove_stale_save_temporaries(tmp.path()), 2u);
  EXPECT_FALSE(fs::exists(tmp.path() / "a.vxtl.tmp-Ab12Cd"));
  EXPECT_FALSE(fs::exists(tmp.path() / "b.vxtl.tmp-zz99zz"));
  for (const char* kept : {"fresh.vxtl.tmp-Ab12Cd", "c.txt.tmp-Ab12Cd", "d.vxtl.tmp-Ab1", "d.vxtl"})
    EXPECT_TRUE(fs::exists(tmp.path() / kept)) << kept;
}

// Links to what is no document: each part stays a stub with its link, the link is listed as unresolved
// with why, and the open's warnings name it; nothing waits on the FIFO.
TEST_F(HostileOpen, LinksThatCannotBeReadStayUnresolvedWithTheirReason) {
  i18n::LanguageScope en(true);
  const fs::path fifo = tmp.path() / "pipe.vxtl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(tmp.path() / "folder.vxtl");
  put("text.vxtl", "root:x:0:0:root:/root:/bin/bash\n");
  doc::Document d = doc::new_document();
  const std::vector<std::pair<std::string, std::string>> links{
      {"Text", (tmp.path() / "text.vxtl").string()},  {"Pipe", fifo.string()},
      {"Folder", (tmp.path() / "folder.vxtl").string()}, {"Device", "/dev/zero"},
      {"Missing", (tmp.path() / "none.vxtl").string()}, {"Nul", std::string("a\0b.vxtl", 8)}};
  for (const auto& [name, path] : links) d.parts.push_back(link_part(name, path, name));
  auto opened = read_document(codec, save(codec, d), tmp.path(), true);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  ASSERT_EQ(opened->document.parts.size(), links.size() + 1);
  ASSERT_EQ(opened->unresolved_links.size(), links.size());
  for (std::size_t k = 0; k < links.size(); ++k) {
    const doc::Part& part = opened->document.parts[k + 1];
    ASSERT_TRUE(part.link) << links[k].first;
    EXPECT_EQ(part.link->path, links[k].second);
    EXPECT_TRUE(part.features.empty());
    ASSERT_TRUE(opened->unresolved_links.contains(links[k].second)) << links[k].first;
  }
  const auto why = [&](std::size_t k) { return opened->unresolved_links.at(links[k].second); };
  EXPECT_NE(why(0).find("text.vxtl: "), std::string::npos) << why(0);
  EXPECT_EQ(why(1), "pipe.vxtl: linked document refused, it is a named pipe (" + fifo.string() + ")");
  EXPECT_EQ(why(2).rfind("folder.vxtl: linked document not found (", 0), 0u) << why(2);
  EXPECT_EQ(why(3), "zero: linked document refused, it is a device (/dev/zero)");
  EXPECT_EQ(why(4).rfind("none.vxtl: linked document not found (", 0), 0u) << why(4);
  EXPECT_NE(why(5).find("linked document refused, its path holds a NUL byte (a\\0b.vxtl)"), std::string::npos) << why(5);
  for (std::size_t k = 0; k < links.size(); ++k)
    EXPECT_NE(std::find(opened->warnings.begin(), opened->warnings.end(), why(k)), opened->warnings.end()) << why(k);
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
  EXPECT_EQ(text, "inconsistent document: the integer 7 where a text is expected (in part 1, feature 1, at name)");
}

// A history longer than any save writes (a save keeps the newest kHistoryLimit steps) keeps its newest
// steps, said with the count found; the steps kept still undo back to where they began.
TEST_F(HostileOpen, AHistoryLongerThanASaveWritesKeepsItsNewestSteps) {
  i18n::LanguageScope en(true);
  constexpr std::uint32_t kSteps = kHistoryLimit + 40;
  doc::Document d = doc::new_document();
  doc::UndoJournal h;
  ASSERT_TRUE(doc::apply_and_record(h, d, doc::step::AddFeature{{}, feature(1, "Esquisse1"), {}}));
  // Each extrusion refers to the first sketch, as a long real history would.
  for (std::uint32_t id = 2; id <= kSteps; ++id)
    ASSERT_TRUE(doc::apply_and_record(
        h, d, doc::step::AddFeature{{}, feature(id, "Extrusion" + std::to_string(id), extrude_of(1)), {}}));
  ASSERT_TRUE(doc::undo_history_step(h, d));
  SaveOptions everything;
  everything.history_limit = kSteps;
  auto saved = save_document_file(d, h, everything, std::nullopt);
  ASSERT_TRUE(saved);

  auto opened = read_document(saved->text, std::nullopt, true);
  ASSERT_TRUE(opened) << persist_error_text(opened.error());
  EXPECT_EQ(opened->document, d);
  EXPECT_EQ(opened->warnings,
            Strings{"history of " + std::to_string(kSteps - 1) + " steps: only the last 500 are kept"});
  EXPECT_EQ(opened->history.done.size(), kHistoryLimit);
  EXPECT_EQ(opened->history.undone.size(), 1u);
  doc::Document back = opened->document;
  while (doc::undo_history_step(opened->history, back)) {
  }
  EXPECT_EQ(back.parts[0].features.size(), kSteps - 1 - kHistoryLimit);

  // Up to the limit nothing is cut or said.
  everything.history_limit = kHistoryLimit;
  auto within = read_document(save_document_file(d, h, everything, std::nullopt)->text, std::nullopt, true);
  ASSERT_TRUE(within);
  EXPECT_TRUE(within->warnings.empty());
  EXPECT_EQ(within->history.done.size(), kHistoryLimit);
}

// A placement beyond any model, and a file whose outermost object writes a key twice (the parse keeps
// the last, so the document would open without what the first held): refused, each named.
TEST_F(HostileOpen, PlacementsNoModelCanHaveAndRepeatedTopLevelKeysAreRefused) {
  i18n::LanguageScope en(true);
  const auto with_component = [](const doc::Transform& placed) {
    doc::Document d = doc::new_document();
    doc::Assembly a;
    a.name = "Top";
    doc::Component c;
    c.id.value = 1;
    c.name = "Part1:1";
    c.source = doc::component_source::Part{0};
    c.transform = placed;
    a.components.push_back(c);
    a.next_component = 2;
    d.assemblies.push_back(a);
    return d;
  };
  const struct {
    doc::Transform placed;
    std::string why;  // empty: opens
  } cases[] = {
      {{{0, 0, 0}, {0, 0, 0, 1}}, ""},
      {{{1e9, -5, 0}, {0, 0.6, 0, 0.8}}, ""},
      {{{0, 0, 0}, {0, 0, 0, 0}}, ""},  // no rotation, as the assembly normalizes it
      {{{1e308, 0, 0}, {0, 0, 0, 1}}, "inconsistent document: Top: component Part1:1 is placed at 1e+308 mm, beyond 1e+09 mm"},
      {{{0, -1e308, 0}, {0, 0, 0, 1}}, "inconsistent document: Top: component Part1:1 is placed at -1e+308 mm, beyond 1e+09 mm"},
  };
  // The real codec: the placements are its to write and read.
  const auto saved_text = [](const doc::Document& d) {
    auto saved = save_document_file(d, doc::UndoJournal{}, SaveOptions{}, std::nullopt);
    EXPECT_TRUE(saved);
    return saved ? saved->text : std::string();
  };
  // Nor does a save write them: such a file is made by hand, from one saved with 123456 mm in their place.
  const auto hand_made = [&](doc::Transform placed, const std::string& why) {
    auto unsaved = save_document_file(with_component(placed), doc::UndoJournal{}, SaveOptions{}, std::nullopt);
    EXPECT_FALSE(unsaved) << why;
    if (unsaved) return std::string();
    EXPECT_EQ(persist_error_text(unsaved.error()),
              "inconsistent document: the document would not read back: " + why.substr(why.find("Top: ")));
    for (double& v : placed.translation)
      if (std::abs(v) > 1e9) v = std::copysign(123456.0, v);
    std::string text = saved_text(with_component(placed));
    const std::size_t at = text.find("123456.0");
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos ? text : text.replace(at, 8, "1e308");
  };
  for (const auto& c : cases) {
    auto read = read_document(c.why.empty() ? saved_text(with_component(c.placed)) : hand_made(c.placed, c.why),
                              std::nullopt, true);
    if (c.why.empty()) {
      EXPECT_TRUE(read) << persist_error_text(read.error());
    } else {
      ASSERT_FALSE(read) << c.why;
      EXPECT_EQ(persist_error_text(read.error()), c.why);
    }
  }
  const std::string text = saved_text(doc::new_document());
  ASSERT_EQ(text.front(), '{');
  auto repeated = read_document("{\"document\": {}, " + text.substr(1), std::nullopt, true);
  ASSERT_FALSE(repeated);
  EXPECT_EQ(persist_error_text(repeated.error()),
            "inconsistent document: the key \"document\" is written twice at the top level of the file");
  // The same rule inside the document: a part's key written twice is refused with its line, where the
  // parse would keep the last.
  {
    std::string inner = text;
    const std::size_t parts = inner.find("\"parts\"");
    ASSERT_NE(parts, std::string::npos);
    const std::size_t name = inner.find("\"name\"", parts);
    ASSERT_NE(name, std::string::npos);
    inner.insert(name, "\"name\": \"Other\", ");
    const auto line = 1 + std::count(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(name), '\n');
    auto twice = read_document(inner, std::nullopt, true);
    ASSERT_FALSE(twice);
    EXPECT_EQ(persist_error_text(twice.error()),
              "inconsistent document: the key \"name\" is written twice in one object of the file (line " +
                  std::to_string(line) + ")");
  }
  // The same file without the repeated key opens, also after a byte order mark some editors write.
  EXPECT_TRUE(read_document(text, std::nullopt, true));
  EXPECT_TRUE(read_document("\xEF\xBB\xBF" + text, std::nullopt, true));
}

}  // namespace
}  // namespace vx::persist
