#include <gtest/gtest.h>

#include <string>

#include "doc-model/records/brep_form.hpp"

namespace vx::doc {
namespace {

std::string text_of(const std::optional<Bytes>& b) { return b ? std::string(b->begin(), b->end()) : "<fail>"; }

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(encode_base64(""), "");
  EXPECT_EQ(encode_base64("a"), "YQ==");
  EXPECT_EQ(encode_base64("ab"), "YWI=");
  EXPECT_EQ(encode_base64("abc"), "YWJj");
  EXPECT_EQ(encode_base64(std::string("\xff\x00\x10", 3)), "/wAQ");
}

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

TEST(BlobTables, IdAndOneEntryPerId) {
  EXPECT_EQ(brep_blob_id(255, 1234), "00000000000000ff-1234");
  auto bytes = std::make_shared<const Bytes>(Bytes{1, 2, 3});
  EXPECT_FALSE(intern_brep_blob(7, bytes));
  {
    BlobWriteScope scope;
    EXPECT_EQ(intern_brep_blob(7, bytes), "0000000000000007-3");
    EXPECT_EQ(intern_brep_blob(7, std::make_shared<const Bytes>(Bytes{4, 5, 6})), "0000000000000007-3");
    EXPECT_EQ(intern_brep_blob(7, std::make_shared<const Bytes>(Bytes{4})), "0000000000000007-1");
    const auto blobs = scope.take();
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0].second, bytes);  // the first entry wins and is shared, not copied
  }
  EXPECT_FALSE(intern_brep_blob(7, bytes));
  EXPECT_EQ(find_brep_blob("0000000000000007-3"), nullptr);
  {
    BlobReadScope scope({{"0000000000000007-3", bytes}});
    EXPECT_EQ(find_brep_blob("0000000000000007-3"), bytes);
    EXPECT_EQ(find_brep_blob("0000000000000007-4"), nullptr);
  }
  EXPECT_EQ(find_brep_blob("0000000000000007-3"), nullptr);
}

TEST(BrepForm, CopiesShareTheBytesAndCompareByContent) {
  const BrepForm a = make_brep_form({'a', 'b'}, 1);
  const BrepForm b = a;
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a, make_brep_form({'a', 'b'}, 1));
  EXPECT_NE(a, make_brep_form({'a', 'b'}, 2));
  EXPECT_NE(a, make_brep_form({'a', 'b'}, 1, true));
}

}  // namespace
}  // namespace vx::doc
