// The stored B-rep form: inline text or base64, blob references while a document file is written,
// and the order in which a read looks at blob, data and text.
#include <gtest/gtest.h>

#include <string>

#include "doc-model/records/feature_records.hpp"
#include "pennox/i18n/text.hpp"
#include "record_io.hpp"

namespace vx::doc {
namespace {

using testing::json_of;

// The hash is given by the caller rather than computed from the bytes, which lets a test give
// different bodies the same hash.
BrepForm form(std::string_view bytes, std::uint64_t hash, bool binary = false) {
  return make_brep_form(Bytes(bytes.begin(), bytes.end()), hash, binary);
}

// Folds a read into one comparable string: the error text on failure, otherwise bytes, hash and a
// binary mark, such as "abc|1|binary".
std::string read(std::string_view text) {
  auto v = testing::from_json<BrepForm>(text);
  if (!v) return v.error();
  return std::string(brep_bytes(*v)) + "|" + std::to_string(v->hash) + (v->binary ? "|binary" : "");
}

TEST(BrepFormCodec, InlineFormsWhenNoCollectionIsOpen) {
  EXPECT_EQ(json_of(form("abc", 1)), R"({"hash":1,"text":"abc"})");
  // The binary flag forces base64 even for plain ASCII bytes; when it is false, the key is left
  // out.
  EXPECT_EQ(json_of(form("abc", 1, true)), R"({"binary":true,"data":"YWJj","hash":1})");
  // A lone 0xFF byte is not valid UTF-8, so it goes out as base64 although the form is not marked
  // binary.
  EXPECT_EQ(json_of(form("\xff", 1)), R"({"data":"/w==","hash":1})");
  // The largest 64-bit hash must be written as an exact integer, and an empty body still gets its
  // text key.
  EXPECT_EQ(json_of(form("", 18446744073709551615ull)), R"({"hash":18446744073709551615,"text":""})");
}

TEST(BrepFormCodec, EqualBodiesShareOneBlobWhileADocumentIsWritten) {
  // Both bodies have hash 255 and four bytes, hence the same blob id (ff padded to 16 hex digits,
  // then the length), although their contents differ.
  SolidFeature a{form("abcd", 255), BooleanOp::Union, "a.step"};
  SolidFeature b{form("wxyz", 255), BooleanOp::NewBody, ""};
  // Must be open before the forms are written; without it they would come out inline, as in the
  // test above.
  BlobWriteScope scope;
  EXPECT_EQ(json_of(a), R"({"brep":{"blob":"00000000000000ff-4","hash":255},"op":"Union","source":"a.step"})");
  EXPECT_EQ(json_of(b), R"({"brep":{"blob":"00000000000000ff-4","hash":255},"op":"NewBody","source":""})");
  const auto blobs = scope.take();
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_EQ(blobs[0].first, "00000000000000ff-4");
  // The entry holds the bytes of the first form written; the second only repeats the reference.
  EXPECT_EQ(blobs[0].second, a.brep.bytes);
}

// Base64 may contain line breaks and lack padding, and decoding stops at the first padding. Data
// is looked at before text, so bad data is an error even when a valid text follows. A null blob
// counts as absent. The array form is positional (hash, binary, blob, data, text) and may stop
// early once a body has been given.
TEST(BrepFormCodec, ReadingForms) {
  const struct {
    const char* in;
    const char* want;
  } cases[] = {
      {R"({"hash":1,"text":"abc"})", "abc|1"},
      {R"({"hash":1,"binary":true,"text":"abc"})", "abc|1|binary"},
      {R"({"hash":1,"data":"YW\nJj"})", "abc|1"},
      {R"({"hash":1,"data":"YWI"})", "ab|1"},
      {R"({"hash":1,"data":"YQ==YWJj"})", "a|1"},
      {R"({"hash":1,"data":"YW-j"})", "base64"},
      {R"({"hash":1,"data":"YW_j","text":"abc"})", "base64"},
      {R"({"hash":1,"blob":null,"text":"abc"})", "abc|1"},
      {R"({"hash":1})", "missing field `data`"},
      {R"({"text":"abc"})", "missing field `hash`"},
      {R"({"hash":-1,"text":"a"})", "invalid value: integer `-1`, expected u64"},
      {R"({"hash":1.5,"text":"a"})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"hash":1,"binary":"yes","text":"a"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"hash":1,"text":5})", "invalid type: integer `5`, expected a string"},
      {R"([1,false,null,null,"abc"])", "abc|1"},
      {R"([1,true,null,"YWJj"])", "abc|1|binary"},
      {R"([1])", "missing field `data`"},
      {R"([])", "invalid length 0, expected struct BrepForm with 5 elements"},
      {R"([1,false,null,null,"a","x"])", "invalid length 6, expected fewer elements in array"},
      {R"("x")", R"(invalid type: string "x", expected struct BrepForm)"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.in), c.want) << c.in;
}

TEST(BrepFormCodec, BlobWinsAndMustBeFound) {
  // No read scope is open yet, so the blob cannot be found; the read then fails instead of falling
  // back to the data or text beside it.
  const char* all_three = R"({"hash":1,"blob":"0000000000000001-3","data":"YWJj","text":"abc"})";
  {
    i18n::LanguageScope en(true);
    EXPECT_EQ(read(all_three), "stored shape 0000000000000001-3 missing from the document");
  }
  {
    i18n::LanguageScope fr(false);
    EXPECT_EQ(read(all_three), "forme stockee 0000000000000001-3 absente du document");
  }
  // Different from the "abc" in data and text, so the result shows which source was used.
  auto stored = std::make_shared<const Bytes>(Bytes{'x', 'y', 'z'});
  BlobReadScope scope({{"0000000000000001-3", stored}});
  auto v = testing::from_json<BrepForm>(all_three);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->bytes, stored);  // shared with the table, not copied
}

TEST(BrepFormCodec, TextFormNamesHashAndLength) {
  // The text form gives the hash as 16 hex digits and the byte count, not the body itself.
  EXPECT_EQ(testing::text_of(form("abc", 255)), "Brep(00000000000000ff, 3 o)");
  EXPECT_EQ(testing::text_of(SolidFeature{form("", 1), BooleanOp::Union, "s"}),
            R"(SolidFeature { brep: Brep(0000000000000001, 0 o), op: Union, source: "s" })");
}

}  // namespace
}  // namespace vx::doc
