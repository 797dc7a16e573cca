// What a user meets with hostile numbers and files: counts beyond the copy bound, parameters with units.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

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
  // The pattern's count, 3, becomes 10^9 in a copy of the file.
  std::string text = testing::read_all(home.work() / "plate.vxtl");
  std::size_t at = text.find("\"count\"");
  ASSERT_NE(at, std::string::npos) << text;
  at = text.find_first_not_of(": ", at + 7);
  ASSERT_EQ(text.substr(at, 2).front(), '3') << text.substr(at, 20);
  ASSERT_FALSE(std::isdigit(static_cast<unsigned char>(text[at + 1]))) << text.substr(at, 20);
  text.replace(at, 1, "1000000000");
  testing::write_all(home.work() / "huge.vxtl", text);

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

  // A call whose feature ends in error prints its answer and fails.
  CliRun broken = home.run({"--headless", "--open", "plate.vxtl", "fillet", "edges=all", "radius=50"});
  EXPECT_EQ(broken.status, 1) << broken.out;
  auto answer = record::parse(broken.out);
  ASSERT_TRUE(answer) << broken.out;
  EXPECT_EQ((*answer)["status"], "error");
  EXPECT_TRUE(broken.err.starts_with("fillet : ")) << broken.err;
  // Refused sizes and counts fail before anything is made.
  CliRun negative = home.run({"--headless", "primitive", "shape=box", "width=-10", "depth=5", "height=5"});
  EXPECT_EQ(negative.status, 1);
  EXPECT_EQ(negative.err, "primitive : width : nombre positif attendu, -10\n");
  CliRun billion = home.run({"--headless", "--open", "plate.vxtl", "pattern", "axis=Y", "count=1000000000"});
  EXPECT_EQ(billion.status, 1);
  EXPECT_EQ(billion.err, "pattern : count : entier de 2 a 10 000 attendu, 1000000000\n");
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

  // The parameter's own error, not "unknown parameter" with its own name; a bad name stores nothing.
  CliRun infinite = home.run({"--headless", "set_parameter", "name=L", "expression=1/0"});
  ASSERT_EQ(infinite.status, 0) << infinite.err;
  EXPECT_EQ((*record::parse(infinite.out))["expression_error"], "resultat non fini") << infinite.out;
  CliRun named_pi = home.run({"--headless", "set_parameter", "name=pi", "expression=3"});
  EXPECT_EQ(named_pi.status, 1);
  EXPECT_EQ(named_pi.err, "set_parameter : nom invalide \u00ab pi \u00bb\n");
}

// Misspelt and repeated argument names are refused, naming the valid ones, before anything is made.
TEST(CliLimits, MisspeltAndRepeatedArgumentsAreRefused) {
  CliHome home;
  testing::write_all(home.work() / "typo.txt",
                     "s = create_sketch entities=[{\"type\": \"rectangle\", \"corner\": [0, 0], \"width\": 40, "
                     "\"height\": 30}]\n"
                     "extrude sketch=$s.id distnace=50\n");
  CliRun typo = home.run({"--headless", "run", "typo.txt"});
  EXPECT_EQ(typo.status, 1);
  EXPECT_NE(typo.err.find("typo.txt:2 : extrude : argument inconnu : distnace (arguments de extrude : distance, "
                          "distance2, "),
            std::string::npos)
      << typo.err;
  CliRun twice = home.run({"--headless", "primitive", "shape=box", "width=10", "width=20"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "argument en double : width\n");
  EXPECT_EQ(twice.out, "");
}

// A script stops at the step whose feature ends in error, names it and fails; with --keep-going it runs
// to its end and still fails, the failed step having kept nothing under its name. Ranges are the
// schemas', refused alike on the command line.
TEST(CliLimits, AScriptStopsAtAFeatureInError) {
  CliHome home;
  testing::write_all(home.work() / "steps.txt",
                     "primitive shape=box width=10 depth=10 height=10\n"
                     "f = fillet edges=all radius=50\n"
                     "print after $f.id\n");
  CliRun stopped = home.run({"--headless", "run", "steps.txt"});
  EXPECT_EQ(stopped.status, 1);
  EXPECT_NE(stopped.err.find("steps.txt:2 : fillet : "), std::string::npos) << stopped.err;
  EXPECT_EQ(stopped.out.find("after"), std::string::npos) << stopped.out;
  CliRun kept_going = home.run({"--headless", "--keep-going", "run", "steps.txt"});
  EXPECT_EQ(kept_going.status, 1);
  EXPECT_NE(kept_going.err.find("steps.txt:2 : fillet : "), std::string::npos) << kept_going.err;
  EXPECT_NE(kept_going.err.find("steps.txt:3 : reference inconnue : $f"), std::string::npos) << kept_going.err;
  EXPECT_EQ(kept_going.out.find("after"), std::string::npos) << kept_going.out;

  CliRun taper = home.run({"--headless", "extrude", "sketch=1", "distance=5", "taper=95"});
  EXPECT_EQ(taper.status, 1);
  EXPECT_EQ(taper.err, "extrude : taper : nombre entre -90 et 90 (exclus) attendu, 95\n");
  ASSERT_EQ(home.run({"--headless", "set_preferences", "language=en"}).status, 0);
  CliRun count = home.run({"--headless", "pattern", "axis=X", "count=2.5"});
  EXPECT_EQ(count.status, 1);
  EXPECT_EQ(count.err, "pattern : count: a whole number from 2 to 10,000 expected, 2.5\n");
}

}  // namespace
}  // namespace vx::cli
