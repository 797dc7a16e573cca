/*
 * Checks a document file from both sides: the exact text of a saved envelope, and the steps that
 * parse, check, upgrade and strip it on opening. The steps are tested one at a time and then
 * through prepare_envelope, which returns the value, the blobs and the version found from one
 * call. Saving is compared as text, because member order, indentation and array folding matter
 * there. Error texts depend on the language scope in force, and the application name is state
 * shared by the whole process.
 */
#include "persist/document_file.hpp"

#include <gtest/gtest.h>

#include "persist/embedded_files.hpp"
#include "persist/file_records.hpp"
#include "record/record.hpp"
#include "testing/temp_folder.hpp"

namespace vx::persist {
namespace {

using Json = nlohmann::json;

std::expected<std::string, PersistError> envelope_text(const EnvelopeContent& c) {
  return envelope_text_of(c, c.document, c.history);
}

// The `files` member as the envelope's reader takes it (absent: none).
std::expected<std::vector<EmbeddedFile>, PersistError> read_embedded_files(const Json& envelope) {
  auto it = envelope.find("files");
  if (it == envelope.end()) return std::vector<EmbeddedFile>{};
  auto list = record::from_value<std::vector<EmbeddedFile>>(*it);
  // The engine's message goes into the error as it is, without the plain rewording that the blob
  // table's errors show.
  if (!list) return std::unexpected(persist_error::Json{std::move(list.error().message)});
  return std::move(*list);
}

// On failure the expectation is recorded and an empty text returned, so the caller's own checks go
// on without reading a missing value.
std::string text_of(const EnvelopeContent& c) {
  auto t = envelope_text(c);
  EXPECT_TRUE(t.has_value());
  return t ? *t : std::string();
}

std::vector<std::string> top_level_keys(const std::string& text) {
  std::vector<std::string> keys;
  std::size_t pos = 0;
  // A top-level key follows a line break and exactly two spaces; deeper members have more, so
  // their third character is not a quote. JSON strings cannot hold a raw line break, so content
  // cannot match. Adding 4 moves to the key's first letter.
  while ((pos = text.find("\n  \"", pos)) != std::string::npos) {
    pos += 4;
    keys.push_back(text.substr(pos, text.find('"', pos) - pos));
  }
  return keys;
}

TEST(Envelope, MembersInFixedOrderOptionalOnesOnlyWhenPresent) {
  EnvelopeContent c;
  // The members are given in mixed order, and the text expected below has them sorted by name. The
  // envelope's own members follow a fixed order instead, with "format" first.
  c.document = Json::parse(R"({"render": {}, "parts": [], "active": 0, "drawings": [], "parameters": [],
                               "assemblies": []})");
  c.history = empty_journal_value();
  std::string plain = text_of(c);
  EXPECT_EQ(top_level_keys(plain),
            (std::vector<std::string>{"format", "schema_version", "application", "document", "history"}));
  EXPECT_NE(plain.find("\"document\": {\n    \"active\": 0,\n    \"assemblies\": [],\n    \"drawings\": [],\n"
                       "    \"parameters\": [],\n    \"parts\": [],\n    \"render\": {}\n  },\n"),
            std::string::npos)
      << plain;
  // Searching backwards from position 0 can match only at the start, so this tests the text's very
  // beginning.
  EXPECT_EQ(plain.rfind("{\n  \"format\": \"Vextrel\",\n  \"schema_version\": 3,\n", 0), 0u);
  EXPECT_EQ(plain.back(), '\n');
  EXPECT_EQ(plain.substr(plain.size() - 3), "\n}\n");

