/*
 * Exercises the base64 codec, the blob tables used while a document is written or read, and the
 * sharing of shape bytes. The blob functions take no table argument: they act on whichever scope
 * object is alive, so the tests control them through block lifetimes. Writing interns bytes under
 * an id made from hash and length, and take hands over the entries and empties the table. Reading
 * finds bytes by that same id.
 */
#include <gtest/gtest.h>

#include <string>

#include "doc-model/records/brep_form.hpp"

namespace vx::doc {
namespace {

// Keeps a failed decode apart from a successful empty one, which gives an empty string.
std::string text_of(const std::optional<Bytes>& b) { return b ? std::string(b->begin(), b->end()) : "<fail>"; }

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(encode_base64(""), "");
  EXPECT_EQ(encode_base64("a"), "YQ==");
  EXPECT_EQ(encode_base64("ab"), "YWI=");
  EXPECT_EQ(encode_base64("abc"), "YWJj");
  // The explicit length is needed because the zero byte would end a plain C string.
  EXPECT_EQ(encode_base64(std::string("\xff\x00\x10", 3)), "/wAQ");
}

// A lone "Y" carries six bits, less than a byte, and decodes to nothing without failing.
// Characters after the padding are not examined, while a foreign one before it fails the decode.
TEST(Base64, DecodesLeniently) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"YWI=", "ab"}, {"YWI", "ab"},      {"YW I=\n", "ab"},  {"YQ==trailing*", "a"}, {"Y", ""},
      {"", ""},       {"YW*=", "<fail>"}, {"YW-I", "<fail>"}, {"YW_I", "<fail>"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(decode_base64(c.in)), c.out) << c.in;
}

// Every length around the group of four and every byte value, also with spaces and line breaks spread
// through the text (which take the decoder off its four-at-a-time path and back).
TEST(Base64, RoundTripsEveryLengthWithSpacesAnywhere) {
  for (std::size_t length = 0; length < 70; ++length) {
    std::string bytes(length, '\0');
    // The multiplier 37 varies neighbouring bytes and the length shifts the start: length 2 gives
    // 22 and 59.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 37 + length * 11) & 0xFF);
    const std::string text = encode_base64(bytes);
    // Integer division rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
    EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
    EXPECT_EQ(text_of(decode_base64(text)), bytes) << length;
    for (std::size_t every : {1u, 3u, 5u}) {
      std::string spaced;
      for (std::size_t i = 0; i < text.size(); ++i) {
        // Alternates the two kinds of white space by the parity of the position.
        if (i % every == 0) spaced += i % 2 ? '\n' : ' ';
        spaced += text[i];
      }
      EXPECT_EQ(text_of(decode_base64(spaced)), bytes) << length << " every " << every;
    }
  }
}

TEST(BlobTables, ManyIdsKeepTheOrderTheyCameIn) {
  BlobWriteScope scope;
  for (int round = 0; round < 2; ++round) {
    for (std::uint64_t k = 0; k < 500; ++k) {
      // The second round offers the same ids in reverse, so it must neither add entries nor change
      // the order.
      const std::uint64_t hash = round ? 499 - k : k;
      (void)intern_brep_blob(hash, std::make_shared<const Bytes>(Bytes{std::uint8_t(hash & 0xFF)}));
    }
  }
  const auto blobs = scope.take();
  ASSERT_EQ(blobs.size(), 500u);
  for (std::uint64_t k = 0; k < 500; ++k) EXPECT_EQ(blobs[k].first, brep_blob_id(k, 1));
  EXPECT_TRUE(intern_brep_blob(3, nullptr));  // entered again once taken
  // Taking emptied the table, so it now holds just the id interned on the line before.
  EXPECT_EQ(scope.take().size(), 1u);
}

TEST(BlobTables, IdAndOneEntryPerId) {
  EXPECT_EQ(brep_blob_id(255, 1234), "00000000000000ff-1234");
  auto bytes = std::make_shared<const Bytes>(Bytes{1, 2, 3});
  // Without a write scope nothing is interned and no id comes back.
  EXPECT_FALSE(intern_brep_blob(7, bytes));
  {
    BlobWriteScope scope;
    EXPECT_EQ(intern_brep_blob(7, bytes), "0000000000000007-3");
    EXPECT_EQ(intern_brep_blob(7, std::make_shared<const Bytes>(Bytes{4, 5, 6})), "0000000000000007-3");
    // Same hash but another length, so a separate id and a second entry.
    EXPECT_EQ(intern_brep_blob(7, std::make_shared<const Bytes>(Bytes{4})), "0000000000000007-1");
    const auto blobs = scope.take();
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0].second, bytes);  // the first entry wins and is shared, not copied
  }
  // The scope has ended, so interning is off again.
  EXPECT_FALSE(intern_brep_blob(7, bytes));
  EXPECT_EQ(find_brep_blob("0000000000000007-3"), nullptr);
  {
    BlobReadScope scope({{"0000000000000007-3", bytes}});
    EXPECT_EQ(find_brep_blob("0000000000000007-3"), bytes);
    EXPECT_EQ(find_brep_blob("0000000000000007-4"), nullptr);
  }
  // The read table disappears with its scope too.
  EXPECT_EQ(find_brep_blob("0000000000000007-3"), nullptr);
}

TEST(BrepForm, CopiesShareTheBytesAndCompareByContent) {
  const BrepForm a = make_brep_form({'a', 'b'}, 1);
  const BrepForm b = a;
  // Compares the pointers, whereas the form comparisons below look at contents, hash and binary
  // flag.
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, make_brep_form({'a', 'b'}, 1));
  EXPECT_NE(a, make_brep_form({'a', 'c'}, 1));
  EXPECT_NE(a, make_brep_form({'a', 'b'}, 2));
  EXPECT_NE(a, make_brep_form({'a', 'b'}, 1, true));
}

}  // namespace
}  // namespace vx::doc
