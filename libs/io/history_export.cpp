/*
 * Runs a history script export from evaluation to status message: it checks that there is
 * something to export, prepares it, writes the script for the chosen program and returns a French
 * and English text with a severity. A separate parser turns the textual target into the same flag
 * that selects the program.
 */
#include "io/history_export.hpp"

#include "io/cad_export/cad_script_writers.hpp"
#include "pennox/posix/write_target.hpp"

namespace vx::io {

CadScriptExportOutcome export_history_script(const doc::Document& document, std::size_t part,
                                             const CadEvaluation* evaluation, bool solidworks,
                                             const std::filesystem::path& path) {
  // Both checks must come before `*evaluation` is dereferenced and `part` is used as an index.
  if (!evaluation || part >= document.parts.size())
    return {ExportStatusKind::Warn, {"Aucune piece evaluee", "No evaluated part"}};
  const CadExport prepared = prepare_cad_export(document, part, *evaluation);
  const auto written = write_cad_script(solidworks, prepared, path);
  if (!written) {
    const i18n::TextPair what = posix::write_failure_words(written.error());
    return {ExportStatusKind::Critical, {"Ecriture impossible : " + what.fr, "Cannot write : " + what.en}};
  }
  // The path shown is the one the writer returns, not the `path` argument.
  const std::string shown = written->string() + " \xE2\x80\x94 ";
  if (solidworks)
    return {ExportStatusKind::Ok,
            {shown + "SolidWorks : Outils > Macro > Executer", shown + "SolidWorks: Tools > Macro > Run"}};
  return {ExportStatusKind::Ok,
          {shown + "Fusion 360 : Utilitaires > Scripts et complements > + > ce dossier",
           shown + "Fusion 360: Utilities > Scripts and Add-Ins > + > this folder"}};
}

std::expected<bool, std::string> cad_script_target(const std::string* target) {
  // False selects Fusion 360 and true SolidWorks, matching the `solidworks` parameter above. The
  // null test comes first so that the comparisons can dereference; they are exact, so "SolidWorks"
  // is refused.
  if (!target || *target == "fusion360" || *target == "fusion") return false;
  if (*target == "solidworks") return true;
  return std::unexpected("cible inconnue : " + *target);
}

}  // namespace vx::io
