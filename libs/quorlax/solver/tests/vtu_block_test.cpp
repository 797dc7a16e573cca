#include "quorlax/solver/vtu_block.hpp"

#include <gtest/gtest.h>

namespace vx::quorlax {
namespace {

TEST(VtuBlock, LengthHeaderAndPadding) {
  EXPECT_EQ(encode_vtu_block({}), "AAAAAAAAAAA=");
  const std::string one = encode_vtu_block({0x41});
  EXPECT_EQ(one, "AQAAAAAAAABB");
  struct Case {
    std::size_t bytes;
    std::size_t pads;
  };
  for (const Case& c : {Case{2, 2}, Case{3, 1}, Case{4, 0}, Case{100, 0}}) {
    const std::string s = encode_vtu_block(std::vector<std::uint8_t>(c.bytes, 0xFF));
    EXPECT_EQ(s.size(), 4 * ((c.bytes + 8 + 2) / 3));
    const std::size_t pads = s.size() - s.find_last_not_of('=') - 1;
    EXPECT_EQ(pads, c.pads) << c.bytes;
  }
}

TEST(VtuBlock, ArrayNames) {
  std::string out = "U_";
  sanitize_array_name("Cas 1 (poids)", out);
  EXPECT_EQ(out, "U_Cas_1__poids_");
  out.clear();
  sanitize_array_name("Précharge-été №2²", out);
  EXPECT_EQ(out, "Précharge-été__2²");
}

}  // namespace
}  // namespace vx::quorlax
