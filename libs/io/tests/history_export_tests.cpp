/*
 * Checks what export_history_script reports and what it leaves on disk for each outcome: nothing
 * evaluated, a macro, a script folder and a failed write. Each outcome is a kind with a French and
 * an English text, and both are compared where the wording differs by case. The cases share one
 * scratch folder and run in order, so the check that the macro is absent has to come before the
 * call that writes it. The end covers the choice of target from a name.
 */
#include "io/history_export.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "outside_tools.hpp"

namespace vx::io {
namespace {

// Answers every geometry query with nothing. It still counts as an evaluation, unlike the null
// pointer in the first case, so the export goes ahead without a geometry kernel.
struct NoGeometry : CadEvaluation {
  std::optional<Placement3> sketch_placement(doc::FeatureId) const override { return std::nullopt; }
  std::optional<doc::SketchData> solved_sketch(doc::FeatureId) const override { return std::nullopt; }
  std::optional<SpaceAxis> construction_axis(doc::FeatureId) const override { return std::nullopt; }
  const BodySnapshot* snapshot(doc::FeatureId) const override { return nullptr; }
  std::optional<PathStart> point_along_path(const doc::Part&, doc::FeatureId, const doc::PipeFeature&, double) const override {
    return std::nullopt;
  }
  std::optional<SpaceAxis> axis_at_feature(const doc::Part&, doc::FeatureId, const doc::AxisRef&) const override {
    return std::nullopt;
  }
  std::optional<Placement3> resolve_plane(const doc::PlaneRef&) const override { return std::nullopt; }
  std::optional<RigidMove> move_transform(const doc::Part&, doc::FeatureId, const doc::MoveBodyFeature&) const override {
    return std::nullopt;
  }
};

TEST(HistoryExport, OutcomesOnTheStatusLine) {
  test::ScratchDir dir;
  const doc::Document d = doc::new_document();
  const NoGeometry evaluation;
  // The fourth argument picks the format: true for a SolidWorks macro, false for a Fusion script.
  // Without an evaluation the outcome is a warning and no file is made.
  EXPECT_EQ(export_history_script(d, 0, nullptr, true, dir.path() / "p.swb"),
            (CadScriptExportOutcome{ExportStatusKind::Warn, {"Aucune piece evaluee", "No evaluated part"}}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "p.swb"));

  const auto macro = export_history_script(d, 0, &evaluation, true, dir.path() / "p.swb");
  EXPECT_EQ(macro.kind, ExportStatusKind::Ok);
  EXPECT_EQ(macro.text.en, (dir.path() / "p.swb").string() + " \xE2\x80\x94 SolidWorks: Tools > Macro > Run");
  EXPECT_EQ(macro.text.fr, (dir.path() / "p.swb").string() + " \xE2\x80\x94 SolidWorks : Outils > Macro > Executer");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "p.swb"));

  // The script goes into a folder of its own name, with the space replaced: "Part 1.py" becomes
  // Part_1/Part_1.py. The message names the folder, since that is what the user has to add in
  // Fusion.
  const auto script = export_history_script(d, 0, &evaluation, false, dir.path() / "Part 1.py");
  EXPECT_EQ(script.text.en,
            (dir.path() / "Part_1").string() + " \xE2\x80\x94 Fusion 360: Utilities > Scripts and Add-Ins > + > this folder");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Part_1" / "Part_1.py"));

  // A plain file stands where a folder is needed, so the write fails whatever the user's rights
  // are.
  dir.write("file", "x");
  const auto failed = export_history_script(d, 0, &evaluation, true, dir.path() / "file" / "p.swb");
  EXPECT_EQ(failed.kind, ExportStatusKind::Critical);
  EXPECT_EQ(failed.text.en, "Cannot write : a part of the path is not a folder");
  EXPECT_EQ(failed.text.fr, "Ecriture impossible : un element du chemin n'est pas un dossier");
  // A FIFO where the macro goes is left as it is.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.swb").c_str(), 0600), 0);
  // Opening a FIFO for writing would wait for a reader, so the refusal has to come before the open
  // or the test would hang.
  const auto piped = export_history_script(d, 0, &evaluation, true, dir.path() / "pipe.swb");
  EXPECT_EQ(piped.kind, ExportStatusKind::Critical);
  EXPECT_EQ(piped.text.en, "Cannot write : not a regular file");
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "pipe.swb"));

  // Names match by exact case, so "SolidWorks" is unknown. No name at all means Fusion.
  const std::string sw = "solidworks", f = "fusion", f360 = "fusion360", other = "SolidWorks";
  EXPECT_EQ(cad_script_target(&sw), true);
  EXPECT_EQ(cad_script_target(&f), false);
  EXPECT_EQ(cad_script_target(&f360), false);
  EXPECT_EQ(cad_script_target(nullptr), false);
  EXPECT_EQ(cad_script_target(&other).error(), "cible inconnue : SolidWorks");
}

}  // namespace
}  // namespace vx::io
