// The envelope, document root, embedded file, stored blob, journal and step records as a document file
// holds them: their keys, the defaults of absent keys and the error texts. Each case gives the value
// read, written back compactly, or the error text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "persist/journal_records.hpp"
#include "record/printer.hpp"
#include "record/record.hpp"

namespace vx::persist {
namespace {

using Json = nlohmann::json;

// Default render settings stand as one word in the texts below, whatever the writer's number forms.
void mark_default_render(Json& j, const Json& render) {
  // The comparison covers the whole object, so settings that differ in a single member stay
  // written out in full. It comes before the descent, so a match is replaced as one unit and its
  // members are not visited.
  if (j == render) {
    j = "default render";
  } else if (j.is_object() || j.is_array()) {
    // The loop variable is a reference, so replacements land in the tree itself. On an object the
    // loop visits the values, which reaches settings at any depth, such as a render inside
    // "document". Strings, numbers, booleans and null end the descent.
    for (auto& member : j) mark_default_render(member, render);
  }
}

// Reads the text as a T, writes the record back and prints it compactly. A failed read returns its
// message through the same string, so one table can hold good and bad inputs. The round trip makes
// defaults and dropped keys visible: "{}" read as a Journal comes back with empty "done" and
// "undone" lists.
template <class T>
std::string reread(std::string_view text) {
  // The parse throws on text that is not JSON, so such an input would end the test with an
  // exception and not yield an error text. Inputs here must be well-formed JSON, even where the
  // record is wrong.
  auto r = record::from_value<T>(Json::parse(text));
  if (!r) return r.error().message;
  Json j = record::to_value(*r);
  // The default settings go through the same to_value as the record, so both sides carry the same
  // number forms and can compare equal.
  mark_default_render(j, record::to_value(doc::RenderSettings{}));
  return record::to_compact(j);
}

// The reader is a plain function pointer, which lets rows for different record types share one
// table: each instantiation of reread has the same signature.
struct Case {
  std::string (*read)(std::string_view);
  // Owned text, because some inputs are joined at run time from the constants below; the expected
  // texts are literals and need no owner.
  std::string in;
  const char* want;
};

// Takes a half-open range, so tables of any length fit. A failed row prints its input and the loop
// goes on to the remaining rows.
void run(const Case* first, const Case* last) {
  for (; first != last; ++first) EXPECT_EQ(first->read(first->in), first->want) << first->in;
}

// A complete part, so that the ReplacePart row gets past "after" and fails on the absent "label"
// alone.
const std::string kPart = R"({"name":"P","features":[],"next_id":1})";
// Has no "body" key on purpose of the expected texts: a feature read from it is written back with
// "body":null, so this text cannot be reused as the expected output.
const std::string kFeature = R"({"id":3,"name":"F","suppressed":false,"kind":{"Mirror":{"plane":{"Datum":1}}}})";
// Complete for the same reason as kPart: the ReplaceAssembly row must fail on its label and not
// inside the assembly.
const std::string kAssembly = R"({"name":"A","components":[],"mates":[],"next_component":1,"next_mate":1})";

TEST(FileEnvelopeRecords, KeysDefaultsAndErrors) {
  // Present values are checked before absent keys: a lone "active":-1 reports the bad integer, not
  // the missing "parts". Json keeps object keys sorted, so with two bad values the alphabetically
  // first is reported, "content" before "size". Absent keys are reported in the record's own
  // order, so "{}" as an EmbeddedFile names "path". The array form uses that order too, and tells
  // too few elements from too many.
  const Case cases[] = {
      {reread<Envelope>, R"({"document":{"parts":[]}})",
       R"({"document":{"active":0,"assemblies":[],"drawings":[],"parameters":[],"parts":[],"render":"default render"},"files":[],"history":{"done":[],"undone":[]}})"},
      // The keys persistence handles itself are unknown keys here.
      {reread<Envelope>,
       R"({"format":"Vextrel","schema_version":3,"application":"x","thumbnail":"y","blobs":[1],"document":{"parts":[]},"files":[]})",
       R"({"document":{"active":0,"assemblies":[],"drawings":[],"parameters":[],"parts":[],"render":"default render"},"files":[],"history":{"done":[],"undone":[]}})"},
      {reread<Envelope>, R"({"format":"Vextrel","history":{},"files":[]})", "missing field `document`"},
      {reread<Envelope>, R"({"document":{"parts":[]},"history":null})", "invalid type: null, expected struct Journal"},
      {reread<Envelope>, R"({"document":{"parts":[]},"files":null})", "invalid type: null, expected a sequence"},
      {reread<Envelope>, R"("x")", R"(invalid type: string "x", expected struct Envelope)"},
      {reread<doc::Document>, "{}", "missing field `parts`"},
      {reread<doc::Document>, R"({"active":-1})", "invalid value: integer `-1`, expected usize"},
      {reread<doc::Document>, R"({"parts":[],"active":1.5})", "invalid type: floating point `1.5`, expected usize"},
      {reread<doc::Document>, R"({"parts":[],"render":null})", "invalid type: null, expected struct RenderSettings"},
      {reread<doc::Document>, R"({"parts":[],"drawings":null})", "invalid type: null, expected a sequence"},
      {reread<doc::Document>, "[[]]",
       R"({"active":0,"assemblies":[],"drawings":[],"parameters":[],"parts":[],"render":"default render"})"},
      {reread<EmbeddedFile>, R"({"path":"/a.step","name":"a.step","size":3,"encoding":"text","content":"abc"})",
       R"({"content":"abc","encoding":"text","name":"a.step","path":"/a.step","size":3})"},
      {reread<EmbeddedFile>, R"(["/a.step","a.step",3,{"base64":null},"YWJj"])",
       R"({"content":"YWJj","encoding":"base64","name":"a.step","path":"/a.step","size":3})"},
      // A key written with an escape is the same key.
      {reread<EmbeddedFile>, R"({"\u0070ath":"/a","name":"a","size":0,"encoding":"text","content":""})",
       R"({"content":"","encoding":"text","name":"a","path":"/a","size":0})"},
      {reread<EmbeddedFile>, "{}", "missing field `path`"},
      {reread<EmbeddedFile>, R"({"path":"/a","name":"a","encoding":"text"})", "missing field `size`"},
      {reread<EmbeddedFile>, R"({"size":-1})", "invalid value: integer `-1`, expected u64"},
      {reread<EmbeddedFile>, R"({"size":"x","content":5})", "invalid type: integer `5`, expected a string"},
      {reread<EmbeddedFile>, R"({"encoding":"Text"})", "unknown variant `Text`, expected `text` or `base64`"},
      {reread<EmbeddedFile>, R"({"encoding":{"text":1}})", "invalid type: integer `1`, expected unit"},
      {reread<EmbeddedFile>, R"({"encoding":{"text":null,"base64":null}})",
       "invalid value: map, expected map with a single key"},
      {reread<EmbeddedFile>, R"({"encoding":null})", "invalid type: null, expected string or map"},
      {reread<EmbeddedFile>, "[]", "invalid length 0, expected struct EmbeddedFile with 5 elements"},
      {reread<EmbeddedFile>, R"(["/a","a",1,"text","x",6])", "invalid length 6, expected fewer elements in array"},
      {reread<EmbeddedFile>, "7", "invalid type: integer `7`, expected struct EmbeddedFile"},
      {reread<StoredBlob>, "{}", "missing field `id`"},
      {reread<StoredBlob>, R"({"id":"b","size":1,"encoding":"text","content":"q","hash":9})",
       R"({"content":"q","encoding":"text","id":"b","size":1})"},
  };
  run(std::begin(cases), std::end(cases));

  // An absent render and an empty one are the same settings.
  auto absent = record::from_value<doc::Document>(Json::parse(R"({"parts":[]})"));
  auto empty = record::from_value<doc::Document>(Json::parse(R"({"parts":[],"render":{}})"));
  // Stops the test here if either read failed, since the lines below dereference both results.
  ASSERT_TRUE(absent && empty);
  EXPECT_EQ(absent->render, empty->render);
  // The check above would also hold if both reads gave the same wrong settings; this one ties them
  // to the default-constructed value.
  EXPECT_EQ(absent->render, doc::RenderSettings{});
}

TEST(FileJournalRecords, KeysDefaultsAndErrors) {
  // Null stands for an absent value only in optional fields: "index" and "part" of AddFeature take
  // it, while "to" of MoveFeature and "part" of SetAppearance refuse it. ReplaceDrawing may leave
  // out "after", but SetRender may not. The id 4294967296 is 2^32, one above the largest u32.
  // "removed" is a tuple of exactly three, with one text for two elements and another for four.
  const Case cases[] = {
      {reread<doc::Journal>, "{}", R"({"done":[],"undone":[]})"},
      {reread<doc::Journal>, R"({"done":null})", "invalid type: null, expected a sequence"},
      {reread<doc::Journal>, "7", "invalid type: integer `7`, expected struct Journal"},
      {reread<doc::Entry>, "{}", "missing field `label`"},
      {reread<doc::Entry>, R"({"label":"x"})", "missing field `step`"},
      {reread<doc::Entry>, R"({"label":"x","step":{"Nope":{}}})",
       "unknown variant `Nope`, expected one of `AddFeature`, `RemoveFeature`, `MoveFeature`, `ReplaceFeature`, "
       "`ReplacePart`, `SetParameters`, `SetBindings`, `ReplaceAssembly`, `ReplaceDocument`, `ReplaceDrawing`, "
       "`SetAppearance`, `SetRender`, `SetAppearances`, `RenameItem`, `ChangeDocument`, `SetPartProperties`"},
      {reread<doc::Entry>, R"({"label":"x","step":{"AddFeature":null}})",
       "invalid type: null, expected struct AddFeature"},
      {reread<doc::step::AddFeature>, R"({"feature":)" + kFeature + R"(,"label":"extra"})",
       R"({"feature":{"body":null,"id":3,"kind":{"Mirror":{"plane":{"Datum":1}}},"name":"F","suppressed":false},"index":null,"part":null})"},
      {reread<doc::step::AddFeature>, R"({"index":null,"part":2,"feature":)" + kFeature + "}",
       R"({"feature":{"body":null,"id":3,"kind":{"Mirror":{"plane":{"Datum":1}}},"name":"F","suppressed":false},"index":null,"part":2})"},
      {reread<doc::step::AddFeature>, R"({"index":0})", "missing field `feature`"},
      {reread<doc::step::RemoveFeature>, R"({"id":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {reread<doc::step::RemoveFeature>, R"({"id":-1})", "invalid value: integer `-1`, expected u32"},
      {reread<doc::step::RemoveFeature>, R"({"id":3.5})", "invalid type: floating point `3.5`, expected u32"},
      {reread<doc::step::RemoveFeature>, R"({"id":3,"removed":[0,)" + kFeature + "]}",
       "invalid length 2, expected a tuple of size 3"},
      {reread<doc::step::RemoveFeature>, R"({"id":3,"removed":[0,)" + kFeature + ",[],4]}",
       "invalid length 4, expected fewer elements in array"},
      {reread<doc::step::RemoveFeature>, R"({"id":3,"removed":5})", "invalid type: integer `5`, expected a tuple of size 3"},
      {reread<doc::step::RemoveFeature>, R"({"id":3,"removed":[0,)" + kFeature + ",{}]}",
       "invalid type: map, expected a sequence"},
      {reread<doc::step::RemoveFeature>, R"({"id":3,"removed":[1,)" + kFeature + R"(,[{"feature":3,"field":"depth","expression":"d"}]]})",
       R"({"id":3,"part":null,"removed":[1,{"body":null,"id":3,"kind":{"Mirror":{"plane":{"Datum":1}}},"name":"F","suppressed":false},[{"expression":"d","feature":3,"field":"depth"}]]})"},
      {reread<doc::step::MoveFeature>, "{}", "missing field `id`"},
      {reread<doc::step::MoveFeature>, R"({"id":1,"to":null})", "invalid type: null, expected usize"},
      {reread<doc::step::MoveFeature>, R"({"id":1,"to":2})", R"({"from":null,"id":1,"part":null,"to":2})"},
      {reread<doc::step::ReplaceFeature>, "{}", "missing field `after`"},
      {reread<doc::step::ReplacePart>, R"({"after":)" + kPart + "}", "missing field `label`"},
      {reread<doc::step::SetParameters>, R"({"part":0})", "missing field `scope`"},
      {reread<doc::step::SetParameters>, R"({"scope":"Global","after":[]})",
       R"({"after":[],"before":null,"part":null,"scope":"Global"})"},
      {reread<doc::step::SetBindings>, "{}", "missing field `after`"},
      {reread<doc::step::ReplaceAssembly>, "{}", "missing field `index`"},
      {reread<doc::step::ReplaceAssembly>, R"({"index":0})", "missing field `after`"},
      {reread<doc::step::ReplaceAssembly>, R"({"index":0,"after":)" + kAssembly + "}", "missing field `label`"},
      {reread<doc::step::ReplaceDrawing>, R"({"index":0,"label":"x"})",
       R"({"after":null,"before":null,"index":0,"label":"x"})"},
      {reread<doc::step::ReplaceDrawing>, R"({"index":null,"label":"x"})", "invalid type: null, expected usize"},
      {reread<doc::step::ReplaceDocument>, R"({"after":{"parts":[]}})", "missing field `label`"},
      {reread<doc::step::SetAppearance>, R"({"part":0})", R"({"after":null,"before":null,"part":0})"},
      {reread<doc::step::SetAppearance>, R"({"part":null})", "invalid type: null, expected usize"},
      {reread<doc::step::SetAppearances>, R"({"part":0,"after":[]})", "missing field `label`"},
      {reread<doc::step::SetAppearances>, R"({"part":null,"after":[],"label":"x"})", "invalid type: null, expected usize"},
      {reread<doc::step::SetRender>, R"({"after":{},"label":"x"})",
       R"({"after":"default render","before":null,"label":"x"})"},
      {reread<doc::step::SetRender>, R"({"label":"x"})", "missing field `after`"},
  };
  // The rows hold pointers to literals and their own input strings, and the local table outlives
  // the call.
  run(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace vx::persist