  c.thumbnail_png = std::string("\x89PNG\r\n", 6);
  c.files.push_back({"/m/a.step", "a.step", 3, Encoding::Text, "abc"});
  // The length is given because the second byte is zero and would end a plain literal. The bytes
  // ff 00 are not UTF-8, so they are stored as base64, "/wA=", while the size stays that of the
  // raw bytes, 2.
  c.blobs.push_back(stored_blob_from_bytes("00000000000000ff-2", std::string("\xff\x00", 2)));
  std::string full = text_of(c);
  std::vector<std::string> keys = top_level_keys(full);
  std::vector<std::string> wanted = {"format", "schema_version", "application", "thumbnail", "document"};
  // Only the first five keys are compared here; history, files and blobs are placed by the
  // position checks further down.
  EXPECT_TRUE(std::equal(wanted.begin(), wanted.end(), keys.begin()));
  EXPECT_NE(full.find("\"thumbnail\": \"iVBORw0K\",\n"), std::string::npos);
  auto files = full.find("\n  \"files\": [\n    {\n      \"path\": \"/m/a.step\",\n      \"name\": \"a.step\",\n"
                         "      \"size\": 3,\n      \"encoding\": \"text\",\n      \"content\": \"abc\"\n    }\n  ],\n");
  auto blobs = full.find("\n  \"blobs\": [\n    {\n      \"id\": \"00000000000000ff-2\",\n      \"size\": 2,\n"
                         "      \"encoding\": \"base64\",\n      \"content\": \"/wA=\"\n    }\n  ]\n}\n");
  EXPECT_NE(files, std::string::npos) << full;
  EXPECT_NE(blobs, std::string::npos) << full;
  EXPECT_LT(full.find("\"history\""), files);
  EXPECT_LT(files, blobs);
}

TEST(Envelope, ThumbnailLiesWithinFirst4096BytesOfALargeDocument) {
  EnvelopeContent c;
  // 2000 bytes make 667 groups of three, so 2668 base64 characters. That leaves room for the
  // opening members within 4096 bytes, provided the thumbnail is written before the document and
  // its 2000 parts.
  c.thumbnail_png = std::string(2000, '\x7f');
  Json parts = Json::array();
  for (int i = 0; i < 2000; ++i) parts.push_back(Json{{"name", "Part" + std::to_string(i)}});
  c.document = Json{{"parts", parts}};
  std::string text = text_of(c);
  auto end_of_thumbnail = text.find("\",\n  \"document\"");
  ASSERT_NE(end_of_thumbnail, std::string::npos);
  EXPECT_LT(end_of_thumbnail, 4096u);
}

TEST(Envelope, ShortArraysFoldInsideTheDocument) {
  EnvelopeContent c;
  Json sixteen = Json::array(), seventeen = Json::array();
  for (int i = 0; i < 16; ++i) sixteen.push_back(i);
  seventeen = sixteen;
  seventeen.push_back(16);
  // Sixteen scalars are still folded onto one line, seventeen are not. The text "[x{" holds
  // brackets that must not be taken for structure.
  c.document = Json{{"a", sixteen}, {"b", seventeen}, {"c", Json::array({Json::array({1.5, 2}), "[x{"})}};
  std::string text = text_of(c);
  EXPECT_NE(text.find("\"a\": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15],\n"), std::string::npos);
  EXPECT_NE(text.find("\"b\": [\n      0,\n"), std::string::npos);
  // An array holding an array stays unfolded; its inner array of scalars folds, keeping its comma.
  EXPECT_NE(text.find("\"c\": [\n      [1.5, 2],\n      \"[x{\"\n    ]\n"), std::string::npos) << text;
}

TEST(Envelope, TextThatIsNotUtf8FailsTheSave) {
  EnvelopeContent c;
  // The byte e9 opens a three-byte sequence in UTF-8 and nothing follows it, so the text cannot be
  // written as JSON. The save reports an error instead of replacing the byte.
  c.document = Json{{"name", std::string("caf\xe9")}};
  auto t = envelope_text(c);
  ASSERT_FALSE(t.has_value());
  EXPECT_TRUE(std::holds_alternative<persist_error::Json>(t.error()));
}

TEST(Envelope, EncodingFollowsTheBytes) {
  EXPECT_EQ(encode_content("ISO-10303-21;\nHEADER;\n\xc3\xa9"),
            (std::pair<Encoding, std::string>{Encoding::Text, "ISO-10303-21;\nHEADER;\n\xc3\xa9"}));
  // The byte fe never occurs in UTF-8, so this content goes to base64; the accented letter above
  // is valid and stays text.
  EXPECT_EQ(encode_content(std::string("\x00\x01\xfe", 3)), (std::pair<Encoding, std::string>{Encoding::Base64, "AAH+"}));
  StoredBlob b = stored_blob_from_bytes("k", "DBRep_DrawableShape\n");
  // The size counts the content's bytes, final line break included: 19 + 1 = 20.
  EXPECT_EQ(b, (StoredBlob{"k", 20, Encoding::Text, "DBRep_DrawableShape\n"}));
}

TEST(Envelope, ApplicationNameIsSetOnce) {
  // This needs a process in which no name has been set yet; another test setting one earlier would
  // break it. The first name set stays for the rest of the run, and the second call changes
  // nothing.
  EXPECT_EQ(application_name(), "Vextrel");
  set_application_name("Vextrel 0.3.213");
  set_application_name("Other 1.0");
  EXPECT_EQ(application_name(), "Vextrel 0.3.213");
  EXPECT_NE(text_of(EnvelopeContent{}).find("\"application\": \"Vextrel 0.3.213\",\n"), std::string::npos);
}

TEST(PersistErrors, TextsInBothLanguages) {
  using namespace persist_error;
  struct Case {
    PersistError error;
    const char* fr;
    const char* en;
  };
  // The parser's message is kept in English, with its position, except for lone surrogates, which
  // are reworded in both languages. Json is written with its namespace because plain Json is this
  // file's name for the library's value type.
  const Case cases[] = {
      {Io{std::make_error_code(std::errc::no_space_on_device)}, "acces au fichier impossible : disque plein",
       "cannot access the file: no space left on the disk"},
      {Io{std::make_error_code(std::errc::no_such_file_or_directory)}, "acces au fichier impossible : fichier introuvable",
       "cannot access the file: file not found"},
      {Io{std::make_error_code(std::errc::is_a_directory)},
       "acces au fichier impossible : c'est un dossier, pas un fichier", "cannot access the file: it is a folder, not a file"},
      {persist_error::Json{"expected value at line 1 column 1"}, "JSON invalide : valeur attendue a la ligne 1, colonne 1",
       "invalid JSON: expected value at line 1 column 1"},
      {persist_error::Json{"EOF while parsing a value at line 3 column 0"},
       "JSON invalide : fin du texte au lieu d'une valeur a la ligne 3, colonne 0",
       "invalid JSON: EOF while parsing a value at line 3 column 0"},
      {persist_error::Json{"unexpected end of hex escape at line 1 column 9"},
       "JSON invalide : demi-code de substitution isole, \\uD800 a \\uDBFF sans sa seconde moitie \\uDC00 a \\uDFFF "
       "a la ligne 1, colonne 9",
       "invalid JSON: lone surrogate, \\uD800 to \\uDBFF without its second half \\uDC00 to \\uDFFF at line 1 column 9"},
      {persist_error::Json{"lone leading surrogate in hex escape at line 1 column 15"},
       "JSON invalide : demi-code de substitution isole, \\uD800 a \\uDBFF sans sa seconde moitie \\uDC00 a \\uDFFF "
       "a la ligne 1, colonne 15",
       "invalid JSON: lone surrogate, \\uD800 to \\uDBFF without its second half \\uDC00 to \\uDFFF at line 1 column 15"},
      {persist_error::Json{"lone trailing surrogate in hex escape at line 2 column 7"},
       "JSON invalide : demi-code de substitution isole, \\uDC00 a \\uDFFF sans sa premiere moitie \\uD800 a \\uDBFF "
       "a la ligne 2, colonne 7",
       "invalid JSON: lone surrogate, \\uDC00 to \\uDFFF without its first half \\uD800 to \\uDBFF at line 2 column 7"},
      {NotDocument{}, "ce fichier n'est pas un document Vextrel", "this file is not a Vextrel document"},
      {TooNew{4, 3}, "document au format 4, plus recent que celui de ce logiciel (3)",
       "document format 4 is newer than the one supported by this software (3)"},
      {Inconsistent{{"aucune piece", "no part"}}, "document incoherent : aucune piece", "inconsistent document: no part"},
      {TooLarge{3000, 2048}, "document trop volumineux : 3000 octets (limite 2048 octets)",
       "document too large: 3000 bytes (limit 2048 bytes)"},
  };
  for (const auto& c : cases) {
    {
      // The inner braces end the French scope before the English one starts, so each text is built
      // under one language only.
      i18n::LanguageScope fr(false);
      EXPECT_EQ(persist_error_text(c.error), c.fr);
    }
    i18n::LanguageScope en(true);
    EXPECT_EQ(persist_error_text(c.error), c.en);
  }
}

TEST(OpenSteps, FormatAndVersionChecks) {
  struct Case {
    const char* text;
    // When no version is given, `error` is the refusal expected, NotDocument unless the case names
    // another.
    std::optional<std::uint32_t> version;  // none: refused
    PersistError error = persist_error::NotDocument{};
  };
  // 4294967299 is 2^32 + 3 and 4294967297 is 2^32 + 1: cut to 32 bits they would pass as versions
  // 3 and 1. A zero, negative or fractional number, 3.0 included, means that the file is not a
  // document, and so does a format name in another case.
  const Case cases[] = {
      {R"({"format": "Vextrel", "schema_version": 3})", 3},
      {R"({"format": "Vextrel", "schema_version": 1})", 1},
      {R"({"format": "Vextrel", "schema_version": 3.0})", std::nullopt},
      {R"({"format": "Vextrel", "schema_version": -1})", std::nullopt},
      {R"({"format": "Vextrel", "schema_version": 0})", std::nullopt},
      // Versions beyond 32 bits are newer than this program, never wrapped onto an old one.
      {R"({"format": "Vextrel", "schema_version": 4294967296})", std::nullopt, persist_error::TooNew{4294967296, 3}},
      {R"({"format": "Vextrel", "schema_version": 4294967299})", std::nullopt, persist_error::TooNew{4294967299, 3}},
      {R"({"format": "Vextrel", "schema_version": "3"})", std::nullopt},
      {R"({"format": "Vextrel"})", std::nullopt},
      {R"({"format": "vextrel", "schema_version": 3})", std::nullopt},
      {R"({"format": ["Vextrel"], "schema_version": 3})", std::nullopt},
      {R"(["Vextrel", 3])", std::nullopt},
      {R"({"format": "Vextrel", "schema_version": 4})", std::nullopt, persist_error::TooNew{4, 3}},
      {R"({"format": "Vextrel", "schema_version": 4294967297})", std::nullopt, persist_error::TooNew{4294967297, 3}},
  };
  for (const auto& c : cases) {
    auto v = parse_envelope(c.text);
    // Parsing accepts any valid JSON, even the array among the cases; judging its shape is left to
    // check_format.
    ASSERT_TRUE(v.has_value()) << c.text;
    auto r = check_format(*v);
    if (c.version) {
      EXPECT_EQ(r, *c.version) << c.text;
    } else {
      ASSERT_FALSE(r.has_value()) << c.text;
      EXPECT_EQ(r.error(), c.error) << c.text;
    }
  }
  // Text cut short fails while parsing, and the message must say on which line.
  auto bad = parse_envelope("{\"format\": \"Vextrel\",");
  ASSERT_FALSE(bad.has_value());
  ASSERT_TRUE(std::holds_alternative<persist_error::Json>(bad.error()));
  EXPECT_NE(std::get<persist_error::Json>(bad.error()).message.find("line 1"), std::string::npos);
}

TEST(OpenSteps, VersionOneDropsObsoleteFeatureKindsAndTheirBindings) {
  auto v = parse_envelope(R"({
    "format": "Vextrel", "schema_version": 1,
    "document": {"parts": [
      {"features": [{"id": 1, "kind": {"Sketch": {}}}, {"id": 2, "kind": {"BoundaryFill": {}}},
                    {"id": 3, "kind": {"SplitFace": {}}}, {"id": -4, "kind": {"ReplaceFace": 1}}, 7],
       "bindings": [{"feature": 2, "field": "a"}, {"feature": 1, "field": "b"}, {"feature": 3}, "x"]},
      "not a part",
      {"features": {"odd": true}}]},
    "history": {"done": [{"label": "x", "step": {"AddFeature": {"feature": {"kind": {"BoundaryFill": {}}}}}}],
                "undone": []}})");
  ASSERT_TRUE(v);
  // Features 2, 3 and -4 have a dropped kind and go, with the bindings that name 2 or 3. Feature 1
  // and its binding stay, as do entries of an unexpected shape: the 7, the "x" and the part whose
  // features are an object.
  migrate_envelope(*v, 1);
  EXPECT_EQ((*v)["document"]["parts"][0]["features"],
            Json::parse(R"([{"id": 1, "kind": {"Sketch": {}}}, 7])"));
  EXPECT_EQ((*v)["document"]["parts"][0]["bindings"], Json::parse(R"([{"feature": 1, "field": "b"}, "x"])"));
  EXPECT_EQ((*v)["document"]["parts"][2], Json::parse(R"({"features": {"odd": true}})"));
  // One step in the history holds a dropped kind, and the whole history is emptied, not just that
  // step.
  EXPECT_EQ((*v)["history"], empty_journal_value());

