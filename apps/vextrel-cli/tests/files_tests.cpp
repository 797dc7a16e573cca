// Files the program reads and writes met as a user meets them: hostile model files, targets that are
// not files, the units and solids of the exchange formats, the kernel's console, broken documents.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "cli_run.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"

namespace vx::cli {
namespace {

namespace fs = std::filesystem;
using testing::CliHome;
using testing::CliRun;

constexpr std::string_view kPlate =
    "s = create_sketch entities=[{\"type\": \"rectangle\", \"corner\": [0, 0], \"width\": 40, \"height\": 30}]\n"
    "extrude sketch=$s.id distance=10\n";

std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

float f32_at(const std::string& bytes, std::size_t at) {
  float v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// A 20 kB binary STL announcing 2,483,012,982 triangles: both imports refuse it at once with the
// reason, and the program lives on.
TEST(CliFiles, AHostileStlIsRefusedWithItsSize) {
  CliHome home;
  testing::write_all(home.work() / "hostile.stl", std::string(80, ' ') + "\x76\xc5\xff\x93" + std::string(20000 - 84, '\x7f'));
  const std::string reason = "taille incoherente : 2483012982 triangles annonces, 398 contenus dans 20000 octets";
  CliRun document = home.run({"--headless", "import_document", "path=hostile.stl"});
  EXPECT_EQ(document.status, 1) << document.err;
  EXPECT_NE(document.err.find("lecture STL impossible : "), std::string::npos) << document.err;
  EXPECT_NE(document.err.find(reason), std::string::npos) << document.err;
  CliRun file = home.run({"--headless", "import_file", "path=hostile.stl"});
  EXPECT_NE((file.out + file.err).find(reason), std::string::npos) << file.out << file.err;
}

// A FIFO target is refused by the export and the save before anything is written, and stays a FIFO;
// a symbolic link to a regular file is followed.
TEST(CliFiles, TargetsThatAreNotRegularFilesAreRefused) {
  CliHome home;
  ASSERT_EQ(::mkfifo((home.work() / "pipe.stl").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((home.work() / "pipe.vxtl").c_str(), 0600), 0);
  testing::write_all(home.work() / "real.stl", "old");
  fs::create_symlink(home.work() / "real.stl", home.work() / "link.stl");
  for (const char* tool : {"export path=pipe.stl", "save_document path=pipe.vxtl"}) {
    testing::write_all(home.work() / "s.txt", std::string(kPlate) + tool + "\n");
    CliRun run = home.run({"--headless", "run", "s.txt"});
    EXPECT_EQ(run.status, 1) << tool;
    const std::string target = tool[0] == 'e' ? "pipe.stl" : "pipe.vxtl";
    // The export names the whole path; a save the disk refuses names the file, as the status line does.
    const std::string said = tool[0] == 'e' ? (home.work() / target).string() + " n'est pas un fichier ordinaire"
                                            : target + " : ce n'est pas un fichier ordinaire";
    EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_fifo(home.work() / target));
  }
  testing::write_all(home.work() / "l.txt", std::string(kPlate) + "export path=link.stl\n");
  CliRun linked = home.run({"--headless", "run", "l.txt"});
  ASSERT_EQ(linked.status, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(home.work() / "link.stl"));
  EXPECT_GT(fs::file_size(home.work() / "real.stl"), 84u);
}

// STL in inches holds the millimetre numbers divided by 25.4; IGES gives the solid back; the kernel
// prints nothing of its own on the way.
TEST(CliFiles, ExchangeUnitsSolidsAndAQuietKernel) {
  CliHome home;
  testing::write_all(home.work() / "x.txt", std::string(kPlate) +
                                                "export path=mm.stl\nexport path=in.stl unit=in\nexport path=m.stl unit=m\n"
                                                "export path=plate.step\nexport path=plate.igs\n");
  CliRun run = home.run({"--headless", "--quiet", "run", "x.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("*"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("tmp"), std::string::npos) << run.err;
  const std::string mm = testing::read_all(home.work() / "mm.stl");
  const std::string in = testing::read_all(home.work() / "in.stl");
  const std::string m = testing::read_all(home.work() / "m.stl");
  ASSERT_EQ(in.size(), mm.size());
  ASSERT_EQ(m.size(), mm.size());
  ASSERT_GT(u32_at(mm, 80), 0u);
  float top_mm = 0, top_in = 0, top_m = 0;
  for (std::uint32_t t = 0; t < u32_at(mm, 80); ++t)
    for (int v = 0; v < 3; ++v) {
      const std::size_t z = 84 + 50 * std::size_t{t} + 12 + 12 * v + 8;
      top_mm = std::max(top_mm, f32_at(mm, z));
      top_in = std::max(top_in, f32_at(in, z));
      top_m = std::max(top_m, f32_at(m, z));
    }
  EXPECT_FLOAT_EQ(top_mm, 10.0f);
  EXPECT_NEAR(top_in, 10.0 / 25.4, 1e-6);
  EXPECT_NEAR(top_m, 0.01, 1e-8);

  // glTF is in metres by its own rule: a unit passed as to every export is taken, and the answer says so.
  testing::write_all(home.work() / "g.txt", std::string(kPlate) + "export path=plate.glb unit=mm\n");
  CliRun gltf = home.run({"--headless", "run", "g.txt"});
  EXPECT_EQ(gltf.status, 0) << gltf.err;
  EXPECT_NE((gltf.out + gltf.err).find("le glTF est ecrit en metres"), std::string::npos) << gltf.out << gltf.err;
  EXPECT_TRUE(fs::exists(home.work() / "plate.glb"));

  CliRun back = home.run({"--headless", "--quiet", "import_file", "path=plate.igs"});
  ASSERT_EQ(back.status, 0) << back.err;
  testing::write_all(home.work() / "v.txt", "import_file path=plate.igs\nv = mass_properties\nprint $v.volume_mm3\n");
  CliRun measured = home.run({"--headless", "--quiet", "run", "v.txt"});
  ASSERT_EQ(measured.status, 0) << measured.err;
  EXPECT_NEAR(std::stod(measured.out), 12000.0, 1e-3) << measured.out;
}

// Broken model files: the kernel's own reason instead of its console lines.
TEST(CliFiles, BrokenModelFilesTellWhy) {
  CliHome home;
  testing::write_all(home.work() / "bad.step",
                     "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=CARTESIAN_POINT('',(0.,0.,0.);\nENDSEC;\n");
  testing::write_all(home.work() / "bad.igs", "not an IGES file\n");
  CliRun step = home.run({"--headless", "import_document", "path=bad.step"});
  EXPECT_EQ(step.status, 1);
  // The syntax error, said in the session's language with its line.
  EXPECT_NE(step.err.find(": ligne 5 : ';' avant que les parentheses ouvertes ligne 5 soient fermees"),
            std::string::npos)
      << step.err;
  EXPECT_EQ(step.err.find("****"), std::string::npos) << step.err;
  CliRun iges = home.run({"--headless", "import_document", "path=bad.igs"});
  EXPECT_EQ(iges.status, 1);
  EXPECT_NE(iges.err.find("ligne 1 : enregistrement IGES attendu"), std::string::npos) << iges.err;
  EXPECT_EQ(iges.err.find("File not found"), std::string::npos) << iges.err;
}

// A document whose part holds two features with one id is refused when opened.
TEST(CliFiles, ADocumentWithAnIdUsedTwiceIsRefused) {
  CliHome home;
  testing::write_all(home.work() / "d.txt",
                     "create_sketch plane=XY\ncreate_sketch plane=XZ\nsave_document path=d.vxtl\n");
  ASSERT_EQ(home.run({"--headless", "--quiet", "run", "d.txt"}).status, 0);
  auto value = record::parse(testing::read_all(home.work() / "d.vxtl"));
  ASSERT_TRUE(value);
  auto& features = (*value)["document"]["parts"][0]["features"];
  ASSERT_EQ(features.size(), 2u);
  features[1]["id"] = features[0]["id"];
  (*value)["history"] = record::parse("{\"done\": [], \"undone\": []}").value();
  testing::write_all(home.work() / "twice.vxtl", record::to_pretty(*value));
  CliRun opened = home.run({"--headless", "--open", "twice.vxtl", "ping"});
  EXPECT_EQ(opened.status, 1);
  const std::string id = "F" + std::to_string(features[0]["id"].get<int>());
  const std::string part = (*value)["document"]["parts"][0]["name"].get<std::string>();
  EXPECT_NE(opened.err.find("document incoherent : " + part + " : l'identifiant " + id + " est utilise deux fois"),
            std::string::npos)
      << opened.err;
}


// One coordinate of a box's STEP written as NaN sent the kernel into an endless loop: both imports now
// refuse the file at once, naming the line. Run under a deadline, so that a hang fails instead of waiting.
TEST(CliFiles, ANonFiniteNumberInAStepFileIsRefusedBeforeTheKernelReadsIt) {
  CliHome home;
  testing::write_all(home.work() / "b.txt", "primitive shape=box width=20 depth=20 height=20\nexport path=box.step\n");
  ASSERT_EQ(home.run({"--headless", "--quiet", "run", "b.txt"}).status, 0);
  std::string text = testing::read_all(home.work() / "box.step");
  const std::string point = "CARTESIAN_POINT('',(";
  const std::size_t at = text.find(point);
  ASSERT_NE(at, std::string::npos);
  const std::size_t first = at + point.size();
  text.replace(first, text.find(',', first) - first, "NaN");
  const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(first), '\n') + 1;
  testing::write_all(home.work() / "nan.step", text);
  const std::string reason = "ligne " + std::to_string(line) + " : nombre non fini (NaN)";
  for (const char* tool : {"import_document", "import_file"}) {
    CliRun run = testing::run_program({"timeout", "120", testing::kCli, "--headless", tool, "path=nan.step"}, home.work());
    EXPECT_NE(run.status, 124) << tool << " still running at the deadline";
    if (std::string_view(tool) == "import_document") {
      EXPECT_EQ(run.status, 1) << run.err;
    }
    EXPECT_NE((run.out + run.err).find(reason), std::string::npos) << tool << run.out << run.err;
  }
}

// A STEP string of 20 MB overflows the kernel's scanner: the refusal says so in a few words, without the
// memory addresses the kernel's own text carries.
TEST(CliFiles, TheKernelsReasonForAHugeStringIsShortAndHasNoAddress) {
  CliHome home;
  testing::write_all(home.work() / "big.step", "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nENDSEC;\nDATA;\n"
                                                "#1=CARTESIAN_POINT('" + std::string(20u << 20, 'A') +
                                                    "',(0.,0.,0.));\nENDSEC;\nEND-ISO-10303-21;\n");
  CliRun run = home.run({"--headless", "import_document", "path=big.step"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("lecture impossible"), std::string::npos) << run.err.substr(0, 1000);
  EXPECT_LT(run.err.size(), 1000u);
  EXPECT_EQ(run.err.find("0x"), std::string::npos) << run.err.substr(0, 1000);
}

// A document whose counter is at or below the ids in use: the open raises it and says so, so that new
// features get ids of their own and the saved file opens again.
TEST(CliFiles, ADamagedIdCounterIsRaisedAndTheSaveOpensAgain) {
  CliHome home;
  testing::write_all(home.work() / "d.txt",
                     "create_sketch plane=XY\ncreate_sketch plane=XZ\nsave_document path=d.vxtl\n");
  ASSERT_EQ(home.run({"--headless", "--quiet", "run", "d.txt"}).status, 0);
  auto value = record::parse(testing::read_all(home.work() / "d.vxtl"));
  ASSERT_TRUE(value);
  auto& part = (*value)["document"]["parts"][0];
  const int largest = part["features"][1]["id"].get<int>();
  part["next_id"] = largest - 1;
  (*value)["history"] = record::parse("{\"done\": [], \"undone\": []}").value();
  testing::write_all(home.work() / "damaged.vxtl", record::to_pretty(*value));
  testing::write_all(home.work() / "e.txt",
                     "o = open_document path=damaged.vxtl\nprint $o.warnings\n"
                     "s = create_sketch plane=YZ\nprint $s.id\nsave_document path=again.vxtl\n"
                     "open_document path=again.vxtl\n");
  CliRun edited = home.run({"--headless", "--quiet", "run", "e.txt"});
  ASSERT_EQ(edited.status, 0) << edited.err;
  EXPECT_NE(edited.out.find("compteur d'identifiants " + std::to_string(largest - 1) + " releve a " +
                            std::to_string(largest + 1)),
            std::string::npos)
      << edited.out;
  EXPECT_NE(edited.out.find(std::to_string(largest + 1)), std::string::npos) << edited.out;
  auto again = record::parse(testing::read_all(home.work() / "again.vxtl"));
  ASSERT_TRUE(again);
  const auto& features = (*again)["document"]["parts"][0]["features"];
  ASSERT_EQ(features.size(), 3u);
  EXPECT_EQ(features[2]["id"].get<int>(), largest + 1);
  EXPECT_EQ(home.run({"--headless", "--open", "again.vxtl", "ping"}).status, 0);
}

}  // namespace
}  // namespace vx::cli
