/*
 * Puts documents through the checks they meet on their way to and from disk: collecting imported
 * paths, validation with its messages in two languages, and the rebuilding of the undo history.
 * Small builders give documents with known ids, so a test can damage one thing and compare the
 * whole message. Messages follow the LanguageScope alive when their text is made, where true means
 * English and false French. The history tests make real edits, turn them into a journal with
 * journal_for_saving and give it to check_history with a function that converts documents to JSON
 * for comparison.
 */
#include "persist/document_io.hpp"

#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>

#include "doc-model/document/steps.hpp"
#include "persist/history_check.hpp"

namespace vx::persist {
namespace {

using Json = nlohmann::json;
using Strings = std::vector<std::string>;

doc::Feature sketch(std::uint32_t id, std::string name = "Esquisse") {
  doc::Feature f;
  f.id = doc::feature_id(id);
  f.name = std::move(name);
  f.kind = doc::feature_kind::Sketch{};
  return f;
}
// The sketch is referred to by id only and is not looked up here, so a test can point the
// extrusion at a later or absent feature.
doc::Feature extrude(std::uint32_t id, std::uint32_t of_sketch) {
  doc::Feature f;
  f.id = doc::feature_id(id);
  f.name = "Extrusion";
  doc::ExtrudeFeature e;
  e.sketch = doc::feature_id(of_sketch);
  f.kind = doc::feature_kind::Extrude{e};
  return f;
}
doc::Feature import(std::uint32_t id, std::string path) {
  doc::Feature f;
  f.id = doc::feature_id(id);
  doc::ImportFeature i;
  i.path = std::move(path);
  f.kind = doc::feature_kind::Import{i};
  return f;
}

// Part one holds sketch 1 and extrusion 2, which uses it, so 3 is the next free id. Part two stays
// empty: tests fill it with their own features, which is why the expected messages speak of Part2.
doc::Document two_parts() {
  doc::Document d = doc::new_document();
  d.parts[0].features = {sketch(1), extrude(2, 1)};
  d.parts[0].next_id = 3;
  doc::Part second;
  second.name = "Part2";
  d.parts.push_back(second);
  return d;
}

// A stand-in for the document's JSON form: enough to tell the documents of these tests apart.
std::optional<Json> names_value(const doc::Document& d) {
  Json parts = Json::array();
  for (const auto& p : d.parts) {
    Json features = Json::array();
    // The first item of the pair is a number, so the JSON library builds an array such as [1,
    // "Esquisse"] and not an object. A rename or a changed order of features therefore shows in
    // the comparison; the sketch an extrusion refers to does not.
    for (const auto& f : p.features) features.push_back({doc::id_number(f.id), f.name});
    parts.push_back({{"name", p.name}, {"features", features}});
  }
  return Json{{"parts", parts}, {"active", d.active}};
}

TEST(DocumentIo, ImportedPathsAreDistinctInDocumentOrder) {
  doc::Document d = two_parts();
  d.parts[0].features.push_back(import(3, "/m/b.step"));
  d.parts[0].features.push_back(import(4, "/m/a.stl"));
  // /m/b.step comes a second time here and must not be listed again. Its first place counts,
  // before /m/a.stl, which also shows that the list is not sorted.
  d.parts[1].features = {import(1, "/m/b.step"), import(2, "/m/c.igs")};
  EXPECT_EQ(imported_file_paths(d), (Strings{"/m/b.step", "/m/a.stl", "/m/c.igs"}));
}

TEST(DocumentIo, ValidationRefusalsAndTheActivePart) {
  i18n::LanguageScope en(true);
  // The document is taken by value because validation may modify it; the caller's damaged document
  // stays as it was for the next check.
  auto text_of = [](doc::Document d) {
    Strings warnings;
    auto r = validate_document(d, warnings);
    return r ? std::string("ok") : persist_error_text(r.error());
  };
  EXPECT_EQ(text_of(doc::Document{}), "inconsistent document: no part");

  doc::Document d = two_parts();
  // With two parts, index 5 names none. This is repaired, not refused: validation sets the index
  // to 0 in the document it was given and leaves a warning.
  d.active = 5;
  Strings warnings;
  ASSERT_TRUE(validate_document(d, warnings));
  EXPECT_EQ(d.active, 0u);
  EXPECT_EQ(warnings, Strings{"unknown active part: first part activated"});

  // Two features of one part with one id, in both languages; the same id in two parts is no conflict.
  doc::Document twice = two_parts();
  twice.parts[1].features = {sketch(2), sketch(2, "Esquisse2")};
  EXPECT_EQ(text_of(twice), "inconsistent document: Part2: id F2 is used twice");
  {
    // The inner scope lasts for this block only; the checks after it expect English again.
    i18n::LanguageScope fr(false);
    EXPECT_EQ(text_of(twice), "document incoherent : Part2 : l'identifiant F2 est utilise deux fois");
  }
  doc::Document across = two_parts();
  // Id 2 already belongs to the extrusion of part one, so this holds only as long as ids are
  // compared within a part.
  across.parts[1].features = {sketch(2)};
  EXPECT_EQ(text_of(across), "ok");

  doc::Document order = two_parts();
  // Both ids exist, but the extrusion stands before the sketch it uses, and a part is evaluated in
  // order. Only the start of the message is compared, up to the name of the part.
  order.parts[1].features = {extrude(1, 2), sketch(2)};
  EXPECT_EQ(text_of(order).rfind("inconsistent document: Part2: ", 0), 0u) << text_of(order);

  doc::Document missing = two_parts();
  doc::Assembly a;
  a.name = "Ensemble";
  doc::Component c;
  c.name = "Roue";
  // Parts are counted from 0, so with two of them index 2 is the first that is missing.
  c.source = doc::component_source::Part{2};
  a.components.push_back(c);
  missing.assemblies.push_back(a);
  EXPECT_EQ(text_of(missing), "inconsistent document: Ensemble: component Roue refers to a missing source");
  // The document has a single assembly, at index 0, so 1 is just past the end here too.
  missing.assemblies[0].components[0].source = doc::component_source::Assembly{1};
  EXPECT_EQ(text_of(missing), "inconsistent document: Ensemble: component Roue refers to a missing source");
  missing.assemblies[0].components[0].source = doc::component_source::Part{1};
  EXPECT_EQ(text_of(missing), "ok");

  i18n::LanguageScope fr(false);
  doc::Document self = missing;
  // The index is valid this time, so the source check passes and the refusal comes from the search
  // for cycles.
  self.assemblies[0].components[0].source = doc::component_source::Assembly{0};
  EXPECT_EQ(text_of(self), "document incoherent : Ensemble : l'assemblage se contient lui-meme");
}

// A stored count is refused before the part is evaluated: a pattern of 10^9 copies would allocate
// until the process dies.
TEST(DocumentIo, CopyCountsAboveTheBoundAreRefused) {
  // The feature under test takes id 2 behind a valid sketch with id 1, so the copy count is the
  // only thing left to refuse.
  auto text_of = [](doc::FeatureKind kind) {
    doc::Document d = two_parts();
    d.parts[1].features = {sketch(1), doc::Feature(doc::feature_id(2), "Reseau1", false, std::move(kind))};
    Strings warnings;
    auto r = validate_document(d, warnings);
    return r ? std::string("ok") : persist_error_text(r.error());
  };
  // The number of copies is the product of the two counts, or the first count alone when there is
  // no second direction.
  auto pattern = [](std::size_t first, std::optional<std::size_t> second) {
    doc::PatternFeature p;
    p.first.count = first;
    if (second) p.second = doc::PatternDirection{doc::axis_ref::Base{doc::BaseAxis::Y}, *second, 10};
    return doc::feature_kind::Pattern{p};
  };
  // A hole feature makes one copy per point, so the length of the list is the count. The points
  // may all be the same one.
  auto holes = [](std::size_t n) {
    doc::HoleFeature h;
    h.points.assign(n, doc::point_ref::Datum{0});
    return doc::feature_kind::Hole{h};
  };
  i18n::LanguageScope en(true);
  EXPECT_EQ(text_of(pattern(1'000'000'000, std::nullopt)),
            "inconsistent document: Part2: Reseau1: 1000000000 copies: at most 10,000 per feature");
  // Each count is far below the bound, but 101 x 100 = 10,100 is above it: checking the directions
  // one by one would let this through.
  EXPECT_EQ(text_of(pattern(101, 100)), "inconsistent document: Part2: Reseau1: 10100 copies: at most 10,000 per feature");
  // 2 x 2^63 = 2^64 wraps to 0 in a 64-bit size, which would pass a plain comparison with the
  // bound. The overflow has to be noticed before multiplying, and the message gives no exact
  // number.
  EXPECT_EQ(text_of(pattern(2, std::size_t{1} << 63)),
            "inconsistent document: Part2: Reseau1: more than 10,000 copies: at most 10,000 per feature");
  EXPECT_EQ(text_of(holes(10'001)), "inconsistent document: Part2: Reseau1: 10001 copies: at most 10,000 per feature");
  // 100 x 100 = 10,000 is the bound itself, which is still accepted.
  EXPECT_EQ(text_of(pattern(100, 100)), "ok");
  EXPECT_EQ(text_of(pattern(10'000, 0)), "ok");
  EXPECT_EQ(text_of(holes(10'000)), "ok");
  i18n::LanguageScope fr(false);
  EXPECT_EQ(text_of(pattern(20'000, std::nullopt)),
            "document incoherent : Part2 : Reseau1 : 20000 exemplaires : au plus 10 000 par fonction");
}

TEST(DocumentIo, AssemblyCycles) {
  // Entry i of subs lists the assemblies that assembly i holds as components: {{1}, {0}} makes A0
  // hold A1 and A1 hold A0. Indexes are not checked, so a test can also link to an assembly that
  // does not exist.
  auto with_links = [](std::vector<std::vector<doc::Index>> subs) {
    doc::Document d = doc::new_document();
    for (std::size_t i = 0; i < subs.size(); ++i) {
      doc::Assembly a;
      a.name = "A" + std::to_string(i);
      for (doc::Index s : subs[i]) {
        doc::Component c;
        c.source = doc::component_source::Assembly{s};
        a.components.push_back(c);
      }
      d.assemblies.push_back(a);
    }
    return d;
  };
  doc::Document chain = with_links({{1}, {0}});
  EXPECT_TRUE(assembly_contains_itself(chain, 0));
  EXPECT_TRUE(assembly_contains_itself(chain, 1));
  Strings warnings;
  auto r = validate_document(chain, warnings);
  ASSERT_FALSE(r);
  // The error carries no finished text: validation ran before this scope began, and the language
  // is chosen only when persist_error_text is called.
  i18n::LanguageScope en(true);
  EXPECT_EQ(persist_error_text(r.error()), "inconsistent document: A0: the assembly contains itself");
  // Nor is it saved: the file would not open again, and the previous one would be lost.
  for (const bool english : {true, false}) {
    i18n::LanguageScope language(english);
    auto saved = save_document_file(chain, {}, SaveOptions{}, std::nullopt);
    ASSERT_FALSE(saved);
    EXPECT_EQ(persist_error_text(saved.error()),
              english ? "inconsistent document: the document would not read back: A0: the assembly contains itself"
                      : "document incoherent : le document ne se relirait pas : A0 : l'assemblage se contient lui-meme");
  }

  // A0 holds A1 twice, which is repetition and not a cycle. A walk that took every assembly seen
  // before for a cycle would fail here.
  EXPECT_FALSE(assembly_contains_itself(with_links({{1, 1}, {}}), 0));
  EXPECT_FALSE(assembly_contains_itself(with_links({{9}}), 0));  // out of range: left to the source check
  // A start index beyond the two assemblies gives false and reads nothing out of range.
  EXPECT_FALSE(assembly_contains_itself(chain, 7));

  // Every level holds the next one twice: a walk without memory would take 2^60 steps.
  std::vector<std::vector<doc::Index>> ladder;
  // Assemblies 0 to 59 each link twice to the next one, and 60 is the empty end added below. The
  // walk must remember the assemblies it has finished, so that it enters each of them once.
  for (doc::Index i = 0; i < 60; ++i) ladder.push_back({i + 1, i + 1});
  ladder.push_back({});
  EXPECT_FALSE(assembly_contains_itself(with_links(ladder), 0));
  // The end now links back to 30, so the cycle runs from 30 to 60 and does not pass through 0. The
  // answer for 0 is still true: the function reports a cycle reachable from the start, not only
  // one that returns to it.
  ladder.back() = {30};
  EXPECT_TRUE(assembly_contains_itself(with_links(ladder), 0));
}

// A history of real edits: two added features and one parameter change, then one undone.
struct Edited {
  // Once built, the document holds sketch 1 and extrusion 2, the history has their two additions
  // as done, and the addition of sketch 3 waits as undone.
  doc::Document document = doc::new_document();
  doc::UndoJournal history;
  // Fatal assertions cannot be used in a constructor, so a failing step is reported and the test
  // goes on.
  Edited() {
    EXPECT_TRUE(doc::apply_and_record(history, document, doc::step::AddFeature{{}, sketch(1), {}}));
    EXPECT_TRUE(doc::apply_and_record(history, document, doc::step::AddFeature{{}, extrude(2, 1), {}}));
    EXPECT_TRUE(doc::apply_and_record(history, document, doc::step::AddFeature{{}, sketch(3, "Esquisse2"), {}}));
    EXPECT_TRUE(doc::undo_history_step(history, document));
  }
};

TEST(HistoryReplay, ConsistentJournalsBecomeTheHistory) {
  Strings warnings;
  // An empty journal gives an empty history, just as a refused one does; the warnings tell the two
  // apart.
  EXPECT_EQ(check_history(doc::new_document(), {}, warnings, names_value), doc::UndoJournal{});

  Edited e;
  doc::Journal saved = journal_for_saving(e.history, SaveOptions{});
  ASSERT_EQ(saved.done.size(), 2u);
  ASSERT_EQ(saved.undone.size(), 1u);
  doc::UndoJournal h = check_history(e.document, saved, warnings, names_value);
  EXPECT_TRUE(warnings.empty());
  // Comparing the steps themselves, not just their number, shows that saving and replaying lose
  // nothing.
  EXPECT_EQ(h.done, e.history.done);
  EXPECT_EQ(h.undone, e.history.undone);

  // Only redo steps: nothing is replayed and the copy equals the document.
  doc::Journal redo_only;
  redo_only.undone = saved.undone;
  h = check_history(e.document, redo_only, warnings, names_value);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(h.done.empty());
  EXPECT_EQ(h.undone.size(), 1u);

  // The last steps only, as a save with a limit writes them: still consistent.
  SaveOptions limited;
  // The kept step does not begin at a new document, so the replay cannot start from one: its
  // starting point has to come from the given document.
  limited.history_limit = 1;
  EXPECT_EQ(journal_for_saving(e.history, limited).done.size(), 1u);
  h = check_history(e.document, journal_for_saving(e.history, limited), warnings, names_value);
  EXPECT_EQ(h.done.size(), 1u);
  EXPECT_TRUE(warnings.empty());

  // This wins over the limit of 1 and drops the undone step as well.
  limited.keep_history = false;
  EXPECT_EQ(journal_for_saving(e.history, limited), doc::Journal{});
}

TEST(HistoryReplay, JournalsThatDoNotRebuildTheDocumentAreDropped) {
  i18n::LanguageScope en(true);
  Edited e;
  doc::Journal saved = journal_for_saving(e.history, SaveOptions{});
  // Each case damages fresh copies of the journal and the document, so no case sees what another
  // one did.
  struct Case {
    const char* what;
    std::function<void(doc::Journal&, doc::Document&)> damage;
  };
  const Case cases[] = {
      {"feature refers to a later one",
       [](doc::Journal& j, doc::Document&) {
         // Step 1 is the addition of the extrusion. It now asks for sketch 9, which no step adds.
         std::get<doc::step::AddFeature>(j.done[1].step).feature = extrude(2, 9);
       }},
      {"part index beyond the parts",
       [](doc::Journal& j, doc::Document&) { std::get<doc::step::AddFeature>(j.done[0].step).part = 4; }},
      {"document changed without a step", [](doc::Journal&, doc::Document& d) { d.parts[0].features[1].name = "X"; }},
      // Undone, the part lacks the sketch the extrusion uses: the first addition fails on it.
      {"addition over a part out of order",
       [](doc::Journal& j, doc::Document& d) {
         d.parts[0].features.push_back(sketch(3, "Esquisse2"));
         j.done = {{"a", doc::step::AddFeature{{}, sketch(3, "Esquisse2"), {}}},
                   {"b", doc::step::AddFeature{std::size_t{0}, sketch(1), {}}}};
       }},
      {"removal without its record",
       [](doc::Journal& j, doc::Document& d) {
         // The document looks as if the extrusion had been removed, but the step carries no record
         // of it, so undoing the removal has nothing to put back.
         d.parts[0].features.pop_back();
         j.done = {{"remove", doc::step::RemoveFeature{doc::feature_id(2), std::nullopt, std::size_t{0}}}};
       }},
  };
  for (const auto& c : cases) {
    doc::Journal journal = saved;
    doc::Document document = e.document;
    c.damage(journal, document);
    // The check works backwards and forwards through the steps, and a refused history must leave
    // the document itself untouched.
    doc::Document before = document;
    Strings warnings;
    doc::UndoJournal h = check_history(document, journal, warnings, names_value);
    // None of the cases touches the undone step, and it goes too: a journal is taken whole or not
    // at all.
    EXPECT_EQ(h, doc::UndoJournal{}) << c.what;
    EXPECT_EQ(warnings, Strings{"undo history inconsistent with the document: ignored"}) << c.what;
    EXPECT_EQ(document, before) << c.what;
  }
}

// The open's job was cancelled: the replay ends between steps, and its empty history says nothing.
TEST(HistoryReplay, AStoppedReplayEndsWithoutAWord) {
  Edited e;
  const doc::Journal saved = journal_for_saving(e.history, SaveOptions{});
  std::atomic<bool> stop{false};
  Strings warnings;
  EXPECT_EQ(check_history(e.document, saved, warnings, names_value, &stop).done.size(), 2u);
  // The flag is up before the call, so no step is replayed. The result is empty like that of a
  // damaged journal, but without the warning.
  stop = true;
  EXPECT_EQ(check_history(e.document, saved, warnings, names_value, &stop), doc::UndoJournal{});
  EXPECT_TRUE(warnings.empty());
}

TEST(HistoryReplay, FaultInsideTheReplayIsCaught) {
  i18n::LanguageScope fr(false);
  Edited e;
  doc::Journal saved = journal_for_saving(e.history, SaveOptions{});
  int calls = 0;
  std::uint32_t seen = 0;
  // The first conversion works and the second throws, so the fault strikes in the middle of the
  // check and not at its start.
  auto faulty = [&](const doc::Document& d) -> std::optional<Json> {
    if (++calls == 2) {
      // Read at the moment of the fault, the count must be 1, and 0 after the call: the check
      // raises it for the replay and has to give it back even when an exception leaves the replay.
      seen = crash_report_suppression();
      throw std::logic_error("broken invariant");
    }
    return names_value(d);
  };
  Strings warnings;
  EXPECT_EQ(check_history(e.document, saved, warnings, faulty), doc::UndoJournal{});
  EXPECT_EQ(seen, 1u);
  EXPECT_EQ(crash_report_suppression(), 0u);
  EXPECT_EQ(warnings, Strings{"historique d'annulation incoherent avec le document : ignore"});

  // A document that cannot be converted on either side counts as equal; on one side only, as different.
  warnings.clear();
  auto none = [](const doc::Document&) -> std::optional<Json> { return std::nullopt; };
  EXPECT_EQ(check_history(e.document, saved, warnings, none).done.size(), 2u);
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace vx::persist
