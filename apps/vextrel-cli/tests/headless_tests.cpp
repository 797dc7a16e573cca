// Tools run in the program's own engine (--headless): one call, scripts and the prompt, on real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "cli_run.hpp"
#include "kernel/adapter/exchange_calls.hpp"
#include "kernel/adapter/measurement.hpp"
#include "materials/picture.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"

namespace vx::cli {
namespace {

using testing::CliHome;
using testing::CliRun;
using testing::LiveProgram;

// Matched with its line break: two tests require it as the last text on standard error after a run
// that succeeds without --quiet, and another requires that it be absent after a script that
// stopped on a failure.
constexpr std::string_view kSavedHint = "(sans fenetre : enregistrer avec save_document pour garder le resultat)\n";

// Seven lines but five statements: the first line is a comment, and the sketch's open bracket
// carries its statement onto a second line. The expected volume everywhere is 40 x 30 x 10 = 12000
// mm3.
const std::string kBracketScript =
    "# a 40 x 30 plate, 10 thick\n"
    "s = create_sketch entities=[{\"type\": \"rectangle\", \"corner\": [0, 0],\n"
    "                             \"width\": 40, \"height\": 30}]\n"
    "extrude sketch=$s.id distance=10\n"
    "save_document path=bracket.vxtl\n"
    "export path=bracket.step\n"
    "export path=bracket.glb\n";

// The result is checked by two separate routes: the STEP file is read back by the kernel inside
// the test process, and the saved document is opened and measured by another run of the program.
TEST(CliHeadless, ScriptBuildsSavesAndExports) {
  CliHome home;
  testing::write_all(home.work() / "part.txt", kBracketScript);
  CliRun run = home.run({"--headless", "run", "part.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The reminder stands even though the script saved: what it did after the save is not kept.
  EXPECT_TRUE(run.err.ends_with(kSavedHint)) << run.err;
  // One compact result a statement, on the original standard output.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 5) << run.out;
  // Takes the text between one line break and the next and requires each piece to parse by itself.
  // nl gets its value in the condition, before the body uses it. Text after the last line break
  // would not be seen here.
  for (std::size_t at = 0, nl; (nl = run.out.find('\n', at)) != std::string::npos; at = nl + 1)
    EXPECT_TRUE(record::parse(run.out.substr(at, nl - at))) << run.out.substr(at, nl - at);

  // Relative paths are the folder the program was started in.
  EXPECT_GT(std::filesystem::file_size(home.work() / "bracket.glb"), 500u);
  EXPECT_GT(std::filesystem::file_size(home.work() / "bracket.vxtl"), 100u);
  // This import runs in the test's own process, whose current folder is not the work folder, so
  // the path is given in full.
  auto model = kernel::adapter::import_model((home.work() / "bracket.step").string(), false, false, 1e-5, {});
  ASSERT_TRUE(model);
  ASSERT_EQ(model->bodies.size(), 1u);
  // The tolerance is relative: a millionth of 12000 is 0.012 mm3.
  EXPECT_NEAR(kernel::adapter::measure_volume(model->bodies[0].shape).volume, 12000.0, 1e-6 * 12000);

  // The saved document opened first, then measured.
  CliRun measured = home.run({"--headless", "--open", "bracket.vxtl", "mass_properties"});
  ASSERT_EQ(measured.status, 0) << measured.err;
  auto value = record::parse(measured.out);
  ASSERT_TRUE(value) << measured.out;
  // Printing the parsed value again must give the same text, which pins the compact form and the
  // single closing line break, beyond the output merely being valid.
  EXPECT_EQ(measured.out, record::to_compact(*value) + "\n");
  EXPECT_NEAR((*value)["volume_mm3"].get<double>(), 12000.0, 1e-3);
}

TEST(CliHeadless, OneToolCall) {
  CliHome home;
  CliRun ping = home.run({"--headless", "ping"});
  ASSERT_EQ(ping.status, 0) << ping.err;
  auto value = record::parse(ping.out);
  ASSERT_TRUE(value) << ping.out;
  EXPECT_EQ((*value)["app"], "Vextrel");
  EXPECT_EQ((*value)["window"], false);
  EXPECT_EQ((*value)["version"], "0.3.213");
  EXPECT_EQ(ping.out, record::to_compact(*value) + "\n");

  // --pretty before the tool or between it and its words.
  CliRun a = home.run({"--headless", "--pretty", "create_sketch", "plane=XZ"});
  CliRun b = home.run({"--headless", "create_sketch", "--pretty", "plane=XZ"});
  ASSERT_EQ(a.status, 0) << a.err;
  // Equality holds only because both calls start from an empty document, so the sketch gets the
  // same id in each.
  EXPECT_EQ(a.out, b.out);
  EXPECT_TRUE(a.out.starts_with("{\n  \"")) << a.out;

  // An empty document has no sketch 99. The call is refused without an answer, so standard output
  // stays empty and the reason goes to standard error under the tool's name.
  CliRun failed = home.run({"--headless", "extrude", "sketch=99"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.err.starts_with("extrude : ")) << failed.err;
  EXPECT_EQ(failed.out, "");

  // The failed open is reported under open_document, the tool that --open stands for, and ping
  // does not run after it: its answer would be on standard output.
  CliRun open_failed = home.run({"--headless", "--open", "absent.vxtl", "ping"});
  EXPECT_EQ(open_failed.status, 1);
  EXPECT_TRUE(open_failed.err.starts_with("open_document : ")) << open_failed.err;
  EXPECT_EQ(open_failed.out, "");
}

TEST(CliHeadless, ScreenshotsAndPreviewsOnTheHeadlessRenderer) {
  CliHome home;
  // Nothing built yet: nothing to show (or no GPU at all).
  CliRun empty = home.run({"--headless", "screenshot"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_TRUE(empty.err.find("rien a afficher") != std::string::npos ||
              empty.err.find("aucun GPU disponible pour la capture") != std::string::npos)
      << empty.err;
  {
    // The variable is set for this block alone. The braces must close before the next run, which
    // has to be able to draw.
    vx::testing::EnvScope no_gpu("VEXTREL_NO_GPU", "1");
    testing::write_all(home.work() / "nogpu.txt", "primitive shape=box width=10 depth=10 height=10\nscreenshot\n");
    CliRun refused = home.run({"--headless", "run", "nogpu.txt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("aucun GPU disponible pour la capture"), std::string::npos) << refused.err;
  }
  testing::write_all(home.work() / "shot.txt",
                     "primitive shape=box width=10 depth=10 height=10\n"
                     "screenshot width=64 height=48 path=shot.png\n"
                     "save_document path=box.vxtl\n");
  CliRun shot = home.run({"--headless", "run", "shot.txt"});
  // Skips only when the run failed for want of a GPU. Setting VEXTREL_REQUIRE_GPU, even to
  // nothing, turns that skip into a failure at the assertion below, for machines where drawing
  // must work.
  if (shot.status != 0 && shot.err.find("aucun GPU") != std::string::npos && !std::getenv("VEXTREL_REQUIRE_GPU"))
    GTEST_SKIP() << "no headless OpenGL context: " << shot.err;
  ASSERT_EQ(shot.status, 0) << shot.err;
  auto picture = materials::load_picture(home.work() / "shot.png", false);
  ASSERT_TRUE(picture) << picture.error();
  const std::string png = testing::read_all(home.work() / "shot.png");
  ASSERT_GT(png.size(), 24u);
  // Reads four bytes, highest first, as PNG stores its integers. Each goes through uint8_t first,
  // because a signed char of 0x80 or more would fill the higher bits with ones. Bytes 00 00 00 40
  // give 64.
  const auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  // In a PNG the 8 signature bytes, the 4 byte length and the 4 byte IHDR tag come before the
  // width, at 16, and the height, at 20. The size check above covers these reads, the last of
  // which is byte 23.
  EXPECT_EQ(be32(16), 64u);
  EXPECT_EQ(be32(20), 48u);
  // A face at the centre: neither the paper background nor a grid line, and opaque.
  const std::uint32_t centre = picture->pixels[512 * 1024 + 512];
  // The top byte of a pixel is its opacity and is masked off to compare the colour. The index
  // taken is column 512 of row 512 in rows of 1024, so the test relies on load_picture giving that
  // size whatever the file's, here 64 by 48.
  EXPECT_NE(centre & 0xFFFFFFu, 0xFAF7F6u);
  EXPECT_EQ(centre >> 24, 255u);
  // The save carries a preview, which the file managers' thumbnailer opens: the box at its centre.
  auto saved = record::parse(testing::read_all(home.work() / "box.vxtl"));
  ASSERT_TRUE(saved);
  EXPECT_TRUE((*saved)["thumbnail"].is_string());
  // The thumbnailer is a program of its own, run in the work folder so that both relative names
  // resolve there.
  CliRun thumbnail = testing::run_program({VX_THUMBNAIL_EXE, "-s", "128", "box.vxtl", "thumb.png"}, home.work());
  ASSERT_EQ(thumbnail.status, 0) << thumbnail.err;
  const std::string thumb = testing::read_all(home.work() / "thumb.png");
  ASSERT_GT(thumb.size(), 24u);
  // The signature starts with the byte 0x89, so the letters begin at index 1.
  EXPECT_EQ(thumb.substr(1, 3), "PNG");
  auto shown = materials::load_picture(home.work() / "thumb.png", false);
  ASSERT_TRUE(shown) << shown.error();
  const std::uint32_t middle = shown->pixels[512 * 1024 + 512];
  EXPECT_EQ(middle >> 24, 255u);
  EXPECT_NE(middle & 0xFFFFFFu, 0xFAF7F6u) << std::hex << middle;
  // An opaque black pixel would pass both checks above.
  EXPECT_NE(middle & 0xFFFFFFu, 0u) << "an empty picture";
}

TEST(CliHeadless, ARealisticScreenshotIsItsOwnPicture) {
  CliHome home;
  // Both pictures come from one script and one box at the same size, so the display mode is the
  // only thing that differs between them.
  testing::write_all(home.work() / "real.txt",
                     "primitive shape=box width=10 depth=10 height=10\n"
                     "screenshot display=realistic width=128 height=96 path=real.png\n"
                     "screenshot display=shaded width=128 height=96 path=shaded.png\n");
  CliRun shot = home.run({"--headless", "run", "real.txt"});
  if (shot.status != 0 && shot.err.find("aucun GPU") != std::string::npos && !std::getenv("VEXTREL_REQUIRE_GPU"))
    GTEST_SKIP() << "no headless OpenGL context: " << shot.err;
  ASSERT_EQ(shot.status, 0) << shot.err;
  auto realistic = materials::load_picture(home.work() / "real.png", false);
  auto shaded = materials::load_picture(home.work() / "shaded.png", false);
  ASSERT_TRUE(realistic) << realistic.error();
  ASSERT_TRUE(shaded) << shaded.error();
  EXPECT_NE(realistic->pixels, shaded->pixels);
  // Lit by the sky everywhere: no pixel is black, the model's included.
  EXPECT_EQ(std::count_if(realistic->pixels.begin(), realistic->pixels.end(),
                          [](std::uint32_t p) { return (p & 0xFFFFFFu) == 0; }),
            0);
  EXPECT_EQ(realistic->pixels[512 * 1024 + 512] >> 24, 255u);
}

// A study of an L bracket from a script, in each language: set up on named faces, meshed and solved, its
// extreme values read, its report and VTU file written, optimised and brought into the part.
TEST(CliHeadless, AScriptSolvesAStudyWritesItsFilesAndAddsTheOptimisedShape) {
  // The sketch is feature 1 and the extrusion feature 2, hence the faces named F2/. The limit of 3
  // iterations keeps the optimisation short and gives the test a known count to read back.
  // Inserting a feature before the extrusion would change the names the supports and loads depend
  // on.
  const std::string script =
      "s = create_sketch plane=XZ entities=[{\"type\": \"polyline\", \"closed\": true,\n"
      "    \"points\": [[0, 0], [60, 0], [60, 5], [5, 5], [5, 60], [0, 60]]}]\n"
      "extrude sketch=$s.id distance=40\n"
      "simulation_set mesh={\"order\": \"T4\", \"size\": 8} topology={\"max_iterations\": 3}\n"
      "simulation_add kind=fixed faces=F2/L7\n"
      "simulation_add kind=force faces=F2/L3 vector=[1000, 0, 0]\n"
      "r = simulation_run action=solve\n"
      "print $r.message\n"
      "v = simulation_results quantity=von_mises\n"
      "print $v.summary\n"
      "simulation_report path=study.html\n"
      "simulation_export_vtu path=study.vtu\n"
      "o = simulation_run action=optimize\n"
      "print $o.simulation.optimization.iterations\n"
      "simulation_run action=to_design\n"
      "save_document path=study.vxtl\n";
  for (const bool english : {false, true}) {
    // A new home for each language, so that neither the preferences nor the files of the French
    // pass are there for the English one. French is what the program speaks when no preferences
    // are written.
    CliHome home;
    if (english) {
      std::filesystem::create_directories(home.config());
      testing::write_all(home.config() / "preferences.json", R"({"language": "en"})");
    }
    testing::write_all(home.work() / "study.txt", script);
    CliRun run = home.run({"--headless", "--quiet", "run", "study.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With --quiet the results of the statements are left out, so the output is the three print
    // lines in script order. getline removes the line break, which lets the count compare equal to
    // a bare 3.
    std::istringstream lines(run.out);
    std::string solved, summary, iterations;
    std::getline(lines, solved);
    std::getline(lines, summary);
    std::getline(lines, iterations);
    const std::string_view words = english ? "Max. displacement " : "Deplacement max. ";
    EXPECT_TRUE(solved.starts_with(words)) << run.out;
    EXPECT_TRUE(summary.starts_with(words)) << run.out;
    // An empty summary would pass this check by itself; the check before it rules that out.
    EXPECT_TRUE(solved.starts_with(summary)) << "the solve's message begins with the results' summary";
    EXPECT_EQ(iterations, "3") << run.out;
    const std::string report = testing::read_all(home.work() / "study.html");
    EXPECT_NE(report.find(english ? "lang=\"en\"" : "lang=\"fr\""), std::string::npos) << report.substr(0, 200);
    // The arrays are named after the load case, in the interface's language.
    EXPECT_NE(testing::read_all(home.work() / "study.vtu").find(english ? "\"VonMises_Case_1\"" : "\"VonMises_Cas_1\""),
              std::string::npos);

    // The saved part holds the optimised shape as a feature after the extrusion.
    CliRun features = home.run({"--headless", "--open", "study.vxtl", "list_features"});
    ASSERT_EQ(features.status, 0) << features.err;
    auto listed = record::parse(features.out);
    ASSERT_TRUE(listed) << features.out;
    const record::Json& list = (*listed)["features"];
    // The sketch, the extrusion and the optimised shape. The count is asserted first because
    // back() on an empty list is undefined.
    ASSERT_EQ(list.size(), 3u) << features.out;
    EXPECT_EQ(list.back()["type"], "Form") << features.out;
  }
}

TEST(CliScripts, VariablesPrintAndQuiet) {
  CliHome home;
  testing::write_all(home.work() / "v.txt", "a = ping\nprint $a.version\nprint $_ \"${a.app} ok\" [1, 2]\n");
  CliRun loud = home.run({"--headless", "run", "v.txt"});
  ASSERT_EQ(loud.status, 0) << loud.err;
  EXPECT_TRUE(loud.err.ends_with(kSavedHint)) << loud.err;
  auto first_line = loud.out.substr(0, loud.out.find('\n'));
  EXPECT_TRUE(record::parse(first_line)) << loud.out;
  // By the second print, "_" holds null, the result of the print before it, while $a still holds
  // the answer of ping. A name inside quotes is replaced within the text, and the list comes out
  // compact.
  EXPECT_TRUE(loud.out.ends_with("\n0.3.213\nnull Vextrel ok [1,2]\n")) << loud.out;

  CliRun quiet = home.run({"--headless", "--quiet", "run", "v.txt"});
  EXPECT_EQ(quiet.status, 0);
  // --quiet drops the results of statements and the reminder, but not what print writes.
  EXPECT_EQ(quiet.out, "0.3.213\nnull Vextrel ok [1,2]\n");
  EXPECT_EQ(quiet.err, "");

  // From standard input, named "-" in its messages.
  CliRun piped = home.run({"--headless", "--quiet", "run", "-"}, "print un\nprint $nope\n");
  EXPECT_EQ(piped.status, 1);
  // The first line has already printed when the second fails: a reference is looked up when its
  // statement runs, not when the script is read.
  EXPECT_EQ(piped.out, "un\n");
  EXPECT_EQ(piped.err, "-:2 : reference inconnue : $nope\n");
}

TEST(CliScripts, FailuresStopUnlessKeepGoing) {
  CliHome home;
  testing::write_all(home.work() / "f.txt", "print un\n\nextrude sketch=99\nprint trois\n");
  CliRun stopped = home.run({"--headless", "run", "f.txt"});
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.out, "un\n");
  EXPECT_TRUE(stopped.err.starts_with("f.txt:3 : extrude : ")) << stopped.err;
  EXPECT_EQ(stopped.err.find(kSavedHint), std::string::npos);

  CliRun kept = home.run({"--headless", "--keep-going", "run", "f.txt"});
  // Going on does not hide the failure: the third print runs, yet the status stays 1.
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.out, "un\ntrois\n");
  EXPECT_TRUE(kept.err.starts_with("f.txt:3 : extrude : ")) << kept.err;

  // Errors of the script as a whole run nothing.
  testing::write_all(home.work() / "open.txt", "print avant\nping x=[1,\n");
  CliRun unclosed = home.run({"--headless", "run", "open.txt"});
  EXPECT_EQ(unclosed.status, 2);
  EXPECT_EQ(unclosed.out, "");
  EXPECT_EQ(unclosed.err, "open.txt : ligne 2 : crochet ou accolade non ferme\n");
  CliRun missing = home.run({"--headless", "run", "absent.txt", "other.txt"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(missing.err.starts_with("absent.txt : ")) << missing.err;
  testing::write_all(home.work() / "bytes.txt", "print \xff\n");
  EXPECT_EQ(home.run({"--headless", "run", "bytes.txt"}).status, 2);
  // The byte 0xff cannot occur in UTF-8. An error about the whole input names standard input in
  // words, where an error in one of its lines uses "-".
  EXPECT_EQ(home.run({"--headless", "run", "-"}, "print \xff\n").err, "entree standard : texte UTF-8 invalide\n");
}

// A script's control characters reach the terminal escaped: a line that would set the terminal's title
// and colour, NUL and a right-to-left override.
TEST(CliScripts, ControlCharactersOfAScriptAreEscapedInItsErrors) {
  CliHome home;
  // The NUL is added as a string of its own, because text built from a literal ends at its first
  // NUL. The literal also stops before the b, which is a hexadecimal digit and would otherwise be
  // read as part of an escape written just before it.
  testing::write_all(home.work() / "esc.txt", std::string("print un\n\x1b]0;PWNED\x07\x1b[31mred x=\"a\xe2\x80\xae") +
                                                  std::string(1, '\0') + "b\"\n");
  CliRun run = home.run({"--headless", "run", "esc.txt"});
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\x07'), std::string::npos);
  EXPECT_EQ(run.err.find("\xe2\x80\xae"), std::string::npos);
  EXPECT_TRUE(run.err.starts_with("esc.txt:2 : \\x1b]0;PWNED\\x07\\x1b[31mred")) << run.err;
  // The bytes e2 80 ae are the UTF-8 form of U+202E and come out as one escape, not three. The b
  // after \x00 shows that the message is not cut at the NUL.
  EXPECT_NE(run.err.find("a\\u202e\\x00b"), std::string::npos) << run.err;
  // Preferences named at start go through the same door.
  std::filesystem::create_directories(home.config());
  // A number where a folder is expected: that one preference falls back to its default while the
  // valid language is still applied, so the warning is in English and ping succeeds.
  testing::write_all(home.config() / "preferences.json", "{\"language\": \"en\", \"materials_dir\": 5}");
  CliRun english = home.run({"--headless", "ping"});
  EXPECT_EQ(english.status, 0) << english.err;
  EXPECT_TRUE(english.err.starts_with("preferences.json: defaults taken for materials_dir : ")) << english.err;
}

// A cut from the plate's top face that goes out of the plate takes nothing: its call fails with the
// feature's error, and the script stops there; reversed, into the plate, it cuts.
TEST(CliScripts, ACutThatRemovesNoMaterialIsAFailedCall) {
  CliHome home;
  // Only the last extrusion varies: direction is added to its line as given, so an argument must
  // bring its own leading space. The cut is 5 deep in a plate of 10, so when reversed it stays
  // inside the material.
  const auto script = [](const std::string& direction) {
    return "s = create_sketch entities=[{\"type\": \"rectangle\", \"corner\": [0, 0], \"width\": 40, \"height\": 30}]\n"
           "extrude sketch=$s.id distance=10\n"
           "t = create_sketch face=F2/end entities=[{\"type\": \"rectangle\", \"corner\": [5, 5], \"width\": 10, \"height\": 10}]\n"
           "extrude sketch=$t.id distance=5 operation=cut" + direction + "\n"
           "save_document path=cut.vxtl\n";
  };
  testing::write_all(home.work() / "out.txt", script(""));
  CliRun out = home.run({"--headless", "run", "out.txt"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, "out.txt:4 : extrude : la decoupe n'enleve aucune matiere\n") << out.err;
  // The search starts at the character before the final line break and so finds the break that
  // ends the line before. For "a\nbc\n" it starts at 3, finds 1 and takes "bc\n". With a single
  // line, npos + 1 wraps to 0 and the whole text is taken.
  const std::string last = out.out.substr(out.out.rfind('\n', out.out.size() - 2) + 1);
  auto answer = record::parse(last);
  ASSERT_TRUE(answer) << out.out;
  EXPECT_EQ((*answer)["status"], "error") << last;
  EXPECT_FALSE(std::filesystem::exists(home.work() / "cut.vxtl")) << "the script stopped at the cut";

  // Gone on past it, the failed cut kept nothing: neither its name nor "_" holds its answer.
  testing::write_all(home.work() / "kept.txt",
                     "s = create_sketch entities=[{\"type\": \"rectangle\", \"corner\": [0, 0], \"width\": 40, \"height\": 30}]\n"
                     "e = extrude sketch=$s.id distance=10\n"
                     "t = create_sketch face=F2/end entities=[{\"type\": \"circle\", \"center\": [5, 5], \"radius\": 2}]\n"
                     "e = extrude sketch=$t.id distance=5 operation=cut\n"
                     "print $e.id $_.id\n");
  CliRun kept = home.run({"--headless", "--keep-going", "--quiet", "run", "kept.txt"});
  EXPECT_EQ(kept.status, 1);
  // e still holds the plate's extrusion, feature 2, although the failed cut was assigned to the
  // same name, and "_" holds the second sketch, feature 3, the last step that succeeded.
  EXPECT_EQ(kept.out, "2 3\n") << kept.err;

  testing::write_all(home.work() / "in.txt", script(" direction=reversed"));
  CliRun in = home.run({"--headless", "run", "in.txt"});
  ASSERT_EQ(in.status, 0) << in.err;
  CliRun measured = home.run({"--headless", "--open", "cut.vxtl", "mass_properties"});
  ASSERT_EQ(measured.status, 0) << measured.err;
  auto value = record::parse(measured.out);
  ASSERT_TRUE(value) << measured.out;
  // The plate's 12000 mm3 less a pocket of 10 x 10 x 5 = 500, so 11500.
  EXPECT_NEAR((*value)["volume_mm3"].get<double>(), 40.0 * 30.0 * 10.0 - 10.0 * 10.0 * 5.0, 1e-3);
}

TEST(CliPrompt, StatementsContinuationAndDotCommands) {
  CliHome home;
  // Buffer 0 is standard output and buffer 1 standard error. Prompts and errors go to the second,
  // which leaves only results on the first.
  LiveProgram repl({testing::kCli, "--headless", "repl"}, home.work());
  ASSERT_TRUE(repl.until(1, "vextrel-cli 0.3.213 (sans fenetre) - .help pour l'aide\nvextrel> "));
  repl.send(".help\n");
  ASSERT_TRUE(repl.until(1, "suivante. .tools : liste des outils ; .tools <outil> : detail ; .quit.\nvextrel> "));
  // A line of blanks is passed over, and a command may have extra spaces around its words.
  repl.send("  \n.tools   ping \n");
  ASSERT_TRUE(repl.until(0, "ping\n    Verifie que Vextrel repond"));
  // The buffers keep what was received, so they are emptied before a check on their whole content
  // or on their beginning.
  repl.buffer(0).clear();
  // An open bracket continues the statement; ".quit" inside it is text, not a command.
  repl.buffer(1).clear();
  repl.send("print [\n");
  ASSERT_TRUE(repl.until(1, "...> "));
  repl.send(".quit\n");
  // Input through a pipe is not echoed, so the two continuation prompts stand side by side.
  ASSERT_TRUE(repl.until(1, "...> ...> "));
  repl.send("]\n");
  ASSERT_TRUE(repl.until(0, "\n"));
  // The brackets come back as typed, line breaks included. With .quit between them they are not
  // JSON, unlike [1, 2] in the script test, which prints as [1,2].
  EXPECT_EQ(repl.buffer(0), "[\n.quit\n]\n");
  repl.buffer(0).clear();
  // Results indented whatever the options; errors do not end the prompt; "_" is the last result.
  repl.send("p = ping\nextrude sketch=99\nprint $_.app\nprint $_\n");
  // The failed extrusion leaves "_" on the answer of ping, so the app's name can still be read
  // from it. That print then sets "_" to null, which the last one shows.
  ASSERT_TRUE(repl.until(0, "\nVextrel\nnull\n"));
  EXPECT_TRUE(repl.buffer(0).starts_with("{\n  \"app\": \"Vextrel\",\n")) << repl.buffer(0);
  ASSERT_TRUE(repl.until(1, "erreur : extrude : "));
  repl.send("exit\n");
  // Status 0 although a statement failed: errors at the prompt do not count in the exit status,
  // unlike those of a script.
  EXPECT_EQ(repl.wait(), 0);
}

TEST(CliPrompt, EndOfInputAndNoEngineWithoutTools) {
  CliHome home;
  CliRun run = home.run({"--headless", "repl"}, ".tools\nprint 1\n.tools no_such\n");
  // The input ends without a command to quit, which is a normal end, and the unknown tool name
  // does not change the status.
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("ping \n")) << run.out.substr(0, 100);
  EXPECT_TRUE(run.out.ends_with("\n1\n"));
  EXPECT_NE(run.err.find("outil inconnu : no_such (vextrel-cli tools)\n"), std::string::npos);
  // An engine would have opened its operation log in the configuration folder.
  EXPECT_FALSE(std::filesystem::exists(home.config() / "logs"));
  // Neither the line that is not UTF-8 nor the sound one after it prints anything.
  EXPECT_EQ(home.run({"--headless", "repl"}, "print \xff\nprint 2\n").out, "");
}

// The prompt in a terminal, typed into as a user would: tmux sends the keys and shows the screen.
TEST(CliPrompt, InATerminal) {
  if (testing::run_program({"tmux", "-V"}, ".").status != 0) GTEST_SKIP() << "tmux is missing";
  CliHome home;
  // A socket of its own gives the test a separate tmux server, so the kill-server at the end
  // cannot close the sessions of whoever runs the tests.
  const std::string socket = (home.home() / "tmux.sock").string();
  auto tmux = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-S", socket});
    return testing::run_program(args, home.work());
  };
  // HOME is passed through env on the command itself, so the program gets the test's home whatever
  // environment the tmux server gives its sessions.
  ASSERT_EQ(tmux({"new-session", "-d", "-x", "100", "-y", "40", "env", "HOME=" + home.home().string(), testing::kCli,
                  "--headless", "repl"})
                .status,
            0);
  // The screen as tmux shows it: trailing blanks of each line are not kept.
  auto screen_shows = [&](std::string_view text) {
    // Up to 300 looks, 100 ms apart, so at least 30 seconds before giving up. The failure is
    // recorded with the last screen and the test goes on, so the server is still closed at the
    // end.
    for (int i = 0; i < 300; ++i) {
      if (tmux({"capture-pane", "-p"}).out.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "never shown: " << text << "\n" << tmux({"capture-pane", "-p"}).out;
    return false;
  };
  EXPECT_TRUE(screen_shows("vextrel-cli 0.3.213 (sans fenetre) - .help pour l'aide\nvextrel>"));
  tmux({"send-keys", "s = create_sketch entities=[", "Enter"});
  // The leading line break ties the text to the start of a screen line, so what was typed after a
  // prompt cannot match. Each wait also makes sure the program has answered before the next keys
  // are sent.
  EXPECT_TRUE(screen_shows("\n...>"));
  tmux({"send-keys", "{\"type\": \"circle\", \"center\": [0, 0], \"radius\": 5}]", "Enter"});
  EXPECT_TRUE(screen_shows("\n}\nvextrel>"));
  tmux({"send-keys", "print $s.id ok", "Enter"});
  EXPECT_TRUE(screen_shows("\n1 ok\nvextrel>"));
  tmux({"send-keys", ".quit", "Enter"});
  // The session ends with the program it runs, so has-session starts to fail once the prompt has
  // quit. The wait is 100 rounds of 100 ms, about 10 seconds.
  for (int i = 0; i < 100 && tmux({"has-session"}).status == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(tmux({"has-session"}).status, 0) << "the prompt did not end";
  tmux({"kill-server"});
}

}  // namespace
}  // namespace vx::cli