  // A history without the old kinds, and a version-2 file, are left alone.
  auto w = parse_envelope(R"({"document": {"parts": [{"features": [{"id": 2, "kind": {"BoundaryFill": {}}}]}]},
                              "history": {"done": [1], "undone": []}})");
  Json before = *w;
  // The same value is migrated twice, so the order matters: as version 2 it must come back
  // unchanged, and only then does version 1 remove its feature.
  migrate_envelope(*w, 2);
  EXPECT_EQ(*w, before);
  migrate_envelope(*w, 1);
  EXPECT_EQ((*w)["history"], before["history"]);
  EXPECT_TRUE((*w)["document"]["parts"][0]["features"].empty());
}

TEST(OpenSteps, BlobTable) {
  auto table_of = [](const char* text) {
    auto v = parse_envelope(text);
    EXPECT_TRUE(v);
    auto t = read_blob_table(*v);
    if (t) {
      // Reading the table also takes the blobs out of the envelope, so their content is not held
      // there as well.
      EXPECT_FALSE(v->contains("blobs"));
    }
    return t;
  };
  auto empty = table_of(R"({"format": "Vextrel"})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // A blob may be an object or a list of its fields, and its encoding a bare name or an object of
  // a single key. A member that is not known, such as "extra", is passed over.
  auto t = table_of(R"({"blobs": [
      {"id": "a", "size": 2, "encoding": "base64", "content": "/wA="},
      ["b", 3, {"text": null}, "xyz"],
      {"id": "a", "size": 1, "encoding": "text", "content": "q", "extra": 1}]})");
  ASSERT_TRUE(t) << persist_error_text(t.error());
  ASSERT_EQ(t->size(), 2u);
  EXPECT_EQ(*t->at("a"), (doc::Bytes{'q'}));  // the later blob of one id wins
  EXPECT_EQ(*t->at("b"), (doc::Bytes{'x', 'y', 'z'}));

  i18n::LanguageScope en(true);
  struct Case {
    const char* text;
    const char* error;
  };
  // Errors of form say where they are, counting from 1, so blobs[0] is "stored shape 1". Errors of
  // content name the blob's id instead: "/wA=" decodes to 2 bytes where 3 are announced, and "*"
  // is not base64.
  const Case cases[] = {
      {R"({"blobs": {"id": "a"}})", "inconsistent document: an object where a list is expected (at blobs)"},
      {R"({"blobs": [{"id": 3, "size": 1, "encoding": "text", "content": "q"}]})",
       "inconsistent document: the integer 3 where a text is expected (in stored shape 1, at id)"},
      {R"({"blobs": [{"id": "a", "size": -1, "encoding": "text", "content": "q"}]})",
       "inconsistent document: the integer -1 where a whole number of 0 or more is expected (in stored shape 1, at size)"},
      {R"({"blobs": [{"id": "a", "size": 1, "encoding": "Text", "content": "q"}]})",
       "inconsistent document: unknown kind: Text (in stored shape 1, at encoding)"},
      {R"({"blobs": [{"id": "a", "size": 1, "encoding": {}, "content": "q"}]})",
       "inconsistent document: an object where an object of a single key is expected (in stored shape 1, at encoding)"},
      {R"({"blobs": [{"id": "a", "size": 1, "encoding": 1, "content": "q"}]})",
       "inconsistent document: the integer 1 where a name or an object is expected (in stored shape 1, at encoding)"},
      {R"({"blobs": [{"id": "s", "size": 3, "encoding": "base64", "content": "/wA="}]})",
       "inconsistent document: stored shape s is unreadable"},
      {R"({"blobs": [{"id": "s", "size": 1, "encoding": "base64", "content": "*"}]})",
       "inconsistent document: stored shape s is unreadable"},
  };
  for (const auto& c : cases) {
    auto r = table_of(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(persist_error_text(r.error()), c.error);
  }
}

