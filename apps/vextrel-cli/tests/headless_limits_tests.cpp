// What a user meets with hostile numbers and files: counts beyond the copy bound, parameters with units.
#include <gtest/gtest.h>

#include <regex>

#include "cli_run.hpp"
#include "record/parser.hpp"

namespace vx::cli {
namespace {

using testing::CliHome;
using testing::CliRun;

// A plate patterned three times along X, saved.
const std::string kPatternScript =
    "s = create_sketch entities=[{\"type\": \"rectangle\", \"corner\": [0, 0], \"width\": 40, \"height\": 30}]\n"
    "extrude sketch=$s.id distance=10\n"
    "pattern axis=X count=3 spacing=50\n"
    "save_document path=plate.vxtl\n";

TEST(CliLimits, AFileHoldingACountOfABillionIsRefusedWhenOpened) {
  CliHome home;
  testing::write_all(home.work() / "plate.txt", kPatternScript);
  CliRun saved = home.run({"--headless", "run", "plate.txt"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  const std::string text = testing::read_all(home.work() / "plate.vxtl");
  const std::regex count("\"count\": *3\\b");
  ASSERT_TRUE(std::regex_search(text, count)) << text;
  testing::write_all(home.work() / "huge.vxtl", std::regex_replace(text, count, "\"count\": 1000000000"));

  CliRun huge = home.run({"--headless", "--open", "huge.vxtl", "mass_properties"});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.out, "");
  EXPECT_NE(huge.err.find("1000000000 exemplaires : au plus 10 000 par fonction"), std::string::npos) << huge.err;

  // The file as saved still opens.
  CliRun plate = home.run({"--headless", "--open", "plate.vxtl", "mass_properties"});
  ASSERT_EQ(plate.status, 0) << plate.err;
  auto value = record::parse(plate.out);
  ASSERT_TRUE(value) << plate.out;
  EXPECT_NEAR((*value)["volume_mm3"].get<double>(), 3 * 12000.0, 1e-2);
}

TEST(CliLimits, ParameterExpressionsReadUnits) {
  CliHome home;
  CliRun length = home.run({"--headless", "set_parameter", "name=L", "expression=100 mm"});
  ASSERT_EQ(length.status, 0) << length.err;
  auto value = record::parse(length.out);
  ASSERT_TRUE(value) << length.out;
  EXPECT_EQ((*value)["value"], 100.0) << length.out;
  CliRun angle = home.run({"--headless", "set_parameter", "name=A", "expression=30 deg", "unit=angle"});
  ASSERT_EQ(angle.status, 0) << angle.err;
  EXPECT_EQ((*record::parse(angle.out))["value"], 30.0) << angle.out;
}

}  // namespace
}  // namespace vx::cli