TEST(OpenSteps, DropHistoryAndEmbeddedFiles) {
  auto v = parse_envelope(R"({"history": {"done": [1]}, "files": [["/a.stl", "a.stl", 1, "text", "x"]]})");
  drop_history(*v);
  EXPECT_EQ((*v)["history"], empty_journal_value());
  Json none = Json::object();
  // An envelope without a history does not get one; only an existing history is replaced by the
  // empty journal.
  drop_history(none);
  EXPECT_FALSE(none.contains("history"));

  auto files = read_embedded_files(*v);
  ASSERT_TRUE(files);
  EXPECT_EQ(*files, (std::vector<EmbeddedFile>{{"/a.stl", "a.stl", 1, Encoding::Text, "x"}}));
  EXPECT_TRUE(read_embedded_files(none)->empty());
  i18n::LanguageScope en(true);
  // The entry lists four of the five fields, without the content. A short list is refused, not
  // filled up with defaults.
  auto bad = read_embedded_files(Json{{"files", Json::array({Json::array({"/a", "a", 1, "text"})})}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(persist_error_text(bad.error()), "invalid JSON: invalid length 4, expected struct EmbeddedFile with 5 elements");
}

TEST(WriteConverted, EmbeddingBlobsAndCounts) {
  vx::testing::TempFolder tmp;
  std::string a = (tmp.path() / "a.step").string(), big = (tmp.path() / "big.stl").string();
  // With the limit of 10 set below, the 4 bytes of a.step are embedded and the 30 of big.stl are
  // too many. The third path, gone.igs, is never created and must be reported as unreadable.
  vx::testing::write_all(a, "STEP");
  vx::testing::write_all(big, std::string(30, 'x'));
  ConvertedDocument c;
  c.document = Json{{"parts", Json::array()}};
  const Json history{{"done", Json::array({1, 2})}, {"undone", Json::array({3})}};
  // The history is not handed over as a value: the callback writes it into the output when its
  // turn comes. It captures `history` by reference, so that must outlive the calls to write.
  c.write_history = [&](EnvelopeText& o) -> std::expected<void, PersistError> {
    o.writer().value_tree(history);
    return {};
  };
  auto bytes = [](std::string s) { return std::make_shared<const doc::Bytes>(s.begin(), s.end()); };
  // The keys are out of alphabetical order, so a writer that sorted them would be noticed. The
  // single byte ff also sends one blob through base64 and back.
  const std::vector<std::pair<std::string, doc::SharedBytes>> blobs = {{"z-2", bytes("zz")}, {"a-1", bytes("\xff")}};
  c.blobs = [&] { return blobs; };
  c.imported_paths = {a, big, (tmp.path() / "gone.igs").string()};
  note_imported_file(a);  // the user imported both
  note_imported_file(big);
  c.history_steps = 3;

  // The text as its pieces reach the file.
  const auto write = [&](const SaveOptions& options, const std::optional<std::string>& png) {
    std::string text;
    // The comma operator appends the piece and then yields an empty error code, which tells the
    // writer that the piece was stored.
    EnvelopeText out([&](std::string_view piece) { return text.append(piece), std::error_code(); });
    auto saved = write_converted_document(c, options, png, out);
    // The collected text is put into the result, so the checks below find the text and the report
    // in one place.
    if (saved) saved->text = std::move(text);
    return saved;
  };
  SaveOptions options;
  options.embed_limit = 10;
  auto saved = write(options, std::nullopt);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->embedded, std::vector<std::string>{a});
  EXPECT_EQ(saved->too_large, std::vector<std::string>{big});
  EXPECT_EQ(saved->unreadable, std::vector<std::string>{(tmp.path() / "gone.igs").string()});
  EXPECT_EQ(saved->history_steps, 3u);
  // Blobs keep the order their keys were first entered in, not the keys' order.
  EXPECT_LT(saved->text.find("\"id\": \"z-2\""), saved->text.find("\"id\": \"a-1\""));
  EXPECT_NE(saved->text.find("\"done\": [1, 2],\n    \"undone\": [3]\n"), std::string::npos) << saved->text;

  // What was written opens again: same document, same blobs.
  auto opened = prepare_envelope(saved->text, true);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->value["document"], c.document);
  EXPECT_EQ(opened->value["history"], history);
  EXPECT_EQ(*opened->blobs.at("a-1"), *blobs[1].second);
  EXPECT_EQ(opened->found_version, 3u);

  options.embed_imports = false;
  // The limit of 10 still applies, but with embedding off no path is sorted into any of the three
  // lists and the files member is left out. The three bytes "png" become "cG5n".
  saved = write(options, std::string("png"));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->embedded.empty() && saved->too_large.empty() && saved->unreadable.empty());
  EXPECT_EQ(saved->text.find("\"files\""), std::string::npos);
  EXPECT_NE(saved->text.find("\"thumbnail\": \"cG5n\""), std::string::npos);
}

TEST(PrepareEnvelope, StopsAtTheFirstRefusalAndDropsHistoryWhenAsked) {
  const char* file = R"({"format": "Vextrel", "schema_version": 2, "document": {}, "history": {"done": [7]},
                         "blobs": [["k", 1, "text", "x"]]})";
  auto kept = prepare_envelope(file, true);
  ASSERT_TRUE(kept);
  // An older version opens too, and the number reported is the one found in the file.
  EXPECT_EQ(kept->found_version, 2u);
  EXPECT_EQ(kept->value["history"]["done"][0], 7);
  EXPECT_FALSE(kept->value.contains("blobs"));
  EXPECT_EQ(kept->blobs.size(), 1u);
  auto dropped = prepare_envelope(file, false);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->value["history"], empty_journal_value());

  // Four inputs, each refused for a different cause: cut text, a value that is not an object, a
  // version above 3, and a blob announcing 2 bytes while holding 1.
  EXPECT_TRUE(std::holds_alternative<persist_error::Json>(prepare_envelope("{", true).error()));
  EXPECT_TRUE(std::holds_alternative<persist_error::NotDocument>(prepare_envelope("[]", true).error()));
  EXPECT_TRUE(std::holds_alternative<persist_error::TooNew>(
      prepare_envelope(R"({"format": "Vextrel", "schema_version": 9})", true).error()));
  EXPECT_TRUE(std::holds_alternative<persist_error::Inconsistent>(
      prepare_envelope(R"({"format": "Vextrel", "schema_version": 3, "blobs": [["k", 2, "text", "x"]]})", true)
          .error()));
}

}  // namespace
}  // namespace vx::persist
